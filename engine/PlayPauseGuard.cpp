// The pause guard around edits (see PlayPauseGuard.h).
#include "engine/PlayPauseGuard.h"

#include "engine/Transport.h"

CPlayPauseGuard::CPlayPauseGuard(void* caller, CSeq* song) : m_caller(caller)
{
    if (song && song == CTransport::GetPlaySong() && CTransport::IsPlaying()) {
        m_wasRecording = CTransport::IsRecording();
        m_wasPlaying = true;
        CTransport::Stop(caller, false);
    }
}

CPlayPauseGuard::~CPlayPauseGuard()
{
    if (m_wasPlaying) {
        // The song may have changed under the edit: it is prepared again before playing on.
        CTransport::SetPlaySong(CTransport::GetPlaySong());
        CTransport::Play(m_caller, nullptr, nullptr);
    }
    m_wasPlaying = m_wasRecording = false;
}
