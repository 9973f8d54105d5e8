/*
 * Plays the song's audio under a dragged mouse by lending the rows' engine tracks to a private
 * engine document that the transport scrubs. A press saves the rows' mute and archive state,
 * borrows the tracks, switches the transport over and starts a timer; moves choose which row is
 * heard and feed the transport the new position, while the timer moves the Now line. A release
 * goes through Finish, which calls Cancel to undo the whole setup before it sets Now and the
 * selection. The captured flag guards that undoing, so that it runs once for a drag.
 */
#include "views/audio/AudioToolScrub.h"

#include "editing/LiveSends.h"
#include "audio/AudDocument.h"
#include "audio/AudTrack.h"
#include "document/TunemillDoc.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoViewLink.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioView.h"
#include "views/base/ViewTransport.h"

#include <QWidget>

#include <algorithm>

IPlayTransport& CAudioToolScrub::Transport() const
{
    return ViewTransport(m_view ? m_view->GetDocument() : nullptr);
}

CAudioToolScrub::CAudioToolScrub(CAudioView* view)
    : CAudioTool(view, CAudioView::kToolScrub, view->GetCursor(CAudioView::kCursorScrub))
{
}

CAudioToolScrub::~CAudioToolScrub() { Detach(); }

// Fails when the private document cannot be created; presses check for it too and then do nothing.
bool CAudioToolScrub::Attach(CAudioView* view)
{
    m_view = view;
    m_private = CAudDocument::Create();
    // The first scrub after attaching starts as the pane's: only the row under the mouse.
    m_rulerMode = false;
    m_audible = -1;
    return m_private != nullptr;
}

// Cancel comes first because ending a running scrub still looks tracks up in the private document.
// The borrowed tracks are handed back before Destroy, since they belong to the song.
void CAudioToolScrub::Detach()
{
    Cancel();
    if (m_private) {
        m_private->ReleaseBorrowedTracks();
        CAudDocument::Destroy(m_private);
    }
    m_private = nullptr;
    m_rows.clear();
}

void CAudioToolScrub::SetAllMuted(bool mute)
{
    for (const SRowState& row : m_rows)
        SetTrackMute(LiveSendsOf(row.track), *row.track, mute);
}

// Uses the state saved at the press, so a row the user had muted stays muted after the drag.
void CAudioToolScrub::RestoreMutes()
{
    for (const SRowState& row : m_rows)
        SetTrackMute(LiveSendsOf(row.track), *row.track, (row.saved & kSavedMute) != 0);
}

// Tracks are looked up by number in the private document, so this has an effect only while they
// are borrowed. The flag is written just where it changes.
void CAudioToolScrub::MarkAudible(int track)
{
    for (const SRowState& row : m_rows)
        if (CAudTrack* audio = m_private ? m_private->GetTrack(row.track->GetNumber()) : nullptr)
            if (audio->GetScrubAudible() != (row.track->GetNumber() == track))
                audio->SetScrubAudible(row.track->GetNumber() == track);
    m_audible = track;
}

int CAudioToolScrub::Confine(int y) const
{
    QWidget* source = m_view->GetMouseSource() == CAudioView::kSourceRuler ? static_cast<QWidget*>(m_view->GetRuler())
                                                                            : static_cast<QWidget*>(m_view->GetPane());
    if (!m_confined || !source)
        return y;
    // The view's top edge in the source's own coordinates. With a source 30 pixels below the top
    // of a view 400 high, top is -30 and y is held between -30 and 369.
    const int top = source->mapFrom(m_view, QPoint(0, 0)).y();
    return std::clamp(y, top, top + m_view->height() - 1);
}

void CAudioToolScrub::FollowWithVideo(CAudDocument* songDoc)
{
    IVideoViewLink* link = IVideoViewLink::Get();
    CTunemillDoc* doc = m_view->GetDocument();
    const CVideoTrack* track = CVideoPlayer::FindVideoTrack(songDoc);
    if (!link || !doc || !track || track->GetClipCount(0) == 0 || !link->HasVideoView(doc) ||
        VideoFailed(link->AttachVideoWindow(doc)))
        return;
    // Set only once the video window is attached, so it also tells EndVideoFollow whether there is
    // anything to undo.
    m_videoDoc = doc;
    // The video view's frame steps wait for the drag's end.
    CVideoPlayer::m_bScrubbing = true;
}

void CAudioToolScrub::EndVideoFollow()
{
    if (!m_videoDoc)
        return;
    CVideoPlayer::m_bScrubbing = false;
    // Attached again, the view shows Now; a release that sets Now moves the picture on.
    if (IVideoViewLink* link = IVideoViewLink::Get())
        link->AttachVideoWindow(m_videoDoc);
    m_videoDoc = nullptr;
}

