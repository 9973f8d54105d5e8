// What edits need of the transport: stopping and restarting recording around a command, and
// pausing playback of a song while its material is exchanged. The application installs the
// engine's implementation; the default (no engine) records nothing and plays nothing.
#pragma once

#include "QRVUtil/Installed.h"

#include <memory>

class CAudChannels;
class CAudTransport;
class CSeq;

class IEditTransport : public CInstalled<IEditTransport> {
public:
    IEditTransport();
    virtual ~IEditTransport();
    virtual bool IsRecording() { return false; }
    virtual void StopRecording() {}
    virtual void StartRecording() {}
    // Stops playback and recording of song when it plays; true when it did (Resume follows).
    virtual bool PausePlayback(CSeq* /*song*/) { return false; }
    virtual void ResumePlayback(CSeq* /*song*/) {}
    // The active MIDI output ports and audio outputs, for track ports that scripts give by index.
    virtual int GetMidiOutPortCount() { return 0; }
    virtual int GetAudioOutputCount() { return 0; }
    // Mixdown's playback: the song made the play song (without an engine its audio document is
    // the audio transport's, with its mix automation built, so that an offline mix renders it as
    // an engine would), started from its Now time, stopped, and whether it plays.
    virtual bool SetPlaySong(CSeq* song);
    virtual bool StartPlayback(CSeq* /*song*/) { return false; }
    virtual void StopPlayback() {}
    virtual bool IsPlaying() { return false; }
    // The audio transport and channels mixdowns render with: the engine's; without an engine a
    // pair of this object's own, which plays nothing and mixes offline.
    virtual CAudTransport& GetAudioTransport();
    virtual CAudChannels& GetAudioChannels();

private:
    struct OwnAudio;
    std::unique_ptr<OwnAudio> m_ownAudio;
    OwnAudio& Own();
};

// Playback of a song stopped for the guard's life when it was playing.
class CEditPauseGuard {
public:
    explicit CEditPauseGuard(CSeq* song) : m_song(song), m_paused(IEditTransport::Get().PausePlayback(song)) {}
    ~CEditPauseGuard()
    {
        if (m_paused)
            IEditTransport::Get().ResumePlayback(m_song);
    }
    CEditPauseGuard(const CEditPauseGuard&) = delete;
    CEditPauseGuard& operator=(const CEditPauseGuard&) = delete;

private:
    CSeq* m_song;
    bool m_paused;
};
