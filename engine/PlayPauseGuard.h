// Pauses playback of a song around an edit: stops it (and recording) when the engine plays it and
// starts it again at the end of the guard's scope.
#pragma once

class CEngine;
class CSeq;

class CPlayPauseGuard {
public:
    // engine: the one that may play the song (null for none: the guard then does nothing).
    CPlayPauseGuard(CEngine* engine, void* caller, CSeq* song);
    ~CPlayPauseGuard();
    CPlayPauseGuard(const CPlayPauseGuard&) = delete;
    CPlayPauseGuard& operator=(const CPlayPauseGuard&) = delete;

private:
    CEngine* m_engine;
    void* m_caller;
    bool m_wasRecording = false;
    bool m_wasPlaying = false;
};
