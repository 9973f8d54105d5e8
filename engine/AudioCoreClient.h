// Joins the audio engine to the sequencer core: the core calls this client in its process
// cycle and it hands the cycle on to the audio engine's advise, so that neither library knows
// the other.
#pragma once

#include "engine/core/SeqAudioClient.h"

class CWavePreview;
class IAudCoreAdvise;

class CAudioCoreClient final : public ISeqAudioClient {
public:
    // preview: the engine's wave preview, heard over what the audio engine renders.
    CAudioCoreClient(IAudCoreAdvise* advise, CWavePreview& preview) : m_advise(advise), m_preview(preview) {}

    void OnAudioCycle(const SeqAudioCycle& cycle) override;
    int32_t GetWantedOutputs() override;
    int32_t GetWantedInputs() override;
    void OnAudioPorts(const SeqAudioPorts& ports) override;

private:
    IAudCoreAdvise* m_advise;
    CWavePreview& m_preview;
};
