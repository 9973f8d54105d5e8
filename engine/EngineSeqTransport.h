// What the song model asks of the engine while it is open: echo settings and single events go
// to the core through the ports, live track values to the core (an audio track's silence to the
// audio transport). The engine makes one at open
// with its core and play state and sets it on its link, through which its songs reach it.
#pragma once

#include "song/SeqServices.h"

class CAudTransport;
class CMidiRenderer;
class CMidiPorts;
class COutputBlocks;
class ISeqCore;
struct CEnginePlayState;

class CEngineSeqTransport : public ISeqTransport {
public:
    // The renderer's live-input and render locks guard changes of the play song's track list.
    CEngineSeqTransport(ISeqCore& core, const CEnginePlayState& play, CMidiRenderer& renderer, const COutputBlocks& blocks,
                        CAudTransport& audio, CMidiPorts& ports)
        : m_core(core), m_play(play), m_renderer(renderer), m_blocks(blocks), m_audio(audio), m_ports(ports)
    {
    }

    // The play song's state and track values while it plays.
    bool IsPlaying(const CSeq* song) const override;
    bool IsPlaySong(const CSeq* song) const override;
    int32_t GetNowTick() const override;
    int GetAudioOutputCount() const override;
    void SendTrackEventNow(const CTrack* track, const CEvent& event) override;
    bool LockTracks(const CSeq* song) override;
    void UnlockTracks() override;
    void AddInputPulseClient() override;
    void RemoveInputPulseClient() override;

    // The live sends the song's document hands the engine (CEngine forwards them here): the
    // track's state while its song plays (an audio track's silence to the audio transport, which
    // a scrub hears while stopped too), and the touch of a live control of a play-song track.
    void SendTrackState(const CTrack* track);
    void SendAllTrackStates(const CSeq* song);
    void ApplyEcho(const CMidiEcho& echo);
    void SendTempo(int tempo);
    enum class ELiveKind { Note, KeyAft, Controller, Rpn, Nrpn, Wheel, ChanAft };
    void LiveTouch(const CTrack* track, ELiveKind kind, bool hold, int channel, int number);

private:
    ISeqCore& m_core;
    const CEnginePlayState& m_play;
    CMidiRenderer& m_renderer;
    const COutputBlocks& m_blocks;
    CAudTransport& m_audio;
    CMidiPorts& m_ports;
};
