// Extract Timing finds the pulses (beats, hits) in the selected audio with the engine's pulse
// finder and turns them into tempo changes that make the song's beats follow them, and/or one
// note per pulse on the clipboard for pasting or groove quantizing. The audio is not changed.
#pragma once

#include "audio/AudFxFindPulse.h"
#include "audio/AudTrack.h"
#include "editing/CmdAud.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "resources/CommandIds.h"

#include <memory>
#include <string>
#include <vector>

// The program's one set of Extract Timing settings, in property order (scripts bind them so).
struct CExtractTimingProps {
    static constexpr int kCount = 9;
    CPropInt triggerLevel{1, -96, 100};
    CPropInt minLength{1, 1, 32767};
    CPropBool steadyRhythm{0};
    CPropInt pulseDuration{2, 0, 10}; // an index of ExtractTimingDivisions
    CPropBool convertToNotes{1};
    CPropPitch notePitch{42, 0};
    CPropBool insertTempo{0};
    CPropInt velocityMode{0, 0, 1};   // 0 vary with the pulse's level, 1 all the fixed velocity
    CPropInt fixedVelocity{127, 0, 127};
    void All(CProperty* out[kCount]);
};
CExtractTimingProps& GetExtractTimingProps();
// The divisions of a whole note that each expected pulse duration stands for, by index.
int ExtractTimingDivisions(int index);

class CCmdAudExtractTiming : public CCmdAud {
public:
    static constexpr int kCommandId = ID_AUDIO_EXTRACT_TIMING;
    int GetCommandId() override { return kCommandId; }
    void GetPresetClassId(uint8_t id[16]) override;
    // Nine older records over 0, 0, 0, 2, 1, 42, 0, 0, 127; a trigger level above 0 is a
    // percentage, turned into dB as the page does; values beyond a setting's range are brought in.
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    // An audio view is active and the transport was not playing when the command ran.
    bool CanAudition() override;
    // Shows the pulses of the page's settings in the active audio view (found again when the
    // settings that find them changed); the song is not touched, so the answer is false.
    bool Audition(ISongDocument* document) override;
    // The settings (the dialog installed for the command id), the pulses, then the work with its
    // messages; Cancel does nothing.
    bool Execute(CSelection* selection) override;
    // The nine settings in property order, then the pulses and the work.
    bool ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error) override;
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    // The settings into the command; true when the pulses must be found again.
    bool CopyProps();
    // The selection's pulses by the engine; false (no message) when the engine failed.
    bool FindPulses(CSelection* selection);
    // Keeps the pulses of the steadiest chain of equal periods; false when there is none.
    static bool FindSteadyRhythm(std::vector<int32_t>& pairs);
    const std::vector<int32_t>& GetPulses() const { return m_pulses; }
    // The pulses the next Do uses, as FindPulses leaves them (pairs {sample, level} by sample).
    void SetPulses(std::vector<int32_t> pairs) { m_pulses = std::move(pairs); }
    // The tempo map changed: the views are told after Undo and Redo too.
    bool Undo() override;
    bool Redo() override;
    bool NotesWritten() const { return m_notesWritten; }
    // Whether the stock pulse settings were put into the settings this run (tests start afresh).
    static bool& StockPulseLoaded();

protected:
    bool ApplyToTrack(CSelection*) override { return false; }

private:
    // The selected audio events into a track of the engine; false when out of memory.
    bool Gather(CSelection* selection);

    AudPulseParams m_params{-1, -1};
    std::unique_ptr<CAudTrack> m_source;
    std::vector<int32_t> m_pulses; // pairs {sample, level}
    bool m_convert = true, m_notesWritten = false, m_vary = true, m_insertTempo = false;
    bool m_steady = false, m_steadyFound = false, m_canAudition = false;
    int m_pitch = 42, m_divisions = 2, m_fixedVelocity = 127;
    int m_error = -1; // a string id, or -1 for the engine's error
    class ISongDocument* m_owner = nullptr;
    CSelection* m_selection = nullptr; // the interactive run's, for its auditions
};
