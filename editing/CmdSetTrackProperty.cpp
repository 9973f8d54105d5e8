/*
 * Runs a command that changes one property on the selected tracks or on a single track, leaving
 * the value to BindValue and the change to OnTrack. A track number of -1 means the selection, or
 * the current track if nothing is selected; a number from 0 to 255 overrides the selection.
 * Prepare and Apply pick the target by the same rule, so the existing track duplicated beforehand
 * is the one then changed.
 */
#include "editing/CmdSetTrackProperty.h"

#include <cstdlib>
#include <string>

#include "editing/CommandDialogs.h"
#include "editing/CommandRegistry.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/Track.h"

namespace {

constexpr int kMaxTrack = 255;

} // namespace

// Gives -1 for a null selection or one without an owning document, which callers must test before
// using it as a track number.
int CurrentTrackOf(CSelection* selection)
{
    ISongDocument* doc = selection ? selection->GetOwner() : nullptr;
    return doc ? doc->GetCurrentTrack() : -1;
}

bool CanApplyTrackCommand(CSelection* selection)
{
    if (!selection)
        return false;
    if (selection->HasAnySelection())
        return true;
    // With nothing selected the current track must already exist, although Apply itself would
    // create a missing one.
    int current = CurrentTrackOf(selection);
    return current >= 0 && selection->GetSong()->GetTrack(current) != nullptr;
}

const char* CCmdSetTrackProperty::GetKspName()
{
    const SCommandMaker* maker = FindCommandMaker(std::to_string(GetCommandId()));
    return maker && maker->kspName ? maker->kspName : "";
}

bool CCmdSetTrackProperty::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    if (args.size() != 1 && args.size() != 2) {
        error = "Wrong number of arguments";
        return false;
    }
    int track = -1;
    if (args.size() == 2) {
        char* end = nullptr;
        // Trailing characters leave *end nonzero, so "12x" is refused; a number too large for long
        // comes back as LONG_MAX and fails the range test.
        long n = std::strtol(args[1].c_str(), &end, 10);
        // A song's tracks are numbered 0 to 255; -1 is the selection's or the current track.
        if (args[1].empty() || *end || n < -1 || n > kMaxTrack) {
            error = "argument 2: track \"" + args[1] + "\" out of range";
            return false;
        }
        track = static_cast<int>(n);
    }
    // m_track is set only once the value has bound, so a refused call keeps the previous target.
    if (!BindValue(args[0], error))
        return false;
    m_track = track;
    return true;
}

bool CCmdSetTrackProperty::Execute(CSelection* selection)
{
    return RunCommandDialog(GetCommandId(), *this, selection) && Do(selection);
}

bool CCmdSetTrackProperty::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    // The selection's own duplication covers the selected tracks.
    if (m_track == -1 && selection->HasAnySelection())
        return true;
    int number = m_track == -1 ? CurrentTrackOf(selection) : m_track;
    if (number < 0 || number > kMaxTrack)
        return false;
    if (!selection->GetSong()->GetTrack(number))
        return true; // Apply creates it
    return swapper->DupTrack(number, nullptr);
}

bool CCmdSetTrackProperty::Apply(CSelection* working)
{
    bool ok;
    if (m_track == -1 && working->HasAnySelection()) {
        ok = working->ForEachTrack(this);
    } else {
        int number = m_track == -1 ? CurrentTrackOf(working) : m_track;
        if (number < 0 || number > kMaxTrack)
            return false;
        CSeq* song = working->GetSong();
        CTrack* track = song->GetTrack(number);
        if (!track) {
            track = CTrack::Create(song, number);
            if (!track)
                return false;
            NoteTrackInserted(track);
        }
        ok = OnTrack(working, track) == walkNext;
    }
    if (ok) {
        if (ISongDocument* doc = working->GetOwner()) {
            doc->NotifyViews(nullptr, hintTracksChanged, -1);
            // A negative ExtraHint means there is no second notification to send.
            if (ExtraHint() >= 0)
                doc->NotifyViews(nullptr, ExtraHint(), -1);
        }
    }
    return ok;
}