void CAudioToolScrub::OnLButtonDown(int x, int y, unsigned flags)
{
    const int source = m_view ? m_view->GetMouseSource() : CAudioView::kSourceNone;
    CSeq* song = m_view ? m_view->GetSong() : nullptr;
    IPlayTransport& transport = Transport();
    // A scrub takes the transport over, so it is refused while that plays or records, and also
    // while another scrub runs.
    if ((source != CAudioView::kSourcePane && source != CAudioView::kSourceRuler) || !song || !m_private ||
        IsScrubbing() || transport.IsRunning() || transport.IsRecording() || transport.IsAudioPlaying())
        return;
    CAudDocument* songDoc = song->GetAudDocument();
    if (!songDoc)
        return;
    // From here on the press changes shared state; the checks that can refuse it are done above.
    transport.SetPlaySong(song);

    // The rows' tracks as they are now: what the drag's end puts back.
    m_rows.clear();
    m_private->ReleaseBorrowedTracks();
    const CAudioRows& rows = m_view->Rows();
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        CTrack* track = rows.GetRow(r).GetTrack();
        if (!track)
            continue;
        SRowState state;
        state.track = track;
        // A row both muted and archived saves 1 | 2 = 3. This must be read before the archive and
        // mute changes below.
        state.saved = static_cast<uint16_t>((track->IsMuted() ? kSavedMute : 0) | (track->IsArchived() ? kSavedArchive : 0));
        m_rows.push_back(state);
        if (CAudTrack* audio = track->GetAudTrack())
            m_private->BorrowTrack(track->GetNumber(), audio);
    }
    // The private document takes over the song's audio format, as the borrowed tracks were made
    // for it.
    m_private->SetBitDepth(songDoc->GetBitDepth());
    m_private->SetSampleRate(songDoc->GetSampleRate());
    m_private->SetFxLoopCount(songDoc->GetFxLoopCount());

    // The press's own place says which rows are heard: over the ruler all, in the pane none
    // until the mouse is over one.
    m_rulerMode = source == CAudioView::kSourceRuler;
    // Archived rows are opened for the drag so that they can be heard too; Cancel archives them
    // again from the saved bits.
    for (const SRowState& row : m_rows)
        row.track->SetArchive(false);
    SetAllMuted(!m_rulerMode);
    // This makes IsScrubbing true, which the timer and the release depend on.
    m_songDoc = songDoc;
    m_captured = true;
    // Without an engine track to borrow the transport is left alone: the drag is silent but
    // still moves Now, and the click still selects.
    m_sounding = m_private->GetTracks().GetCount() > 0;
    if (m_sounding) {
        transport.SetAudioDocument(m_private);
        // If scrubbing cannot be switched on, the transport gets the song's document back at once.
        // With m_sounding false, Cancel then leaves the transport alone.
        if (!transport.EnableScrubbing(true)) {
            transport.SetAudioDocument(songDoc);
            m_sounding = false;
        }
    }
    FollowWithVideo(songDoc);
    const int64_t at = m_view->Horizontal().ToValue(std::max(x, 0));
    m_mouseAt = at;
    if (m_sounding) {
        transport.SetAudioPosition(at);
        transport.ScrubTo(at);
    }
    m_view->SetScrubbing(true);
    if (m_rulerMode) {
        m_view->SetNowAtPixel(x, true);
        m_confined = true;
    }
    if (CAudioPaneWnd* pane = m_view->GetPane())
        pane->grabMouse(m_cursor);
    m_view->StartToolTimer(kTimer, kTimerMs);
    m_audible = -1;
    // A first move picks the audible row without waiting for the mouse. MK_LBUTTON is added
    // because OnMouseMove takes a move without it as the end of the drag.
    OnMouseMove(x, y, flags | MK_LBUTTON);
}

