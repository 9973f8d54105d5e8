// The track rows without a command of the registry: TrackClone, TrackArmAudio, TrackSolo and
// TrackRecordEnable.
#include "ksp/KspError.h"
#include "editing/LiveSends.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "editing/CloneTrack.h"
#include "editing/Hints.h"
#include "editing/TrackFlags.h"
#include "editing/TrkEvtSelection.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <cstring>

namespace {

CTunemillDoc& RowDocument(CKspSymbolTable& table, const char* name)
{
    CTunemillDoc* document = table.GetDocument();
    if (!document || !document->GetSelection())
        KspRaise(KSP_ERR_MISC, name);
    return *document;
}

}  // namespace

KspValue KspTrackClone(int count, char** tokens, CKspSymbolTable& table)
{
    CPropBool events{1}, properties{1};
    CPropInt to{1, 1, 256};
    KspBindArguments(count, tokens, table, &events, &properties, &to, nullptr);
    // Without a current track nothing happens (the menu item is disabled then).
    CloneCurrentTrack(&RowDocument(table, tokens[0]), events.m_value != 0, properties.m_value != 0, to.m_value - 1);
    return KspValue::Nil();
}

KspValue KspTrackArmAudio(int, char** tokens, CKspSymbolTable& table)
{
    CTunemillDoc& document = RowDocument(table, tokens[0]);
    if (IKspHost::Get().IsSongPlaying(&document)) {
        IKspHost::Get().Beep();
        return KspValue::Nil();
    }
    const int number = KspFetchInt(tokens[1], table);
    CSeq* song = document.GetSong();
    CTrack* track = song->GetTrack(number);
    if (!track) {
        // A song holds tracks 0 to 255 only: another number is not made (as when making fails).
        if (number < 0 || number > 255)
            return KspValue::Nil();
        track = CTrack::Create(song, number);
        if (!track)
            return KspValue::Nil();
        SetTrackMute(document.Transport(), *track, false);
        document.NotifyViews(nullptr, hintTrackReplaced, number);
    }
    if (const int inputs = document.Transport().GetAudioInputCount(); inputs > 0) {
        // A negative input stays negative: nothing is armed.
        const int input = KspFetchInt(tokens[2], table) % inputs;
        if (input >= 0 && input != track->GetAudioInput()) {
            track->SetAudioInput(input);
            SetTrackRecordArmed(document.Transport(), *track, true);
            if (song->GetClock() == CSeq::Internal)
                song->SetClock(CSeq::AudioClock);
            document.SetModifiedFlag(true);
        }
    }
    document.NotifyViews(nullptr, hintTracksChanged, number);
    return KspValue::Nil();
}

// TrackSolo and TrackRecordEnable (value [track]): -1 toggles, 0 turns on, anything else off; a
// track the song does not have (such as the default -1) means the selected tracks.
KspValue KspTrackSoloOrArm(int count, char** tokens, CKspSymbolTable& table)
{
    const bool solo = std::strcmp(tokens[0], "TrackSolo") == 0;
    CPropInt value{0, INT16_MIN, INT16_MAX}, number{-1, INT16_MIN, INT16_MAX};
    if (count - 1 == 1)
        KspBindArguments(count, tokens, table, &value, nullptr);
    else
        KspBindArguments(count, tokens, table, &value, &number, nullptr);
    CTunemillDoc& document = RowDocument(table, tokens[0]);
    const ETrackFlag flag = solo ? trackFlagSolo : trackFlagArm;
    if (CTrack* track = document.GetSong()->GetTrack(number.m_value)) {
        const bool on = solo ? track->IsSoloed() : track->IsRecordArmed();
        const bool next = value.m_value == -1 ? !on : value.m_value == 0;
        if (solo)
            SetTrackSolo(document.Transport(), *track, next);
        else
            SetTrackRecordArmed(document.Transport(), *track, next);
    } else {
        SetFlagOnSelectedTracks(document.GetSelection(), flag, value.m_value);
    }
    document.NotifyViews(nullptr, hintTracksChanged, number.m_value);
    return KspValue::Nil();
}
