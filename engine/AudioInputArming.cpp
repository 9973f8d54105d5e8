// Arming audio inputs (see AudioInputArming.h).
#include "engine/AudioInputArming.h"

#include "audio/AudChannels.h"
#include "engine/CurrentAudio.h"
#include "engine/MidiPorts.h"
#include "song/Seq.h"
#include "song/Track.h"

CAudChannels* CAudioInputArming::Channels() const
{
    return m_channels ? m_channels : &CurrentAudioChannels();
}

void CAudioInputArming::ArmAudioInputs(const CSeq& song)
{
    CAudChannels* channels = Channels();
    if (!m_armed.empty() || !channels)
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
        channels->ArmRecord(input, track->GetNumber(), true);
        // Monitoring plays the input where the track plays.
        if (CTrack::IsAudioPort(track->GetPort()))
            channels->SetInputMonitorOutput(input, AudioOutputOfPort(track->GetPort()));
    }
}

void CAudioInputArming::DisarmAudioInputs()
{
    if (CAudChannels* channels = Channels())
        for (const auto& [input, track] : m_armed)
            channels->ArmRecord(input, track, false);
    m_armed.clear();
}

int CAudioInputArming::GetAudioInputCount() const
{
    const CAudChannels* channels = Channels();
    return channels ? channels->GetInputCount() : 0;
}

std::string CAudioInputArming::GetAudioInputName(int input) const
{
    const CAudChannels* channels = Channels();
    return channels ? channels->GetInputDescription(input) : std::string();
}
