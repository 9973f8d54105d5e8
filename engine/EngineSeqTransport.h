// What the song model asks of the engine while it is open: echo settings and single events go
// to the core through the ports, live track values to the core. The engine makes one at open
// with its core and play state, and installs it.
#pragma once

#include "song/SeqServices.h"

class CMidiRenderer;
class COutputBlocks;
class ISeqCore;
struct CEnginePlayState;

class CEngineSeqTransport : public ISeqTransport {
public:
    // The renderer's live-input and render locks guard changes of the play song's track list.
    CEngineSeqTransport(ISeqCore& core, const CEnginePlayState& play, CMidiRenderer& renderer, const COutputBlocks& blocks)
        : m_core(core), m_play(play), m_renderer(renderer), m_blocks(blocks)
    {
    }

    // The play song's state and track values while it plays.
    bool IsPlaying(const CSeq* song) const override;
    bool IsPlaySong(const CSeq* song) const override;
    int32_t GetNowTick() const override;
    int GetAudioOutputCount() const override;
    void SendTempo(int tempo) override;
    void SendTrackState(const CTrack* track) override;
    void SendAllTrackStates(const CSeq* song) override;
    void ApplyEcho(const CMidiEcho& echo) override;
    void SendTrackEventNow(const CTrack* track, const CEvent& event) override;
    void LiveNote(int track, bool hold, int channel, int key) override;
    void LiveKeyAft(int track, bool hold, int channel, int key) override;
    void LiveController(int track, bool hold, int channel, int controller) override;
    void LiveRpn(int track, bool hold, int channel, int number) override;
    void LiveNrpn(int track, bool hold, int channel, int number) override;
    void LiveWheel(int track, bool hold, int channel) override;
    void LiveChanAft(int track, bool hold, int channel) override;
    bool LockTracks(const CSeq* song) override;
    void UnlockTracks() override;

private:
    ISeqCore& m_core;
    const CEnginePlayState& m_play;
    CMidiRenderer& m_renderer;
    const COutputBlocks& m_blocks;
};
