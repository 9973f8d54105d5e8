// The forEachEvent command, and the built-ins forEachEvent, index, delete and insert.
#include "ksp/KspForEachEvent.h"

#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspEventFields.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspRunState.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "editing/InsertEvent.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// The current clip's deleted places that lie before the place.
int DeletedBefore(const std::vector<int>& deleted, int place)
{
    // The list must be ascending. The position of the first entry not below the place is the
    // count: for 2, 5, 6 and place 6 it is 2.
    return static_cast<int>(std::lower_bound(deleted.begin(), deleted.end(), place) - deleted.begin());
}

bool IsDeleted(const std::vector<int>& deleted, int place)
{
    // Comparing with the last entry first saves the search for places beyond the latest deletion.
    return !deleted.empty() && deleted.back() >= place && std::binary_search(deleted.begin(), deleted.end(), place);
}

}  // namespace

// Frees the scratch clips, which the walk state owns, and forgets the recorded deletions. It runs
// before a walk and after it on both ways out, so nothing recorded in one walk reaches the next.
void CCmdKspForEachEvent::DropWalkState()
{
    SKspRunState& state = KspState();
    for (auto& [clip, scratch] : state.insertedClips)
        CStream::Destroy(scratch);
    state.insertedClips.clear();
    state.deletedEvents.clear();
    state.bodyClip = nullptr;
}

// Errors raised in the walk are caught here and kept in m_error; KspForEachEvent throws them again
// once the command is deleted.
bool CCmdKspForEachEvent::Apply(CSelection* working)
{
    // An error in the body ends the walk here, so that the command's do discards the copies and
    // undoes what it paused on its ordinary way out.
    try {
        bool ok = Walk(working);
        DropWalkState();
        return ok;
    } catch (const ErrorCode& e) {
        m_error = e.GetCode();
        DropWalkState();
        return false;
    }
}

// Runs the body over the events while only recording deletions and insertions, then carries them
// out. Places are indexes into the clips as they were walked, so deletions must come before the
// merge and the sort, either of which would shift them.
bool CCmdKspForEachEvent::Walk(CSelection* working)
{
    SKspRunState& state = KspState();
    DropWalkState();
    if (!working->ForEachEvent(this, false))
        return false;
    state.insideBody = false;
    // Linked clips share their storage: their deletions are taken out together, once.
    std::map<CStream::Imp*, std::pair<CStream*, std::vector<int>>> byStorage;
    // OnEvent makes an entry for each clip it visits, so lists can be empty.
    for (auto& [clip, places] : state.deletedEvents) {
        if (places.empty())
            continue;
        auto& [owner, all] = byStorage[clip->GetImp()];
        // Whichever linked clip comes last stands for the storage; the deletion reaches the shared
        // events through any of them.
        owner = clip;
        all.insert(all.end(), places.begin(), places.end());
    }
    state.deletedEvents.clear();
    for (auto& [storage, entry] : byStorage) {
        std::vector<int>& places = entry.second;
        std::sort(places.begin(), places.end());
        // Linked clips can record the same place: 1, 4 and 4, 7 become 1, 4, 7, so that no event
        // is counted twice.
        places.erase(std::unique(places.begin(), places.end()), places.end());
        if (!entry.first->DeleteEventList(places.data(), static_cast<int>(places.size())))
            KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    }
    // Inserted events join their clip only now, which is why the body never visits them.
    for (auto& [clip, scratch] : state.insertedClips)
        if (!clip->MergeEvents(scratch, scratch->GetEventCount(), 0))
            KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    // The cast is unchecked: working must be a track and event selection.
    auto* selection = static_cast<CTrkEvtSelection*>(working);
    // The clips are listed first, so the loop that destroys the emptied ones does not depend on
    // the selection's own list.
    std::vector<CStream*> clips;
    for (int i = 0; i < selection->GetStreamCount(); ++i)
        clips.push_back(selection->GetStreamAt(i));
    for (CStream* clip : clips) {
        if (clip->GetEventCount() > 0) {
            clip->Sort();  // the body may have moved events
        } else {
            // The command lets go of the copy before it is destroyed; the pointer is dead
            // afterwards.
            DropStreamCopy(clip);
            CStream::Destroy(clip);
        }
    }
    return true;
}

