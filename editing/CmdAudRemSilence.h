// Remove Silence: the engine's noise gate over every selected audio event; the quiet stretches
// it finds become digital silence inside each event, or each event is cut into the parts that
// sound (split events).
#pragma once

#include "audio/AudFxGate.h"
#include "editing/CmdAud.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropWord.h"
#include "resources/CommandIds.h"

#include <vector>

class CAudEvent;

// The program's one set of Remove Silence settings, in the order of presets and script
// arguments. A level above 0 is a percentage of full scale; the page shows it in dB.
struct CRemoveSilenceProps {
    static constexpr int kCount = 7;
    CPropInt openLevel{1, -96, 100};
    CPropInt closeLevel{1, -96, 100};
    CPropWord attack{0, 0, 65535};
    CPropWord hold{0, 0, 65535};
    CPropWord release{0, 0, 65535};
    CPropWord granularity{1, 1, 65535};
    CPropBool splitEvents{1};
    void All(CProperty* out[kCount]);
};
CRemoveSilenceProps& GetRemoveSilenceProps();
// A level as the page shows it: a percentage above 0 becomes trunc(20 ln(level / 100)) dB.
int RemoveSilenceLevelToDb(int level);

class CCmdAudRemSilence : public CCmdAudBase, public IForEachEvent, public IForEachStream {
public:
    static constexpr int kCommandId = ID_AUDIO_REMOVE_SILENCE;

    int GetCommandId() override { return kCommandId; }
    bool CanAudition() override { return m_canAudition; }
    void SetCanAudition(bool can) { m_canAudition = can; }
    void GetPresetClassId(uint8_t id[16]) override;
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    // The stock gate the first time in a run, the page (the dialog installed for the command id),
    // then the work; the engine's error is reported once when it fails.
    bool Execute(CSelection* selection) override;
    // The seven settings in order; no level conversion.
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

    // The settings into the gate's record.
    void LoadParams();
    // Whether the stock gate was put into the settings this run (tests start afresh with false).
    static bool& StockGateLoaded();

protected:
    // Where the gate closes and opens over [from, thru) of the song's samples on the event that
    // starts at start; false after the engine failed.
    virtual bool FindTransitions(int64_t start, const CAudEvent& event, int64_t from, int64_t thru,
                                 std::vector<int64_t>& points);

private:
    int SilenceInPlace(CAudEvent& audio, int64_t start, const std::vector<int64_t>& points);
    int SplitIntoSounding(CStream* clip, int index, int64_t start, int64_t end, const std::vector<int64_t>& points);

    AudGateParams m_gate;
    bool m_split = true;
    bool m_canAudition = true;
    int m_pass = 0;
    int m_changed = 0;  // events the walk changed
};
