// Update mode: every track-addressed widget follows the newest event of its track that one of its
// actions recognises, up to the Now time; received MIDI and system-exclusive messages set the
// widgets whose actions recognise them; track-parameter widgets follow their tracks.
#include "panels/model/Panel.h"

#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/PanelTreeWalk.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/WidgetCtl.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SongIterator.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

// One track's events of all clips merged in time, and how far the last update got.
struct CPanel::TrkStreams {
    explicit TrkStreams(CTrack* track) : tracks(1), iterator(tracks)
    {
        tracks.SetAt(track->GetNumber(), track);
        NoteClips(track);
        iterator.SeekTime(0);
    }
    void NoteClips(CTrack* track)
    {
        const CWArray<CStream*>& streams = track->GetStreams();
        clips.clear();
        for (int i = 0; i < streams.GetCount(); ++i)
            clips.push_back(streams.GetAt(i));
    }
    // Edits swap whole clips (and tracks) in and out: the cursors must not keep the old ones.
    void Refresh(CTrack* track)
    {
        const CWArray<CStream*>& streams = track->GetStreams();
        CTrack* held = nullptr;
        tracks.Lookup(track->GetNumber(), held);
        bool same = held == track && int(clips.size()) == streams.GetCount();
        for (int i = 0; same && i < streams.GetCount(); ++i)
            same = clips[size_t(i)] == streams.GetAt(i);
        if (same)
            return;
        tracks.SetAt(track->GetNumber(), track);
        NoteClips(track);
        iterator.SeekTime(0);
        index = 0;
        changed = 1;
    }

    CDict<int, CTrack*> tracks;
    CSongIterator iterator;
    int32_t index = 0;
    int32_t changed = 1;
    int32_t time = 0;
    std::vector<CStream*> clips;
};

void CPanel::BuildTrackStreams()
{
    DestroyTrackStreams();
    if (!m_song)
        return;
    const CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        // A track without memory for its stream keeps its widgets where they are.
        TrkStreams* stream = new (std::nothrow) TrkStreams(tracks.GetValueAt(i));
        if (stream && !m_trackStreams.SetAt(tracks.GetKeyAt(i), stream))
            delete stream;
    }
}

void CPanel::DestroyTrackStreams()
{
    for (int i = 0; i < m_trackStreams.GetCount(); ++i)
        delete m_trackStreams.GetValueAt(i);
    m_trackStreams.RemoveAll();
}

void CPanel::MarkTrackStreams(int32_t now, int reset)
{
    for (int i = 0; i < m_trackStreams.GetCount(); ++i) {
        TrkStreams* stream = m_trackStreams.GetValueAt(i);
        CTrack* track = m_song ? m_song->GetTrack(m_trackStreams.GetKeyAt(i)) : nullptr;
        if (!track)
            continue;
        stream->Refresh(track);
        const int d = stream->iterator.IndexAfterTime(now);
        if (reset || d != stream->index) {
            stream->changed = 1;
        } else if (d == 0) {
            stream->changed = 0;
        } else {
            int32_t before = 0;
            stream->changed = stream->iterator.PeekEventAt(d - 1, &before) && before == stream->time ? 1 : 0;
        }
        stream->index = d;
        stream->time = now;
    }
}

