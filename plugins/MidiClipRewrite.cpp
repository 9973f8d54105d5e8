#include "plugins/MidiClipRewrite.h"

#include "engine/MidiEventQueue.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/StreamImp.h"
#include "song/Track.h"

#include <algorithm>
#include <vector>

namespace {

// Releases a queue at the end of a scope.
struct QueueRef {
    CMidiEventQueue* q = CMidiEventQueue::Create();
    ~QueueRef()
    {
        if (q)
            q->Release();
    }
};

} // namespace

bool RewriteClipEvents(CStream* clip, const SMidiClipRewrite& how)
{
    QueueRef in, out;
    if (!clip || !in.q || !out.q || !how.run)
        return false;
    const int port = clip->GetTrack() ? clip->GetTrack()->GetPort() : 0;
    // Only what the queue takes leaves the clip.
    std::vector<int> taken;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        int32_t t = 0;
        const CEvent* e = clip->GetEventPtr(i, &t);
        if (!e || (how.take && !how.take(i)))
            continue;
        CEvent copy(*e);
        copy.SetTime(t);
        const int before = in.q->Count();
        if (!in.q->AddEvent(copy, port))
            return false;
        if (in.q->Count() > before)
            taken.push_back(i + 1);  // after the marker
    }
    const int32_t start = clip->GetStartTime();
    CEvent marker;
    marker.Init(CEvent::Text, start);
    marker.SetText(kMidiFxMarkerText);
    if (!clip->InsertEvents(0, marker, 1))
        return false;
    if (!taken.empty() && !clip->DeleteEventList(taken.data(), static_cast<int>(taken.size())))
        return false;
    CMidiEventQueue* result = how.run(in.q, out.q);
    if (!result)
        return false;
    // What came out, in time order (equal times in the order made), merged in one pass: each event
    // after the clip's events of its time, as if inserted one by one in the queue's order.
    std::vector<CEvent> made;
    made.reserve(static_cast<size_t>(result->Count()));
    for (int i = 0; i < result->Count(); ++i) {
        CEvent e;
        if (!result->ToEvent(i, e))
            continue;
        e.SetTime(std::max<int32_t>(0, e.GetTime()));
        made.push_back(e);
    }
    std::stable_sort(made.begin(), made.end(), [](const CEvent& a, const CEvent& b) { return a.GetTime() < b.GetTime(); });
    CStream::Imp* imp = clip->GetImp();
    // Times relative to the clip, as its own insertions place them: no user of the storage may
    // start before tick 0.
    int64_t lowest = -static_cast<int64_t>(clip->GetStartOffset());
    const CSet<CStream*>& users = imp->GetUsers();
    for (int u = 0; u < users.GetCount(); ++u)
        lowest = std::max<int64_t>(lowest, -static_cast<int64_t>(users.GetAt(u)->GetStartOffset()));
    const int64_t highest = static_cast<int64_t>(CEvent::MaxTime) - imp->GetMaxUserOffset();
    std::vector<int> positions(made.size());
    int beforeMarker = 0;
    for (size_t j = 0; j < made.size(); ++j) {
        beforeMarker += made[j].GetTime() < start;
        const int64_t rel = std::clamp<int64_t>(static_cast<int64_t>(made[j].GetTime()) - clip->GetStartOffset(), lowest, highest);
        made[j].SetTime(static_cast<int32_t>(rel));
        positions[j] = imp->UpperBound(static_cast<int32_t>(rel)) + static_cast<int>(j);
    }
    if (!made.empty() && !imp->InsertSorted(made.data(), positions.data(), static_cast<int>(made.size())))
        return false;
    clip->SetChanged();
    if (how.placed)
        for (int at : positions)
            how.placed(at);
    // The marker is found where it must be, not by its text, which a user's event may share.
    return clip->DeleteEvents(beforeMarker, 1);
}
