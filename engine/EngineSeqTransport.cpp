// What the song model asks of the open engine (see EngineSeqTransport.h).
#include "engine/EngineSeqTransport.h"

#include "audio/AudTransport.h"
#include "engine/EnginePlayState.h"
#include "engine/EngineThread.h"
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

void CEngineSeqTransport::AddInputPulseClient()
{
    if (CEngineThreads* threads = m_blocks.GetThreads())
        threads->AddInputPulseClient();
}

void CEngineSeqTransport::RemoveInputPulseClient()
{
    if (CEngineThreads* threads = m_blocks.GetThreads())
        threads->RemoveInputPulseClient();
}

int32_t CEngineSeqTransport::GetNowTick() const { return m_blocks.GetPlayTick(); }

void CEngineSeqTransport::SendTempo(int tempo) { m_core.Seq16SetTempo(tempo); }

void CEngineSeqTransport::SendTrackState(const CTrack* track)
{
    if (!track || track->GetSeq() != m_play.song.load())
        return;
    // An audio track is silenced in the audio engine's mix, and in a scrub of the play song while
    // stopped; the play list after the next start takes its stored mute.
    if (const CAudTrack* audio = track->GetAudTrack())
        m_audio.OnTrackMute(audio, track->IsSilenced());
    if (!m_play.playing.load())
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

int CEngineSeqTransport::GetAudioOutputCount() const { return m_ports.GetAudioOutputCount(); }

void CEngineSeqTransport::ApplyEcho(const CMidiEcho& echo) { m_ports.ApplyMidiEcho(echo); }

void CEngineSeqTransport::SendTrackEventNow(const CTrack* track, const CEvent& event)
{
    if (track)
        m_ports.SendTrackEventNow(*track, event, 0, 0);
}

void CEngineSeqTransport::LiveTouch(const CTrack* t, ELiveKind kind, bool hold, int channel, int number)
{
    if (!t || t->GetSeq() != m_play.song.load())
        return;
    const int track = t->GetNumber();
    switch (kind) {
    case ELiveKind::Note: m_core.Seq16LiveNote(track, hold, channel, number); return;
    case ELiveKind::KeyAft: m_core.Seq16LiveKeyAft(track, hold, channel, number); return;
    case ELiveKind::Rpn: m_core.Seq16LiveRpn(track, hold, channel, number); return;
    case ELiveKind::Nrpn: m_core.Seq16LiveNrpn(track, hold, channel, number); return;
    case ELiveKind::Wheel: m_core.Seq16LiveWheel(track, hold, channel, 0); return;
    case ELiveKind::ChanAft: m_core.Seq16LiveChanAft(track, hold, channel, 0); return;
    case ELiveKind::Controller: break;
    }
    m_core.Seq16LiveController(track, hold, channel, number);
    // An audio track's mix automation is the audio engine's: a touched control holds it there,
    // and the automation track's bus and main controls hold the engine's own channels.
    if (!CTrack::IsAudioPort(t->GetPort()))
        return;
    if (t->GetMixAutomationFlag())
        m_audio.HoldChannelsController(channel, number, hold);
    else if (const CAudTrack* audio = t->GetAudTrack())
        m_audio.HoldTrackController(audio, channel, number, hold);
}
