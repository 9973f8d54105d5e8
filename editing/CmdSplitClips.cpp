/*
 * Cuts clips in two at times that come from the chosen kind of split. Execute settles the shared
 * options, Apply turns them into one or more passes over the selected clips, and OnStream handles
 * one clip per pass. The cutting itself is done by CutBefore, which leaves the earlier events in
 * the clip and puts the later ones in a new clip. Where one clip is cut several times, the latest
 * cut comes first, so that the clip still holds the material for the earlier cuts.
 */
#include "editing/CmdSplitClips.h"

#include <algorithm>
#include <vector>

#include "QRVUtil/StringDictDict.h"
#include "editing/Selection.h"
#include "editing/SplitAudioEvent.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"

namespace {

// While this is null, Execute shows nothing and also leaves the remembered split time as it is.
CCmdSplitClips::DialogHook g_splitClipsDialog = nullptr;

} // namespace

CCmdSplitClips::Props& CCmdSplitClips::GetOptions()
{
    static Props options;
    return options;
}

void CCmdSplitClips::SetDialogHook(DialogHook hook)
{
    g_splitClipsDialog = hook;
}

const char* CCmdSplitClips::GetName()
{
    return GetResString(GetResourceModule(), 16869);
}

bool CCmdSplitClips::Execute(CSelection* selection)
{
    if (!selection || !selection->GetSong())
        return false;
    CSeq* song = selection->GetSong();
    Props& options = GetOptions();
    if (g_splitClipsDialog) {
        options.time.m_value = std::max<int32_t>(0, song->GetNow());
        if (!g_splitClipsDialog(options, song))
            return false;
    }
    // Apply reads only the time option, so the start measure has to be turned into its tick here;
    // this replaces the time set to Now above.
    if (options.kind.GetValue() == splitRepeatedly)
        options.time.m_value = song->GetMeterKeyMap()->MBTToTicks(options.startMeasure.m_value, 1, 0);
    return Do(selection);
}

bool CCmdSplitClips::Apply(CSelection* working)
{
    const Props& options = GetOptions();
    m_kind = options.kind.GetValue();
    m_silence = options.silenceMeasures.m_value;
    CSeq* song = working->GetSong();
    switch (m_kind) {
    case splitAtTime:
    case splitWhenSilent:
        m_time = options.time.m_value;
        return working->ForEachStream(this, true);
    case splitRepeatedly: {
        const CMeterKeyMap* map = song->GetMeterKeyMap();
        const int64_t every = options.everyMeasures.m_value;
        const int64_t a = map->MeasureAt(options.time.m_value);
        const int64_t b = map->MeasureAt(song->SamplesToTicks(working->GetSampleThru()));
        // Rounds the distance up to a whole number of steps. With a = 1, b = 10 and every = 4, d
        // becomes 1 + 12 = 13, and the cuts fall at measures 13, 9 and 5. The sums are 64-bit, so
        // a large step cannot overflow them.
        int64_t d = a;
        if (a < b)
            d += (b - a + every - 1) / every * every;
        // Latest cut first, so that the clip being cut always holds the earlier material.
        for (; a < d; d -= every) {
            m_time = map->MBTToTicks(static_cast<int>(std::min<int64_t>(d, INT32_MAX)), 1, 0);
            if (!working->ForEachStream(this, true))
                return false;
        }
        return true;
    }
    case splitAtMarkers: {
        const CMarkerList* markers = song->GetMarkers();
        // Goes from the last marker to the first, for the same reason as the repeated cuts. A song
        // without markers succeeds with no cut.
        for (int i = markers->GetCount() - 1; i >= 0; --i) {
            m_time = markers->GetTime(markers->GetEntry(i));
            if (!working->ForEachStream(this, true))
                return false;
        }
        return true;
    }
    }
    // Reached only when the kind is none of the four values above.
    return false;
}

int CCmdSplitClips::OnStream(CSelection* selection, CStream* clip)
{
    if (m_kind == splitWhenSilent)
        return SplitWhenSilent(selection, clip);
    return SplitAt(clip, m_time);
}

