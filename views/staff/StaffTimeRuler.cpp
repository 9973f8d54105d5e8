/*
 * Paints the strip above the staff notation and turns mouse and key input on it into edits of
 * markers, loop, punch, selection and Now. XOf and TimeAt convert between x and time through the
 * view, so marks, hit tests and drags agree with the notation below. A drag begins in
 * mousePressEvent, which grabs the mouse and notes what was taken in m_dragMode or m_timeDrag;
 * mouseMoveEvent follows it with feedback alone, and Release makes the edit once the button goes
 * up. Cancelling ends a drag without an edit. SetView has to supply a view first, since without
 * one there is no song to work on.
 */
#include "views/staff/StaffTimeRuler.h"

#include "document/TunemillDoc.h"
#include "editing/RemoveMarker.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "resources/pictures/MarkerCopy.xpm"
#include "resources/pictures/MarkerDrag.xpm"
#include "resources/pictures/MarkerMove.xpm"
#include "resources/pictures/Tabletop.xpm"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/ScreenColors.h"
#include "ui/UiStrings.h"
#include "ui/ValueControl.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/staff/StaffTool.h"
#include "views/staff/StaffView.h"
#include "views/timeline/PictureCursor.h"
#include "views/timeline/RulerEdits.h"
#include "views/timeline/Tool.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kStrRulerSelection = 16894;
// Shift and Ctrl as bits of the flags from CTool::MouseFlags; Release tests the same Ctrl bit in
// the flags handed to EndGesture.
constexpr unsigned kShift = 4, kCtrl = 8;

int LineHeight()
{
    return CInterfaceFont::LineHeight();
}

// The floor of 1 keeps flags, triangles and hit zones from shrinking to nothing if the font
// reports a width of 0.
int CharWidth()
{
    return std::max(CInterfaceFont::BoldAvgCharWidth(), 1);
}

constexpr int kBorder = 1;

// Built on the first call and kept, like the cursors below. Qt can make a cursor only once the
// application object exists, which rules out a plain namespace-scope constant.
const QCursor& TabletopCursor()
{
    static const QCursor c = PictureCursor(Tabletop_xpm);
    return c;
}
const QCursor& MarkerDragCursor()
{
    static const QCursor c = PictureCursor(MarkerDrag_xpm);
    return c;
}
const QCursor& MarkerCopyCursor()
{
    static const QCursor c = PictureCursor(MarkerCopy_xpm);
    return c;
}
const QCursor& MarkerMoveCursor()
{
    static const QCursor c = PictureCursor(MarkerMove_xpm);
    return c;
}

// Does nothing when the host, its main window or a status bar is absent, so callers need not
// check.
void ShowStatus(int stringId)
{
    if (IViewHost* host = IViewHost::GetInstalled())
        if (QWidget* main = host->GetMainWindow())
            if (auto* status = main->findChild<QStatusBar*>())
                status->showMessage(LoadUiString(stringId));
}

} // namespace

CStaffTimeRulerWnd::CStaffTimeRulerWnd(QWidget* parent) : QWidget(parent)
{
    // Without tracking Qt sends moves only while a button is down, and the hover part of
    // mouseMoveEvent would never run.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(GetHeight());
}

// With a line height of 16 this is 20 for the marker row, 2 for the borders and 24 for the rows
// below, 46 in all. MarkerRowBottom repeats the first term, so the two must change together.
int CStaffTimeRulerWnd::GetHeight()
{
    const int H = LineHeight();
    return 5 * H / 4 + 2 * kBorder + 3 * H / 2;
}

int CStaffTimeRulerWnd::MarkerRowBottom()
{
    return 5 * LineHeight() / 4;
}

CSeq* CStaffTimeRulerWnd::GetSong() const
{
    return m_view ? m_view->GetLayout()->GetSong() : nullptr;
}

