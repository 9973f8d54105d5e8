/*
 * Carries a control's value changes to its group and, while the console records, into the
 * control's newest segment. Recording runs in a fixed order: BeginRecordSegment opens a segment,
 * AddRecordPoint fills it, EndRecordSegment closes it, and CommitSegments turns the segments into
 * clips. A controller of -1 marks a control that records nothing, and each of these steps then
 * returns early. The owner supplies the song and track number, and may be null.
 */
#include "console/ConsoleControl.h"

#include "console/ConsoleGroup.h"
#include "QRVUtil/Set.h"
#include "editing/SongDocument.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <cmath>
#include <new>

// Zero, negative and NaN values all fail the comparison and give 0; 63.2 gives 64.
int ConsoleEventValue(float value)
{
    if (!(value > 0))
        return 0;
    return static_cast<int>(std::ceil(value));
}

void IConsoleControlOwner::OnRemoteValue(CConsoleControl* control, float value, bool /*notify*/)
{
    if (control)
        control->OnValueChanged(value);
}

namespace {
// One hook serves all controls, so setting another replaces it.
CConsoleControl::DestroyHook g_destroyHook = nullptr;
}

void CConsoleControl::SetDestroyHook(DestroyHook hook)
{
    g_destroyHook = hook;
}

// The group drops its pointer before the hook runs, so neither keeps a control that is gone.
CConsoleControl::~CConsoleControl()
{
    if (m_group)
        m_group->Forget(this);
    if (g_destroyHook)
        g_destroyHook(this);
}

void CConsoleControl::OnValueChanged(float value)
{
    if (m_group)
        m_group->OnMemberChanged(this, value);
    if (m_owner && m_owner->IsRecordingConsole()) {
        CSeq* song = m_owner->GetSong();
        // Without a song the point is placed at time 0.
        AddRecordPoint(song ? song->GetNow() : 0, value);
    }
}

void CConsoleControl::SetRange(float low, float high)
{
    // Later range changes leave the remote values alone, so values set through SetRemoteValues are
    // not overwritten.
    if (!m_rangeSet) {
        m_remoteLow = low;
        m_remoteHigh = high;
        m_rangeSet = true;
    }
    SetControlRange(low, high);
}

void CConsoleControl::GetRange(float* low, float* high) const
{
    *low = 0;
    *high = 1;
}

void CConsoleControl::GetRemoteValues(float* low, float* high) const
{
    *low = m_remoteLow;
    *high = m_remoteHigh;
}

void CConsoleControl::SetRemoteValues(float low, float high)
{
    m_remoteLow = low;
    m_remoteHigh = high;
}

void CConsoleControl::SetIdentity(int track, int controller, int channel)
{
    m_identityTrack = track;
    m_controller = controller;
    m_channel = channel;
}

// Does nothing when the song, owner, track or document is missing. A hold begun with true is ended
// by the matching call with false.
void CConsoleControl::TellTrack(CSeq* song, bool hold)
{
    CTrack* track = song && m_owner ? song->GetTrack(m_owner->GetTrackNumber()) : nullptr;
    ISongDocument* document = track ? ISongDocument::FromSong(song) : nullptr;
    if (document)
        document->LiveSends().LiveTouch(track, ILiveSends::ELive::Controller, hold, m_channel, m_controller);
}

void CConsoleControl::BeginRecordSegment(CSeq* song, int now, bool propagate, bool byRemote)
{
    if (propagate && m_group) {
        // The loop runs over a copy of the member list, so a change to the group cannot upset it.
        // Members are called with propagate false, as otherwise each would start the whole group
        // again without end.
        for (CConsoleControl* member : std::vector<CConsoleControl*>(m_group->GetMembers()))
            member->BeginRecordSegment(song, now, false, byRemote);
        return;
    }
    if (m_controller == -1)
        return;
    try {
        m_segments.emplace_back(now, byRemote);
    } catch (const std::bad_alloc&) {
        // Leaving here keeps m_recording unset and the track untouched, so a failed allocation
        // opens nothing.
        return;
    }
    m_recording = true;
    if (m_owner)
        m_owner->MarkRecorded();
    TellTrack(song, true);
}

void CConsoleControl::AddRecordPoint(int time, float value)
{
    if (m_controller == -1 || !m_recording || m_segments.empty())
        return;
    m_segments.back().AddPoint(time, ConsoleEventValue(value));
}

void CConsoleControl::EndRecordSegment(CSeq* song, int now, bool propagate)
{
    if (propagate && m_group) {
        for (CConsoleControl* member : std::vector<CConsoleControl*>(m_group->GetMembers()))
            member->EndRecordSegment(song, now, false);
        return;
    }
    if (m_controller == -1)
        return;
    m_recording = false;
    if (!m_segments.empty())
        m_segments.back().SetEnd(now);
    TellTrack(song, false);
}

void CConsoleControl::CommitSegments(CSeq* song, CSet<CStream*>* clips)
{
    if (m_controller == -1)
        return;
    int track = m_owner ? m_owner->GetTrackNumber() : -1;
    for (const CRecordSegment& segment : m_segments) {
        // A segment may yield no clip; it is still dropped with the others below.
        if (CStream* clip = segment.MakeClip(song, track, m_controller, m_channel); clip && clips)
            clips->Add(clip, false);
    }
    m_segments.clear();
}

void CConsoleControl::WriteValueAt(int time, CStream* clip) const
{
    if (m_controller == -1 || !clip)
        return;
    CEvent e;
    e.InitWithData(CEvent::Control, m_controller, ConsoleEventValue(GetValue()));
    e.SetChannel(m_channel);
    e.SetTime(time);
    clip->InsertEvents(clip->FindTime(time), e, 1);
}
