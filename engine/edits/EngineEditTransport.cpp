// The edits' transport over the engine (see EngineEditTransport.h).
#include "engine/edits/EngineEditTransport.h"

#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/PlayPauseGuard.h"

// Passes the edits' requests on to one engine, held by reference, so the engine must outlive this
// object. Pausing alone keeps state here: a successful PausePlayback pushes a guard onto m_pauses
// and ResumePlayback pops the newest, so the calls must pair up.
CEngineEditTransport::CEngineEditTransport(CEngine& engine) : m_engine(engine) {}

// Defined here because destroying m_pauses needs the complete CPlayPauseGuard, which the header
// only forward-declares.
CEngineEditTransport::~CEngineEditTransport() = default;

bool CEngineEditTransport::IsRecording()
{
    return m_engine.IsRecording();
}

void CEngineEditTransport::StopRecording()
{
    m_engine.StopRecording();
}

void CEngineEditTransport::StartRecording()
{
    m_engine.StartRecording();
}

bool CEngineEditTransport::PausePlayback(CSeq* song)
{
    // False means no guard was pushed, so the caller must not resume for it: inside an outer
    // pause, that would pop the outer guard.
    if (!song || song != m_engine.GetPlaySong() || !m_engine.IsPlaying())
        return false;
    m_pauses.push_back(std::make_unique<CPlayPauseGuard>(&m_engine, this, song));
    return true;
}

void CEngineEditTransport::ResumePlayback(CSeq* /*song*/)
{
    // The newest guard goes, whichever song is passed; with none held, the call does nothing.
    if (!m_pauses.empty())
        m_pauses.pop_back();
}

int CEngineEditTransport::GetMidiOutPortCount()
{
    return m_engine.GetMidiPorts().GetMidiOutPortCount();
}

int CEngineEditTransport::GetAudioOutputCount()
{
    return m_engine.GetMidiPorts().GetAudioOutputCount();
}

CAudTransport& CEngineEditTransport::GetAudioTransport() { return m_engine.GetAudioTransport(); }
CAudChannels& CEngineEditTransport::GetAudioChannels() { return m_engine.GetAudioChannels(); }

bool CEngineEditTransport::SetPlaySong(CSeq* song)
{
    return m_engine.SetPlaySong(song);
}

bool CEngineEditTransport::StartPlayback(CSeq* song)
{
    // Play runs only once the song is accepted; if Play then fails, the play song is not put back.
    return m_engine.SetPlaySong(song) && m_engine.Play(nullptr, nullptr, nullptr);
}

void CEngineEditTransport::StopPlayback()
{
    m_engine.Stop(nullptr, false);
}

bool CEngineEditTransport::IsPlaying()
{
    return m_engine.IsPlaying();
}
