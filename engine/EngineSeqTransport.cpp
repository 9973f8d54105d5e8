// What the song model asks of the open engine (see EngineSeqTransport.h).
#include "engine/EngineSeqTransport.h"

#include "audio/AudTransport.h"
#include "engine/EnginePlayState.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRenderer.h"
#include "engine/OutputBlocks.h"
#include "engine/core/SeqCore.h"
#include "song/Seq.h"
#include "song/Track.h"

bool CEngineSeqTransport::IsPlaying(const CSeq* song) const
{
    return song && song == m_play.song.load() && m_play.playing.load();
}
bool CEngineSeqTransport::IsPlaySong(const CSeq* song) const { return song && song == m_play.song.load(); }

// Live input looks the live track up and the renderer the tracks of the play song, each under
// its lock; the order is the one recording takes when it makes its track.
// Beyond the analysis: CSeqTracksGuard holds the locks from here to UnlockTracks.
bool CEngineSeqTransport::LockTracks(const CSeq* song) NO_THREAD_SAFETY_ANALYSIS
{
    if (!song || song != m_play.song.load())
        return false;
    m_renderer.LiveInputLock().Enter();
    m_renderer.RenderLock().Enter();
    return true;
}

void CEngineSeqTransport::UnlockTracks() NO_THREAD_SAFETY_ANALYSIS
{
    m_renderer.RenderLock().Leave();
    m_renderer.LiveInputLock().Leave();
}

int32_t CEngineSeqTransport::GetNowTick() const { return m_blocks.GetPlayTick(); }

void CEngineSeqTransport::SendTempo(int tempo) { m_core.Seq16SetTempo(tempo); }

void CEngineSeqTransport::SendTrackState(const CTrack* track)
{
    if (!track || !m_play.playing.load() || track->GetSeq() != m_play.song.load())
        return;
    m_core.Seq16SetTrackState(track->GetNumber(), track->IsSilenced() ? 1 : 0, track->GetKeyPlus(),
                              track->GetVelPlus());
}

void CEngineSeqTransport::SendAllTrackStates(const CSeq* song)
{
    CSeq* playSong = m_play.song.load();
    if (!song || song != playSong)
        return;
    auto& tracks = playSong->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        SendTrackState(tracks.GetValueAt(i));
}

int CEngineSeqTransport::GetAudioOutputCount() const { return ::GetAudioOutputCount(); }

void CEngineSeqTransport::ApplyEcho(const CMidiEcho& echo) { ApplyMidiEcho(echo); }

void CEngineSeqTransport::SendTrackEventNow(const CTrack* track, const CEvent& event)
{
    if (track)
        ::SendTrackEventNow(*track, event, 0, 0);
}

void CEngineSeqTransport::LiveNote(int track, bool hold, int channel, int key)
{
    m_core.Seq16LiveNote(track, hold, channel, key);
}
void CEngineSeqTransport::LiveKeyAft(int track, bool hold, int channel, int key)
{
    m_core.Seq16LiveKeyAft(track, hold, channel, key);
}
void CEngineSeqTransport::LiveController(int track, bool hold, int channel, int controller)
{
    m_core.Seq16LiveController(track, hold, channel, controller);
    // An audio track's mix automation is the audio engine's: a touched control holds it there,
    // and the automation track's bus and main controls hold the engine's own channels.
    CSeq* song = m_play.song.load();
    const CTrack* t = song ? song->GetTrack(track) : nullptr;
    if (!t || !CTrack::IsAudioPort(t->GetPort()))
        return;
    if (t->GetMixAutomationFlag())
        CAudTransport::HoldChannelsController(channel, controller, hold);
    else if (const CAudTrack* audio = t->GetAudTrack())
        CAudTransport::HoldTrackController(audio, channel, controller, hold);
}
void CEngineSeqTransport::LiveRpn(int track, bool hold, int channel, int number)
{
    m_core.Seq16LiveRpn(track, hold, channel, number);
}
void CEngineSeqTransport::LiveNrpn(int track, bool hold, int channel, int number)
{
    m_core.Seq16LiveNrpn(track, hold, channel, number);
}
void CEngineSeqTransport::LiveWheel(int track, bool hold, int channel)
{
    m_core.Seq16LiveWheel(track, hold, channel, 0);
}
void CEngineSeqTransport::LiveChanAft(int track, bool hold, int channel)
{
    m_core.Seq16LiveChanAft(track, hold, channel, 0);
}
