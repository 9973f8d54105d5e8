// Combine turns the selected audio events of each selected track into one audio event: events
// that do not overlap are spliced end to end with silence in the gaps, overlapping ones are mixed
// by the engine, blended (polyphonic) or each cutting the one before off (monophonic), as the
// user picks once per run in the Combine Audio Events dialog.
#pragma once

#include "editing/CmdAud.h"
#include "props/PropInt.h"
#include "resources/CommandIds.h"

#include <string>

class CCmdAudJoinEvents : public CCmdAudBase, public IForEachTrack, public IForEachStream {
public:
    static constexpr int kCommandId = ID_AUDIO_COMBINE;
    enum { polyphonic = 0, monophonic = 1 };

    int GetCommandId() override { return kCommandId; }
    bool Apply(CSelection* working) override;
    int OnTrack(CSelection* selection, CTrack* track) override;
    int OnStream(CSelection* selection, CStream* clip) override;
    // "overlap" = "polyphonic" or "monophonic": answers the dialog beforehand (scripts, songcmd).
    bool SetOption(const std::string& name, const std::string& value, std::string& error) override;

    // What the dialog (installed for the command id) shows and sets: the index of the radio button.
    CPropInt m_mode{polyphonic, polyphonic, monophonic};
    // Whether the dialog was shown during this run.
    bool WasAsked() const { return m_asked; }

private:
    bool m_asked = false;
    bool m_preset = false;
    bool m_polyphonic = false;
    bool m_failed = false;
};