int CStaffTimeRulerWnd::XOf(int32_t t) const
{
    if (!m_view)
        return -1;
    // The painter gets the view's present width before converting, so a resize since the last call
    // cannot leave it with a stale one.
    CStaffPainter* painter = m_view->GetPainter();
    painter->clientWidth = m_view->width();
    return painter->TimeToXClamped(t) - m_view->GetLayout()->GetOriginX();
}

// Times before the song's start are raised to 0, so no gesture can produce a negative time.
int32_t CStaffTimeRulerWnd::TimeAt(int x, bool snap) const
{
    return m_view ? std::max<int32_t>(m_view->TimeAtX(x, snap), 0) : 0;
}

// An exclusive limit: marks at or beyond it are neither painted nor hit, even where the ruler is
// wider than the view.
int CStaffTimeRulerWnd::UsableRight() const
{
    return m_view ? std::min(m_view->width(), width()) : width();
}

// The mouse grab itself is the sign of a gesture in progress; no separate flag has to be kept in
// step with it.
bool CStaffTimeRulerWnd::IsCaptured() const
{
    return QWidget::mouseGrabber() == this;
}

// --- hit tests -------------------------------------------------------------------------------

int CStaffTimeRulerWnd::HitMarker(QPoint pt) const
{
    CSeq* song = GetSong();
    const CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers || !m_view || pt.y() > MarkerRowBottom() || markers->GetCount() == 0)
        return -1;
    // A marker is hit from its line to two character widths right of it: with W = 7 and a marker
    // at 100, x 100 to 114. The scan relies on the markers standing in time order, so it can stop
    // at the first one right of the pointer; where zones overlap, the earlier marker wins.
    const int W = CharWidth();
    for (int i = markers->IndexAtTick(m_view->GetLeftTime()); i < markers->GetCount(); ++i) {
        const int mx = XOf(markers->GetTime(markers->GetEntry(i)));
        // The first entry looked at can begin left of the notation, so a negative x is passed over
        // and does not end the scan.
        if (mx < 0)
            continue;
        if (mx >= UsableRight() || pt.x() < mx)
            break;
        if (pt.x() <= mx + 2 * W)
            return i;
    }
    return -1;
}

int CStaffTimeRulerWnd::HitLoopEnd(QPoint pt) const
{
    CSeq* song = GetSong();
    if (!song || pt.y() > MarkerRowBottom() || pt.x() < 0 || pt.x() >= UsableRight() || !IsRulerLoopOn(song))
        return 0;
    // The start's zone runs only rightward, the way its triangle points, while the end's lies on
    // both sides. The start is tested first: with W = 7, start 100 and end 110 the zones are 100
    // to 114 and 103 to 117, so x 108 gives 1 and x 116 gives 2.
    const int W = CharWidth();
    const int s = XOf(song->GetLoop().start), e = XOf(song->GetLoop().end);
    if (s <= pt.x() && pt.x() <= s + 2 * W)
        return 1;
    if (e - W <= pt.x() && pt.x() <= e + W)
        return 2;
    return 0;
}

int CStaffTimeRulerWnd::HitPunchEnd(QPoint pt) const
{
    const IPlayTransport& transport = ViewTransport(m_view ? m_view->GetDocument() : nullptr);
    if (!m_view || pt.y() > MarkerRowBottom() || !transport.IsAutoPunch())
        return 0;
    // Both zones reach one character width to either side, as the punch triangles are centred on
    // their x. Where they overlap the punch-in wins.
    const int W = CharWidth();
    const int in = XOf(transport.GetPunchIn()), out = XOf(transport.GetPunchOut());
    if (in - W <= pt.x() && pt.x() <= in + W)
        return 1;
    if (out - W <= pt.x() && pt.x() <= out + W)
        return 2;
    return 0;
}

// --- painting --------------------------------------------------------------------------------

