// Set and send of a track's values (see LiveSends.h).
#include "editing/LiveSends.h"

#include "editing/SongDocument.h"
#include "song/Event.h"
#include "song/TempoMap.h"
#include "song/Track.h"

// One shared object whose sends do nothing, so callers can use the reference without a null check.
ILiveSends& ILiveSends::None()
{
    static ILiveSends none;
    return none;
}

// Builds a patch event from the track's stored bank, patch and bank method, and sends it at once.
// Nothing goes out when the patch is -1 or the track's song is not the play song.
void SendStoredPatch(ILiveSends& sends, const CTrack& track)
{
    if (track.GetPatch() == -1 || !sends.IsPlaySong(track.GetSeq()))
        return;
    CEvent patch;
    patch.Init(CEvent::Patch, 0);
    patch.SetBank(track.GetBank());
    patch.SetPatch(track.GetPatch());
    patch.SetBankMethod(track.GetBankMethod());
    sends.SendTrackEventNow(&track, patch);
}

namespace {

// A value of -1 means none is stored and sends nothing; a volume of 100 goes out as controller 7
// with value 100.
void SendStoredController(ILiveSends& sends, const CTrack& track, int controller, int value)
{
    if (value == -1 || !sends.IsPlaySong(track.GetSeq()))
        return;
    CEvent control;
    control.InitWithData(CEvent::Control, controller, value);
    sends.SendTrackEventNow(&track, control);
}

} // namespace

void SendStoredVolume(ILiveSends& sends, const CTrack& track) { SendStoredController(sends, track, 7, track.GetVolume()); }

void SendStoredPan(ILiveSends& sends, const CTrack& track) { SendStoredController(sends, track, 10, track.GetPan()); }

// A null track, or a song without a document, gets the sends that do nothing.
ILiveSends& LiveSendsOf(const CTrack* track)
{
    ISongDocument* document = track ? ISongDocument::FromSong(track->GetSeq()) : nullptr;
    return document ? document->LiveSends() : ILiveSends::None();
}

void SendTempoIfSounding(ILiveSends& sends, const CTempoMap& map, int index)
{
    // A result of 0 or less sends nothing.
    const int tempo = map.GetSoundingTempo(index);
    if (tempo > 0)
        sends.SendTempo(tempo);
}

// The value is stored first because the send reads it back from the track; the setters below keep
// the same order.
void SetTrackVolume(ILiveSends& sends, CTrack& track, int volume)
{
    track.SetVolume(volume);
    SendStoredVolume(sends, track);
}

void SetTrackPan(ILiveSends& sends, CTrack& track, int pan)
{
    track.SetPan(pan);
    SendStoredPan(sends, track);
}

void SetTrackPatch(ILiveSends& sends, CTrack& track, int patch)
{
    track.SetPatch(patch);
    SendStoredPatch(sends, track);
}

// Bank and bank method travel with the patch, so changing either sends the whole patch event
// again. On a track whose patch is -1 the new bank is stored but not sent.
void SetTrackBank(ILiveSends& sends, CTrack& track, int bank)
{
    track.SetBank(bank);
    SendStoredPatch(sends, track);
}

void SetTrackBankMethod(ILiveSends& sends, CTrack& track, int method)
{
    track.SetBankMethod(method);
    SendStoredPatch(sends, track);
}

// The call is made whatever song the track is in; the play-song test is left to the receiver,
// unlike in the stored-value sends above.
void SetTrackMute(ILiveSends& sends, CTrack& track, bool mute)
{
    track.SetMute(mute);
    sends.SendTrackState(&track);
}

void SetTrackSolo(ILiveSends& sends, CTrack& track, bool solo)
{
    track.SetSolo(solo);
    // The send is addressed to a song, so a track outside one only stores its flag.
    if (track.GetSeq())
        sends.SendAllTrackStates(track.GetSeq());
}

void SetTrackKeyPlus(ILiveSends& sends, CTrack& track, int keyPlus)
{
    track.SetKeyPlus(keyPlus);
    sends.SendTrackState(&track);
}

void SetTrackVelPlus(ILiveSends& sends, CTrack& track, int velPlus)
{
    track.SetVelPlus(velPlus);
    sends.SendTrackState(&track);
}

void SetTrackRecordArmed(ILiveSends& sends, CTrack& track, bool armed)
{
    track.SetRecordArmed(armed);
    sends.SendTrackState(&track);
}
