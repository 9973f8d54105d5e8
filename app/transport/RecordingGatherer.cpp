/*
 * Works through the takes of a finished recording in a fixed order: sort, drop superseded loop
 * passes, name, split by channel, discard what sits on unarmed tracks, move later passes to
 * inserted tracks, then gather the undo actions. The takes travel as plain clip pointers, so
 * whoever drops one from the list must destroy the clip as well. Names are given before any take
 * moves, because they come from the track the clip sits on. Track insertions, wipe and recording
 * join one composite in that order, which the document's undo history accepts or which is deleted.
 */
#include "app/transport/RecordingGatherer.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "QRVUtil/Set.h"
#include "app/TunemillApp.h"
#include "document/CmdInsertRecTracks.h"
#include "document/TunemillDoc.h"
#include "document/UndoWipe.h"
#include "editing/Hints.h"
#include "editing/UndoComposite.h"
#include "editing/UndoRecording.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr int kRecordingName = 17198;
constexpr int kOutOfMemory = 17146;
// Compared for equality with a track's whole input mask. Other masks are tested bit by bit, with
// bit n standing for channel n.
constexpr uint32_t kAllChannels = 0x80000000u;

void Warn(int id)
{
    if (CTunemillApp* app = CTunemillApp::Get())
        app->WarningMessage(id);
}

bool AnyTrackArmed(CSeq* song)
{
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (tracks.GetValueAt(i)->IsRecordArmed())
            return true;
    return false;
}

// Qt keeps override cursors on a stack, so each set needs one restore; tying the pair to a scope
// keeps them matched on every way out. Without an application object both halves do nothing.
class CWaitCursor {
public:
    CWaitCursor() { if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { if (qApp) QApplication::restoreOverrideCursor(); }
};

// Splits each take's channel events over the armed tracks whose MIDI source takes their channel.
// New takes go to `made`; a take left with no event of its own is destroyed.
void SplitTakesByChannel(CSeq* song, std::vector<SRecordedTake>& takes, std::vector<SRecordedTake>& made)
{
    std::vector<CTrack*> listeners;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (track->IsRecordArmed() && track->GetMidiInputChannels() != 0)
            listeners.push_back(track);
    }
    if (listeners.empty())
        return;
    CWaitCursor wait;
    CTunemillApp* app = CTunemillApp::Get();
    if (app)
        app->SetStatusText("%s", "Splitting tracks....");
    bool failed = false;
    // Runs from the last take down, so erasing takes[t] does not shift the ones still to be
    // visited.
    for (size_t t = takes.size(); t-- > 0 && !failed;) {
        CStream* take = takes[t].clip;
        std::map<CTrack*, CStream*> parts;
        bool keeps = false;
        for (int i = 0; i < take->GetEventCount() && !failed; ++i) {
            int32_t at = 0;
            const CEvent* e = take->GetEventPtr(i, &at);
            if (!e)
                continue;
            // Events without a channel cannot be routed by mask; one of them is enough to keep the
            // original take alive.
            if (!e->HasChannel()) {
                keeps = true;
                continue;
            }
            // Channel 9, for instance, gives 0x200, and a track hears it if its mask has that bit.
            // Several listeners may match, and then each gets its own copy.
            const uint32_t bit = 1u << e->GetChannel();
            for (CTrack* track : listeners) {
                const uint32_t mask = track->GetMidiInputChannels();
                if (mask != kAllChannels && !(mask & bit))
                    continue;
                // A reference into the map, so creating the part also records it. Parts are made
                // at the first matching event, which spares listeners that hear nothing an empty
                // clip.
                CStream*& part = parts[track];
                if (!part) {
                    part = CStream::Create(track, 16, true);
                    if (!part) {
                        failed = true;
                        break;
                    }
                    // The part inherits the pass of its take, as InsertLoopTakeTracks later places
                    // it by that number.
                    made.push_back({part, takes[t].pass});
                }
                CEvent copy(*e);
                copy.SetTime(at);
                if (!part->AppendEvent(copy)) {
                    failed = true;
                    break;
                }
            }
        }
        // Leaving here, ahead of the stripping below, keeps this take and those before it in the
        // list whole.
        if (failed)
            break;
        if (!keeps) {
            CStream::Destroy(take);
            takes.erase(takes.begin() + static_cast<long>(t));
            continue;
        }
        // The channel events went to their tracks (or matched none): the take keeps the rest.
        for (int i = take->GetEventCount(); i-- > 0;) {
            // Counting down keeps the lower indexes valid after a deletion.
            const CEvent* e = take->GetEventPtr(i, nullptr);
            if (e && e->HasChannel())
                take->DeleteEvents(i, 1);
        }
    }
    if (app)
        app->SetStatusText("%s", "");
    if (failed)
        Warn(kOutOfMemory);
}

// Gives each track that owns a take `count` more tracks, then moves each take down by its pass
// number: a pass 2 take on track 4 ends on track 6, while pass 0 stays where it is.
void InsertLoopTakeTracks(int count, CTunemillDoc& doc, std::vector<SRecordedTake>& takes, CUndoComposite& composite)
{
    std::set<int> owners;
    for (const SRecordedTake& t : takes)
        owners.insert(t.clip->GetTrack()->GetNumber());
    // Highest track first: an insertion shifts the tracks behind it, so going upwards would make
    // the numbers still waiting in the set stale.
    for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
        auto* insert = new CCmdInsertRecTracks(&doc, *it, count);
        // Once added, the command belongs to the composite. If it fails to apply, cannot be undone
        // or is not accepted, it is still ours to delete.
        if (insert->Apply(count) && insert->CanUndo() && composite.Add(insert))
            continue;
        delete insert;
    }
    CSeq* song = doc.GetSong();
    for (const SRecordedTake& t : takes) {
        if (t.pass <= 0)
            continue;
        // The number is read anew here, after the insertions, rather than taken from the set. If
        // there is no such track, the take stays on its own.
        if (CTrack* to = song->GetTrack(t.clip->GetTrack()->GetNumber() + t.pass))
            t.clip->MoveToTrack(to, true);
    }
}

} // namespace