std::vector<CStaffTimeRulerWnd::SMeasureMark> CStaffTimeRulerWnd::MeasureMarks() const
{
    std::vector<SMeasureMark> marks;
    CSeq* song = GetSong();
    if (!song || !m_view)
        return marks;
    const CStaffLayout& layout = *m_view->GetLayout();
    const int first = song->GetMeterKeyMap()->MeasureAt(std::max(m_view->GetLeftTime(), 0));
    const int half = layout.GetMetrics().headWidth / 2;
    for (int k = 0; k <= layout.GetLastSlot(); ++k) {
        const MeasureSlot& slot = layout.GetSlot(k);
        SMeasureMark mark;
        // Slot 0 is numbered one below the measure at the left edge: if that is 5, the slots give
        // 4, 5, 6 and so on. If it is 1, slot 0 gets number 0 and is stored as an empty mark,
        // which keeps the marks' indices equal to the slots'.
        mark.number = static_cast<uint16_t>(first - 1 + k);
        if (mark.number == 0) {
            marks.push_back(mark);
            continue;
        }
        const int L = slot.beatLength, B = slot.beats, S = slot.pixelsPerWhole;
        mark.left = slot.xOrigin + half - layout.GetOriginX();
        // Positions count in 32nds of a whole note, and adding 16 before the shift rounds to the
        // nearest pixel. With L = 8, B = 4 and S = 200 the first beat tick lies (1600 + 16) >> 5 =
        // 50 pixels from the left and the measure ends at 200. The product is taken in 64 bits so
        // that it cannot overflow.
        auto xOf = [&](int p) { return mark.left + static_cast<int>((static_cast<int64_t>(p) * S + 16) >> 5); };
        // Starts at the second beat, since the first coincides with the measure's own line. The
        // test of L keeps a beat length of 0 from looping forever.
        for (int p = L; L > 0 && p < B * L; p += L)
            mark.beats.push_back(xOf(p));
        mark.right = xOf(B * L);
        marks.push_back(mark);
    }
    return marks;
}

