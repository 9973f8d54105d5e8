// Quantize: moves the selected events' start times onto the grid of QuantizeOptions and can pull
// note lengths onto the same grid.
#pragma once

#include "editing/Command.h"
#include "editing/QuantizeOptions.h"
#include "editing/SelectionCallbacks.h"
#include "resources/CommandIds.h"

class CSeq;

class CCmdQuantize : public CCommand, public IForEachEvent, public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_QUANTIZE;

    const char* GetKspName() override { return "EditQuantize40"; }
    int GetCommandId() override { return kCommandId; }
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool CanAudition() override { return m_canAudition; }
    void SetCanAudition(bool can) { m_canAudition = can; }
    void GetPresetClassId(uint8_t id[16]) override;
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

private:
    bool m_canAudition = true;
    CSeq* m_song = nullptr; // the song the selection belongs to: its meter lays out the grid
    // The options as they stood when the pass began: the page may change the shared record while
    // an audition runs, and every event of one pass must see the same grid.
    QuantizeOptions m_options;
};
