/*
 * Reads and sets the mute, archive, solo and arm flags of tracks directly. ToggleTrackFlag asks
 * AllTargetTracksFlagged for the common state, then gives every target the same new value, records
 * it as script text and notifies the views. SetFlagOnSelectedTracks takes its value from the
 * caller, leaves out the current track unless it is selected, and only reports whether something
 * changed.
 */
#include "editing/TrackFlags.h"

#include "editing/LiveSends.h"
#include "editing/CmdSetTrackProperty.h"
#include "editing/Hints.h"
#include "editing/KspRecordText.h"
#include "editing/Selection.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/Track.h"

namespace {

bool GetFlag(const CTrack* track, ETrackFlag flag)
{
    switch (flag) {
    case trackFlagMute: return track->IsMuted();
    case trackFlagArchive: return track->IsArchived();
    case trackFlagSolo: return track->IsSoloed();
    case trackFlagArm: return track->IsRecordArmed();
    }
    return false;
}

// Archive is set on the track itself; the other three flags go through helpers that also take
// LiveSendsOf(track).
void SetFlag(CTrack* track, ETrackFlag flag, bool on)
{
    switch (flag) {
    case trackFlagMute: SetTrackMute(LiveSendsOf(track), *track, on); break;
    case trackFlagArchive: track->SetArchive(on); break;
    case trackFlagSolo: SetTrackSolo(LiveSendsOf(track), *track, on); break;
    case trackFlagArm: SetTrackRecordArmed(LiveSendsOf(track), *track, on); break;
    }
}

// The script row of each flag; its value 0 sets the flag and 1 clears it.
const char* FlagRow(ETrackFlag flag)
{
    switch (flag) {
    case trackFlagMute: return "TrackActive";
    case trackFlagArchive: return "TrackArchive";
    case trackFlagSolo: return "TrackSolo";
    case trackFlagArm: return "TrackRecordEnable";
    }
    return "";
}

// The current track counts even when unselected; passing false lets a track selected without
// events count too.
bool IsTarget(CSelection* selection, int number, int current)
{
    return number == current || selection->IsTrackSelected(number, false);
}

} // namespace

bool AllTargetTracksFlagged(CSelection* selection, ETrackFlag flag)
{
    const int current = CurrentTrackOf(selection);
    const CDict<int, CTrack*>& tracks = selection->GetSong()->GetTracks();
    bool seen = false;
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (!IsTarget(selection, track->GetNumber(), current))
            continue;
        if (!GetFlag(track, flag))
            return false;
        seen = true;
    }
    // Still false when the loop met no target, so an empty set never reads as flagged.
    return seen;
}

void ToggleTrackFlag(CSelection* selection, ETrackFlag flag)
{
    // Read once before the loop, since SetFlag changes the answer. With one of two targets muted,
    // all is false: both end up muted and both are recorded with value 0.
    const bool all = AllTargetTracksFlagged(selection, flag);
    const int current = CurrentTrackOf(selection);
    ISongDocument* doc = selection->GetOwner();
    const CDict<int, CTrack*>& tracks = selection->GetSong()->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (!IsTarget(selection, track->GetNumber(), current))
            continue;
        SetFlag(track, flag, !all);
        // The value the flag took, not a toggle: targets that differed before would replay apart.
        KspRecordText("(%s %d %d)", FlagRow(flag), all ? 1 : 0, track->GetNumber());
        if (doc)
            doc->NotifyViews(nullptr, hintTracksChanged, track->GetNumber());
    }
}

bool SetFlagOnSelectedTracks(CSelection* selection, ETrackFlag flag, int value)
{
    if (!selection->HasAnySelection())
        return false;
    bool changed = false;
    const CDict<int, CTrack*>& tracks = selection->GetSong()->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (!selection->IsTrackSelected(track->GetNumber(), false))
            continue;
        const bool before = GetFlag(track, flag);
        SetFlag(track, flag, value == -1 ? !before : value == 0);
        // Compares the flag read back, so setting a muted track to muted is no change.
        changed = changed || GetFlag(track, flag) != before;
    }
    return changed;
}
