// Arming audio inputs (see AudioInputArming.h).
#include "engine/AudioInputArming.h"

#include "audio/AudChannels.h"
#include "engine/MidiPorts.h"
#include "song/Seq.h"
#include "song/Track.h"

void CAudioInputArming::ArmAudioInputs(const CSeq& song)
{
    if (!m_armed.empty())
        return;
    const auto& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const CTrack* track = tracks.GetValueAt(i);
        if (!track || !track->IsRecordArmed())
            continue;
        int input = track->GetAudioInput();
        if (input < 0 || m_armed.count(input))
            continue;
        m_armed[input] = track->GetNumber();
        CAudChannels::ArmRecord(input, track->GetNumber(), true);
        // Monitoring plays the input where the track plays.
        if (CTrack::IsAudioPort(track->GetPort()))
            CAudChannels::SetInputMonitorOutput(input, AudioOutputOfPort(track->GetPort()));
    }
}

void CAudioInputArming::DisarmAudioInputs()
{
    for (const auto& [input, track] : m_armed)
        CAudChannels::ArmRecord(input, track, false);
    m_armed.clear();
}

int CAudioInputArming::GetAudioInputCount() { return CAudChannels::GetInputCount(); }
std::string CAudioInputArming::GetAudioInputName(int input) { return CAudChannels::GetInputDescription(input); }