void CAudioToolScrub::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_captured) {
        CAudioTool::OnMouseMove(x, y, flags);
        return;
    }
    // Released over another window: the drag ends where the mouse is.
    if (!(flags & MK_LBUTTON)) {
        Finish(x, y, flags, false);
        return;
    }
    y = Confine(y);
    // Entering the ruler makes every row heard, leaving it none but the one under the mouse;
    // only while the pane shows its first row, which lies just under the ruler.
    if (m_view->GetMouseSource() == CAudioView::kSourcePane && m_view->Vertical().GetOrigin() == 0 &&
        (y < 0) != m_rulerMode) {
        // The old mode is the wanted mute: leaving the ruler (true) mutes the rows, entering it
        // (false) opens them, so the call must come before the flag flips.
        SetAllMuted(m_rulerMode);
        m_rulerMode = !m_rulerMode;
        MarkAudible(-1);
    }
    m_view->AutoScrollAt(x, y);
    if (!m_rulerMode) {
        const int64_t units = m_view->Vertical().ToValue(y);
        const CAudioRows& rows = m_view->Rows();
        const int64_t row = units / CAudioRows::kRowUnits;
        // The sign is tested on units and not on row, because division truncates toward zero and a
        // point just above the first row would otherwise count as row 0.
        const int track = units >= 0 && row < rows.GetRowCount() ? rows.GetRow(static_cast<int>(row)).GetNumber() : -1;
        if (track != m_audible)
            MarkAudible(track);
    }
    m_mouseAt = m_view->Horizontal().ToValue(std::max(x, 0));
    if (m_sounding) {
        Transport().ScrubTo(m_mouseAt);
        Transport().PumpAudioData();
    }
    CSeq* song = m_view->GetSong();
    IVideoViewLink* link = IVideoViewLink::Get();
    if (m_videoDoc && song && link)
        link->DrawTimeAt(m_videoDoc, song->SamplesToTicks(m_mouseAt));
}

void CAudioToolScrub::OnTimer(int id)
{
    if (id != kTimer || !IsScrubbing())
        return;
    if (m_sounding)
        Transport().PumpAudioData();
    // When sounding, the line follows the position the transport reports, which can trail the
    // mouse; when silent there is only the mouse to follow.
    m_view->MoveNowLine(m_sounding ? Transport().GetAudioPosition() : m_mouseAt, true);
    // Each tick starts the next one, so the ticking stops with the scrub.
    if (IsScrubbing())
        m_view->StartToolTimer(kTimer, kTimerMs);
}

void CAudioToolScrub::OnLButtonUp(int x, int y, unsigned flags)
{
    if (!m_captured || !IsScrubbing())
        return;
    Finish(x, y, flags, true);
}

void CAudioToolScrub::Finish(int x, int y, unsigned flags, bool select)
{
    const bool paneMode = !m_rulerMode && m_view->GetMouseSource() == CAudioView::kSourcePane;
    // Everything is put back before Now and the selection change, so that their listeners see the
    // tracks in their normal state.
    Cancel();
    if (!Transport().IsRunning())
        m_view->SetNowAtPixel(x, true);
    CTunemillDoc* doc = m_view->GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!select || !paneMode || !sel)
        return;
    if (m_view->HitTestClip(x, y, false) && m_view->GetHit().inside) {
        // A copy, so that calls below which may change the view's last hit cannot change the clip
        // worked on.
        const SAudViewClip clip = m_view->GetHit().clip;
        if (!(flags & (MK_CONTROL | MK_SHIFT)))
            sel->SelectNone();
        // Ctrl toggles the clip and Shift adds it; without either the selection was emptied above
        // and holds just this clip.
        if ((flags & MK_CONTROL) && sel->IsEventSelected(clip.stream, clip.index))
            sel->DeselectEvent(clip.stream, clip.index);
        else
            sel->SelectEvent(clip.stream, clip.index);
        CSnapGrid& grid = m_view->GetSnapGrid();
        // Replaces the Now set from the pixel above by the nearby zero crossing, searched relative
        // to the clip's start.
        if (grid.IsZeroCrossing() && clip.event)
            m_view->SetNowSamples(clip.start + grid.SnapToZeroCrossing(
                                                   clip.event, m_view->Horizontal().ToValue(std::max(x, 0)) - clip.start));
    } else {
        sel->SelectNone();
    }
    m_view->InvalidateSelection();
    if (CSelectionHolder* holder = doc->GetSelectionHolder())
        holder->NotifyChanged(nullptr);
}

void CAudioToolScrub::Cancel()
{
    if (!m_captured)
        return;
    m_captured = false;
    if (CAudioPaneWnd* pane = m_view->GetPane())
        pane->releaseMouse();
    m_view->KillToolTimer();
    // Silent first, so that nothing is heard of the tracks' state coming back.
    if (m_sounding)
        Transport().EnableScrubbing(false);
    // Must run before the borrowed tracks are released, since it finds them through the private
    // document.
    MarkAudible(-1);
    for (const SRowState& row : m_rows)
        row.track->SetArchive((row.saved & kSavedArchive) != 0);
    RestoreMutes();
    if (m_private)
        m_private->ReleaseBorrowedTracks();
    if (m_songDoc && m_sounding)
        Transport().SetAudioDocument(m_songDoc);
    EndVideoFollow();
    // Cleared only after the transport has the song's document back; from here IsScrubbing is
    // false and a late timer tick does nothing.
    m_songDoc = nullptr;
    m_sounding = false;
    m_view->SetScrubbing(false);
    m_confined = false;
    UpdateCursor();
}