// Paints from back to front: ground, markers, loop and punch, measures, and last the inverted
// areas, which flip whatever lies beneath and so must follow everything else. Without a song or
// view just the ground and edge appear.
void CStaffTimeRulerWnd::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect clip = e->rect();
    const int H = LineHeight(), W = CharWidth();
    const int h = height(), right = UsableRight();
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.button());
    // The sunken outer edge.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, h - 1, width() - 1, h - 1);
    p.drawLine(width() - 1, 0, width() - 1, h - 1);
    CSeq* song = GetSong();
    if (!song || !m_view)
        return;
    p.setFont(CInterfaceFont::Normal());
    const QFontMetrics fm(p.font());

    // Markers: a flag, the name beside it and a line down to the bottom.
    const CMarkerList* markers = song->GetMarkers();
    if (markers && markers->GetCount() > 0 && clip.left() < right) {
        const QColor color = ToQColor(GetScreenColor(scMarkers));
        const int top = H / 3;
        for (int i = markers->IndexAtTick(m_view->GetLeftTime()); i < markers->GetCount(); ++i) {
            const CMarker& m = markers->GetEntry(i);
            const int x = XOf(markers->GetTime(m));
            if (x < 0)
                continue;
            if (x >= right)
                break;
            p.fillRect(QRect(x, top, W, H / 2), color);
            p.setPen(color);
            p.drawText(x + 5 * W / 4, top - W / 3 + fm.ascent(), QString::fromUtf8(m.GetName()));
            p.drawLine(x, top, x, h);
        }
    }
    // Loop and punch marks, each with its line.
    auto line = [&](int x, const QColor& color) {
        // Draws only the stretch inside the area being repainted, and never above H / 2.
        p.setPen(color);
        p.drawLine(x, std::max(clip.top(), H / 2), x, clip.bottom());
    };
    if (IsRulerLoopOn(song) && clip.bottom() >= H / 3) {
        const QColor color = ToQColor(GetScreenColor(scLoopPoints));
        p.setPen(color);
        p.setBrush(color);
        // Height of the triangles' tips: 4 + (12 - 4) / 2 = 8 for H = 16. The start's tip points
        // right and the end's left, so the two face into the loop.
        const int mid = H / 4 + (3 * H / 4 - H / 4) / 2;
        if (const int x = XOf(song->GetLoop().start); x >= 0 && x < right) {
            p.drawPolygon(QPolygon({QPoint(x, H / 4), QPoint(x, 3 * H / 4), QPoint(x + W, mid)}));
            line(x, color);
        }
        if (const int x = XOf(song->GetLoop().end); x >= 0 && x < right) {
            p.drawPolygon(QPolygon({QPoint(x, H / 4), QPoint(x, 3 * H / 4), QPoint(x - W, mid)}));
            line(x, color);
        }
    }
    const IPlayTransport& transport = ViewTransport(m_view ? m_view->GetDocument() : nullptr);
    if (transport.IsAutoPunch()) {
        const QColor color = ToQColor(GetScreenColor(scPunchPoints));
        p.setPen(color);
        p.setBrush(color);
        // Punch-in points down and punch-out up. W - W / 2 gives an odd width its full size: for W
        // = 7 the base runs from x - 3 to x + 4.
        if (const int x = XOf(transport.GetPunchIn()); x >= 0 && x < right) {
            p.drawPolygon(QPolygon({QPoint(x, 13 * H / 16), QPoint(x - W / 2, H / 4), QPoint(x + W - W / 2, H / 4)}));
            line(x, color);
        }
        if (const int x = XOf(transport.GetPunchOut()); x >= 0 && x < right) {
            p.drawPolygon(QPolygon({QPoint(x, H / 4), QPoint(x - W / 2, 13 * H / 16), QPoint(x + W - W / 2, 13 * H / 16)}));
            line(x, color);
        }
    }
    p.setBrush(Qt::NoBrush);

    // Measure numbers and beat ticks where the notation has them.
    const int bandBottom = h - (H * 4 + 5) / 10, bandTop = bandBottom - H;
    if (clip.bottom() >= bandTop) {
        const QColor shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
        const int half = m_view->GetLayout()->GetMetrics().headWidth / 2;
        p.save();
        // Measures may run on past the notation's right edge; the clip cuts their lines and
        // numbers there.
        p.setClipRect(QRect(0, 0, right, h));
        for (const SMeasureMark& m : MeasureMarks()) {
            if (m.number == 0)
                continue;
            for (int x : m.beats) {
                // A dark line with a light one beside it makes each tick look engraved; the
                // measure lines below use the same pair.
                p.setPen(shadow);
                p.drawLine(x, bandBottom + 1, x, h);
                p.setPen(light);
                p.drawLine(x + 1, bandBottom + 1, x + 1, h);
            }
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(QRect(m.left, bandTop, std::max(m.right - m.left, 0), H),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral(" %1").arg(m.number));
            p.setPen(shadow);
            p.drawLine(m.left + 2, bandBottom - 1, m.right - half, bandBottom - 1);
            p.drawLine(m.left, bandTop + H / 3, m.left, h);
            p.setPen(light);
            p.drawLine(m.left + 1, bandBottom, m.right - half, bandBottom);
            p.drawLine(m.left + 1, bandTop + H / 3, m.left + 1, h);
        }
        // Lifts the clip, because the inverted areas below are not bound to the notation's right
        // edge.
        p.restore();
    }

    // The selected time range, or the one being dragged, inverted over the bottom strip.
    int32_t from = 0, thru = 0;
    // A drag's later time is exclusive while the selection's thru is inclusive, hence the - 1: a
    // drag from 960 to 1920 shows as 960 through 1919.
    if (m_selecting) {
        from = std::min(m_anchorTime, m_currentTime);
        thru = std::max(m_anchorTime, m_currentTime) - 1;
    } else if (CTunemillDoc* doc = m_view->GetDocument(); doc && doc->GetSelection()) {
        from = doc->GetSelection()->GetFrom();
        thru = doc->GetSelection()->GetThru();
    }
    if (from != thru) {
        // The ends are put in order first because a stored selection is not assumed to have from
        // before thru.
        const int x1 = XOf(std::min(from, thru)), x2 = XOf(std::max(from, thru));
        if (x2 >= 0 && x1 < width()) {
            // This mode flips the pixels already there and ignores the black passed to fillRect.
            // Normal drawing has to be restored afterwards.
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(QRect(QPoint(x1, h - 3 * H / 2), QPoint(x2, h - 1)), Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    // The drag line of a marker, loop or punch drag.
    if (m_dragMode == DragMarker || m_dragMode == DragLoop || m_dragMode == DragPunch) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(m_dragX, 0, 1, h), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// --- the mouse -------------------------------------------------------------------------------

void CStaffTimeRulerWnd::SetDragCursor(bool ctrl)
{
    // A grabbed index below 0 stands for a marker still to be added, so it shows the copy cursor
    // even after Ctrl is let go.
    if (m_dragMode == DragMarkerPressed || m_dragMode == DragMarker)
        setCursor(ctrl || m_grabbedMarker < 0 ? MarkerCopyCursor() : MarkerDragCursor());
    else
        setCursor(MarkerDragCursor());
}

void CStaffTimeRulerWnd::mousePressEvent(QMouseEvent* e)
{
    m_repeat.Track(e->position().toPoint());
    // A press during a running gesture is ignored, so a drag cannot be restarted halfway.
    if (e->button() != Qt::LeftButton || !m_view || !GetSong() || IsCaptured())
        return;
    // A gesture of the notation ends first.
    if (QWidget::mouseGrabber() == m_view)
        m_view->EndMouseGesture(CTool::kFlagsCancel);
    const unsigned flags = CTool::MouseFlags(e);
    const QPoint pt = e->position().toPoint();
    if (pt.y() <= MarkerRowBottom()) {
        // The order of these tests decides what is taken where marks overlap: marker, then loop
        // end, then punch end. Ctrl on an empty place comes last, so Ctrl on a marker copies that
        // marker and does not add a new one.
        if (const int i = HitMarker(pt); i >= 0) {
            m_grabbedMarker = i;
            m_dragMode = DragMarkerPressed;
        } else if (const int end = HitLoopEnd(pt); end) {
            m_grabbedEnd = end;
            m_grabbedMarker = 0;
            m_dragMode = DragLoopPressed;
        } else if (const int punch = HitPunchEnd(pt); punch) {
            m_grabbedEnd = punch;
            m_grabbedMarker = 0;
            m_dragMode = DragPunchPressed;
        } else if (flags & kCtrl) {
            // No existing marker is grabbed: Release adds one, at the press if the pointer stayed
            // put or else where the drag ended.
            m_grabbedMarker = -1;
            m_dragMode = DragMarkerPressed;
        } else {
            // Finished on the press, with no grab, so the release that follows finds nothing to
            // do.
            SelectRegion(TimeAt(pt.x(), false));
            return;
        }
        // From here IsCaptured is true, and moves and the release arrive even when the pointer
        // leaves the ruler.
        grabMouse();
        setFocus(Qt::MouseFocusReason);
        m_pressX = m_dragX = pt.x();
        SetDragCursor(flags & kCtrl);
        update();
        return;
    }
    if (flags & (kShift | kCtrl)) {
        ExtendSelection(TimeAt(pt.x(), true));
        return;
    }
    // A time range: the pointer kept to the ruler's height across the screen.
    grabMouse();
    const QPoint top = mapToGlobal(QPoint(0, 0));
    // 65536 serves as a width when the widget has no screen.
    const int screenWidth = screen() ? screen()->geometry().width() : 1 << 16;
    const CRect band(0, top.y(), screenWidth, top.y() + height());
    ConfineCursor(&band);
    m_timeDrag = true;
    // Stays false until the pointer has really moved; that is how Release tells a click, which
    // sets Now, from a range.
    m_selecting = false;
    m_pressX = pt.x();
    m_anchorTime = m_currentTime = TimeAt(pt.x(), true);
    mouseMoveEvent(e);
}

// Brings an x outside the ruler back to its edge whether or not the view could scroll: at width
// 600, x 630 asks for a scroll to the right and returns as 599. The caller then works with a time
// that is on show.
bool CStaffTimeRulerWnd::AutoScroll(int& x)
{
    bool scrolled = false;
    if (x < 0) {
        scrolled = m_view->ScrollHorizontally(0, 0);
        x = 0;
    } else if (x >= width()) {
        scrolled = m_view->ScrollHorizontally(1, 0);
        x = width() - 1;
    }
    if (scrolled) {
        // Painted at once and not queued, so ruler and notation move together before the drag goes
        // on.
        repaint();
        m_view->repaint();
        // Held outside, the pointer goes on scrolling every 100 ms.
        m_repeat.Arm(this, [this] { return IsCaptured(); });
    }
    return scrolled;
}

void CStaffTimeRulerWnd::ShowDragLine(int x)
{
    // The trip to a time and back puts the line on the snapped position, where Release will place
    // the mark.
    if (m_view->IsSnapOn())
        x = XOf(TimeAt(x, true));
    m_dragX = x;
    m_view->SetRulerLine(x);
    update();
}

void CStaffTimeRulerWnd::mouseMoveEvent(QMouseEvent* e)
{
    m_repeat.Track(e->position().toPoint());
    if (!m_view || !GetSong())
        return;
    const QPoint pt = e->position().toPoint();
    const bool snap = m_view->IsSnapOn();
    // Hovering only: the note info follows the pointer and the cursor tells what a press here
    // would take.
    if (!IsCaptured()) {
        m_view->UpdateNoteInfo(snap, TimeAt(pt.x(), snap), 0, 0, -1);
        if (pt.y() > MarkerRowBottom())
            setCursor(Qt::ArrowCursor);
        else if (HitMarker(pt) >= 0 || HitLoopEnd(pt) || HitPunchEnd(pt))
            setCursor(MarkerMoveCursor());
        else
            setCursor(TabletopCursor());
        return;
    }
    int x = pt.x();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (m_dragMode) {
    case DragMarkerPressed:
    case DragLoopPressed:
    case DragPunchPressed:
        SetDragCursor(ctrl);
        // Movement under 3 pixels still counts as a click, so a shaky press does not shift a
        // marker or an end.
        if (std::abs(x - m_pressX) < 3)
            return;
        // Relies on the order of EDragMode, where each pressed mode is directly followed by its
        // dragged one, as DragLoopPressed (3) by DragLoop (4).
        m_dragMode = static_cast<EDragMode>(m_dragMode + 1);
        break;
    default:
        break;
    }
    if (m_timeDrag)
        KeepCursorConfined();
    const bool scrolled = AutoScroll(x);
    if (m_timeDrag) {
        if (!m_selecting) {
            // A scroll counts as movement by itself, since x has been clamped: pressed at 1 and
            // pulled out to -20, x comes back as 0, just 1 pixel away.
            if (!scrolled && std::abs(x - m_pressX) < 3)
                return;
            m_selecting = true;
            ShowStatus(kStrRulerSelection);
            update();
        }
        const int32_t t = TimeAt(x, true);
        // Within one snap step the time stays the same and nothing is repainted.
        if (t != m_currentTime) {
            m_currentTime = t;
            update();
            m_view->UpdateNoteInfo(false, t, 0, 0, -1);
        }
        return;
    }
    if (m_dragMode == DragMarker || m_dragMode == DragLoop || m_dragMode == DragPunch) {
        ShowDragLine(x);
        m_view->UpdateNoteInfo(false, TimeAt(x, snap), 0, 0, -1);
    }
}

void CStaffTimeRulerWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Release(CTool::MouseFlags(e), e->position().toPoint());
}

// The caller has no mouse event to pass on, so the pointer's present position serves as the
// release point.
void CStaffTimeRulerWnd::EndGesture(unsigned flags)
{
    Release(flags, mapFromGlobal(QCursor::pos()));
}

void CStaffTimeRulerWnd::Release(unsigned flags, QPoint pt)
{
    if (!IsCaptured())
        return;
    // The two special values are compared whole, and ctrl stays false for them, so their bits are
    // not read as held keys.
    const bool forced = flags == CTool::kFlagsCancel || flags == CTool::kFlagsDelete;
    const bool ctrl = !forced && (flags & kCtrl);
    CSeq* song = GetSong();
    // The gesture's state is copied, then grab, confinement, modes and the view's line are cleared
    // before an edit runs. Whatever the edit sets off then finds the ruler idle.
    const EDragMode mode = m_dragMode;
    const bool timeDrag = m_timeDrag, selecting = m_selecting;
    // The inner max keeps the upper bound from dropping below the lower at width 0, which
    // std::clamp does not allow.
    const int32_t t = TimeAt(std::clamp(pt.x(), 0, std::max(width() - 1, 0)), true);
    releaseMouse();
    ConfineCursor(nullptr);
    m_dragMode = DragNone;
    m_timeDrag = m_selecting = false;
    if (m_view)
        m_view->SetRulerLine(INT_MIN);
    setCursor(Qt::ArrowCursor);
    update();
    if (!song || forced) {
        m_grabbedEnd = 0;
        return;
    }
    switch (mode) {
    case DragMarkerPressed:
        // Without a drag only a copy or a new marker results, at the pressed x; a plain click on a
        // marker changes nothing.
        if (ctrl || m_grabbedMarker < 0)
            AddRulerMarker(song, m_grabbedMarker, TimeAt(m_pressX, true), this);
        break;
    case DragMarker:
        if (ctrl || m_grabbedMarker < 0)
            AddRulerMarker(song, m_grabbedMarker, t, this);
        else
            MoveRulerMarker(song, m_grabbedMarker, t);
        break;
    case DragLoop:
        SetRulerLoopEnd(song, m_grabbedEnd, t);
        break;
    case DragPunch:
        SetRulerPunchEnd(song, m_grabbedEnd, t);
        break;
    default:
        // A loop or punch end pressed but not dragged lands here too, and leaves without an edit.
        if (!timeDrag)
            break;
        if (selecting) {
            const int32_t from = std::min(m_anchorTime, m_currentTime);
            int32_t thru = std::max(m_anchorTime, m_currentTime);
            // Turns the exclusive end into an inclusive one: 960 to 1920 selects 960 through 1919.
            // An empty range is left alone so that thru does not fall below from.
            if (thru > from)
                --thru;
            SelectRange(from, thru, true);
        } else if (song->GetNow() != m_anchorTime) {
            // A click: Now goes there.
            CPlayPause pause(SongTransport(song), song);
            // The named local above lives to the end of this block and so spans the call; a
            // temporary would be gone before it.
            song->SetNow(m_anchorTime);
        }
        break;
    }
    m_grabbedEnd = 0;
}

// Marker, loop and punch drags are ended right here, a time drag through Release with the cancel
// flag. With no grab held, Release returns at once, so calling this while idle is harmless.
void CStaffTimeRulerWnd::OnCancelMode()
{
    if (IsCaptured() && m_dragMode != DragNone) {
        releaseMouse();
        ConfineCursor(nullptr);
        m_dragMode = DragNone;
        if (m_view)
            m_view->SetRulerLine(INT_MIN);
        setCursor(Qt::ArrowCursor);
        update();
    } else {
        Release(CTool::kFlagsCancel, QPoint());
    }
    m_grabbedEnd = 0;
}

// --- selection -------------------------------------------------------------------------------

void CStaffTimeRulerWnd::SelectRange(int32_t from, int32_t thru, bool shownTracks)
{
    CTunemillDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel)
        return;
    // True replaces the selected tracks with those in the view's layout; false keeps the tracks as
    // they are and changes only the times.
    if (shownTracks) {
        sel->SelectNone();
        const CStaffLayout& layout = *m_view->GetLayout();
        for (int i = 0; i < layout.GetTrackEntryCount(); ++i)
            sel->SelectTrack(layout.GetTrackEntry(i).track, true);
    }
    sel->SelectTimeRange(from, thru);
    if (CSelectionHolder* holder = doc->GetSelectionHolder())
        holder->NotifyChanged(nullptr);
    update();
    m_view->update();
}

void CStaffTimeRulerWnd::SelectRegion(int32_t e)
{
    int32_t from = 0, thru = 0;
    m_grabbedMarker = -1;
    // Result 1 selects the region over the shown tracks and 2 changes just the time range; with
    // neither, the selection stays and a beep answers.
    switch (RulerRegionAt(GetSong(), e, from, thru)) {
    case 1: SelectRange(from, thru, true); break;
    case 2: SelectRange(from, thru, false); break;
    default: MessageBeep(); break;
    }
}

void CStaffTimeRulerWnd::ExtendSelection(int32_t t)
{
    CTunemillDoc* doc = m_view->GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel)
        return;
    const int32_t oldThru = sel->GetThru();
    const int32_t lo = std::min(sel->GetFrom(), oldThru), hi = std::max(sel->GetFrom(), oldThru);
    int32_t from = lo, to = hi;
    // Outside the range the end on that side moves to t; inside, the nearer one does, and a tie
    // moves the later end. For 100 through 199, t = 120 moves the start, as 20 is less than 79,
    // while t = 180 moves the end.
    if (t <= lo) {
        from = t;
        to = std::max(hi, t);
    } else if (t < hi) {
        if (t - lo < hi - t)
            from = t;
        else
            to = t;
    } else {
        to = t;
    }
    // Only an end newly taken from the pointer is exclusive and needs the step back: t = 300 gives
    // 299, whereas an untouched thru of 199 is inclusive already.
    if (to != oldThru && to > from)
        --to;
    SelectRange(from, to, true);
    ShowStatus(kStrRulerSelection);
}