void CPanel::UpdateToTime(int32_t now, int reset)
{
    if (!m_updateMode)
        return;
    if (now < m_lastUpdate || reset)
        m_lastUpdate = 0;
    MarkTrackStreams(now, reset);
    const int32_t since = m_lastUpdate;
    // One backward scan per track serves all of its widgets, rather than one per widget (a widget
    // whose events the track lacks would scan the whole track each time); what each finds is
    // applied afterwards in tree order, as one widget after the other would.
    struct SFollow {
        CWidget* widget;
        CTrack* track;
        CAction* action = nullptr;
        CEvent event;
    };
    std::vector<SFollow> follow;
    ForEachWidget(m_root.get(), [&](CWidget* widget) {
        if (CTrack* track = widget->GetFollowedTrack())
            follow.push_back({widget, track, nullptr, CEvent()});
    });
    std::vector<size_t> order(follow.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return follow[a].track->GetNumber() < follow[b].track->GetNumber(); });
    std::vector<bool> searched(follow.size(), false);
    std::vector<size_t> pending;
    for (size_t first = 0; first < order.size();) {
        CTrack* track = follow[order[first]].track;
        size_t last = first;
        pending.clear();
        while (last < order.size() && follow[order[last]].track == track)
            pending.push_back(order[last++]);
        first = last;
        CSongIterator* iterator = nullptr;
        int index = -1;
        // With no event passed, only a scan from the start has something to do: a rewind before
        // the track's first event still puts the widgets on the track's setting.
        if (!GetTrackStreams(track->GetNumber(), &iterator, &index) || (index < 0 && since != 0))
            continue;
        for (size_t k : pending)
            searched[k] = true;
        const int channel = track->GetChannel();
        for (int i = index - 1; i >= 0 && !pending.empty(); --i) {
            int32_t time = 0;
            const CEvent* event = iterator->PeekEventAt(i, &time);
            if (!event || time < since)
                break;
            if (time > now)
                continue;
            CEvent copy(*event);
            copy.SetTime(time);
            for (size_t p = 0; p < pending.size();) {
                SFollow& f = follow[pending[p]];
                if ((f.action = f.widget->MatchTrackEvent(copy, channel))) {
                    f.event = copy;
                    pending.erase(pending.begin() + std::ptrdiff_t(p));
                } else {
                    ++p;
                }
            }
        }
    }
    for (size_t k = 0; k < follow.size(); ++k) {
        if (!searched[k])
            continue;
        if (follow[k].action)
            follow[k].action->Apply(follow[k].event);
        else if (since == 0)
            follow[k].widget->TakeTrackProperty();
    }
    m_lastUpdate = now;
}

bool CPanel::GetTrackStreams(int track, CSongIterator** iterator, int* index)
{
    TrkStreams* stream = nullptr;
    if (!m_trackStreams.Lookup(track, stream) || !stream)
        return false;
    if (iterator)
        *iterator = &stream->iterator;
    if (index)
        *index = stream->index > 0 ? stream->index : -1;
    return true;
}

void CPanel::OnMidiEvent(const CEvent& event)
{
    if (m_updateMode)
        OfferEvent(event, -1);
}

void CPanel::OnSysxData(const uint8_t* bytes, int length)
{
    if (!m_updateMode || !bytes || length <= 0)
        return;
    for (int i = 0; i < m_actions.GetCount(); ++i) {
        CAction* action = m_actions.GetAt(i);
        if (action->GetActionKind() == kActSysxData && action->MatchesSysx(bytes, length))
            action->ApplySysx(bytes, length);
    }
}

void CPanel::RefreshActions(int track)
{
    if (m_updateMode)
        TrackChanged(track);
}

CTrack* CWidget::GetFollowedTrack()
{
    if (!m_panel || m_portAddressed || !m_ctl || !m_ctl->IsActive())
        return nullptr;
    // The widget the user holds, and its group, stay where the hand puts them.
    if (IPanelWindow* window = m_panel->GetPanelWnd())
        if (CWidget* held = window->GetCaptureWidget(); held && IsInGroupOf(held))
            return nullptr;
    return GetTrack();
}

CAction* CWidget::MatchTrackEvent(const CEvent& event, int channel)
{
    for (CAction* action : {&m_first, &m_second})
        if (action->Matches(event, channel))
            return action;
    return nullptr;
}

void CWidget::TakeTrackProperty()
{
    int32_t value = 0;
    if (ReadTrackProperty(&value)) {
        value = ClampToRange(value);
        if (value != m_value)
            SetValue(value, 1, nullptr, 0);
    }
}

bool CWidget::ReadTrackProperty(int32_t* value)
{
    CTrack* track = GetTrack();
    if (!track || !IsMidiActionKind(m_first.GetActionKind()) || m_first.GetActionKind() != kActController ||
        !m_first.GetFirstDependent())
        return false;
    const int32_t number = m_first.GetFirstDependent()->GetValue();
    const int v = number == 7 ? track->GetVolume() : number == 10 ? track->GetPan() : -1;
    if (v < 0 || v > 127)
        return false;
    if (value)
        *value = v;
    return true;
}
