// Groove quantize: pulls the selected events toward the points of a groove pattern (from a groove
// file or made from the clipboard), their starts, lengths and velocities each by its own strength.
#pragma once

#include "editing/Command.h"
#include "editing/GrooveOptions.h"
#include "editing/GroovePattern.h"
#include "editing/SelectionCallbacks.h"
#include "resources/CommandIds.h"

class CSeq;

class CCmdGrooveQuantize : public CCommand, public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_GROOVE_QUANTIZE;

    const char* GetKspName() override { return "EditGrooveQuantize40"; }
    int GetCommandId() override { return kCommandId; }
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool CanAudition() override { return m_canAudition; }
    void SetCanAudition(bool can) { m_canAudition = can; }
    void GetPresetClassId(uint8_t id[16]) override;
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    int OnStream(CSelection* selection, CStream* clip) override;

    // The pattern the chosen names give (the groove file's at the timebase), else one made from
    // the clipboard at the resolution option; null when neither is there.
    static GroovePatternPtr ObtainPattern(int timebase);

private:
    bool m_canAudition = true;
    CSeq* m_song = nullptr;
    int32_t m_from = 0;
    int32_t m_thru = 0;
    int64_t m_halfWidth = 0;
    // The options as they stood when the pass began (the page may change the shared record
    // while an audition runs).
    GrooveOptions m_options;
};
