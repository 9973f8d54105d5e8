// The pause guard around edits (see PlayPauseGuard.h).
#include "engine/PlayPauseGuard.h"

#include "engine/Engine.h"

CPlayPauseGuard::CPlayPauseGuard(CEngine* engine, void* caller, CSeq* song) : m_engine(engine), m_caller(caller)
{
    if (m_engine && song && song == m_engine->GetPlaySong() && m_engine->IsPlaying()) {
        m_wasRecording = m_engine->IsRecording();
        m_wasPlaying = true;
        m_engine->Stop(caller, false);
    }
}

CPlayPauseGuard::~CPlayPauseGuard()
{
    if (m_wasPlaying) {
        // The song may have changed under the edit: it is prepared again before playing on.
        m_engine->SetPlaySong(m_engine->GetPlaySong());
        m_engine->Play(m_caller, nullptr, nullptr);
    }
    m_wasPlaying = m_wasRecording = false;
}
