/*
 * Replaces one kind of controller data in a time range with a ramp between two values. The
 * settings live in a shared options record, filled by the dialog or by script arguments. Prepare
 * makes copies of the clips that will be edited and sees that each track has a clip to write into.
 * With a selection, Apply walks the working tracks and OnTrack does the edit; without one, Prepare
 * itself calls OnTrack on a copy of the current track.
 */
#include "editing/CmdInsertControllers.h"
#include "props/ScriptArgument.h"

#include <algorithm>
#include <cstdlib>

#include "editing/CmdSetTrackProperty.h"
#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/EditMessages.h"
#include "editing/OptionArguments.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

constexpr int kControllersOutOfMemory = 17146;

// Whether an event is of the template's kind, channel and number.
bool SameSeries(const CEvent& event, const CEvent& model)
{
    if (event.GetKind() != model.GetKind())
        return false;
    // The wheel has no parameter number, so for it the kind alone decides.
    return model.GetType() == CEvent::Wheel || event.GetParamNumber() == model.GetParamNumber();
}

} // namespace

bool CCmdInsertControllers::Execute(CSelection* selection)
{
    SeriesOfControllersOptions& o = SeriesOfControllersOptions::Shared();
    // Each opening starts from the selection's range, channel 1 and zero values, while the number
    // and the kind stay as last used.
    o.from.m_value = selection->GetFrom();
    o.thru.m_value = selection->GetThru();
    o.channel.m_value = 1;
    o.begin = CPropInt(0, -8192, 8191);
    o.end = CPropInt(0, -8192, 8191);
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    // The wider range covers both the signed wheel values and the 14-bit values up to 16383 that
    // RPN and NRPN can carry.
    o.begin.SetRange(-8192, 16383);
    o.end.SetRange(-8192, 16383);
    return Do(selection);
}

bool CCmdInsertControllers::GetKspArguments(std::vector<std::string>& args)
{
    SeriesOfControllersOptions& o = SeriesOfControllersOptions::Shared();
    return ScriptArguments({&o.from, &o.thru, &o.number, &o.channel, &o.begin, &o.end, &o.kind}, args);
}

bool CCmdInsertControllers::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    SeriesOfControllersOptions& o = SeriesOfControllersOptions::Shared();
    // Arguments are bound into a copy, which replaces the shared options only after every check
    // has passed; a rejected script leaves them unchanged.
    SeriesOfControllersOptions bound = o;
    bound.kind.SetValue(seriesController);
    bound.begin.SetRange(-8192, 16383);
    bound.end.SetRange(-8192, 16383);
    if (!BindOptionArguments(args,
                             {&bound.from, &bound.thru, &bound.number, &bound.channel, &bound.begin, &bound.end,
                              &bound.kind},
                             {6, 7}, nullptr, error))
        return false;
    // A script's values are held to what the kind can carry, as the dialog holds them.
    int32_t min, max;
    const int kind = bound.kind.GetValue();
    SeriesOfControllersOptions::ValueRange(kind, min, max);
    const int32_t numberMax = kind == seriesController ? 127 : 16383;
    // The wheel ignores the number, so any value is accepted for it.
    if (kind != seriesWheel && (bound.number.m_value < 0 || bound.number.m_value > numberMax)) {
        error = "argument 3: number " + std::to_string(bound.number.m_value) + " out of range 0.." +
                std::to_string(numberMax);
        return false;
    }
    // Begin and end are the fifth and sixth arguments, and the count keeps the message on the
    // right one.
    int argument = 5;
    for (const CPropInt* value : {&bound.begin, &bound.end}) {
        if (value->m_value < min || value->m_value > max) {
            error = "argument " + std::to_string(argument) + ": value " + std::to_string(value->m_value) +
                    " out of range " + std::to_string(min) + ".." + std::to_string(max);
            return false;
        }
        ++argument;
    }
    if (bound.thru.m_value < bound.from.m_value) {
        error = "argument 2: thru before from";
        return false;
    }
    o = bound;
    return true;
}

bool CCmdInsertControllers::PrepareTrack(CSelection* selection, CTrack* track, CDuperSwapper* swapper, CTrack** copy)
{
    const int number = track->GetNumber();
    const CWArray<CStream*>& clips = track->GetStreams();
    // The ramp needs a clip to live in, so a track without one gets an empty clip on its
    // duplicate. The working selection then takes in the track, as the source selection knows
    // nothing of that clip.
    if (clips.IsEmpty()) {
        CTrack* dup = nullptr;
        if (!swapper->DupTrack(number, &dup))
            return false;
        CStream* clip = CStream::Create(dup, 16, true);
        if (!clip)
            return false;
        NoteStreamInserted(clip);
        if (CSelection* working = swapper->GetClone(selection))
            working->SelectTrack(number, true);
    } else {
        // OnTrack may delete from any clip of the track, so all of them are copied, together with
        // the clips linked to them.
        for (int i = 0; i < clips.GetCount(); ++i)
            if (!swapper->DupStreamWithLinked(clips.GetAt(i), nullptr))
                return false;
    }
    if (copy)
        *copy = swapper->GetScratchSong()->GetTrack(number);
    return true;
}

