// Pauses playback of a song around an edit: stops it (and recording) when it plays and starts it
// again at the end of the guard's scope.
#pragma once

class CSeq;

class CPlayPauseGuard {
public:
    CPlayPauseGuard(void* caller, CSeq* song);
    ~CPlayPauseGuard();
    CPlayPauseGuard(const CPlayPauseGuard&) = delete;
    CPlayPauseGuard& operator=(const CPlayPauseGuard&) = delete;

private:
    void* m_caller;
    bool m_wasRecording = false;
    bool m_wasPlaying = false;
};
