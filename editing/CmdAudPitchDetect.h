// Pitch Detection follows the pitch of the selected monophonic audio and writes it as MIDI into a
// destination track: one note per stable pitch, pitch-wheel events for the deviations within a
// note. The audio is not changed.
#pragma once

#include "audio/AudPitchDetect.h"
#include "editing/CmdAud.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "resources/CommandIds.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

// The program's one set of Pitch Detection settings, in property order.
struct CDetectPitchProps {
    static constexpr int kCount = 7;
    CPropPitch lowest{45, 0};
    CPropPitch highest{93, 0};
    CPropInt threshold{85, 0, 100};
    CPropInt minDuration{15, 0, 32767};
    CPropInt bendRange{2, 1, 24};
    CPropInt bendSpacing{1, 1, 100};
    CPropInt destination{1, 1, 256};
    void All(CProperty* out[kCount]);
};
CDetectPitchProps& GetDetectPitchProps();

class CCmdAudPitchDetect : public CCmdAudBase, public IForEachEvent, public IPitchAdviseSink {
public:
    static constexpr int kCommandId = ID_AUDIO_PITCH_DETECTION;
    int GetCommandId() override { return kCommandId; }
    void GetPresetClassId(uint8_t id[16]) override;
    // Seven older records over 45, 93, 85, 15, 2, 1, -1; values beyond a setting's range (the
    // destination's -1 among them) are brought in, so that the preset loads.
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    bool CanAudition() override { return false; }
    // The proposed destination the first time in a run, the page (the dialog installed for the
    // command id), then the work; Cancel does nothing.
    bool Execute(CSelection* selection) override;
    // The current settings, no arguments.
    bool ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnCycle(int period, double confidence) override;

    // The settings into the analysis values.
    void LoadProps();
    // The first track number + 1 that is missing or holds no events (257 when none is).
    static int ProposeDestination(CSeq* song);
    // Whether the destination was proposed this run (tests start afresh with false).
    static bool& DestinationProposed();

private:
    void EmitPitch(int key, int bend);

    CSeq* m_song = nullptr;
    int m_minDuration = 15;
    double m_highHz = 0, m_lowHz = 0, m_threshold = 0.85;
    int m_bendRange = 2, m_bendSpacing = 1;
    CStream* m_out = nullptr;
    int64_t m_position = 0; // samples
    int m_note = -1;
    int m_lastBend = 0;
    int32_t m_noteStart = 0, m_lastBendTick = 0;
    double m_noteHz = 0;
    int m_destination = 0;
    // The last seven periods, ascending by confidence; the middle one is the one taken.
    struct Entry {
        int64_t position;
        int period;
        double confidence;
    };
    Entry m_window[7];
    bool m_failed = false;
};