// Handles one event: records where the walk stands for index, delete and insert, loads the
// variables, evaluates the body and stores the changes. The index stays valid throughout because
// nothing is removed, added or sorted during the walk.
int CCmdKspForEachEvent::OnEvent(CSelection*, CStream* clip, int index)
{
    SKspRunState& state = KspState();
    std::vector<int>& deleted = state.deletedEvents[clip];
    // An event a second delete took out in the body before is not visited.
    if (IsDeleted(deleted, index))
        return walkNext;
    state.insideBody = true;
    state.bodyClip = clip;
    state.bodyTrack = clip->GetTrack() ? clip->GetTrack()->GetNumber() : -1;
    state.bodyIndex = index;
    state.deleted = false;
    CEvent event;
    if (!clip->GetEvent(event, index))
        KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    KspEventToVars(event, m_table);
    KspEvalAndDrop(m_body.c_str(), m_table);
    // A deleted event gets no write-back, so field values the body left out of range raise no
    // error for it.
    if (state.deleted) {
        state.deleted = false;
        state.insideBody = false;
        return walkNext;
    }
    // Taken before the write-back, to tell afterwards whether it changed anything.
    const uint32_t word0 = event.GetWord0(), word1 = event.GetWord1();
    KspVarsToEvent(event, clip, m_table);
    // An event the write-back left as it was needs no store (nor the copy of its storage).
    const bool same = !CEvent::IsPayloadType(event.GetType()) && event.GetWord0() == word0 && event.GetWord1() == word1;
    // Payload types are stored even when both words are equal.
    if (!same && !clip->SetEvent(index, event))
        KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    state.insideBody = false;
    return walkNext;
}

// Runs the walk as a command on the document's selection. The command belongs to this function
// until the undo history accepts it.
void KspForEachEvent(const char* body, CKspSymbolTable& table)
{
    CTunemillDoc* document = table.GetDocument();
    if (!document || !document->GetSelection())
        KspRaise(KSP_ERR_MISC, "forEachEvent");
    auto* command = new CCmdKspForEachEvent(body, table);
    command->Do(document->GetSelection());
    // The code is copied out before the delete, since the command holds it.
    if (int error = command->GetError()) {
        delete command;
        throw ErrorCode(error);
    }
    // A command that has nothing to undo, or that the history refuses, is still owned here and
    // must be freed.
    if (!command->CanUndo() || !document->GetUndoHistory().Push(command))
        delete command;
}

KspValue KspForEachEventForm(int, char** tokens, CKspSymbolTable& table)
{
    // A second walk inside a body would take over the one walk state and write into the wrong clip.
    if (KspState().insideBody)
        KspRaise(KSP_ERR_NOT_IN_BODY, tokens[0]);
    // The body is passed as unevaluated text and evaluated anew for each visited event.
    KspForEachEvent(tokens[1], table);
    return KspValue::Nil();
}

// Answers the index the event would have if the recorded deletions had already happened: at place
// 6 with 2 and 5 deleted it is 4. Deleting the current event does not change it, as only places
// before it count.
KspValue KspIndex(int, char**, CKspSymbolTable&)
{
    SKspRunState& state = KspState();
    if (!state.insideBody)
        KspRaise(KSP_ERR_ONLY_IN_BODY, "(index)");
    const std::vector<int>& deleted = state.deletedEvents[state.bodyClip];
    return KspValue::Dword(static_cast<uint32_t>(state.bodyIndex - DeletedBefore(deleted, state.bodyIndex)));
}

KspValue KspDelete(int, char**, CKspSymbolTable&)
{
    SKspRunState& state = KspState();
    if (!state.insideBody)
        KspRaise(KSP_ERR_ONLY_IN_BODY, "(delete)");
    // The deleted places from the current one on are consecutive: the next delete takes the event
    // that would have moved into the current place.
    std::vector<int>& deleted = state.deletedEvents[state.bodyClip];
    // Adds to the current index the number of deletions at or after it. With 2 deleted and the
    // body at 5, the first delete takes 5 and a second one 6, which the walk then skips.
    int place = state.bodyIndex + static_cast<int>(deleted.size()) - DeletedBefore(deleted, state.bodyIndex);
    // The event count does not shrink during the walk, so it bounds the places; a delete past the
    // last event records nothing.
    if (place < state.bodyClip->GetEventCount())
        deleted.push_back(place);
    state.deleted = true;
    return KspValue::Nil();
}