bool CCmdSplitClips::CutBefore(CStream* clip, int index)
{
    const int count = clip->GetEventCount();
    // The clone is taken while the clip still has all its events. With 5 events and index 2, the
    // clip keeps events 0 and 1 and the clone keeps 2, 3 and 4.
    CStream* after = CStream::Clone(clip, clip->GetTrack(), CStream::CloneCopy);
    if (!after)
        return false;
    NoteStreamInserted(after);
    // Unlinking comes before the deletion, so that the linked clips do not lose the events too.
    return clip->Unlink() && clip->DeleteEvents(index, count - index) && after->DeleteEvents(0, index);
}

int CCmdSplitClips::SplitAt(CStream* clip, int32_t time)
{
    // An audio event across the time is split there first, so that each clip keeps its part.
    if (clip->GetAudioEventCount() > 0 && clip->GetSeq()) {
        const int64_t sample = clip->GetSeq()->TicksToSamples(time);
        bool unlinked = false, split = false;
        // The count is fixed before the loop, so pieces that the splitting adds are not visited. A
        // time exactly on the start or end of an event does not split it.
        for (int i = 0, n = clip->GetEventCount(); i < n; ++i) {
            int64_t start = 0, end = 0;
            const CEvent* event = clip->GetEventSamples(i, &start, &end);
            if (!event || event->GetType() != CEvent::Audio || sample <= start || sample >= end)
                continue;
            // Linked clips elsewhere keep their audio whole.
            if (!unlinked && !(unlinked = clip->Unlink()))
                return walkStop;
            if (SplitAudioEvent(clip, i, sample) != splitAudioDone)
                return walkStop;
            split = true;
        }
        // New pieces are not yet in time order, and the search by time below depends on that
        // order.
        if (split)
            clip->Sort();
    }
    const int count = clip->GetEventCount();
    const int index = clip->FindTime(time);
    // Only a cut with events on both sides makes two clips.
    if (index <= 0 || index >= count)
        return walkNext;
    return CutBefore(clip, index) ? walkNext : walkStop;
}

int CCmdSplitClips::SplitWhenSilent(CSelection* selection, CStream* clip)
{
    const int count = clip->GetEventCount();
    if (count < 2)
        return walkNext;
    CSeq* song = selection->GetSong();
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    const int64_t silence = m_silence;
    // latestEnd[k]: the latest end among events 0 .. k - 1; cuts only shorten the clip from the
    // back, so the prefix stays valid.
    std::vector<int64_t> latestEnd(static_cast<size_t>(count), 0);
    std::vector<int32_t> times(static_cast<size_t>(count), 0);
    int64_t latest = 0;
    for (int i = 0; i < count; ++i) {
        CEvent event;
        if (!clip->GetEvent(event, i))
            return walkStop;
        // Stored before this event's own end is counted, so the entry covers only earlier events.
        // A long early note therefore still prevents a cut after later short ones have ended.
        latestEnd[static_cast<size_t>(i)] = latest;
        times[static_cast<size_t>(i)] = event.GetTime();
        latest = std::max<int64_t>(latest, static_cast<int64_t>(event.GetTime()) + event.GetDurationTicks(song));
    }
    // Runs backwards because CutBefore takes event k and all after it out of the clip, while the
    // lower indices stay as they were.
    for (int k = count - 1; k > 0; --k) {
        const int64_t end = std::min<int64_t>(latestEnd[static_cast<size_t>(k)], INT32_MAX / 2);
        // Compares measure numbers, so only whole silent measures count. With silence = 1, an end
        // in measure 3 and a next event in measure 5 give 4 < 5 and a cut; a next event in measure
        // 4 gives none.
        if (silence + map->MeasureAt(static_cast<int>(end)) < map->MeasureAt(times[static_cast<size_t>(k)]) &&
            !CutBefore(clip, k))
            return walkStop;
    }
    return walkNext;
}
