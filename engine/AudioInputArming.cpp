// Arming audio inputs (see AudioInputArming.h).
#include "engine/AudioInputArming.h"

#include "audio/AudChannels.h"
#include "engine/MidiPorts.h"
#include "song/Seq.h"
#include "song/Track.h"

// Adapts the engine's channels and ports to IAudioInputs, so the arming code works the same with
// these or with an interface the caller supplies. It holds references only, so both objects must
// outlive it.
class CAudioInputArming::CChannelInputs final : public IAudioInputs {
public:
    CChannelInputs(CAudChannels& channels, const CMidiPorts& ports) : m_channels(channels), m_ports(ports) {}
    int GetInputCount() const override { return m_channels.GetInputCount(); }
    std::string GetInputDescription(int input) const override { return m_channels.GetInputDescription(input); }
    void ArmRecord(int input, int track, bool arm) override { m_channels.ArmRecord(input, track, arm); }
    void SetInputMonitorOutput(int input, int output) override { m_channels.SetInputMonitorOutput(input, output); }
    int AudioOutputOfPort(int port) const override { return m_ports.AudioOutputOfPort(port); }

private:
    CAudChannels& m_channels;
    const CMidiPorts& m_ports;
};

// m_channels is declared before m_inputs, so the adapter exists by the time the reference is bound
// to it. Reversing those members would dereference an empty pointer.
CAudioInputArming::CAudioInputArming(CAudChannels& channels, const CMidiPorts& ports)
    : m_channels(std::make_unique<CChannelInputs>(channels, ports)), m_inputs(*m_channels)
{
}

// m_channels stays empty here, as the caller owns the inputs.
CAudioInputArming::CAudioInputArming(IAudioInputs& inputs) : m_inputs(inputs) {}

// Defined here because unique_ptr needs the complete CChannelInputs to delete it, and only this
// file has it.
CAudioInputArming::~CAudioInputArming() = default;

void CAudioInputArming::ArmAudioInputs(const CSeq& song)
{
    // A second call without a disarm between changes nothing, even if other tracks have been armed
    // since.
    if (!m_armed.empty())
        return;
    const auto& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const CTrack* track = tracks.GetValueAt(i);
        if (!track || !track->IsRecordArmed())
            continue;
        int input = track->GetAudioInput();
        // A negative input means the track has none to arm. When two armed tracks share input 3,
        // the first one in the list gets it; the second is skipped and does not change the monitor
        // output either.
        if (input < 0 || m_armed.count(input))
            continue;
        m_armed[input] = track->GetNumber();
        m_inputs.ArmRecord(input, track->GetNumber(), true);
        // Monitoring plays the input where the track plays.
        if (CTrack::IsAudioPort(track->GetPort()))
            m_inputs.SetInputMonitorOutput(input, m_inputs.AudioOutputOfPort(track->GetPort()));
    }
}

void CAudioInputArming::DisarmAudioInputs()
{
    // Uses the track numbers noted when arming, not the song, so tracks changed since then do not
    // matter.
    for (const auto& [input, track] : m_armed)
        m_inputs.ArmRecord(input, track, false);
    // Emptying the map is what lets ArmAudioInputs work again.
    m_armed.clear();
}

int CAudioInputArming::GetAudioInputCount() const
{
    return m_inputs.GetInputCount();
}

std::string CAudioInputArming::GetAudioInputName(int input) const
{
    return m_inputs.GetInputDescription(input);
}