bool CCmdInsertControllers::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    CSeq* song = selection->GetSong();
    if (selection->HasAnySelection()) {
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            CTrack* track = tracks.GetValueAt(i);
            if (selection->IsTrackInSelection(track->GetNumber()) && !PrepareTrack(selection, track, swapper, nullptr))
                return false;
        }
        return true;
    }
    // Nothing is selected, so the current track is the target. If the song has no track of that
    // number, one is created in the scratch song with an empty clip.
    const int current = CurrentTrackOf(selection);
    if (current < 0 || current > 255)
        return false;
    CTrack* copy = nullptr;
    if (CTrack* track = song->GetTrack(current)) {
        if (!PrepareTrack(selection, track, swapper, &copy))
            return false;
    } else {
        copy = CTrack::Create(swapper->GetScratchSong(), current);
        if (!copy)
            return false;
        NoteTrackInserted(copy);
        CStream* clip = CStream::Create(copy, 16, true);
        if (!clip)
            return false;
        NoteStreamInserted(clip);
    }
    // The edit is made here, on the scratch copy, because the current track is not part of the
    // selection that Apply walks.
    return copy && OnTrack(selection, copy) == walkNext;
}

bool CCmdInsertControllers::Apply(CSelection* working)
{
    return working->ForEachTrack(this);
}

int CCmdInsertControllers::OnTrack(CSelection*, CTrack* track)
{
    const SeriesOfControllersOptions& o = SeriesOfControllersOptions::Shared();
    const int kind = o.kind.GetValue();
    int64_t begin = o.begin.m_value, end = o.end.m_value;
    CEvent model;
    switch (kind) {
    case seriesWheel:
        model.Init(CEvent::Wheel, 0);
        // The options hold wheel values signed around 0, the event holds them from 0 up: -8192
        // becomes 0, 0 becomes 8192 and 8191 becomes 16383.
        begin += 8192;
        end += 8192;
        break;
    case seriesController: model.Init(CEvent::Control, 0); break;
    case seriesRpn: model.Init(CEvent::Rpn, 0); break;
    case seriesNrpn: model.Init(CEvent::Nrpn, 0); break;
    default: return walkStop;
    }
    // The option counts channels from 1, the event from 0.
    model.SetChannel(o.channel.m_value - 1);
    model.SetParamNumber(o.number.m_value);
    const int32_t from = o.from.m_value, thru = o.thru.m_value;

    CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        // The index moves on only when the event is kept, because a deletion brings the next event
        // to the same index.
        for (int i = clip->FindTime(from); i < clip->GetEventCount();) {
            CEvent event;
            clip->GetEvent(event, i);
            if (event.GetTime() > thru)
                break;
            if (SameSeries(event, model))
                clip->DeleteEvents(i, 1);
            else
                ++i;
        }
    }
    // Old events are removed from every clip, but the whole ramp goes into the one clip nearest
    // the start.
    CStream* target = track->FindNearestClip(from);
    if (!target)
        return walkStop;
    auto insert = [&](int64_t value, int32_t tick) {
        CEvent event(model);
        event.SetTime(tick);
        // Held to what the kind can carry: the bytes would otherwise wrap.
        const int64_t top = kind == seriesController ? 127 : 16383;
        value = std::clamp<int64_t>(value, 0, top);
        if (kind == seriesWheel)
            event.SetWheelValue(static_cast<int>(value));
        else
            event.SetParamValue(static_cast<int>(value), 0);
        return target->InsertEvents(target->FindTime(tick), event, 1);
    };
    bool ok = true;
    // Equal values would divide by zero in the ramp, and a range of one tick has room for a single
    // event; both cases write just the end value at the start.
    if (begin == end || from == thru) {
        ok = insert(end, from);
    } else {
        const int64_t step = end > begin ? 1 : -1;
        int64_t lastTick = -1;
        // The ramp goes value by value and drops those that fall on the tick of the one before.
        // From 0 to 100 over 50 ticks, value 1 lands on tick 0 and is skipped, and value 2 lands
        // on tick 1 and is written. The first and last values always go in. A falling ramp works
        // the same way, since both differences are negative and the quotient is not.
        for (int64_t v = begin;; v += step) {
            const int32_t tick = static_cast<int32_t>(from + (static_cast<int64_t>(thru) - from) * (v - begin) / (end - begin));
            if (v == begin || v == end || tick != lastTick)
                ok = insert(v, tick);
            lastTick = tick;
            if (!ok || v == end)
                break;
        }
    }
    if (!ok) {
        EditWarning(kControllersOutOfMemory);
        return walkStop;
    }
    return walkNext;
}
