#include "plugins/MidiClipRewrite.h"

#include "engine/MidiEventQueue.h"
#include "song/Event.h"
#include "song/Stream.h"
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
    int beforeMarker = 0;
    for (int i = 0; i < result->Count(); ++i) {
        CEvent e;
        if (!result->ToEvent(i, e))
            continue;
        e.SetTime(std::max<int32_t>(0, e.GetTime()));
        if (e.GetTime() < start)
            ++beforeMarker;
        const int at = clip->FindTimeAfter(e.GetTime());
        if (!clip->InsertEvents(at, e, 1))
            return false;
        if (how.placed)
            how.placed(at);
    }
    // The marker is found where it must be, not by its text, which a user's event may share.
    return clip->DeleteEvents(beforeMarker, 1);
}
