/*
 * Renumbers a song's tracks by a table in which entry n is the new number of track n. Apply parks
 * the affected tracks above 255 and then gives them their final numbers, so no two ever claim the
 * same one on the way. Create checks the table, applies it and pushes the action; Undo applies the
 * inverse table and Redo the original.
 */
#include "editing/MoveTrack.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <vector>

namespace {

constexpr int kParking = 256;

// Needs a permutation, or some slots would keep the initial 0. If 0, 1, 2 go to 1, 2, 0, the
// inverse sends them to 2, 0, 1.
TrackRenumberTable Inverse(const TrackRenumberTable& table)
{
    TrackRenumberTable inverse{};
    for (int n = 0; n < 256; ++n)
        inverse[table[n]] = static_cast<int16_t>(n);
    return inverse;
}

} // namespace

// 256 entries, all within 0 to 255 and none repeated, must use every number once.
bool IsTrackPermutation(const TrackRenumberTable& table)
{
    bool seen[256] = {};
    for (int16_t entry : table) {
        if (entry < 0 || entry > 255 || seen[entry])
            return false;
        seen[entry] = true;
    }
    return true;
}

// Moving 2 to 0 sends 0 to 1 and 1 to 2; moving 1 to 3 sends 2 to 1 and 3 to 2. Tracks outside
// that span keep their numbers.
bool CMoveTrack::BuildTable(int from, int to, TrackRenumberTable& table)
{
    if (from < 0 || from > 255 || to < 0 || to > 255 || from == to)
        return false;
    for (int n = 0; n < 256; ++n)
        table[n] = static_cast<int16_t>(n);
    if (to < from) {
        for (int n = to; n < from; ++n)
            table[n] = static_cast<int16_t>(n + 1);
    } else {
        for (int n = from + 1; n <= to; ++n)
            table[n] = static_cast<int16_t>(n - 1);
    }
    table[from] = static_cast<int16_t>(to);
    return true;
}

bool CMoveTrack::Create(ISongDocument* document, const TrackRenumberTable& table)
{
    if (!document || !document->GetSong() || !IsTrackPermutation(table))
        return false;
    auto* action = new CMoveTrack(document, table);
    if (!action->Apply(table)) {
        delete action;
        return false;
    }
    if (!document->GetUndoHistory().Push(action)) {
        action->Undo();
        delete action;
        return false;
    }
    return true;
}

bool CMoveTrack::Apply(const TrackRenumberTable& table)
{
    CSeq* song = m_document->GetSong();
    CEditPauseGuard pause(song);
    // Parking needs the numbers above 255 free; a song never holds tracks there, but a stray one
    // must not be overwritten.
    std::vector<CTrack*> moving;
    for (int n = 0; n < 256; ++n) {
        if (table[n] == n)
            continue;
        // Tested for all numbers before the first SetNumber, so this refusal leaves nothing to
        // restore.
        if (song->GetTrack(n + kParking))
            return false;
        if (CTrack* track = song->GetTrack(n))
            moving.push_back(track);
    }
    std::vector<std::pair<CTrack*, int>> parked;
    bool ok = true;
    for (CTrack* track : moving) {
        const int old = track->GetNumber();
        if (!track->SetNumber(old + kParking)) {
            ok = false;
            break;
        }
        parked.push_back({track, old});
    }
    if (ok) {
        for (auto& [track, old] : parked) {
            if (!track->SetNumber(table[old])) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        // Everything back where it was: first to the parking numbers, then home.
        for (auto& [track, old] : parked)
            if (track->GetNumber() < kParking)
                track->SetNumber(old + kParking);
        for (auto& [track, old] : parked)
            track->SetNumber(old);
        return false;
    }
    // Undo comes through here as well and sets its own state afterwards; Redo relies on this line.
    m_state = undoStateDone;
    // The views get a pointer to the caller's table, which in Undo is a local, so it must not be
    // kept beyond the call.
    m_document->NotifyViews(nullptr, hintTracksRemapped, reinterpret_cast<intptr_t>(table.data()));
    return true;
}

const char* CMoveTrack::GetName()
{
    return GetResString(GetResourceModule(), kNameId);
}

bool CMoveTrack::Undo()
{
    if (m_state != undoStateDone)
        return false;
    const TrackRenumberTable inverse = Inverse(m_table);
    if (!Apply(inverse))
        return false;
    m_state = undoStateUndone;
    return true;
}

bool CMoveTrack::Redo()
{
    if (m_state != undoStateUndone)
        return false;
    return Apply(m_table);
}
