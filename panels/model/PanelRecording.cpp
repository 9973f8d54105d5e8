/*
 * Records the events widgets send while the song plays and later writes them into its tracks.
 * StartRecording adds a pass to a shared chain and installs a recorder on the panel, through which
 * events become items of the newest pass. StopRecording closes the pass but leaves it in the
 * chain, until CommitRecording moves the panel's passes to the host or DropPanelRecordings
 * discards them. Applying a pass first deletes what the same actions had sent in its time range,
 * then inserts the recorded events.
 */
#include "panels/model/PanelRecording.h"

#include "panels/model/Action.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelHooks.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Widget.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Oldest first; the newest is the one a running pass collects into.
std::vector<std::unique_ptr<CPanelRecording>>& Chain()
{
    // Owns the passes of all panels, finished ones included. No entry may stay null, because the
    // other functions dereference each one.
    static std::vector<std::unique_ptr<CPanelRecording>> chain;
    return chain;
}
// One flag for the program: at most one pass runs at a time, and it is the last in the chain.
bool g_recording = false;

// Installed on the recording panel while its pass runs; CAction::Send hands it every event.
class CPassRecorder : public IPanelRecorder {
public:
    // False leaves the event untaken: no pass is running, the widget belongs to another panel, or
    // the item could not be stored.
    bool TakeEvent(CWidget* widget, CAction* action, int trackIndex, const CEvent& event) override
    {
        if (!g_recording || Chain().empty() || !widget)
            return false;
        CPanelRecording& pass = *Chain().back();
        return pass.GetPanel() == widget->GetPanel() && pass.AddItem(action, trackIndex, event);
    }
} g_passRecorder;

// Null without a panel, without a song or for a negative index.
CTrack* TrackOf(CPanel* panel, int index)
{
    CSeq* song = panel ? panel->GetSeq() : nullptr;
    return song && index >= 0 ? song->GetTrack(index) : nullptr;
}

} // namespace

// The item is stored before the track is touched, so each touch has an item through which Finish
// can undo it. The item keeps the action's pointer, so the action must live until the pass is
// applied or dropped.
bool CPanelRecording::AddItem(CAction* action, int32_t track, const CEvent& event)
{
    if (!action)
        return false;
    try {
        m_items.push_back({action, track, event});
    } catch (const std::bad_alloc&) {
        return false;
    }
    action->TouchTrack(TrackOf(m_panel, track), 1);
    return true;
}

// Calls once per item, not once per action: three items of one action mean three calls with 1 in
// AddItem and three with 0 here.
void CPanelRecording::Finish(int32_t now)
{
    m_end = now;
    for (const Item& item : m_items)
        item.action->TouchTrack(TrackOf(m_panel, item.track), 0);
}

// Needs a host that is playing but not recording itself, the panel's record mode, and no pass
// running on any panel.
bool CPanel::StartRecording()
{
    if (!m_host || !m_recordMode || !m_host->IsPlaying() || m_host->IsRecording() || g_recording)
        return false;
    std::unique_ptr<CPanelRecording> pass(new (std::nothrow) CPanelRecording(this));
    if (!pass)
        return false;
    pass->Start(GetNow());
    try {
        Chain().push_back(std::move(pass));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set only once the pass is in the chain, so a failed allocation leaves no recording state
    // behind.
    g_recording = true;
    SetRecorder(&g_passRecorder);
    m_host->SetRecordLight(1);
    return true;
}

// Only the panel that owns the running pass can stop it; for another panel the call changes
// nothing.
bool CPanel::StopRecording()
{
    if (!g_recording || Chain().empty() || Chain().back()->GetPanel() != this)
        return false;
    Chain().back()->Finish(GetNow());
    g_recording = false;
    // A different recorder installed in the meantime stays in place.
    if (GetRecorder() == &g_passRecorder)
        SetRecorder(nullptr);
    if (m_host)
        m_host->SetRecordLight(0);
    return true;
}

// Passes are handed over newest first, and ApplyTo works through them in that order. The recorder
// is a local object, so the host can use the pointer only during its call. Without a host the
// panel's passes are lost when it goes out of scope.
void CPanel::CommitRecording()
{
    StopRecording();
    CWidgetRecorder recorder;
    auto& chain = Chain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->GetPanel() == this)
            recorder.passes.push_back(std::move(*it));
    // Moving a pass out left a null in its place; the passes of other panels keep their order.
    chain.erase(std::remove(chain.begin(), chain.end(), nullptr), chain.end());
    if (!recorder.passes.empty() && m_host)
        m_host->CommitRecording(&recorder);
}

