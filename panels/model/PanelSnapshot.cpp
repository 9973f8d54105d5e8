/*
 * Writes the value each widget holds into its track at one time. WritePanelSnapshot walks the tree
 * from the root cluster, and each widget then edits the song on its own. It first clears the
 * events its first action recognises at exactly that time from the track's clips, then inserts the
 * ones MakeEvent builds into the nearest clip. Controllers 7 and 10 at time 0 become the track's
 * stored volume or pan instead of an event.
 */
#include "panels/model/PanelSnapshot.h"

#include "panels/model/Action.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelTreeWalk.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetCtl.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>

void CWidget::WriteSnapshot(CSeq* song, int32_t time)
{
    // Only track-addressed, active widgets whose first action sends MIDI.
    if (!song || m_portAddressed || !m_ctl || !m_ctl->IsActive() || !IsMidiActionKind(m_first.GetActionKind()))
        return;
    const int index = GetTrackIndex();
    CTrack* track = index >= 0 ? song->GetTrack(index) : nullptr;
    if (!track)
        return;
    const CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        int i = clip->FindTime(time);
        while (i < clip->GetEventCount()) {
            int32_t at = 0;
            const CEvent* event = clip->GetEventPtr(i, &at);
            if (!event || at != time)
                break;
            CEvent copy(*event);
            copy.SetTime(at);
            if (m_first.Matches(copy, -1)) {
                // A deletion moves the next event to index i, so i advances only past events that
                // stay.
                if (!clip->DeleteEvents(i, 1))
                    break;
            } else {
                ++i;
            }
        }
    }
    if (time == 0 && m_first.GetActionKind() == kActController && m_first.GetFirstDependent()) {
        const int32_t number = m_first.GetFirstDependent()->GetValue();
        const int v = std::clamp(m_value, -1, 127);
        // With number 7 and m_value 200 the volume becomes 127. The matching events are already
        // gone from the clips, and the return below keeps a new one from being written.
        if (number == 7 || number == 10) {
            if (number == 7)
                track->SetVolume(v);
            else
                track->SetPan(v);
            if (IPanelcraftHostApp* host = m_panel ? m_panel->GetHostApp() : nullptr)
                host->SendStoredMix(track, number, v);
            return;
        }
    }
    CStream* clip = track->FindNearestClip(time);
    if (!clip)
        return;
    int place = clip->FindTime(time);
    int more = 0;
    // One value may need several events: more stays above 0 while others follow, and place steps
    // on so that they keep their order.
    do {
        CEvent event;
        if (!MakeEvent(event, more))
            break;
        event.SetTime(time);
        if (!clip->InsertEvents(place, event, 1))
            break;
        ++place;
    } while (more > 0);
}

void WritePanelSnapshot(CPanel* panel, CSeq* song, int32_t time)
{
    if (panel)
        ForEachWidget(panel->GetRootCluster(), [&](CWidget* widget) { widget->WriteSnapshot(song, time); });
}
