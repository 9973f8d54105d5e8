/*
 * Turns mouse, key, context-menu and drag events of a clips pane into selections, zooms, clip
 * drags, drops and undoable edits. An event filter on the pane is the way in, and m_mode tells
 * which gesture is running: none, a pressed clip or a rubber band. A press stores anchors and
 * modifiers, moves update them, and the release or the result of the drag settles the selection. A
 * drag carries the id of its source pane, so a receiving pane in the same process can look up the
 * source's drag geometry and tell its own material from that of others.
 */
#include "views/track/ClipsViewEditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRubberBand>
#include <QUrl>

#include <algorithm>
#include <map>

#include "resources/CommandIds.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCreateClips.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdDragDrop.h"
#include "editing/CmdMergeClips.h"
#include "editing/CmdPaste.h"
#include "editing/CmdSplitClips.h"
#include "editing/CmdUnlinkClips.h"
#include "editing/DragDropOptions.h"
#include "editing/EvtSel.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/dialogs/ClipboardMimeData.h"
#include "editing/dialogs/DragDropPropPage.h"
#include "views/base/WaveImport.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/base/ViewHost.h"
#include "views/track/ClipPropsDlg.h"
#include "views/track/ClipsView.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/SnapGrid.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackView.h"
#include "views/track/TrackViewFrame.h"

namespace {

// Panes of this process by the id their drags carry in the private format.
std::map<quint32, CClipsViewEditor*>& Editors()
{
    // A function-local static is built at the first call, so the first pane can register whatever
    // the start-up order of other static objects.
    static std::map<quint32, CClipsViewEditor*> editors;
    return editors;
}

// The map is keyed by id, so this searches by value. 0 means not registered and cannot clash with
// a real id, because numbering starts at 1.
quint32 IdOf(const CClipsViewEditor* editor)
{
    for (const auto& [id, e] : Editors())
        if (e == editor)
            return id;
    return 0;
}

// The source pane a drag names in the private format, when it is a pane of this process.
CClipsViewEditor* SourceOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(SourceMimeType()))
        return nullptr;
    const QByteArray bytes = data->data(SourceMimeType());
    // The id is exactly four bytes, low byte first: 2, 1, 0, 0 gives 2 + 1 * 256 = 258. The cast
    // through uint8_t keeps a byte of 128 or more from being sign-extended into the higher bytes.
    if (bytes.size() != 4)
        return nullptr;
    quint32 id = 0;
    for (int i = 0; i < 4; ++i)
        id |= static_cast<quint32>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    // The id is looked up rather than carried as a pointer: once a pane is gone its id finds no
    // entry, and the drag is treated as one without a known source.
    auto it = Editors().find(id);
    return it == Editors().end() ? nullptr : it->second;
}

// Climbs the parent chain, starting with the widget itself. The result is null when the pane sits
// outside a track view frame, so callers test it.
CTrackViewFrame* FrameOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* frame = dynamic_cast<CTrackViewFrame*>(p))
            return frame;
    return nullptr;
}

} // namespace

// The pane becomes the QObject parent: it deletes the editor with itself, and Of can find the
// editor as a direct child.
CClipsViewEditor::CClipsViewEditor(CClipsView* pane) : QObject(pane), m_pane(pane)
{
    static quint32 next = 1;
    // Numbers count up and are not given out again when a pane closes, so an id left in an old
    // drag does not name a newer pane.
    Editors()[next++] = this;
    pane->installEventFilter(this);
    pane->setAcceptDrops(true);
    // Without tracking, Qt reports moves just while a button is down, and OnMove could not set the
    // cursor before a press.
    pane->setMouseTracking(true);
    // With NoFocus a click would not bring the keyboard here, and Delete and Escape reach the
    // filter through the focus. A policy the pane has already chosen is kept.
    if (pane->focusPolicy() == Qt::NoFocus)
        pane->setFocusPolicy(Qt::ClickFocus);
}

CClipsViewEditor::~CClipsViewEditor()
{
    // The entry has to go before the object does, since SourceOf hands out the map's pointers
    // without a further check.
    Editors().erase(IdOf(this));
}

