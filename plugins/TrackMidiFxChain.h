// A MIDI track's chain of MIDI effects as an IFxChain, found by the track's number at every call:
// the song makes the chain at the first insert, so a track without effects keeps no chain for the
// player to look at, and a chain the song has let go (the track renumbered or deleted) is never
// reached through a stale reference.
#pragma once

#include "plugins/FxChain.h"

class CMidiFxChain;
class CSeq;
class IMfxEventFilter;

class CTrackMidiFxChain final : public IFxChain {
public:
    CTrackMidiFxChain(CSeq* song, int trackNumber) : m_song(song), m_track(trackNumber) {}
    void SetTrack(int trackNumber) { m_track = trackNumber; }
    int GetTrack() const { return m_track; }

    int GetKind() const override { return 1; }
    int GetCount() const override;
    bool Insert(int index, const FxInfo& info) override;
    bool Remove(int index) override;
    bool GetInfo(int index, FxInfo& info) const override;
    // The target is another track's chain or a CMidiFxChainLink.
    bool Move(int from, IFxChain& target, int to) override;
    void RemoveAll() override;
    // The effect's identity: its plug-in object, marked apart from the audio chains' effects (their
    // numbers never reach the top bit). The object moves with the effect between tracks.
    uint64_t GetEffect(int index) const override;

    static uint64_t EffectOf(const IMfxEventFilter* filter);
    static bool IsMidiEffect(uint64_t effect) { return (effect & kMidiEffectBit) != 0; }
    // Where the effect sits among the song's MIDI tracks; false when it is in none.
    static bool FindEffect(CSeq* song, uint64_t effect, int& track, int& index);

    // The track's chain; made when create is set and the song has none. Null without one.
    CMidiFxChain* Find(bool create) const;

private:
    static constexpr uint64_t kMidiEffectBit = uint64_t{1} << 63;

    CSeq* m_song;
    int m_track;
};
