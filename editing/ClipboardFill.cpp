/*
 * Fills the clipboard song piece by piece for Copy and Cut. Begin must succeed first, because it
 * makes the song and records its length; the copying functions then add tracks, clips, events and
 * map entries, and End keeps the result or throws it away. Times are stored relative to the start
 * of the copied range, so the clipboard begins at tick 0.
 */
#include "editing/ClipboardFill.h"

#include <algorithm>

#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/EditWarning.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

namespace ClipboardFill {

namespace {

// Null until Begin has made the song. CopyTempo, CopyMeter and CopyMarker use the result
// unchecked, so they need a successful Begin.
CSeq* Song()
{
    return CClipboardSong::Get().GetSong();
}

bool OutOfMemory()
{
    ShowEditWarning(17146);
    return false;
}

} // namespace

bool Begin(CSeq* song, int32_t from, int32_t thru, bool meterKey, int* firstMeasure)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    clipboard.Clear();
    if (!clipboard.Create(song))
        return false;
    if (meterKey) {
        int first = song->GetMeterKeyMap()->MeasureAt(from);
        int last = song->GetMeterKeyMap()->MeasureAt(thru);
        // A range inside a single measure still counts as one: from and thru both in measure 3
        // make last 4 and the count 1.
        if (last == first)
            last = first + 1;
        clipboard.SetMeasureCount(last - first);
        if (firstMeasure)
            *firstMeasure = first;
    }
    // Both ends belong to the range: 0 to 1919 is 1920 ticks long.
    clipboard.SetLength(static_cast<int32_t>(static_cast<int64_t>(thru) - from + 1));
    const CTempoMap* tempo = song->GetTempoMap();
    TempoEntry entry = tempo->GetEntry(tempo->IndexAtTick(from));
    entry.tick = 0;
    if (!clipboard.GetSong()->GetTempoMap()->InsertEntry(entry)) {
        clipboard.Clear();
        return OutOfMemory();
    }
    return true;
}

CTrack* TrackFor(CTrack* source)
{
    CSeq* clipboard = Song();
    if (!clipboard || !source)
        return nullptr;
    if (CTrack* track = clipboard->GetTrack(source->GetNumber()))
        return track;
    CTrack* track = CTrack::Clone(source, clipboard, CTrack::NoClips, true);
    if (!track)
        OutOfMemory();
    return track;
}

CStream* WholeClip(CStream* source, CTrack* clipboardTrack, bool linked, bool bySamples, int32_t from,
                   int64_t sampleFrom, bool dragMode)
{
    CStream* copy = CStream::Clone(source, clipboardTrack, linked ? CStream::CloneLinked : CStream::CloneCopy);
    if (!copy) {
        OutOfMemory();
        return nullptr;
    }
    // Audio can be placed by the sample position of the clip's first event, everything else goes
    // by tick. A clip that starts before the range lands at 0: start 960 with from 1920 gives
    // -960, clamped to 0.
    if (copy->GetAudioEventCount() > 0 && bySamples) {
        int64_t first = 0;
        source->GetEventSamples(0, &first, nullptr);
        copy->SetStartSample(std::max<int64_t>(first - sampleFrom, 0));
    } else {
        copy->SetStartTime(std::max<int64_t>(static_cast<int64_t>(source->GetStartTime()) - from, 0));
    }
    if (dragMode)
        GetDraggedClips().Add(copy, false);
    return copy;
}

bool AppendEvent(CStream* source, int index, CStream* clipboardClip, int32_t from)
{
    CEvent event;
    // An event that cannot be read is skipped and counts as success; false is kept for a failed
    // insert.
    if (!source->GetEvent(event, index))
        return true;
    event.SetTime(static_cast<int64_t>(event.GetTime()) - from);
    if (!clipboardClip->InsertEvents(clipboardClip->GetEventCount(), event, 1))
        return OutOfMemory();
    return true;
}

bool CopyTempo(CSeq* song, int index, int32_t from)
{
    TempoEntry entry = song->GetTempoMap()->GetEntry(index);
    entry.tick -= from;
    if (entry.tick < 0)
        entry.tick = 0;
    return Song()->GetTempoMap()->InsertEntry(entry) || OutOfMemory();
}

bool CopyMeter(CSeq* song, int index, int firstMeasure)
{
    MeterKeyEntry entry = song->GetMeterKeyMap()->GetEntry(index);
    // Measures count from 1: with firstMeasure 5, a change in measure 7 goes to 3, and one in
    // measure 3 would give -1 and goes to 1.
    entry.measure = std::max(entry.measure - firstMeasure + 1, 1);
    return Song()->GetMeterKeyMap()->InsertEntry(entry) || OutOfMemory();
}

bool CopyMarker(CSeq* song, int index, int32_t from)
{
    const CMarkerList* markers = song->GetMarkers();
    CMarker copy(markers->GetEntry(index));
    CMarkerList* target = Song()->GetMarkers();
    target->SetTime(copy, std::max<int32_t>(markers->GetTime(markers->GetEntry(index)) - from, 0));
    return target->Insert(copy) || OutOfMemory();
}

void End(bool copiedSomething)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    if (copiedSomething)
        clipboard.NotifyFilled();
    else
        clipboard.Clear();
}

} // namespace ClipboardFill
