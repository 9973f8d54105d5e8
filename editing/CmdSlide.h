// Slide: moves the selected events and the markers in the selection's range by an amount in
// measures, ticks, seconds or frames.
#pragma once

#include "editing/CmdSlideProps.h"
#include "editing/Command.h"
#include "editing/Selection.h"
#include "resources/CommandIds.h"

class CCmdSlide : public CCommand, public CCmdSlideProps, public IForEachEvent, public IForEachMarker,
                  public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_SLIDE;
    // "Slide locked markers too?"
    static constexpr int kAskLockedMarkers = 17006;

    const char* GetKspName() override { return "EditSlide40"; }
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // amount, units [, events, markers]; locked markers stay in script runs.
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnMarker(CSelection* selection, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

    void SetMoveLockedMarkers(bool move) { m_moveLocked = move; }
    int64_t GetOffset() const { return m_offset; }

private:
    int64_t m_offset = 0;
    int32_t m_from = 0;
    bool m_moveLocked = false;
};

// Whether a marker in the selection's range is locked to SMPTE.
bool HasLockedMarkerInRange(CSelection* selection);