void CommitPanelRecordings()
{
    for (int i = 0; i < GetLivePanelCount(); ++i)
        if (CPanel* panel = GetLivePanelAt(i))
            panel->CommitRecording();
}

bool IsPanelRecording()
{
    return g_recording;
}

int GetPanelRecordingPassCount()
{
    return int(Chain().size());
}

// The panel must not be null. A running pass is stopped first, since erasing it alone would leave
// the recording flag set with no pass behind it.
void DropPanelRecordings(CPanel* panel)
{
    panel->StopRecording();
    auto& chain = Chain();
    chain.erase(std::remove_if(chain.begin(), chain.end(), [panel](const auto& p) { return p->GetPanel() == panel; }),
                chain.end());
}

// Stops at the first pass that fails; the ones applied before it stay in the song.
bool CWidgetRecorder::ApplyTo(CSeq* song) const
{
    for (const auto& pass : passes)
        if (!ApplyPanelRecording(song, *pass))
            return false;
    return true;
}

// Deletion has to come before insertion, because the new events lie in the same range and could
// match the same actions. A false answer can leave the song partly changed, as nothing is rolled
// back here.
bool ApplyPanelRecording(CSeq* song, const CPanelRecording& pass)
{
    if (!song)
        return false;
    const std::vector<CPanelRecording::Item>& items = pass.GetItems();
    // The clips that take events get storage of their own.
    for (const auto& item : items)
        if (CTrack* track = song->GetTrack(item.track))
            if (CStream* clip = track->FindNearestClip(int32_t(item.event.GetTime())))
                clip->Unlink();
    // What each recorded action sent before in the pass's range goes, in runs: once for each
    // action and track, not for each of its (many) moves.
    std::vector<std::pair<CAction*, int32_t>> senders;
    // Fifty moves of one action on one track give a single entry, so the clips are searched once
    // instead of fifty times.
    for (const auto& item : items)
        if (std::find(senders.begin(), senders.end(), std::make_pair(item.action, item.track)) == senders.end())
            senders.emplace_back(item.action, item.track);
    for (const auto& item : senders) {
        CTrack* track = song->GetTrack(item.second);
        if (!track)
            continue;
        // Old events are removed from all clips of the track, not just from the one nearest to a
        // recorded event.
        const CWArray<CStream*>& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            int i = clip->FindTime(pass.GetStart());
            while (i < clip->GetEventCount()) {
                int32_t time = 0;
                const CEvent* event = clip->GetEventPtr(i, &time);
                if (!event || time > pass.GetEnd())
                    break;
                // Matches gets a copy carrying the time that GetEventPtr reported, so the stored
                // event is not altered.
                CEvent copy(*event);
                copy.SetTime(time);
                if (!item.first->Matches(copy, -1)) {
                    ++i;
                    continue;
                }
                // Neighbouring matches are deleted in one call. If events 4 and 5 match and 6 does
                // not, run reaches 2; after the deletion i is still 4 and points at the former
                // event 6.
                int run = 1;
                while (i + run < clip->GetEventCount()) {
                    const CEvent* next = clip->GetEventPtr(i + run, &time);
                    if (!next || time > pass.GetEnd())
                        break;
                    CEvent nextCopy(*next);
                    nextCopy.SetTime(time);
                    if (!item.first->Matches(nextCopy, -1))
                        break;
                    ++run;
                }
                if (!clip->DeleteEvents(i, run))
                    return false;
            }
        }
    }
    // The recorded events, same-time items of one track kept in their order.
    CStream* clip = nullptr;
    // Negative means that clip and position must be looked up for the next item.
    int place = -1;
    for (size_t n = 0; n < items.size(); ++n) {
        const auto& item = items[n];
        CTrack* track = song->GetTrack(item.track);
        // The deletion above skips a missing track, but here it ends the work with false, as does
        // a track without clips.
        if (!track || track->GetStreams().IsEmpty())
            return false;
        const int32_t time = int32_t(item.event.GetTime());
        if (place < 0) {
            // Finding the nearest clip measures every clip's end, which each insert makes it
            // count again: a track's only clip is the nearest without asking.
            clip = track->GetStreams().GetCount() == 1 ? track->GetStreams().GetAt(0) : track->FindNearestClip(time);
            if (!clip)
                return false;
            place = clip->FindTime(time);
        }
        if (!clip->InsertEvents(place, item.event, 1))
            return false;
        // Two neighbouring items on one track at the same time share a lookup: if the first goes
        // in at 5, the second goes in at 6, right behind it. Then place returns to -1.
        const bool follows = n + 1 < items.size() && items[n + 1].track == item.track &&
                             items[n + 1].event.GetTime() == item.event.GetTime();
        place = follows ? place + 1 : -1;
    }
    return true;
}
