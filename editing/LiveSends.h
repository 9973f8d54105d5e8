// What playback hears at once of a track's values: the sends a change of volume, pan, patch,
// mute, solo or an offset makes while the track's song is the play song, and the touch of a live
// control. The song model only stores values; whoever changes one hands the send to the
// transport of the song's document (PlayTransport.h derives from this), so following a value
// leads from the control through the transport to the engine. The default sends nothing: a song
// without a document, a program without an engine.
//
// Threads: the user-interface thread only.
#pragma once

class CEvent;
class CSeq;
class CTempoMap;
class CTrack;

class ILiveSends {
public:
    virtual ~ILiveSends() = default;

    // The song playback plays (prepared, running or not); a change of a stored value is sent only
    // for its tracks.
    virtual CSeq* GetPlaySong() const { return nullptr; }
    bool IsPlaySong(const CSeq* song) const { return song && song == GetPlaySong(); }

    // An event sent at once through the track's port and channel, whatever song the track is in
    // (a note heard as it is drawn, a console control moved while its song is away from time 0).
    virtual void SendTrackEventNow(const CTrack* track, const CEvent& event) { (void)track; (void)event; }
    // The track's state (mute, solo, key and velocity offsets) sent as it is now; nothing unless
    // its song plays.
    virtual void SendTrackState(const CTrack* track) { (void)track; }
    virtual void SendAllTrackStates(const CSeq* song) { (void)song; }
    // The play song's tempo in force now, after an edit of it while the song plays.
    virtual void SendTempo(int tempo) { (void)tempo; }

    // A control of the track touched (hold) or let go: playback leaves the track's recorded
    // values of it alone while it is held. `number` is the key, controller or parameter number
    // (unused for the wheel and channel aftertouch); channel -1 is the track's own. Nothing unless
    // the track's song is the play song.
    enum class ELive { Note, KeyAft, Controller, Rpn, Nrpn, Wheel, ChanAft };
    virtual void LiveTouch(const CTrack* track, ELive kind, bool hold, int channel, int number)
    {
        (void)track; (void)kind; (void)hold; (void)channel; (void)number;
    }

    // The sends of nothing.
    static ILiveSends& None();
};

// Set and send: each stores the value in the track (CTrack's setter), then sends what playback
// must hear of it now. Volume and pan go as controllers 7 and 10 and a patch as its bank selects
// and program change, unless the value is -1 (none); mute and the offsets send the track's state,
// solo every track's state, since a solo silences the others.
void SetTrackVolume(ILiveSends& sends, CTrack& track, int volume);
void SetTrackPan(ILiveSends& sends, CTrack& track, int pan);
void SetTrackPatch(ILiveSends& sends, CTrack& track, int patch);
void SetTrackBank(ILiveSends& sends, CTrack& track, int bank);
void SetTrackBankMethod(ILiveSends& sends, CTrack& track, int method);
void SetTrackMute(ILiveSends& sends, CTrack& track, bool mute);
void SetTrackSolo(ILiveSends& sends, CTrack& track, bool solo);
void SetTrackKeyPlus(ILiveSends& sends, CTrack& track, int keyPlus);
void SetTrackVelPlus(ILiveSends& sends, CTrack& track, int velPlus);
void SetTrackRecordArmed(ILiveSends& sends, CTrack& track, bool armed);

// The sends alone, for a value already stored (a dialog that sets several, then sends): the
// track's patch, volume or pan as it is now, when its song is the play song.
void SendStoredPatch(ILiveSends& sends, const CTrack& track);
void SendStoredVolume(ILiveSends& sends, const CTrack& track);
void SendStoredPan(ILiveSends& sends, const CTrack& track);

// After an edit of a tempo map's entry: its tempo when it is the one in force while the song plays
// (CTempoMap::GetSoundingTempo).
void SendTempoIfSounding(ILiveSends& sends, const CTempoMap& map, int index);

// The sends of the document of the track's song (its play transport); ILiveSends::None() for a
// song without a document (scratch, clipboard) or no track.
ILiveSends& LiveSendsOf(const CTrack* track);