// --- keys and the menu -----------------------------------------------------------------------

void CStaffTimeRulerWnd::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Control:
        // Changes the cursor as soon as the key goes down, without waiting for the mouse to move.
        if (m_dragMode == DragMarkerPressed || m_dragMode == DragMarker)
            SetDragCursor(true);
        return;
    case Qt::Key_Escape:
        OnCancelMode();
        return;
    case Qt::Key_Delete:
        // Deletes the marker under the pointer, which need not be the one grabbed. The cancel that
        // follows matters: a removal can shift the markers' indices, and a drag left running would
        // finish with an outdated one.
        if (CSeq* song = GetSong())
            if (const int i = HitMarker(mapFromGlobal(QCursor::pos())); i >= 0)
                RemoveMarkerUndoable(song, i, nullptr);
        OnCancelMode();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void CStaffTimeRulerWnd::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control && (m_dragMode == DragMarkerPressed || m_dragMode == DragMarker))
        SetDragCursor(false);
    QWidget::keyReleaseEvent(e);
}

void CStaffTimeRulerWnd::contextMenuEvent(QContextMenuEvent* e)
{
    // No menu or marker dialog may open while a gesture holds the mouse.
    if (IsCaptured() || !GetSong())
        return;
    if (const int i = HitMarker(e->pos()); i >= 0) {
        EditRulerMarker(GetSong(), i, this);
        return;
    }
    ShowRulerMenu(this, e->globalPos());
}
