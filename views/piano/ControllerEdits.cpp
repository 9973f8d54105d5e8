/*
 * Reads, draws and erases note velocities and controller values between two times of a track, each
 * edit becoming one undo step. Velocities change through one action per note, gathered in a
 * composite. Controllers are edited on a copy of the track that the undo step supplies, and
 * CommitAndPush comes last. SControllerKind serves both directions: GetValue decides which old
 * events belong to a kind, and MakeEvent builds the new ones. ScrollTopValue stands apart and only
 * does scroll arithmetic.
 */
#include "views/piano/ControllerEdits.h"

#include "editing/ModifyEvent.h"
#include "editing/SongDocument.h"
#include "editing/UndoComposite.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/StreamImp.h"
#include "song/Track.h"

#include <algorithm>
#include <memory>

// False means that the event is not of this kind, and value is then left untouched.
// DeleteKindInRange uses only this yes or no.
bool SControllerKind::GetValue(const CEvent& e, int& value) const
{
    const int type = e.GetType();
    // Velocity is settled before the channel test, so notes of any channel match.
    if (kind == kVelocity) {
        if (type != CEvent::Note)
            return false;
        // Only the low seven bits are the velocity: a byte of 0xC0 reads as 64.
        value = e.GetData2() & 0x7F;
        return true;
    }
    if (!e.HasChannel() || e.GetChannel() != channel)
        return false;
    switch (kind) {
    case kWheel:
        if (type != CEvent::Wheel)
            return false;
        value = e.GetWheelValue();
        return true;
    case kChanAft:
        if (type != CEvent::ChanAft)
            return false;
        value = e.GetData1();
        return true;
    case kControl:
        if (type != CEvent::Control || e.GetParamNumber() != number)
            return false;
        value = e.GetData2();
        return true;
    case kRpn:
    case kNrpn:
        if (type != (kind == kRpn ? CEvent::Rpn : CEvent::Nrpn) || e.GetParamNumber() != number)
            return false;
        value = e.GetParamValue();
        return true;
    default:
        return false;
    }
}

CEvent SControllerKind::MakeEvent(int32_t time, int value) const
{
    static const int kTypes[] = {CEvent::Note, CEvent::Wheel, CEvent::ChanAft, CEvent::Control, CEvent::Rpn,
                                 CEvent::Nrpn};
    CEvent e;
    // The table is indexed by kind, so its order must follow the kind constants. The clamp keeps
    // an unexpected kind inside the table.
    e.Init(kTypes[std::clamp(kind, 0, 5)], time);
    e.SetChannel(channel);
    value = std::clamp(value, 0, MaxValue());
    switch (kind) {
    case kWheel: e.SetWheelValue(value); break;
    case kChanAft: e.SetData1(value); break;
    case kControl:
        e.SetParamNumber(number);
        e.SetParamValue(value, 0);
        break;
    case kRpn:
    case kNrpn:
        e.SetParamNumber(number);
        e.SetParamValue(value, 0);
        break;
    default: break;
    }
    return e;
}

// Returns the new top value for a scroll code, held between lowest and maxValue. With maxValue 127
// and page 20, lowest is 21, so a page down from 30 stops at 21 and not at 10. If page + 1 reaches
// maxValue, lowest equals maxValue and there is nothing to scroll.
int ScrollTopValue(unsigned code, int pos, int top, int maxValue, int page)
{
    const int lowest = std::min(page + 1, maxValue);
    switch (code) {
    case 0: return top < maxValue ? top + 1 : top;                          // line up
    case 1: return top > lowest ? top - 1 : top;                            // line down
    case 2: return top + page <= maxValue ? top + page : maxValue;          // page up
    case 3: return top - page >= lowest ? top - page : lowest;              // page down
    case 4:
    // The thumb position counts downward from the highest value: with maxValue 127, position 0
    // gives 127 and position 27 gives 100.
    case 5: return std::clamp(maxValue - pos, lowest, maxValue);            // thumb
    case 6: return maxValue;                                                // top
    case 7: return lowest;                                                  // bottom
    default: return top;
    }
}

// Returns how many events were removed; 0 can also mean a null clip, a reversed range or a failed
// clip call.
int DeleteEventsInRange(CStream* clip, int32_t t1, int32_t t2, const std::function<bool(const CEvent&)>& belongs)
{
    if (!clip || t2 < t1)
        return 0;
    const int first = clip->FindTime(t1);
    const int last = clip->FindTimeAfter(t2);
    // The events kept slide down over the ones that go; the tail then goes in one deletion, so the
    // clip's buffer moves once however many events match.
    int kept = first;
    // With five events of which the second and fourth belong, the third moves to index 1 and the
    // fifth to index 2. kept ends at 3, and the two left over at 3 and 4 are deleted together.
    // Kept events never change their order.
    for (int i = first; i < last; ++i) {
        const CEvent* e = clip->GetEventPtr(i, nullptr);
        if (e && belongs(*e))
            continue;
        if (kept != i) {
            CEvent moved;
            clip->GetEvent(moved, i);
            if (!clip->SetEvent(kept, moved))
                return 0;
        }
        ++kept;
    }
    const int gone = last - kept;
    if (gone > 0 && !clip->DeleteEvents(kept, gone))
        return 0;
    return gone;
}

