/*
 * Joins the selected audio events of each track into one event. Apply walks the tracks first:
 * OnTrack gathers the events, builds the combined audio and replaces the originals with it. Events
 * that do not overlap and agree in velocity and channels are spliced end to end; otherwise the
 * engine mixes them. A second walk over the clips then sorts them and removes those left empty.
 * The answer about overlaps is asked once and shared by all tracks, and m_failed carries a failure
 * out of the track walk.
 */
#include "editing/CmdAudCombine.h"

#include "QRVUtil/RangeSet.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "editing/AudEngineError.h"
#include "editing/CommandDialogs.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// A selected audio event of the track that lies wholly inside the selection.
struct Counted {
    // The index holds only until events are removed from the clip, so the earliest event is copied
    // before that starts.
    CStream* clip;
    int index;
    int64_t start, end;
};

// Sets an engine error before failing, so that the caller's ReportAudioEngineError has something
// to report.
bool InvalidCall()
{
    AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
    return false;
}

// The clips of the engine track end to end in time order, silence in the gaps, trimmed to
// [minStart, maxEnd).
bool Splice(CAudTrack& track, CAudEvent* into, int64_t minStart, int64_t maxEnd)
{
    // The track was filled clip by clip; a later clip may hold earlier audio.
    track.Sort();
    const int64_t base = CAudTrack::AudioStart(track.GetEntries().front());
    int64_t length = 0;
    // Events at 1000 to 1500 and 1800 to 2100 show the steps: the first is pasted at 0 and makes
    // length 500; the second has offset 800, so 300 samples of silence go in at 500, it is pasted
    // at 800, and length becomes 1100.
    for (const CAudTrack::Entry& e : track.GetEntries()) {
        const int64_t offset = CAudTrack::AudioStart(e) - base;
        if (offset > length && !into->InsertSilence(length, offset - length))
            return InvalidCall();
        if (!into->Paste(std::min(offset, into->GetDuration()), e.event))
            return InvalidCall();
        length = into->GetDuration();
    }
    // An entry's audio may begin before its event does. That lead is cut, and length is lowered
    // with it because the next test compares against it.
    if (base < minStart) {
        if (!into->Delete(0, minStart - base))
            return InvalidCall();
        length -= minStart - base;
    }
    if (maxEnd - minStart < length && !into->Delete(maxEnd - minStart, length))
        return InvalidCall();
    return true;
}

} // namespace

bool CCmdAudJoinEvents::SetOption(const std::string& name, const std::string& value, std::string& error)
{
    if (name != "overlap")
        return CCmdAudBase::SetOption(name, value, error);
    if (value != "polyphonic" && value != "monophonic") {
        error = "overlap: polyphonic or monophonic";
        return false;
    }
    // An overlap mode set here stands in for the dialog, which OnTrack then skips.
    m_mode.m_value = value == "polyphonic" ? polyphonic : monophonic;
    m_preset = true;
    return true;
}

bool CCmdAudJoinEvents::Apply(CSelection* working)
{
    m_asked = false;
    m_polyphonic = false;
    m_failed = false;
    // m_failed is tested separately, so a walk that OnTrack stopped is not taken for a success.
    // The cleanup walk runs only when the tracks went through.
    return working->ForEachTrack(this) && !m_failed && working->ForEachStream(this, false);
}

