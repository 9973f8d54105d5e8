// The audio engine on the core's cycle (see AudioCoreClient.h).
#include "engine/AudioCoreClient.h"

#include "audio/AudCoreAdvise.h"
#include "engine/WavePreview.h"

void CAudioCoreClient::OnAudioCycle(const SeqAudioCycle& c)
{
    SAudCycle a;
    a.frame = c.frame;
    a.nframes = c.nframes;
    a.playing = c.playing;
    a.started = c.started;
    a.outs = c.outs;
    a.outCount = c.outCount;
    a.ins = c.ins;
    a.inCount = c.inCount;
    a.insLate = c.insLate;
    m_advise->OnCycle(a);
    // A wave file's preview sounds over whatever the engine rendered.
    m_preview.MixInto(c.outs, c.outCount, c.nframes);
}

int32_t CAudioCoreClient::GetWantedOutputs() { return m_advise->GetWantedOutputs(); }
int32_t CAudioCoreClient::GetWantedInputs() { return m_advise->GetWantedInputs(); }

void CAudioCoreClient::OnAudioPorts(const SeqAudioPorts& p)
{
    m_advise->OnPortsReady(p.stereoOutputs, p.monoInputs, p.sampleRate, p.captureLatency, p.playbackLatency);
}