CClipsViewEditor* CClipsViewEditor::Of(CClipsView* pane)
{
    return pane ? pane->findChild<CClipsViewEditor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CTunemillDoc* CClipsViewEditor::Doc() const
{
    return m_pane->GetDocument();
}

CTrkEvtSelection* CClipsViewEditor::Selection() const
{
    CTunemillDoc* doc = Doc();
    return doc ? doc->GetSelection() : nullptr;
}

// Callers finish their changes first and then call this, so clearing and choosing anew is
// announced as one change.
void CClipsViewEditor::NotifySelection()
{
    if (CTunemillDoc* doc = Doc())
        doc->GetSelectionHolder()->NotifyChanged(nullptr);
    m_pane->update();
}

bool CClipsViewEditor::IsPlaying() const
{
    return ViewTransport(Doc()).IsRunning();
}

void CClipsViewEditor::MakeCurrentTrack(int track)
{
    // The grid's cursor follows the document's current track through hint 20.
    if (CTunemillDoc* doc = Doc()) {
        const int previous = doc->SetCurrentTrack(track);
        // The hint packs the new track into the high 16 bits and the previous one into the low 16:
        // track 3 after track 1 gives 0x00030001. The mask keeps a negative previous value from
        // overwriting the high half.
        doc->NotifyViews(nullptr, hintCurrentTrack, (track << 16) | (previous & 0xFFFF));
    }
}

void CClipsViewEditor::SetNow(int32_t t)
{
    CTunemillDoc* doc = Doc();
    // An unchanged time returns before the views are disturbed. A negative t is stored as 0, and
    // the hint carries what the song then holds, not the argument.
    if (!doc || doc->GetSong()->GetNow() == t)
        return;
    doc->GetSong()->SetNow(std::max(0, t));
    doc->NotifyViews(nullptr, hintNow, doc->GetSong()->GetNow());
}

int32_t CClipsViewEditor::SnapTime(int32_t t) const
{
    CTimeRulerView* ruler = m_pane->GetRuler();
    return ruler ? ruler->GetSnapGrid().SnapTime(t) : t;
}

// Gives 1 when there is no ruler or the grid is off. Callers widen ranges by half of this, and 1 /
// 2 is 0 in integers, so without a grid the edges stay where the pointer put them.
int32_t CClipsViewEditor::GridLength(int32_t t) const
{
    CTimeRulerView* ruler = m_pane->GetRuler();
    return ruler && ruler->GetSnapGrid().IsEnabled() ? ruler->GetSnapGrid().GridLengthAt(t) : 1;
}

// Returning true keeps the event from the pane; returning false lets the pane handle it as well.
bool CClipsViewEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pane)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            OnPress(e);
        else if (e->button() == Qt::RightButton && m_mode == modeBand)
            OnRightPressDuringBand();
        else
            return false;
        return true;
    }
    case QEvent::MouseMove:
        OnMove(static_cast<QMouseEvent*>(event));
        // Tested after OnMove, which may have ended the gesture: once StartDrag has run, the mode
        // is modeNone and the move goes on to the pane.
        return m_mode != modeNone;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        OnRelease(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        OnDoubleClick(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::ContextMenu:
        OnContextMenu(static_cast<QContextMenuEvent*>(event));
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape && m_mode != modeNone) {
            CancelGesture();
            return true;
        }
        // The views' Delete key: the selected material goes as one undo step.
        if (key == Qt::Key_Delete && m_mode == modeNone && Selection() && !Selection()->IsEmpty()) {
            if (DeleteSelection(Selection()))
                NotifySelection();
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
        OnDragEnter(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        OnDragMove(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop:
        OnDrop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

// ---- clicks and bands ----

void CClipsViewEditor::OnPress(QMouseEvent* e)
{
    CTrkEvtSelection* selection = Selection();
    // A left press during a running gesture is dropped, so the stored anchors and the pressed clip
    // stay as they are.
    if (!selection || m_mode != modeNone)
        return;
    m_pane->SetButtonDown(true);
    const QPoint pt = e->position().toPoint();
    const auto mods = e->modifiers();
    m_altBand = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    int track = 0;
    CStream* clip = nullptr;
    // Lasso mode and Alt skip the hit test, so a band can start on top of a clip instead of
    // picking it up.
    if (!m_pane->IsLassoMode() && !m_altBand && m_pane->HitTestClip(pt, true, &track, &clip) && clip) {
        OnPressOnClip(e, clip);
        return;
    }
    m_anchorTrack = m_pane->TrackAtY(std::max(0, pt.y()));
    if (m_altBand && shift && !m_pane->IsLassoMode()) {
        // Extends the selection to the pointer, time and tracks.
        const int32_t t = m_pane->TimeAtX(pt.x());
        const int32_t g = GridLength(t);
        const int32_t s = SnapTime(std::max(0, t - g / 2)), en = SnapTime(t + g / 2);
        int32_t from = selection->GetFrom(), thru = selection->GetThru();
        // The nearer edge moves, so this can shrink the range too. A selection from 0 to 1920 has
        // its middle at 960: an en of 1440 becomes the new end, while a pointer well left of 960
        // moves the start. The sum is 64-bit because two large 32-bit times could overflow.
        const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(from) + thru) / 2);
        if (middle < en)
            thru = en;
        else if (s < middle)
            from = s;
        int lo = 256, hi = 0;
        for (int n = 0; n < 256; ++n)
            if (selection->IsTrackSelected(n, true)) {
                lo = std::min(lo, n);
                hi = std::max(hi, n);
            }
        // lo still above hi means that no track was selected; the extension then starts from track
        // 0.
        if (lo > hi)
            lo = hi = 0;
        // The old range and tracks have been read by now; clearing sooner would lose them.
        selection->SelectNone();
        // Tracks follow the same rule as time. With 2 to 6 selected the middle is 4: a press on
        // track 3 gives 3 to 6, and a press on track 5 gives 2 to 5.
        const int a = (lo + hi) / 2 >= m_anchorTrack ? m_anchorTrack : lo;
        const int b = (lo + hi) / 2 >= m_anchorTrack ? hi : m_anchorTrack;
        for (int n = std::max(0, a); n <= std::min(255, b); ++n)
            selection->SelectTrack(n, true);
        selection->SelectTimeRange(from, thru);
        NotifySelection();
        // No gesture starts here and m_mode stays modeNone, so the button state is taken back at
        // once and the coming release has nothing to finish.
        m_pane->SetButtonDown(false);
        return;
    }
    // A plain press or an Alt band starts from an empty selection. Shift or Ctrl alone keeps it,
    // to be added to or toggled, and lasso mode leaves it because its band zooms.
    if (!m_pane->IsLassoMode() && (m_altBand || (!shift && !ctrl)) && selection->HasAnySelection()) {
        selection->SelectNone();
        NotifySelection();
    }
    m_mode = modeBand;
    m_pressModifiers = mods;
    m_lassoExpansion = 0;
    m_bandAnchor = m_bandCorner = pt;
    // The anchor is kept in pixels and in time: click tolerance and rows are judged in pixels,
    // ranges in time.
    m_anchorTime = m_cornerTime = m_pane->TimeAtX(pt.x());
    m_pane->setFocus();
    UpdateBandFeedback();
}

void CClipsViewEditor::OnPressOnClip(QMouseEvent* e, CStream* clip)
{
    CTrkEvtSelection* selection = Selection();
    const QPoint pt = e->position().toPoint();
    const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
    const int32_t t = m_pane->TimeAtX(pt.x());
    // A clip selected just in part counts as selected where the pointer is inside the selected
    // time range; a press on the rest of it chooses anew. A wholly selected clip counts wherever
    // it is pressed.
    m_pressedWasSelected =
        selection->IsStreamSelected(clip) &&
        ((selection->GetFrom() <= t && t < selection->GetThru()) || selection->IsWholeStreamSelected(clip, true));
    // When the clip was already selected, nothing changes until the release. The press may begin a
    // drag of several clips, and narrowing the selection now would drag just one; FinishDrag does
    // it once the press proves to be a click.
    if (!m_pressedWasSelected) {
        if (!shift && !ctrl)
            selection->SelectNone();
        selection->SelectStream(clip);
        NotifySelection();
    }
    m_mode = modeClipPressed;
    m_pressedClip = clip;
    m_pressModifiers = e->modifiers();
    m_pressPoint = pt;
    // Comes after the selection is settled, because it measures what would be dragged.
    ComputeDragGeometry(clip, pt);
}

void CClipsViewEditor::ComputeDragGeometry(CStream* /*pressed*/, QPoint pt)
{
    CTrkEvtSelection* selection = Selection();
    CSeq* song = Doc()->GetSong();
    DragGeometry g;
    g.from = selection->GetFrom();
    // The end of the selection is inclusive, hence the 1: from 960 thru 1919 is a length of 960.
    g.length = selection->GetThru() - selection->GetFrom() + 1;
    int first = -1, last = -1;
    for (int n = 0; n < 256; ++n) {
        CTrack* track = song->GetTrack(n);
        if (!track)
            continue;
        for (int c = 0; c < track->GetStreams().GetCount(); ++c)
            if (selection->IsStreamSelected(track->GetStreams().GetAt(c))) {
                if (first < 0)
                    first = n;
                last = n;
                break;
            }
    }
    // The count spans from the first to the last track with a selected clip, gaps included: clips
    // on tracks 3 and 6 give firstTrack 3 and trackCount 4. With none selected both are 0.
    g.firstTrack = std::max(0, first);
    g.trackCount = first < 0 ? 0 : last - first + 1;
    // The grab offsets are the pointer's distance from the selection's start and from the top of
    // its first row. DropPosition takes them off again, so the material does not jump to the
    // pointer.
    g.grabX = pt.x() - m_pane->XOfTime(g.from);
    g.grabY = pt.y() - m_pane->GetTrackRowRect(g.firstTrack).top;
    CTimeRulerView* ruler = m_pane->GetRuler();
    // In this move mode the material keeps its distance from the grid line, and the outline is
    // shifted by the same distance. If 1000 snaps to 960, snapPixels is the width of 40 ticks.
    if (ruler && ruler->GetSnapGrid().IsEnabled() && ruler->GetSnapMoveMode() == 0)
        g.snapPixels = m_pane->XOfTime(g.from) - m_pane->XOfTime(SnapTime(g.from));
    m_geometry = g;
}

void CClipsViewEditor::OnMove(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_mode == modeClipPressed) {
        if ((pt - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            StartDrag();
        return;
    }
    if (m_mode == modeBand) {
        m_bandCorner = pt;
        m_cornerTime = m_pane->TimeAtX(pt.x());
        UpdateBandFeedback();
        return;
    }
    // Without a gesture the cursor tells what a press would do.
    int track = 0;
    CStream* clip = nullptr;
    // These tests mirror those in OnPress; a change to what a press does there has to be made here
    // too, or the cursor misleads.
    if (m_pane->IsLassoMode())
        m_pane->setCursor(Qt::CrossCursor);
    else if (!(e->modifiers() & Qt::AltModifier) && m_pane->HitTestClip(pt, true, &track, &clip) && clip)
        m_pane->setCursor(Qt::SizeAllCursor);
    else
        m_pane->unsetCursor();
}

void CClipsViewEditor::OnRelease(QMouseEvent* e)
{
    m_pane->SetButtonDown(false);
    if (m_mode == modeClipPressed) {
        // A click without a drag.
        FinishDrag(Qt::IgnoreAction);
        return;
    }
    // The release after an Escape, a double click or an Alt+Shift press finds modeNone and does
    // nothing more.
    if (m_mode == modeBand)
        ReleaseBand(e->position().toPoint());
}

// Cycles 0, 1, 2 and back to 0: the band as drawn, stretched to the full width, stretched to the
// full height. The stretch shows and counts in lasso mode.
void CClipsViewEditor::OnRightPressDuringBand()
{
    m_lassoExpansion = (m_lassoExpansion + 1) % 3;
    UpdateBandFeedback();
}

void CClipsViewEditor::UpdateBandFeedback()
{
    // Created at the first band and then reused, hidden in between. The pane is its parent and
    // deletes it.
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, m_pane);
    int x0 = m_pane->XOfTime(std::min(m_anchorTime, m_cornerTime));
    int x1 = m_pane->XOfTime(std::max(m_anchorTime, m_cornerTime));
    int y0 = std::max(0, std::min(m_bandAnchor.y(), m_bandCorner.y()));
    int y1 = std::max(m_bandAnchor.y(), m_bandCorner.y());
    if (m_pane->IsLassoMode() || m_altBand) {
        // Grown outward to grid lines and whole rows.
        const int32_t a = std::min(m_anchorTime, m_cornerTime), b = std::max(m_anchorTime, m_cornerTime);
        x0 = m_pane->XOfTime(SnapTime(std::max(0, a - GridLength(a) / 2)));
        x1 = m_pane->XOfTime(SnapTime(b + GridLength(b) / 2));
        const int R = std::max(1, m_pane->RowHeight());
        // Integer division drops to the top of the row, and adding 1 takes the bottom of the last
        // row touched: with 20-pixel rows, y 25 to 47 becomes 20 to 60. R is at least 1, so the
        // division holds even for a row height of 0.
        y0 = std::max(0, y0 / R * R);
        y1 = std::min(m_pane->height(), (y1 / R + 1) * R);
        if (m_pane->IsLassoMode() && m_lassoExpansion == 2) {
            y0 = 0;
            y1 = m_pane->height();
        } else if (m_pane->IsLassoMode() && m_lassoExpansion == 1) {
            x0 = 0;
            x1 = m_pane->width();
        }
    }
    m_band->setGeometry(QRect(QPoint(x0, y0), QPoint(std::max(x0, x1), std::max(y0, y1))).normalized());
    m_band->show();
}

// Ends the gesture without touching the selection: whatever the press has already cleared or
// selected stays that way.
void CClipsViewEditor::CancelGesture()
{
    if (m_band)
        m_band->hide();
    m_mode = modeNone;
    m_pressedClip = nullptr;
    m_pane->SetButtonDown(false);
    m_pane->unsetCursor();
}

void CClipsViewEditor::ReleaseBand(QPoint pt)
{
    CTrkEvtSelection* selection = Selection();
    if (!selection) {
        CancelGesture();
        return;
    }
    // With expansion 1 the band covers the full width, so its middle in time means nothing and the
    // song position stays. A plain click below sets the position again, snapped.
    if (!(m_pane->IsLassoMode() && m_lassoExpansion == 1)) {
        const int64_t middle = (static_cast<int64_t>(m_anchorTime) + m_pane->TimeAtX(pt.x())) / 2;
        SetNow(static_cast<int32_t>(std::max<int64_t>(0, middle)));
    }
    if (m_band)
        m_band->hide();
    m_mode = modeNone;
    m_bandCorner = QPoint(std::max(pt.x(), 0), std::max(pt.y(), 0));
    // The corner is clamped to the pane's left and top edges first, so a release beyond them ends
    // the band at 0 and its time is read from there.
    m_cornerTime = m_pane->TimeAtX(m_bandCorner.x());
    const int32_t t0 = std::min(m_anchorTime, m_cornerTime), t1 = std::max(m_anchorTime, m_cornerTime);
    const int xa = std::min(m_bandAnchor.x(), m_bandCorner.x()), xb = std::max(m_bandAnchor.x(), m_bandCorner.x());
    const int ya = std::min(m_bandAnchor.y(), m_bandCorner.y()), yb = std::max(m_bandAnchor.y(), m_bandCorner.y());
    const bool shift = m_pressModifiers & Qt::ShiftModifier, ctrl = m_pressModifiers & Qt::ControlModifier;
    const bool lasso = m_pane->IsLassoMode();
    // Up to 3 pixels in both directions still pass for a click. With modifiers, in lasso mode or
    // during playback such a click goes on to the band branches below.
    const bool click = xb - xa <= 3 && yb - ya <= 3;
    if (click && !IsPlaying() && !lasso && !m_altBand && !shift && !ctrl) {
        SetNow(SnapTime(std::max(0, t0)));
        if (selection->HasAnySelection())
            selection->SelectNone();
        NotifySelection();
        m_pane->unsetCursor();
        return;
    }
    // A band without any extent in time selects nothing; listeners still hear of what the press
    // did to the selection.
    if (t0 == t1 && !m_altBand && !lasso) {
        NotifySelection();
        return;
    }
    if (m_altBand || lasso) {
        int lo = std::clamp(m_anchorTrack, 0, 255), hi = std::clamp(m_pane->TrackAtY(m_bandCorner.y()), 0, 255);
        if (lo > hi)
            std::swap(lo, hi);
        const int32_t t = SnapTime(std::max(0, t0 - GridLength(t0) / 2));
        // The end is inclusive, so a snapped end of 1920 becomes 1919, matching the length sum in
        // ComputeDragGeometry. The outer max keeps the end from falling before the start when both
        // edges snap to the same line.
        const int32_t u = std::max(t, SnapTime(std::max(0, t1 + GridLength(t1) / 2)) - 1);
        if (m_altBand && !lasso) {
            selection->SelectTimeRange(t, u);
            for (int n = lo; n <= hi; ++n)
                selection->SelectTrack(n, true);
        } else {
            // For the lasso a band with no width or no height counts as a click, without the
            // 3-pixel tolerance above.
            ZoomWithLasso(lo, hi, t, u, xb - xa == 0 || yb - ya == 0, m_altBand);
        }
    } else {
        SelectClipsInBand(t0, t1, ya, yb, ctrl);
    }
    NotifySelection();
}

void CClipsViewEditor::SelectClipsInBand(int32_t /*t0*/, int32_t /*t1*/, int y0, int y1, bool ctrl)
{
    CTrkEvtSelection* selection = Selection();
    CSeq* song = Doc()->GetSong();
    const int R = std::max(1, m_pane->RowHeight());
    const int xa = std::min(m_bandAnchor.x(), m_bandCorner.x()), xb = std::max(m_bandAnchor.x(), m_bandCorner.x());
    // A row counts when the band covers at least 4 pixels of it; a clip when it lies inside the
    // band, give or take 4 pixels.
    const int firstRow = (y0 + R - 4) / R, lastRow = (y1 + 4) / R - 1;
    // With 20-pixel rows, a band from y 3 to 36 gives firstRow 19 / 20 = 0 and lastRow 40 / 20 - 1
    // = 1. Starting at y 4 drops row 0, and ending at y 35 drops row 1.
    for (int row = firstRow; row <= lastRow; ++row) {
        CTrack* track = song->GetTrack(m_pane->GetFirstVisibleTrack() + row);
        if (!track)
            continue;
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            const CRect r = m_pane->GetClipRect(clip);
            // A clip drawn from x 100 to 200 is taken by a band from 104 to 196, but not by one
            // that starts at 105.
            if (r.left < xa - 4 || r.right > xb + 4)
                continue;
            // With Ctrl the band toggles clip by clip, so a mixed selection comes out inverted
            // inside the band.
            if (ctrl && selection->IsStreamSelected(clip))
                selection->DeselectStream(clip);
            else
                selection->SelectStream(clip);
        }
    }
}

void CClipsViewEditor::ZoomWithLasso(int lo, int hi, int32_t t, int32_t u, bool click, bool alt)
{
    CTrackViewFrame* frame = FrameOf(m_pane);
    CTimeRulerView* ruler = m_pane->GetRuler();
    if (click) {
        if (frame)
            alt ? frame->OnZoomOutVertical(false) : frame->OnZoomInVertical(false);
        if (ruler) {
            ruler->OnCmdMsg(alt ? ID_ZOOM_OUT_H : ID_ZOOM_IN_H, nullptr);
            ruler->CenterOnTime(t);
        }
        // Read after the zoom, which can change how many rows fit. The track goes to the middle:
        // with 8 visible rows, track 10 puts track 6 at the top. Near the top of the song the max
        // stops the scroll at track 0.
        const int visible = std::max(1, m_pane->VisibleRows());
        m_pane->SetFirstVisibleTrack(std::max(0, lo - visible / 2));
        MakeCurrentTrack(lo);
    } else {
        // A band stretched to the full height leaves the rows alone and zooms time; one stretched
        // to the full width does the reverse. Alt has no effect here, just on a click.
        if (frame && m_lassoExpansion != 2)
            frame->ZoomToRows(lo, hi, true);
        if (ruler && m_lassoExpansion != 1)
            ruler->ZoomToRange(t, u);
    }
    // One lasso band ends the mode, through the frame that keeps its button.
    if (frame)
        frame->OnCommand(ID_LASSO, 0, nullptr);
    else
        m_pane->SetLassoMode(false);
}

// ---- the clip drag ----

QMimeData* CClipsViewEditor::MakeDragData()
{
    // The lambda captures the document, not the pane, and reads the selection when it runs, so a
    // target gets the selection as it stands at that moment.
    CTunemillDoc* doc = Doc();
    // Rendered when a target asks: a copy of the selection, events only, with the drag options'
    // audio splitting and linked clips.
    auto fill = [doc]() -> bool {
        if (!doc)
            return false;
        CDragDropOptions& options = GetDragDropOptions();
        if (!options.loaded)
            LoadDragDropOptions();
        CCmdCopy copy;
        copy.events.m_value = 1;
        copy.tempo.m_value = copy.meterKey.m_value = copy.markers.m_value = 0;
        copy.splitAudio.m_value = options.splitAudio.m_value;
        copy.linkedClips.m_value = options.linkedClips.m_value;
        return copy.Do(doc->GetSelection());
    };
    // The id passed along is what SourceOf reads back on the receiving side.
    return new CClipboardMimeData(fill, IdOf(this));
}

void CClipsViewEditor::StartDrag()
{
    // exec does not return until the drag is over, and the drag and drop handlers of this same
    // pane can run meanwhile, so no gesture may be active. The mode is put back afterwards because
    // FinishDrag takes up the pressed clip just in modeClipPressed.
    m_mode = modeNone;
    auto* drag = new QDrag(m_pane);
    drag->setMimeData(MakeDragData());
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_mode = modeClipPressed;
    FinishDrag(result);
}

// The common end of a click and a drag. IgnoreAction stands for both a click and a drag that was
// cancelled or refused, so the two settle the selection in the same way.
void CClipsViewEditor::FinishDrag(Qt::DropAction result)
{
    CTrkEvtSelection* selection = Selection();
    const bool ctrl = m_pressModifiers & Qt::ControlModifier, shift = m_pressModifiers & Qt::ShiftModifier;
    CStream* clip = m_mode == modeClipPressed ? m_pressedClip : nullptr;
    m_mode = modeNone;
    m_pressedClip = nullptr;
    m_pane->SetButtonDown(false);
    if (!selection)
        return;
    if (result == Qt::IgnoreAction) {
        // With three clips selected, a Ctrl click on one leaves the other two, a plain click
        // leaves just that one, and a Shift click changes nothing. A clip that the press itself
        // selected needs no further step.
        if (clip && m_pressedWasSelected && ctrl) {
            selection->DeselectStream(clip);
            NotifySelection();
        } else if (clip && m_pressedWasSelected && !shift) {
            selection->SelectNone();
            selection->SelectStream(clip);
            NotifySelection();
        }
    } else if (result == Qt::MoveAction) {
        // The target took the material; drops into this pane report a copy, so nothing goes twice.
        DeleteSelection(selection);
    }
    // After a click the pane keeps the keys (Delete takes the selected clips); after a drag the
    // frame has them back.
    if (result == Qt::IgnoreAction)
        m_pane->setFocus();
    else if (CTrackViewFrame* frame = FrameOf(m_pane))
        frame->setFocus();
}

// ---- dropping ----

bool CClipsViewEditor::AcceptsDrop(const QMimeData* data)
{
    if (!CanTakeClipboardDrop(data))
        return false;
    // Null for a drag that names no pane of this process; the sample rates are then not compared
    // here.
    CClipsViewEditor* source = SourceOf(data);
    // Material from a song at another sample rate would land at the wrong places.
    if (source && source->Doc() && Doc() &&
        source->Doc()->GetSong()->GetSampleRate() != Doc()->GetSong()->GetSampleRate())
        return false;
    return true;
}

Qt::DropAction CClipsViewEditor::EffectFor(Qt::KeyboardModifiers modifiers) const
{
    const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier;
    // Ctrl and Shift together refuse the drop. OnDragMove and OnDrop both ask here, so what the
    // cursor shows and what happens agree.
    if (ctrl && shift)
        return Qt::IgnoreAction;
    return ctrl ? Qt::CopyAction : Qt::MoveAction;
}

// Gives where the selection's start and first track would land, not where the pointer is. The
// track can come out negative or above 255, which callers have to handle.
void CClipsViewEditor::DropPosition(QPoint pt, int32_t* time, int* track) const
{
    const DragGeometry& g = m_dropGeometry;
    const int R = std::max(1, m_pane->RowHeight());
    *time = SnapTime(std::max(0, m_pane->TimeAtX(pt.x() - g.grabX)));
    // Half a row is added to round to the nearest row: 20-pixel rows, grabY 5 and y 36 give 41 /
    // 20 = row 2. Negative values are rounded down by hand, because C++ division truncates toward
    // zero: -5 has to give row -1, not 0.
    const int rows = (pt.y() + R / 2 - g.grabY);
    *track = m_pane->GetFirstVisibleTrack() + (rows >= 0 ? rows / R : -((-rows + R - 1) / R));
}

void CClipsViewEditor::OnDragEnter(QDragEnterEvent* e)
{
    m_pane->SetDragOver(true);
    const bool files = e->mimeData() && e->mimeData()->hasUrls();
    m_dropAcceptable = AcceptsDrop(e->mimeData());
    if (!m_dropAcceptable && !files) {
        e->ignore();
        return;
    }
    CClipsViewEditor* source = SourceOf(e->mimeData());
    m_dropFromSelf = source == this;
    // The source's geometry is copied for the length of the visit. A drag from outside has none
    // and falls back to the defaults.
    m_dropGeometry = source ? source->m_geometry : DragGeometry{};
    if (QWidget* frame = FrameOf(m_pane))
        frame->activateWindow();
    // Values unlike a real position make the OnDragMove call below draw the outline. The geometry
    // has to be set before that call, since both position and outline depend on it.
    m_outlineTime = -1;
    m_outlineTrack = -1;
    OnDragMove(e);
}

void CClipsViewEditor::OnDragMove(QDragMoveEvent* e)
{
    if (!m_dropAcceptable) {
        // Dropped files are shown as a copy without an outline; whether the file can be used is
        // found out at the drop.
        if (e->mimeData() && e->mimeData()->hasUrls()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    const Qt::DropAction effect = EffectFor(e->modifiers());
    if (effect == Qt::IgnoreAction) {
        DrawDropOutline(false, 0, 0);
        e->ignore();
        return;
    }
    int32_t time;
    int track;
    DropPosition(e->position().toPoint(), &time, &track);
    // Moves within the same grid step and row leave the outline as it is.
    if (time != m_outlineTime || track != m_outlineTrack || effect != m_outlineEffect) {
        m_outlineEffect = effect;
        DrawDropOutline(true, time, track);
    }
    e->setDropAction(effect);
    e->accept();
}

void CClipsViewEditor::DrawDropOutline(bool show, int32_t time, int track)
{
    if (!m_outline)
        m_outline = new QRubberBand(QRubberBand::Rectangle, m_pane);
    // Hiding returns before the stored time and track are overwritten. OnDrop depends on this: it
    // hides the outline first and reads m_outlineTime afterwards.
    if (!show) {
        m_outline->hide();
        return;
    }
    m_outlineTime = time;
    m_outlineTrack = track;
    const int x = m_pane->XOfTime(time) + m_dropGeometry.snapPixels;
    // At least 3 pixels wide and one row high, so very short or unmeasured material still shows
    // where it would land.
    const int w = std::max(3, m_pane->TicksToPixels(m_dropGeometry.length));
    const CRect row = m_pane->GetTrackRowRect(track);
    const int h = std::max(1, m_dropGeometry.trackCount) * m_pane->RowHeight();
    m_outline->setGeometry(x, row.top, w, h);
    m_outline->show();
}

void CClipsViewEditor::OnDragLeave()
{
    DrawDropOutline(false, 0, 0);
    m_pane->SetDragOver(false);
}

void CClipsViewEditor::OnDrop(QDropEvent* e)
{
    m_pane->SetDragOver(false);
    m_pane->SetButtonDown(false);
    DrawDropOutline(false, 0, 0);
    const QMimeData* data = e->mimeData();
    if (!m_dropAcceptable && data && data->hasUrls()) {
        if (DropFiles(data, e->position().toPoint()))
            e->acceptProposedAction();
        else
            e->ignore();
        return;
    }
    const Qt::DropAction effect = EffectFor(e->modifiers());
    // Asked again at the drop, because the modifiers may have changed since the last move.
    if (!AcceptsDrop(data) || effect == Qt::IgnoreAction) {
        e->ignore();
        return;
    }
    int32_t time;
    int track;
    DropPosition(e->position().toPoint(), &time, &track);
    if (SourceOf(data) == this) {
        CTrkEvtSelection* selection = Selection();
        const DragGeometry& g = m_geometry;
        // The shift is measured from the snapped start, so the material keeps its offset from the
        // grid. If 1000 snaps to 960, a drop at 1920 shifts by 960 and the start lands on 1960.
        int64_t shift = static_cast<int64_t>(time) - SnapTime(g.from);
        CTimeRulerView* ruler = m_pane->GetRuler();
        // In this mode the start itself lands on the outlined time: from 1000 to 1920 is a shift
        // of 920.
        if (ruler && ruler->GetSnapGrid().IsEnabled() && ruler->GetSnapMoveMode() == 1)
            shift = static_cast<int64_t>(m_outlineTime >= 0 ? m_outlineTime : time) - g.from;
        // The start cannot go below 0: for a start at 960, a shift of -1200 becomes -960.
        shift = std::max<int64_t>(shift, -static_cast<int64_t>(g.from));
        const int target = std::clamp(track, 0, 255);
        const int trackShift = target - g.firstTrack;
        // Material let go where it was picked up changes nothing, even with Ctrl held for a copy.
        if (selection && (shift != 0 || trackShift != 0))
            PerformDragDrop(selection, nullptr, shift, trackShift, 0,
                            effect == Qt::CopyAction ? int(dragCopy) : 0);
        // Reported as a copy: the source (this pane) must not delete what it just moved.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return;
    }
    // A track out of range is refused here, whereas the pane's own material is clamped to 0 to
    // 255. An ignored drop makes the source see IgnoreAction, so it deletes nothing.
    if (track < 0 || track > 255 || !DropFromElsewhere(data, time, track)) {
        e->ignore();
        return;
    }
    e->setDropAction(effect);
    e->accept();
}

bool CClipsViewEditor::DropFromElsewhere(const QMimeData* data, int32_t time, int track)
{
    CTunemillDoc* doc = Doc();
    // The dropped data goes through the shared clipboard song, from which the paste below gets its
    // length and its tempo and meter flags.
    if (!doc || !LoadClipboardFromDrop(data, doc->GetSong()))
        return false;
    CClipboardSong& clipboard = CClipboardSong::Get();
    if (!clipboard.GetSong() || clipboard.GetSong()->GetTracks().IsEmpty())
        return false;
    LoadDragDropOptions();
    CDragDropOptions& options = GetDragDropOptions();
    // Turning the dialog down returns false before anything is pasted, and OnDrop then refuses the
    // drop.
    if (options.askEveryTime.m_value && !AskDragDropOptions(true, false, clipboard.HasAudio()))
        return false;
    auto* paste = new CCmdPaste;
    paste->start = time;
    paste->firstTrack = track;
    paste->existing = options.dropBehavior.GetValue();
    paste->splitAudio = options.splitAudio.m_value != 0;
    paste->interval = std::max<int32_t>(clipboard.GetLength(), 0);
    paste->tempo = clipboard.GetTempoIncluded();
    paste->meterKey = clipboard.GetMeterKeyIncluded();
    paste->showDialog = false;
    CTrkEvtSelection* selection = doc->GetSelection();
    // The paste runs first and enters the undo history just when it succeeded, so a failed one
    // leaves no undo step and is deleted here. After the push it belongs to the history.
    if (!paste->RunWithoutDialog(selection, true)) {
        delete paste;
        return false;
    }
    doc->GetUndoHistory().Push(paste);
    NotifySelection();
    return true;
}

bool CClipsViewEditor::DropFiles(const QMimeData* data, QPoint pt)
{
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1) {
        WarningMessageText(QStringLiteral("Can accept only one file at a time."));
        return false;
    }
    // A file has no grab point, so the pointer itself gives the time and the row.
    const int32_t time = SnapTime(std::max(0, m_pane->TimeAtX(pt.x())));
    const int track = m_pane->TrackAtY(std::max(0, pt.y()));
    if (track < 0 || track > 255) {
        MessageBeep();
        return false;
    }
    // The song stands still while material comes in, and plays on after.
    IPlayTransport& transport = ViewTransport(Doc());
    const bool wasPlaying = transport.IsRunning();
    if (wasPlaying)
        transport.Stop();
    const bool inserted = MergeDroppedFile(urls.front().toLocalFile(), time, track);
    if (inserted && wasPlaying)
        transport.PlayOrStop();
    return inserted;
}

bool CClipsViewEditor::MergeDroppedFile(const QString& path, int32_t time, int track)
{
    CTunemillDoc* doc = Doc();
    if (!doc)
        return false;
    if (path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) {
        if (!ImportWaveIntoDocument(*doc, track, time, path.toStdString()))
            return false;
        NotifySelection();
        return true;
    }
    CClipboardSong& clipboard = CClipboardSong::Get();
    bool loaded = false;
    // An exception while opening or parsing counts the same as a file that cannot be read, and
    // leads to the warning below.
    try {
        CFile file;
        loaded = file.Open(path.toStdString(), CFile::modeRead) && clipboard.LoadFromFile(file, doc->GetSong());
    } catch (...) {
        loaded = false;
    }
    if (!loaded || !clipboard.GetSong() || clipboard.GetSong()->GetTracks().IsEmpty()) {
        WarningMessageText(QStringLiteral("The file could not be read as a song: ") + path);
        return false;
    }
    // Unlike DropFromElsewhere, this does not consult the drag and drop options; existing and
    // splitAudio keep the defaults of CCmdPaste.
    auto* paste = new CCmdPaste;
    paste->start = time;
    paste->firstTrack = track;
    paste->interval = std::max<int32_t>(clipboard.GetLength(), 0);
    paste->showDialog = false;
    if (!paste->RunWithoutDialog(doc->GetSelection(), true)) {
        delete paste;
        return false;
    }
    doc->GetUndoHistory().Push(paste);
    NotifySelection();
    return true;
}

// ---- commands, context menu, double click ----

bool CClipsViewEditor::RunClipCommand(CCommand* command)
{
    CTunemillDoc* doc = Doc();
    // This function takes over the command: without a document it deletes it, otherwise it hands
    // it to the document.
    if (!doc) {
        delete command;
        return false;
    }
    const int before = doc->GetUndoHistory().GetCount();
    const int cursor = doc->GetUndoHistory().GetCursor();
    doc->RunCommand(command);
    // Success is read from the undo history. The count alone would not do: a step that replaces
    // one redo entry at position 4 of 5 leaves the count at 5 and just moves the cursor. If
    // neither changes, nothing is announced.
    const bool done = doc->GetUndoHistory().GetCursor() != cursor || doc->GetUndoHistory().GetCount() != before;
    if (done) {
        doc->NotifyViews(nullptr, hintTrackReplaced, -1);
        NotifySelection();
    }
    return done;
}

bool CClipsViewEditor::CanRunCommand(int id) const
{
    CTrkEvtSelection* selection = Selection();
    if (!selection)
        return false;
    switch (id) {
    case ID_CLIPS_SPLIT:
    case ID_EDIT_CREATE_CLIPS:
    case ID_CLIPS_COMBINE:
    case ID_PROPERTIES:
        return selection->HasAnySelection() && !selection->IsEmpty();
    case ID_CLIPS_UNLINK:
        return selection->CanUnlink();
    case ID_CLIPS_DRAG_DROP_OPTIONS:
        return true;
    default:
        return false;
    }
}

// Properties is missing here although OnCommand handles it, so the context menu sends it through
// the pane's OnCmdMsg instead.
bool CClipsViewEditor::IsOwnCommand(int id)
{
    return id == ID_CLIPS_SPLIT || id == ID_CLIPS_COMBINE || id == ID_EDIT_CREATE_CLIPS || id == ID_CLIPS_UNLINK ||
           id == ID_CLIPS_DRAG_DROP_OPTIONS;
}

// True means that the id is known here, not that the command changed something.
bool CClipsViewEditor::OnCommand(int id)
{
    switch (id) {
    case ID_PROPERTIES: RunClipProperties(Doc(), m_pane); return true;
    case ID_CLIPS_SPLIT: RunClipCommand(new CCmdSplitClips); return true;
    case ID_EDIT_CREATE_CLIPS: RunClipCommand(new CCmdCreateClips); return true;
    case ID_CLIPS_COMBINE: RunClipCommand(new CCmdMergeClips); return true;
    case ID_CLIPS_UNLINK: RunClipCommand(new CCmdUnlinkClips); return true;
    case ID_CLIPS_DRAG_DROP_OPTIONS: {
        LoadDragDropOptions();
        // The dialog works on a copy, so cancelling it leaves the shared options untouched.
        CDragDropOptions edited = GetDragDropOptions();
        if (RunDragDropOptionsSheet(edited, CDragDropPropPage::modeSheet, false, false, m_pane)) {
            GetDragDropOptions() = edited;
            SaveDragDropOptions(true, false);
        }
        return true;
    }
    default: return false;
    }
}

void CClipsViewEditor::OnContextMenu(QContextMenuEvent* e)
{
    // During a band the right button steps the lasso expansion, so no menu may open over it.
    if (m_mode != modeNone)
        return;
    CTrkEvtSelection* selection = Selection();
    CTunemillDoc* doc = Doc();
    if (!selection || !doc)
        return;
    const QPoint pt = e->pos();
    const int track = m_pane->TrackAtY(pt.y());
    if (pt.y() < 0 || track < 0 || track > 255)
        return;
    int hitTrack = 0;
    CStream* clip = nullptr;
    // A click on an unselected clip selects it alone; a click on a selected one keeps the whole
    // selection, so the menu's commands can act on several clips. This comes before the menu is
    // built because the enabled states depend on it.
    if (m_pane->HitTestClip(pt, false, &hitTrack, &clip) && clip && !selection->IsStreamSelected(clip)) {
        if (selection->HasAnySelection())
            selection->SelectNone();
        selection->SelectStream(clip);
        NotifySelection();
    }
    if (track != doc->GetCurrentTrack())
        MakeCurrentTrack(track);
    if (!IsPlaying() && m_pane->GetSettings().setNowOnRightClick)
        SetNow(SnapTime(std::max(0, m_pane->TimeAtX(pt.x()))));

    QMenu menu(m_pane);
    const struct {
        int id;
        const char* text;
    } items[] = {{ID_VIEW_PIANO_ROLL, "Pia&no Roll"}, {ID_VIEW_EVENT_LIST, "&Event List"}, {ID_VIEW_STAFF, "Sta&ff"},
                 {ID_VIEW_LYRICS, "&Lyrics"}, {ID_VIEW_AUDIO, "&Audio"}, {ID_VIEW_CONSOLE, "&Console"}, {0, nullptr},
                 {ID_MIDI_PLUGIN_ROOT, "MIDI PLUGIN ROOT"}, {ID_AUDIO_PLUGIN_ROOT, "AUDIO PLUGIN ROOT"},
                 {ID_CLIPS_SPLIT, "&Split..."}, {ID_CLIPS_COMBINE, "C&ombine"}, {ID_EDIT_CREATE_CLIPS, "C&reate Clips"},
                 {ID_SELECT_SIBLINGS, "Select All Si&blings"}, {ID_CLIPS_UNLINK, "Unlin&k..."}, {0, nullptr},
                 {ID_EDIT_CUT, "Cu&t..."}, {ID_EDIT_COPY, "Cop&y..."}, {ID_EDIT_PASTE, "&Paste..."}, {ID_DELETE,
                  "&Delete..."},
                 {0, nullptr}, {ID_CLIPS_VIEW_OPTIONS, "&View Options..."}, {ID_CLIPS_DRAG_DROP_OPTIONS,
                  "Dra&g && Drop Options..."},
                 {0, nullptr}, {ID_PROPERTIES, "Propert&ies..."}};
    // Entries without text are separators. The others carry their command id as action data, which
    // is read back after the menu closes.
    for (const auto& item : items) {
        if (!item.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        action->setEnabled(IsMenuCommandEnabled(item.id));
    }
    // The placeholders become the effect plug-ins' popups.
    if (IViewHost* app = IViewHost::GetInstalled())
        app->AddPlugInPopups(&menu);
    QAction* chosen = menu.exec(e->globalPos());
    if (!chosen)
        return;
    RunMenuCommand(chosen->data().toInt());
}

bool CClipsViewEditor::IsMenuCommandEnabled(int id)
{
    // The pane's own commands first, then the route of the main menus: an item nobody handles
    // is disabled, as there.
    if (IsOwnCommand(id))
        return CanRunCommand(id);
    // The same probe goes to the pane and then, if the pane does not handle the id, to the
    // application.
    CCmdUI probe(id);
    if (m_pane->OnCmdMsg(id, &probe))
        return probe.IsEnabled();
    IViewHost* app = IViewHost::GetInstalled();
    return app && app->RouteCommand(id, &probe) && probe.IsEnabled();
}

// Keeps the order of IsMenuCommandEnabled, so a command runs at the place that declared it
// enabled.
void CClipsViewEditor::RunMenuCommand(int id)
{
    if (IsOwnCommand(id)) {
        OnCommand(id);
        return;
    }
    if (m_pane->OnCmdMsg(id, nullptr))
        return;
    if (IViewHost* app = IViewHost::GetInstalled())
        app->RunCommand(id);
}

void CClipsViewEditor::OnDoubleClick(QMouseEvent* e)
{
    if (m_mode != modeNone)
        return;
    CTrkEvtSelection* selection = Selection();
    CTunemillDoc* doc = Doc();
    const QPoint pt = e->position().toPoint();
    int track = 0;
    CStream* clip = nullptr;
    if (!selection || !doc || !m_pane->HitTestClip(pt, false, &track, &clip) || !clip || track < 0 || track > 255)
        return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
    if (!ctrl && !shift && selection->HasAnySelection())
        selection->SelectNone();
    // With Ctrl the clip is not selected again, because the first click of the pair may just have
    // deselected it.
    if (!selection->IsStreamSelected(clip) && !ctrl)
        selection->SelectStream(clip);
    NotifySelection();
    if (track != doc->GetCurrentTrack() && !IsPlaying())
        MakeCurrentTrack(track);
    bool audio = false;
    // One clip with selected material and audio events is enough to choose the audio viewer for
    // the whole selection; the loop stops there.
    for (int i = 0; i < selection->GetStreamCount() && !audio; ++i)
        audio = !selection->GetStreamSelAt(i)->IsEmpty() && selection->GetStreamAt(i)->GetAudioEventCount() > 0;
    const int viewer = audio ? m_pane->GetSettings().audioViewer : m_pane->GetSettings().midiViewer;
    static const int kViews[] = {0, ID_VIEW_AUDIO, ID_VIEW_EVENT_LIST, ID_VIEW_LYRICS, ID_VIEW_PIANO_ROLL,
                                 ID_VIEW_STAFF, ID_VIEW_PANEL};
    // The setting indexes kViews directly: 4 opens ID_VIEW_PIANO_ROLL. Entry 0 just fills the
    // table, 7 means the properties dialog, and other values open nothing. A new view needs both a
    // table entry and a wider range here.
    if (viewer >= 1 && viewer <= 6) {
        OpenView(doc, kViews[viewer]);
        doc->NotifyViews(nullptr, hintNow, doc->GetSong()->GetNow());
    } else if (viewer == 7) {
        RunClipProperties(doc, m_pane);
    }
}