int CCmdAudJoinEvents::OnTrack(CSelection* selection, CTrack* track)
{
    auto* tes = dynamic_cast<CTrkEvtSelection*>(selection);
    if (!tes)
        return walkNext;
    const int64_t fromSample = selection->GetSampleFrom(), thruSample = selection->GetSampleThru();
    auto abort = [this] {
        m_failed = true;
        return walkStop;
    };
    CAudTrack engineTrack;
    engineTrack.SetOutputChannel(0);
    engineTrack.SetVolume(103);
    std::vector<Counted> counted;
    CRangeSet ranges;
    int64_t minStart = INT64_MAX, maxEnd = INT64_MIN;
    int maxVolume = 0, firstVolume = -1;
    bool allEqual = true;
    size_t earliest = 0;
    // Gathering and removal both use this test, so the events taken out are the ones that went
    // into the mix. An event that crosses an edge of the range is left alone: with a range of 1000
    // to 5000, one from 900 to 2000 does not count.
    auto isCounted = [&](CStream* clip, int index, int64_t* start, int64_t* end) {
        const CEvent* e = clip->GetEventSamples(index, start, end);
        return e && e->GetAudEvent() && tes->IsEventSelected(clip, index) && *start >= fromSample &&
               *end <= thruSample;
    };
    const CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int64_t start = 0, end = 0;
            if (!isCounted(clip, i, &start, &end))
                continue;
            // Linked clips would lose the events from each other: each gets its own storage.
            if (!counted.empty() && counted.back().clip != clip) {
                // The previous clip was left linked while it was the only one with counted events,
                // so it is separated now along with the new one. If all events come from one clip,
                // its links stay.
                if (counted.back().clip->HasLinkedClips())
                    counted.back().clip->Unlink();
                if (clip->HasLinkedClips())
                    clip->Unlink();
            }
            const CEvent* e = clip->GetEventPtr(i, nullptr);
            const int v = e->GetAudioVelocity();
            if (firstVolume < 0)
                firstVolume = v;
            allEqual = allEqual && v == firstVolume;
            maxVolume = std::max(maxVolume, v);
            minStart = std::min(minStart, start);
            maxEnd = std::max(maxEnd, end);
            CAudEvent* audio = e->GetAudEvent();
            // Touching events stay two ranges ([2 start, 2 end - 1)); overlapping ones merge.
            if (!engineTrack.Add(start + audio->GetHotSpot() + audio->GetAnchorPoint(), audio) ||
                (end > start && !ranges.AddRange(long(2 * start), long(2 * end - 1))))
                return abort();
            // On equal starts the one found first stays the earliest. The size is the index the
            // new entry is about to get.
            if (counted.empty() || start < counted[earliest].start)
                earliest = counted.size();
            counted.push_back({clip, i, start, end});
        }
    }
    // One event alone has nothing to join, so the track stays as it is and the walk goes on.
    if (counted.size() < 2)
        return walkNext;
    // Raises the loudest velocity to 127 for the mix, and the volume set after Mixdown takes the
    // same amount back. Velocities 80 and 100 add 27, and the result is then set to 100/127 of
    // full volume.
    engineTrack.SetVelPlus(127 - maxVolume);

    const Counted first = counted[earliest];
    CEvent copy;
    if (!first.clip->GetEvent(copy, first.index) || !copy.GetAudEvent())
        return abort(); // the copy holds its own clone of the engine clip
    CAudEvent* into = copy.GetAudEvent();
    // Empties only the copy's audio; the originals are still needed as sources in engineTrack.
    into->DeleteAll();

    // Fewer ranges than events means some have merged. Events at 100 to 200 and 150 to 250 give
    // ranges 200 to 399 and 300 to 499, which become one; with 200 to 300 as the second event, its
    // range 400 to 599 stays apart.
    const bool overlaps = ranges.GetCount() < static_cast<int>(counted.size());
    // Mono and stereo events cannot be spliced into one clip: the mix takes each to every channel.
    bool sameChannels = true;
    for (const CAudTrack::Entry& e : engineTrack.GetEntries())
        sameChannels = sameChannels && e.event->GetChannels() == engineTrack.GetAt(0)->GetChannels();
    // A splice applies no gain of its own, so it needs equal velocities; the combined event then
    // keeps the earliest event's velocity, which fits all of them.
    if (overlaps || !allEqual || !sameChannels) {
        bool poly = false;
        if (overlaps) {
            if (m_preset && !m_asked) {
                m_asked = true;
                m_polyphonic = m_mode.m_value == polyphonic;
            } else if (!m_asked) {
                m_asked = true;
                if (!RunCommandDialog(kCommandId, *this, selection))
                    return abort(); // Cancel: no message
                m_polyphonic = m_mode.m_value == polyphonic;
            }
            poly = m_polyphonic;
        }
        if (!engineTrack.Mixdown(into, minStart, maxEnd, poly)) {
            ReportAudioEngineError();
            return abort();
        }
        // The envelopes are in the mixed audio now; kept, the first one would apply again.
        into->DestroyAutomationTrack(CAudEvent::VolumeEnvelope);
        into->SetVolume(maxVolume * CAudEvent::MaxVolume / 127);
    } else if (!Splice(engineTrack, into, minStart, maxEnd)) {
        ReportAudioEngineError();
        return abort();
    }

    // The combined events leave their clips; a clip that held only the earliest one gets the
    // combined event in its place.
    bool replaced = false, firstWasRemoved = false;
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        std::vector<int> doomed;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int64_t start = 0, end = 0;
            if (!isCounted(clip, i, &start, &end))
                continue;
            // The combined event goes in before the old one is deleted, so the clip is not empty
            // in between.
            if (clip == first.clip && clip->GetEventCount() == 1) {
                if (!clip->InsertEvents(0, copy, 1) || !clip->DeleteEvents(1, 1))
                    return abort();
                replaced = true;
                break;
            }
            if (clip == first.clip && i == 0)
                firstWasRemoved = true;
            // Indexes are collected first and deleted together after the loop, since deleting at
            // once would shift the ones still to be checked.
            doomed.push_back(i);
        }
        if (!doomed.empty() && !clip->DeleteEventList(doomed.data(), static_cast<int>(doomed.size())))
            return abort();
    }
    if (!replaced) {
        // If the clip's event 0 was removed, the combined event takes the front. Otherwise an
        // earlier event remains there, and the combined one is appended and brought into time
        // order by the sort in OnStream.
        const bool ok = firstWasRemoved ? first.clip->InsertEvents(0, copy, 1) : first.clip->AppendEvent(copy);
        if (!ok)
            return abort();
    }
    return walkNext;
}

int CCmdAudJoinEvents::OnStream(CSelection*, CStream* clip)
{
    if (clip->GetEventCount() > 0) {
        clip->Sort();
        return walkNext;
    }
    // The copy is dropped from the command's bookkeeping before it is destroyed, and walkRemoved
    // tells the walk that this clip is gone.
    DropStreamCopy(clip);
    CStream::Destroy(clip);
    return walkRemoved;
}
