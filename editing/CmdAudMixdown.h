// Mixdown Audio renders the song's audio as the engine mixes it for its outputs into new audio
// events on destination tracks, two a mixed output (left panned 0, right 127): in real time
// while the song plays (its dialog starts and stops playback), or offline without a device.
#pragma once

#include "editing/Command.h"
#include "props/PropInt.h"
#include "resources/CommandIds.h"

#include <cstdint>
#include <string>

class CSeq;

class CCmdAudMixdown : public CCommand {
public:
    static constexpr int kCommandId = ID_MIXDOWN_AUDIO;
    int GetCommandId() override { return kCommandId; }
    // The mode from the engine, the proposal, the dialog (installed for the command id), the
    // offline render; Cancel leaves mixing disabled on every output.
    bool Execute(CSelection* selection) override;
    // A run without the dialog (a script's, with or without options): mixing enabled and
    // rendered offline first.
    bool Do(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    // "track" the first destination (1..256 as the list shows them), "each" 1 for a mix of every
    // output: the options of an offline run from a script.
    bool SetOption(const std::string& name, const std::string& value, std::string& error) override;

    bool IsOffline() const { return m_offline; }
    // The first track number (0-based) whose successor is free too (255 when none is).
    static int ProposeDestination(CSeq* song);
    // Mixing enabled as the dialog's Start does (every output, the output all audio tracks share,
    // or all outputs summed); false after warning 17106, with mixing disabled again.
    bool EnableMixing(CSeq* song);
    // Mixing disabled on every output, real time and offline.
    static void DisableMixing();
    // Where the mix lands on the destination tracks, in ticks (the song's Now at Start).
    void SetMixStart(int32_t ticks) { m_mixStart = ticks; }

    // What the dialog shows and sets: the list index (the first destination) and "Create a mix
    // for each wave device".
    CPropInt m_track{0, 0, 255};
    CPropInt m_eachOutput{0, 0, 1};

private:
    // The OK step: Now at 0 and the loop off around the engine's offline mix; false when it failed.
    bool Render(CSelection* selection);

    bool m_offline = false;
    bool m_interactive = false;  // Execute's dialog chose and rendered
    bool m_trackChosen = false;
    int32_t m_mixStart = 0;
};