EControllerEdit DrawVelocities(CTrack* track, int32_t t1, int32_t t2, const std::function<int(int32_t)>& velocityAt,
                               CView* sender)
{
    ISongDocument* document = track ? ISongDocument::FromSong(track->GetSeq()) : nullptr;
    if (!document)
        return EControllerEdit::kNothing;
    auto composite = std::make_unique<CUndoComposite>(kStrDrawVelocities);
    const auto& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        for (int i = clip->FindTime(t1); i < clip->GetEventCount(); ++i) {
            CEvent note;
            // Stopping at the first later event relies on the clip being in time order; a note
            // exactly at t2 is still included.
            if (!clip->GetEvent(note, i) || note.GetTime() > t2)
                break;
            if (note.GetType() != CEvent::Note)
                continue;
            const int v = velocityAt(note.GetTime());
            // A negative result means leave this note alone, while 0 is a real request and becomes
            // 1 below.
            if (v < 0)
                continue;
            // The top bit of the byte (the note's spelling) stays.
            const int velocity = std::clamp(v, 1, 127);
            // Unchanged notes add no action, so a stroke that alters nothing ends as kNothing with
            // no undo step.
            if ((note.GetData2() & 0x7F) == velocity)
                continue;
            note.SetVelocity(velocity);
            CModifyEvent* action = CModifyEvent::Create(clip, i, clip, note, sender, false, nullptr, nullptr);
            // An action the composite did not accept still belongs to this function and is deleted
            // here. The earlier ones are rolled back, so the edit is not left half done.
            if (!action || !composite->Add(action)) {
                delete action;
                composite->Rollback();
                return EControllerEdit::kOutOfMemory;
            }
        }
    }
    if (composite->GetCount() == 0)
        return EControllerEdit::kNothing;
    CUndoComposite* step = composite.release();
    // Once Push succeeds the history holds the step; if it fails the step is still owned here and
    // has to be undone and deleted.
    if (!document->GetUndoHistory().Push(step)) {
        step->Rollback();
        delete step;
        return EControllerEdit::kOutOfMemory;
    }
    return EControllerEdit::kDone;
}

namespace {

// Applies the same test to every clip of the track, whatever value a matching event has.
int DeleteKindInRange(CTrack* track, const SControllerKind& kind, int32_t t1, int32_t t2)
{
    int gone = 0;
    const auto belongs = [&kind](const CEvent& e) {
        int value = 0;
        return kind.GetValue(e, value);
    };
    auto& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c)
        gone += DeleteEventsInRange(clips.GetAt(c), t1, t2, belongs);
    return gone;
}

} // namespace

EControllerEdit DrawControllers(CTrack* track, CSelection* selection, const SControllerKind& kind, int32_t t1,
                                int32_t t2, const std::vector<std::pair<int32_t, int>>& series)
{
    if (!track || kind.kind == SControllerKind::kVelocity)
        return EControllerEdit::kNothing;
    // New events need a clip to go into, so a track without one gets it before the copy is made.
    if (track->GetStreams().GetCount() == 0 && !CStream::Create(track, 1, true))
        return EControllerEdit::kOutOfMemory;
    CTrack* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(
        CUndoDupeAndSwap::CreateForTrack(kStrDrawControllers, selection, track, &copy));
    if (!step || !copy)
        return EControllerEdit::kOutOfMemory;
    // Old events of the kind are cleared from all clips first, but the new series goes into the
    // single clip nearest t1.
    DeleteKindInRange(copy, kind, t1, t2);
    CStream* target = copy->FindNearestClip(t1);
    if (!target)
        return EControllerEdit::kOutOfMemory;
    for (const auto& [time, value] : series) {
        // A clip holds 24-bit times after its start: a later event would be moved, not placed.
        if (target->GetEventCount() > 0) {
            // The difference is taken in 64 bits so that it cannot overflow. With a clip starting
            // at 1000, a time of 900 gives -100 and ends the edit with kBeyondClip before anything
            // is committed.
            const int64_t rel = int64_t(time) - target->GetStartOffset();
            const int64_t limit =
                int64_t(CEvent::MaxTime) - (target->GetImp() ? target->GetImp()->GetMaxUserOffset() : 0);
            if (rel < 0 || rel > limit)
                return EControllerEdit::kBeyondClip;
        }
        // The index is looked up for each event, because every insertion shifts those after it.
        if (!target->InsertEvents(target->FindTime(time), kind.MakeEvent(time, value), 1))
            return EControllerEdit::kOutOfMemory;
    }
    if (!step->CommitAndPush())
        return EControllerEdit::kOutOfMemory;
    // Ownership is given up only after a successful commit; every earlier return lets the
    // unique_ptr delete the step.
    step.release();
    return EControllerEdit::kDone;
}

// Works like DrawControllers without the insertion, but a track without clips is left as it is and
// gives kNothing.
EControllerEdit EraseControllers(CTrack* track, CSelection* selection, const SControllerKind& kind, int32_t t1,
                                 int32_t t2)
{
    if (!track || kind.kind == SControllerKind::kVelocity || track->GetStreams().GetCount() == 0)
        return EControllerEdit::kNothing;
    CTrack* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(
        CUndoDupeAndSwap::CreateForTrack(kStrEraseControllers, selection, track, &copy));
    if (!step || !copy)
        return EControllerEdit::kOutOfMemory;
    DeleteKindInRange(copy, kind, t1, t2);
    if (!step->CommitAndPush())
        return EControllerEdit::kOutOfMemory;
    step.release();
    return EControllerEdit::kDone;
}
