// What the song document asks of the engine: the play song, the echo and record targets and the
// application's transport state. The application installs the engine object's implementation;
// the default has no play song, so a document without an engine never touches one.
#pragma once

#include "QRVUtil/Installed.h"

class CSeq;
class CStream;
struct SRecordingSnapshot;

class IDocEngine : public CInstalled<IDocEngine> {
public:
    virtual ~IDocEngine() = default;
    virtual bool IsPlaySong(CSeq* /*song*/) { return false; }
    virtual void SetPlaySong(CSeq* /*song*/) {}
    // The application's transport state: running from a started playback until it stops,
    // recording while Record is on. A song "plays" when it is the play song and the transport
    // runs; another song plays when the transport runs with a different play song.
    virtual bool IsTransportRunning() { return false; }
    virtual bool IsRecording() { return false; }
    bool IsSongPlaying(CSeq* song) { return IsTransportRunning() && IsPlaySong(song); }
    bool IsOtherSongPlaying(CSeq* song) { return IsTransportRunning() && !IsPlaySong(song); }
    // Overwrite (replace) recording that is not auto-punch.
    virtual bool IsOverwriteRecording() { return false; }
    virtual void SetEchoTrack(int /*track*/) {}
    virtual void SetRecordTrack(int /*track*/) {}
    // The take clip being recorded; null when none.
    virtual CStream* GetRecordingStream() { return nullptr; }
    // The take being recorded into the song, copied from index `from` on under the recorder's lock
    // (see SRecordingSnapshot): the read the views draw recorded notes from while the input thread
    // appends. False when the song records into no take.
    virtual bool ReadRecordingTake(CSeq* /*song*/, int /*from*/, SRecordingSnapshot& /*out*/) { return false; }
};