namespace {

// Builds the event from time, channel, kind and the fields of that kind. The time is handed back
// separately, because only the caller knows the clip that must be able to hold it.
CEvent MakeInsertedEvent(int count, char** tokens, CKspSymbolTable& table, uint32_t& time)
{
    time = KspFetchDword(tokens[1], table, 0, INT32_MAX);
    int channel = KspFetchInt(tokens[2], table, 0, 15);
    // Keeps the low byte, so -112 also means 144. The result is compared with the event types
    // directly, not through the kind table.
    int kind = KspFetchInt(tokens[3], table) & 0xFF;
    CEvent event;
    // Counts the arguments without the form's name: a note needs time, channel, kind, key,
    // velocity and duration.
    auto need = [&](int n) {
        if (count - 1 != n)
            KspRaise(KSP_ERR_ARG_COUNT, nullptr);
    };
    switch (kind) {
    case CEvent::Note:
        need(6);
        event.Init(CEvent::Note, 0);
        event.SetKey(KspFetchInt(tokens[4], table, 0, 127));
        event.SetVelocity(KspFetchInt(tokens[5], table, 0, 127));
        event.SetDuration(KspFetchWord(tokens[6], table));
        break;
    case CEvent::KeyAft:
        need(5);
        event.Init(CEvent::KeyAft, 0);
        event.SetKey(KspFetchInt(tokens[4], table, 0, 127));
        event.SetValue(KspFetchInt(tokens[5], table, 0, 127));
        break;
    case CEvent::Control:
        need(5);
        event.Init(CEvent::Control, 0);
        event.SetParamNumber(KspFetchInt(tokens[4], table, 0, 127));
        event.SetValue(KspFetchInt(tokens[5], table, 0, 127));
        break;
    case CEvent::Patch:
        if (count - 1 != 4 && count - 1 != 5)
            KspRaise(KSP_ERR_ARG_COUNT, nullptr);
        event.Init(CEvent::Patch, 0);
        event.SetPatch(KspFetchInt(tokens[4], table, 0, 127));
        // Without a fifth argument the bank is -1.
        event.SetBank(count - 1 == 5 ? KspFetchInt(tokens[5], table, -1, 16383) : -1);
        break;
    case CEvent::ChanAft:
        need(4);
        event.Init(CEvent::ChanAft, 0);
        event.SetValue(KspFetchInt(tokens[4], table, 0, 127));
        break;
    case CEvent::Wheel:
        need(4);
        event.Init(CEvent::Wheel, 0);
        event.SetWheelValue(KspFetchInt(tokens[4], table, -8192, 8191) + 8192);
        break;
    default: KspRaise(KSP_ERR_RANGE, "Event.Kind");
    }
    event.SetChannel(channel);
    return event;
}

}  // namespace

// Inside a body the event waits in a scratch clip until the walk is over, so the indexes being
// walked do not move. Outside one it goes straight into the current track as an undoable insertion
// of its own.
KspValue KspInsert(int count, char** tokens, CKspSymbolTable& table)
{
    // The count includes the form's name, so this guarantees the three arguments read before the
    // kind is known.
    if (count < 4)
        KspRaise(KSP_ERR_ARG_COUNT, nullptr);
    uint32_t time = 0;
    CEvent event = MakeInsertedEvent(count, tokens, table, time);
    SKspRunState& state = KspState();
    if (state.insideBody) {
        CStream* clip = state.bodyClip;
        // The time must be one the clip the event joins can hold, not a silently moved one.
        if (!KspClipCanHoldTime(clip, time))
            KspRaise(KSP_ERR_RANGE, tokens[1]);
        event.SetTime(time);
        // The look-up creates an empty entry for a clip's first insertion. If the scratch clip
        // cannot be made the entry is erased again, so that the merge never meets a null one.
        CStream*& scratch = state.insertedClips[clip];
        if (!scratch && !(scratch = CStream::Create(clip->GetTrack(), 0, false))) {
            state.insertedClips.erase(clip);
            KspRaise(KSP_ERR_OUT_OF_MEMORY, tokens[0]);
        }
        if (!scratch->AppendEvent(event))
            KspRaise(KSP_ERR_OUT_OF_MEMORY, tokens[0]);
        return KspValue::Nil();
    }
    CTunemillDoc* document = table.GetDocument();
    CTrack* track = document ? document->EnsureTrackWithStream(document->GetCurrentTrack()) : nullptr;
    if (!track)
        KspRaise(KSP_ERR_OUT_OF_MEMORY, "Creating stream");
    CStream* clip = track->FindNearestClip(static_cast<int32_t>(std::min<uint32_t>(time, INT32_MAX)));
    if (!clip)
        KspRaise(KSP_ERR_OUT_OF_MEMORY, "Creating stream");
    // The range depends on the clip, so it can be checked only after one is chosen.
    if (!KspClipCanHoldTime(clip, time))
        KspRaise(KSP_ERR_RANGE, tokens[1]);
    event.SetTime(time);
    // The fetch limited the time to INT32_MAX, so this cast cannot turn it negative.
    if (!InsertEventUndoable(clip, clip->FindTime(static_cast<int32_t>(time)), event, nullptr))
        KspRaise(KSP_ERR_OUT_OF_MEMORY, tokens[0]);
    return KspValue::Nil();
}
