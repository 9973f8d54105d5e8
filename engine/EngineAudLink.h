// What the songs' audio bridges reach of an engine: its audio transport and MIDI ports while the
// engine lives, its seq transport while it is open, and the aux-bus count its songs' audio
// documents are made with.
// The engine makes it, sets its transports and ports and clears them as it closes and goes; the
// bridges of the songs made under the engine (and of a song it plays) keep it, since a song can
// outlive its engine. Set on their audio tracks and documents, it hands their live changes to the
// transport and says the device's rate. The user-interface thread, the play thread (a track's live
// controllers) and the engine's threads asking about the play song read it.
#pragma once

#include "audio/AudFxLoop.h"
#include "audio/AudTrack.h"
#include "song/SeqServices.h"

#include <algorithm>
#include <atomic>

class CAudTransport;
class CMidiPorts;

class CEngineAudLink final : public IAudTrackAdvise, public ISeqEngineLink {
public:
    CEngineAudLink() = default;
    ~CEngineAudLink() = default;
    CEngineAudLink(const CEngineAudLink&) = delete;
    CEngineAudLink& operator=(const CEngineAudLink&) = delete;

    // The engine's transport; null once the engine is gone.
    void SetTransport(CAudTransport* transport) { m_transport.store(transport); }
    CAudTransport* GetTransport() const { return m_transport.load(); }
    // The engine's ports, which its songs' audio tracks play on; null once the engine is gone.
    void SetPorts(const CMidiPorts* ports) { m_ports.store(ports); }
    const CMidiPorts* GetPorts() const { return m_ports.load(); }
    // The aux buses the engine mixes (Audio Options, 0..CAudFxLoop::MaxLoops), which the audio
    // documents of songs made under it are made with; kept after the engine goes.
    void SetFxLoopCount(int count) { m_loopCount.store(std::clamp(count, 0, static_cast<int>(CAudFxLoop::MaxLoops))); }
    int GetFxLoopCount() const { return m_loopCount.load(); }
    // The engine's seq transport from its open to its close.
    void SetSeqTransport(ISeqTransport* transport) { m_seqTransport.store(transport); }
    ISeqTransport* GetSeqTransport() const override { return m_seqTransport.load(); }

    void OnTrackScrubAudible(const CAudTrack* track, bool audible) override;
    void OnTrackController(CAudTrack* track, int channel, int controller, int value) override;
    int GetDeviceRate() const override;

private:
    std::atomic<CAudTransport*> m_transport{nullptr};
    std::atomic<const CMidiPorts*> m_ports{nullptr};
    std::atomic<int> m_loopCount{CAudFxLoop::DefaultCount};
    std::atomic<ISeqTransport*> m_seqTransport{nullptr};
};