// Looks the patch up through port, channel and bank. If a link of that chain is missing, or the
// patch name is empty, the resource string serves instead. With count 3, pass 1 and several
// passes, the result ends in "3, Take 2".
std::string CRecordingGatherer::TakeName(CStream* take, int count, int pass, int passes)
{
    std::string name;
    CTrack* track = take->GetTrack();
    if (track && track->GetPatch() != -1 && track->GetPort() >= 0) {
        if (CInstrument* instrument = GetAssignedInstrument(track->GetPort(), track->GetChannel()))
            if (CNameList* names = instrument->GetPatchNames(track->GetBank()))
                if (const char* patch = names->GetItemName(track->GetPatch()))
                    name = patch;
    }
    if (name.empty())
        name = GetResString(GetResourceModule(), 16588);
    name += " " + std::to_string(count);
    if (passes > 1) {
        char part[64];
        // The format comes from the resources, so its length is not known here; snprintf cuts the
        // result to 63 characters.
        std::snprintf(part, sizeof part, GetResString(GetResourceModule(), 17200), pass + 1);
        name += ", ";
        name += part;
    }
    return name;
}

void CRecordingGatherer::Gather(CTunemillDoc& doc, std::vector<SRecordedTake> takes, const STransportState& state,
                                bool /*failedStart*/)
{
    CSeq* song = doc.GetSong();
    if (!song)
        return;
    auto* composite = new CUndoComposite(kRecordingName);
    const bool anyArmed = AnyTrackArmed(song);
    int highest = 0;
    for (const SRecordedTake& t : takes) {
        t.clip->Sort();
        highest = std::max(highest, t.pass);
    }
    // Passes count from 0: a highest pass of 2 means three passes.
    const int passes = highest + 1;
    // Overwriting in a loop leaves just the last pass. `passes` is not recomputed, so the survivor
    // of three is still named as take 3.
    if (passes > 1 && state.IsOverwrite() && !state.loopRecToTracks) {
        std::erase_if(takes, [highest](const SRecordedTake& t) {
            if (t.pass == highest)
                return false;
            CStream::Destroy(t.clip);
            return true;
        });
    }

    const int count = doc.GetRecordingCount() + 1;
    doc.SetRecordingCount(count);
    for (const SRecordedTake& t : takes)
        t.clip->SetName(TakeName(t.clip, count, t.pass, passes).c_str());

    // Split parts sit on other tracks than their take, perhaps with another patch, so they are
    // named on their own but share the recording count.
    std::vector<SRecordedTake> made;
    SplitTakesByChannel(song, takes, made);
    for (const SRecordedTake& t : made)
        t.clip->SetName(TakeName(t.clip, count, t.pass, passes).c_str());

    // The parts in `made` need no such check and join afterwards, since the split picks only armed
    // tracks.
    std::erase_if(takes, [anyArmed](const SRecordedTake& t) {
        CTrack* owner = t.clip->GetTrack();
        if (owner->IsRecordArmed())
            return false;
        // Nothing armed: the take went to the current track and stays there.
        if (!anyArmed && owner->GetAudioInput() < 0 && owner->GetMidiInputChannels() == 0)
            return false;
        CStream::Destroy(t.clip);
        return true;
    });
    takes.insert(takes.end(), made.begin(), made.end());

    // One track fewer than passes is inserted, because pass 0 keeps the original: three passes
    // need two more.
    const bool tracksInserted = passes > 1 && state.loopRecToTracks && !takes.empty();
    if (tracksInserted)
        InsertLoopTakeTracks(passes - 1, doc, takes, *composite);

    CSet<CStream*> kept;
    for (const SRecordedTake& t : takes)
        kept.Add(t.clip, false);

    // The ranges are cleared even if the wipe could not be built, so the next recording does not
    // meet them again.
    if (!doc.GetTakeRanges().empty()) {
        auto* wipe = new CUndoWipe;
        if (wipe->Build(&doc, kept))
            composite->Add(wipe);
        else
            delete wipe;
        doc.GetTakeRanges().clear();
    }

    if (kept.GetCount() > 0) {
        if (tracksInserted) {
            // Insertions renumber other tracks too, so the views get -1 here instead of single
            // track numbers.
            doc.NotifyViews(nullptr, hintTrackReplaced, -1);
        } else {
            std::set<int> owners;
            for (const SRecordedTake& t : takes)
                owners.insert(t.clip->GetTrack()->GetNumber());
            for (int number : owners)
                doc.NotifyViews(nullptr, hintTrackReplaced, number);
        }
        composite->Add(new CUndoRecording(&doc, kept));
    }

    // A successful Push hands the composite to the history. An empty one, from a recording without
    // takes or ranges, is not pushed and is deleted below.
    if (composite->GetCount() > 0 && doc.GetUndoHistory().Push(composite))
        return;
    delete composite;
}
