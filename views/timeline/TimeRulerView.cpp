/*
 * Draws a marker row above a time row and turns mouse, key and command input on them into edits.
 * Pixels become ticks through m_zoom, and m_snap puts them on the grid. A press that starts a drag
 * sets m_dragMode and m_captured, moves give feedback, and the release makes the edit before
 * OnCancelMode clears the drag. Zoom changes pass through SyncPanes, which hands the left time to
 * the panes of the ruler's splitter column. OnInitialUpdate has to come first, since it supplies
 * the document through which the song and the selection are reached.
 */
#include "views/timeline/TimeRulerView.h"

#include "views/timeline/MarkerDialogHook.h"
#include "views/timeline/PictureCursor.h"

#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "document/TunemillDoc.h"
#include "editing/AddMarker.h"
#include "editing/Hints.h"
#include "editing/ModifyMarker.h"
#include "editing/RemoveMarker.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/sys/SysClock.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "resources/CommandTable.h"
#include "resources/pictures/MarkerCopy.xpm"
#include "resources/pictures/MarkerDrag.xpm"
#include "resources/pictures/MarkerMove.xpm"
#include "resources/pictures/Tabletop.xpm"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/SplitterWndEx.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/RulerEdits.h"
#include "views/timeline/TimePane.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QPolygon>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The screen colours of markers, loop points and punch points.
constexpr COLORREF kMarkerColor = RGB(0, 0, 160);
constexpr COLORREF kLoopColor = RGB(0, 128, 0);
constexpr COLORREF kPunchColor = RGB(192, 0, 0);

// One query shared by the rulers; while it is empty, scrolling counts as not locked.
std::function<bool()> g_scrollLock;

int FlagWidth()
{
    // At least one pixel, so that flags and the hit ranges derived from them do not shrink to
    // nothing.
    return std::max(CInterfaceFont::BoldAvgCharWidth(), 1);
}

bool ShiftHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

void CTimeRulerView::SetScrollLockQuery(std::function<bool()> query)
{
    g_scrollLock = std::move(query);
}

bool CTimeRulerView::IsScrollLocked()
{
    return g_scrollLock && g_scrollLock();
}

int CTimeRulerView::RowHeight()
{
    return CInterfaceFont::LineHeight();
}

CTimeRulerView::CTimeRulerView(QWidget* parent)
    : CWnd(parent), m_cursorTabletop(PictureCursor(Tabletop_xpm)), m_cursorMarkerDrag(PictureCursor(MarkerDrag_xpm)),
      m_cursorMarkerCopy(PictureCursor(MarkerCopy_xpm)), m_cursorMarkerMove(PictureCursor(MarkerMove_xpm))
{
    m_snap.Init(false, false);
    // Moves must arrive without a button held, because OnMouseMove shows by the cursor what can be
    // grabbed.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // OnDraw fills the whole clip box itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(2 * RowHeight());
}

CTimeRulerView::~CTimeRulerView() = default;

CSeq* CTimeRulerView::GetSong() const
{
    return m_doc ? m_doc->GetSong() : nullptr;
}

CSplitterWnd* CTimeRulerView::GetSplitter(int* row, int* col) const
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    int r = 0, c = 0;
    // Outside a splitter the result is null and row and col keep the caller's values, which is why
    // callers set col to 0 beforehand.
    if (!splitter || !splitter->IsChildPane(this, &r, &c))
        return nullptr;
    if (row)
        *row = r;
    if (col)
        *col = c;
    return splitter;
}

void CTimeRulerView::OnInitialUpdate(CTunemillDoc* doc)
{
    m_doc = doc;
    CSeq* song = GetSong();
    if (!song)
        return;
    // Width and unit go in before the left time, whose calculation converts the window's width
    // into ticks.
    m_zoom.SetClientWidth(width());
    m_zoom.SetUnit(song->GetTimebase());
    m_zoom.SetShownNow(song->GetNow());
    // Puts Now in the middle of the window, or shows the song from 0 when Now is less than half a
    // window in.
    m_zoom.SetLeft(std::max<int32_t>(song->GetNow() - PixelsToTicks(width()) / 2, 0));
    m_snap.SetOwner(doc);
    m_snap.SetGridTimebase(song->GetTimebase());
    // -1 is the value Init leaves, so a grid already chosen survives; the default is four quarter
    // notes, 480 ticks at timebase 120.
    if (m_snap.IsEnabled() && m_snap.GetGrid() == -1)
        m_snap.SetGrid(4 * song->GetTimebase());
    UpdateScrollBar();
    // Borrows the marker hint to get the markers sorted and the first full repaint.
    OnUpdate(nullptr, hintMarkers, -1);
}

// Repaints this ruler but does not tell the other panes or the scroll bar, unlike the zoom
// functions that go through SyncPanes.
void CTimeRulerView::RestoreZoom(int zoom, int32_t left)
{
    m_zoom.Restore(zoom, left);
    update();
}

void CTimeRulerView::OnUpdate(CView*, int hint, intptr_t arg)
{
    CSeq* song = GetSong();
    const int H = RowHeight();
    switch (hint) {
    case hintMarkers:
    case hintTempoMap:
        // OnDraw and HitMarker stop at the first marker that lies too late, so both depend on the
        // list being in time order.
        if (song && song->GetMarkers())
            song->GetMarkers()->Sort();
        update();
        break;
    case hintMeterKeyMap:
    case 3:
        UpdateScrollBar();
        update();
        break;
    case hintSelection: {
        // Without the two summaries there is nothing to compare, so everything is repainted.
        if (!arg) {
            update();
            break;
        }
        const auto* s = reinterpret_cast<const SSelectionSummaries*>(arg);
        // Only the part of the time row that one range covers and the other does not.
        auto span = [this](const SSelectionSummary& sum) {
            // A start left of the window is pulled to the edge, and the end is kept from falling
            // before it, so a range out of sight becomes an empty span.
            const int x1 = TicksToPixels(std::max<int32_t>(0, sum.from - GetLeftTime()));
            const int x2 = TicksToPixels(sum.thru - GetLeftTime());
            return std::pair<int, int>(x1, std::max(x1, x2));
        };
        const auto [a1, b1] = span(s->previous);
        const auto [a2, b2] = span(s->current);
        // The exclusive-or leaves just the difference: a range growing from pixels 100-200 to
        // 100-250 repaints 200-250.
        QRegion changed = QRegion(a1, H, b1 - a1, height() - H) ^ QRegion(a2, H, b2 - a2, height() - H);
        if (!changed.isEmpty())
            repaint(changed);
        break;
    }
    case hintNow: {
        const int32_t now = static_cast<int32_t>(arg);
        const int32_t shown = GetShownNow();
        const bool oldInView = shown >= GetLeftTime() && shown <= GetLeftTime() + m_zoom.VisibleLength();
        if (!m_zoom.IsInView(now)) {
            // With the scroll lock on, Now may leave the window and the view stays where it is.
            if (!(g_scrollLock && g_scrollLock())) {
                // Set before scrolling, so that a repaint caused by the scroll already draws the
                // line at its new place.
                m_zoom.SetShownNow(now);
                // Scroll positions count tick units: with Now at 9600, 4800 ticks visible and a
                // unit of 120, the position is (9600 - 2400) / 120 = 60, which centres Now.
                const int pos = std::max(0, (now - m_zoom.VisibleLength() / 2) / GetTickUnit());
                bool scrolled = false;
                if (auto* splitter = dynamic_cast<CSplitterWndEx*>(GetSplitter(nullptr, nullptr))) {
                    scrolled = splitter->SyncScroll(this, SB_THUMBPOSITION, -1, pos, true);
                    // The splitter hands each pane the bar as it was; the ruler's left time is
                    // what the bar shows.
                    UpdateScrollBar();
                }
                else
                    scrolled = OnScroll((SB_NONE << 8) | SB_THUMBPOSITION, pos, true);
                // A scroll repaints the ruler anyway; if none took place, the old and the new
                // column of the line must be repainted here.
                if (!scrolled) {
                    if (oldInView)
                        InvalidateColumn(XOf(shown));
                    InvalidateColumn(XOf(now));
                }
            } else {
                if (oldInView)
                    InvalidateColumn(XOf(shown));
                m_zoom.SetShownNow(now);
            }
        } else {
            // Nothing is repainted while Now moves within one pixel column, which keeps playback
            // cheap at low zoom.
            if (XOf(now) != XOf(shown) || !oldInView) {
                if (oldInView)
                    InvalidateColumn(XOf(shown));
                InvalidateColumn(XOf(now));
            }
            m_zoom.SetShownNow(now);
        }
        break;
    }
    // Changes to tracks can move the song's end, on which the range of the bar depends.
    case hintTrackReplaced:
    case hintTracksShifted:
    case hintTracksRemapped:
        UpdateScrollBar();
        break;
    case hintTimebase: {
        // The new timebase is in the upper 16 bits and the old one in the lower: 0x00F00078 means
        // from 120 to 240.
        const int newTb = static_cast<int>((static_cast<uint32_t>(arg) >> 16) & 0xFFFF);
        const int oldTb = static_cast<int>(static_cast<uint32_t>(arg) & 0xFFFF);
        // Both the zoom's times and the grid are kept in ticks, so they have to change together to
        // stay at the same musical place.
        m_zoom.RescaleTimes(oldTb, newTb);
        m_snap.Rescale(oldTb, newTb);
        update();
        break;
    }
    default:
        if (hint > 20)
            UpdateScrollBar();
        break;
    }
}

void CTimeRulerView::ZoomToRange(int32_t from, int32_t to)
{
    if (m_zoom.ZoomToRange(from, to))
        SyncPanes();
}

void CTimeRulerView::CenterOnTime(int32_t t)
{
    if (m_zoom.CenterOnTime(t))
        SyncPanes();
}

void CTimeRulerView::SetZoom(int zoom)
{
    if (m_zoom.SetZoom(zoom))
        SyncPanes();
}

void CTimeRulerView::PopZoomHistory()
{
    if (m_zoom.PopZoomHistory())
        SyncPanes();
}

// Brings the column into line after a zoom: first the fader and the panes' own copies of the
// origin, then the scroll bar, and last the repaint, so that no pane is asked to draw before its
// neighbours know the new left time.
void CTimeRulerView::SyncPanes()
{
    int col = 0;
    CSplitterWnd* splitter = GetSplitter(nullptr, &col);
    if (splitter) {
        QWidget* fader = GetDlgItem(splitter, kZoomFaderId);
        // The fader may be a child of the splitter itself or of the window around it.
        if (!fader && splitter->parentWidget())
            fader = GetDlgItem(splitter->parentWidget(), kZoomFaderId);
        if (auto* zf = dynamic_cast<CZoomFader*>(fader))
            zf->SetPos(static_cast<float>(GetZoom()), 1);
        // Only the ruler's own column shares its time axis; panes that do not implement ITimePane
        // are passed over here but still repainted below.
        for (int r = 0; r < splitter->GetRowCount(); ++r)
            if (auto* pane = dynamic_cast<ITimePane*>(splitter->GetPane(r, col)))
                pane->SetTimeOrigin(GetLeftTime(), GetShownNow());
    }
    UpdateScrollBar();
    if (splitter) {
        for (int r = 0; r < splitter->GetRowCount(); ++r)
            if (QWidget* pane = splitter->GetPane(r, col))
                pane->update();
    } else {
        update();
    }
}

void CTimeRulerView::UpdateScrollBar()
{
    int col = 0;
    CSplitterWnd* splitter = GetSplitter(nullptr, &col);
    if (!splitter)
        return;
    if (QScrollBar* v = splitter->GetVScrollBar(0); v && v->isEnabled()) {
        // Signals are blocked while the bars are set from the zoom, so the change does not come
        // back as a scroll request.
        QSignalBlocker block(v);
        v->setRange(0, 0);
        v->setEnabled(false);
    }
    if (QScrollBar* h = splitter->GetHScrollBar(col)) {
        CSeq* song = GetSong();
        QSignalBlocker block(h);
        // Now may have taken the left time past the song's end: the bar still shows where it is.
        h->setRange(0, std::max(m_zoom.ScrollMax(song ? song->GetEndTime() : 0), m_zoom.ScrollPos()));
        h->setValue(m_zoom.ScrollPos());
    }
}

bool CTimeRulerView::OnScroll(unsigned code, int pos, bool doScroll)
{
    // The low byte carries the horizontal code; callers here put SB_NONE into the byte above it
    // for the vertical direction.
    const unsigned h = code & 0xFF;
    if (h > 7)
        return false;
    CSeq* song = GetSong();
    if (!m_zoom.Scroll(h, pos, song ? song->GetEndTime() : 0))
        return false;
    if (doScroll) {
        update();
        int col = 0;
        if (CSplitterWnd* splitter = GetSplitter(nullptr, &col))
            if (QScrollBar* bar = splitter->GetHScrollBar(col)) {
                QSignalBlocker block(bar);
                // Qt clamps setValue to the range, so the maximum has to grow first when the view
                // has scrolled past it.
                if (m_zoom.ScrollPos() > bar->maximum())
                    bar->setMaximum(m_zoom.ScrollPos());
                bar->setValue(m_zoom.ScrollPos());
            }
    }
    return true;
}

void CTimeRulerView::OnSize(int cx, int cy)
{
    CWnd::OnSize(cx, cy);
    m_zoom.SetClientWidth(cx);
    UpdateScrollBar();
}

bool CTimeRulerView::LoopOn() const
{
    return IsRulerLoopOn(GetSong());
}

// Chooses which measures get a number, so that neighbouring numbers do not collide, and returns
// their ticks and pixel edges up to rightTime. The result is empty without a meter map.
std::vector<CTimeRulerView::SMeasureLabel> CTimeRulerView::LayoutMeasureLabels(int32_t rightTime) const
{
    std::vector<SMeasureLabel> labels;
    CSeq* song = GetSong();
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map)
        return labels;
    const int p = std::max(TicksToPixels(4 * GetTickUnit()), 1);
    const int d = ZerosWidth(4);
    // A measure is estimated as four tick units wide. With p = 10 pixels and d = 28 for four
    // digits, the step is 38 / 10 = 3, so every third measure is numbered.
    const int step = std::max((p + d) / p, 1);
    // Starts on a multiple of the step counted from measure 1, so the same measures keep their
    // numbers while scrolling: with step 3 and measure 8 at the left edge, 3 x (7 / 3) + 1 = 7.
    int m = step * ((map->MeasureAt(GetLeftTime()) - 1) / step) + 1;
    int32_t start = map->MBTToTicks(m, 1, 0);
    if (start < 0)
        return labels;
    while (start < rightTime) {
        const int32_t next = map->MBTToTicks(m + step, 1, 0);
        if (next <= start)
            break;  // the map cannot go further
        labels.push_back({m, start, XOf(start), XOf(next), step});
        m += step;
        start = next;
    }
    return labels;
}

void CTimeRulerView::CheckMeasuredFont() const
{
    const QFont& font = CInterfaceFont::Normal();
    // Widths hold for one font, so a changed interface font empties both caches; the size limit
    // keeps the number cache from growing without end.
    if (!m_zerosMeasured || font != m_zerosFont || m_numberWidths.size() > 100000) {
        m_zerosMeasured = true;
        m_zerosFont = font;
        m_zerosWidth.fill(-1);
        m_numberWidths.clear();
    }
}

int CTimeRulerView::ZerosWidth(int count) const
{
    CheckMeasuredFont();
    // count is used directly as an index into m_zerosWidth, so it must lie inside that array; -1
    // marks a width not yet measured.
    int& width = m_zerosWidth[size_t(count)];
    if (width < 0)
        width = QFontMetrics(m_zerosFont).horizontalAdvance(QString(count, QLatin1Char('0')));
    return width;
}

int CTimeRulerView::NumberWidth(int measure) const
{
    CheckMeasuredFont();
    auto known = m_numberWidths.find(measure);
    if (known == m_numberWidths.end())
        known = m_numberWidths.insert(measure, QFontMetrics(m_zerosFont).horizontalAdvance(QString::number(measure)));
    return *known;
}

void CTimeRulerView::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    CDC dc(painter);
    OnDraw(dc, e->rect());
}

// Paints from back to front within the clip box: background, markers, loop and punch points,
// measures, then the inverted parts. The inversions must stay last, because they act on the pixels
// already there.
void CTimeRulerView::OnDraw(CDC& dc, const QRect& clip)
{
    const int H = RowHeight(), W = FlagWidth();
    const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const CRect box(clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height());
    dc.FillSolidRect(box, face);
    CSeq* song = GetSong();
    if (!song)
        return;
    const int32_t left = GetLeftTime();
    // Ticks at the right edge of the clip box, not of the window, so a narrow repaint stops early.
    const int32_t right = PixelsToTicks(box.right) + left;
    // Loop and punch marks reach up to a flag's width left of their time.
    const int32_t marksRight = PixelsToTicks(box.right + W) + left;
    QPainter& p = dc.Painter();
    // The line of a mark starts at half the marker row and runs down through the time row, cut to
    // the clip box.
    auto markLine = [&](int x, COLORREF c) {
        dc.FillSolidRect(CRect(x, std::max(box.top, H / 2), x + 1, box.bottom), c);
    };
    auto triangle = [&](QPoint a, QPoint b, QPoint c, COLORREF color) {
        p.save();
        p.setPen(QPen(ToQColor(color), 1));
        p.setBrush(ToQColor(color));
        p.drawPolygon(QPolygon({a, b, c}));
        p.restore();
    };

    // Markers from the last one at or before the left edge.
    if (CMarkerList* markers = song->GetMarkers(); markers && markers->GetCount() > 0) {
        dc.SelectFont(CInterfaceFont::Normal());
        const QFontMetrics names(CInterfaceFont::Normal());
        dc.SetTextColor(kMarkerColor);
        dc.SetBkColor(face);
        dc.SetBkMode(OPAQUE);
        for (int i = markers->IndexAtTick(left); i < markers->GetCount(); ++i) {
            const CMarker& marker = markers->GetEntry(i);
            const int32_t t = markers->GetTime(marker);
            // Markers are in time order, so the rest lie further right.
            if (t > right)
                break;
            const int x = XOf(t);
            const QString name = QString::fromUtf8(marker.GetName());
            // Left of the clip box only a name may still reach into it.
            if (x + 5 * W / 4 < box.left && x + 5 * W / 4 + names.horizontalAdvance(name) < box.left)
                continue;
            dc.FillSolidRect(CRect(x, H / 4, x + W, 3 * H / 4), kMarkerColor);
            dc.TextOut(x + 5 * W / 4, 1, name);
            markLine(x, kMarkerColor);
        }
    }

    // The height of the triangle's tip: with H = 16 the flag spans 4 to 12 and the tip is at 8.
    const int mid = H / 4 + (3 * H / 4 - H / 4) / 2;
    if (LoopOn()) {
        const CSeq::Loop& loop = song->GetLoop();
        if (left <= loop.start && loop.start <= marksRight) {
            const int x = XOf(loop.start);
            triangle({x, H / 4}, {x, 3 * H / 4}, {x + W, mid}, kLoopColor);
            markLine(x, kLoopColor);
        }
        // The end flag points left and the start flag points right, so both lie inside the loop.
        // The hit ranges in HitLoopEnd do not follow this shape exactly.
        if (left <= loop.end && loop.end <= marksRight) {
            const int x = XOf(loop.end);
            triangle({x, H / 4}, {x, 3 * H / 4}, {x - W, mid}, kLoopColor);
            markLine(x, kLoopColor);
        }
    }

    const IPlayTransport& transport = ViewTransport(m_doc);
    if (transport.IsAutoPunch()) {
        const int32_t in = transport.GetPunchIn(), out = transport.GetPunchOut();
        if (left <= in && in <= marksRight) {
            const int x = XOf(in);
            // Punch-in points down and punch-out points up, each centred on its time, unlike the
            // loop flags.
            triangle({x, 13 * H / 16}, {x - W / 2, H / 4}, {x + W - W / 2, H / 4}, kPunchColor);
            markLine(x, kPunchColor);
        }
        if (left <= out && out <= marksRight) {
            const int x = XOf(out);
            triangle({x, H / 4}, {x - W / 2, 13 * H / 16}, {x + W - W / 2, 13 * H / 16}, kPunchColor);
            markLine(x, kPunchColor);
        }
    }

    // The time row: a raised box for each labelled measure, ticks at the measures between.
    dc.SelectFont(CInterfaceFont::Normal());
    dc.SetTextColor(text);
    dc.SetBkColor(face);
    dc.SetBkMode(TRANSPARENT);
    CMeterKeyMap* map = song->GetMeterKeyMap();
    const int longestNumber = ZerosWidth(7);
    for (const SMeasureLabel& label : LayoutMeasureLabels(right)) {
        // A number may run past its box; none is longer than seven digits.
        if (label.right < box.left && label.x + 1 + longestNumber < box.left)
            continue;
        dc.Draw3dRect(CRect(label.x, H, label.right, 2 * H), hilite, shadow);
        // Its number only where it reaches the area painted (the play line's strip is mostly not).
        if (label.x + 1 < box.right && label.x + 1 + NumberWidth(label.measure) > box.left)
            dc.TextOut(label.x + 1, H, QString::number(label.measure));
        // With step 3 the box of measure 4 gets ticks at 5 and 6; with step 1 there are none.
        for (int m = label.measure + 1; m < label.measure + label.step && map; ++m) {
            const int x = XOf(map->MBTToTicks(m, 1, 0));
            dc.FillSolidRect(CRect(x, H + H / 2, x + 1, 2 * H), shadow);
        }
    }

    // The selected time range, unless a drag of this ruler draws its own band.
    if (m_dragMode != dragTimeRange && m_doc) {
        if (CTrkEvtSelection* sel = m_doc->GetSelection()) {
            // A range that begins left of the window is inverted from the edge on; one that ends
            // there gives x2 <= x1 and draws nothing.
            const int x1 = TicksToPixels(std::max<int32_t>(0, sel->GetFrom() - left));
            const int x2 = TicksToPixels(sel->GetThru() - left);
            if (x2 > x1)
                dc.InvertRect(CRect(x1, H, x2, 2 * H));
        }
    }
    // Drag feedback, inverted over what is drawn.
    if (m_dragMode == dragTimeRange) {
        // The drag may run in either direction, so anchor and edge are put in order first.
        const int a = std::min(m_bandAnchor, m_bandEdge), b = std::max(m_bandAnchor, m_bandEdge);
        const int x1 = XOf(m_snap.SnapTime(TimeAt(a))), x2 = XOf(m_snap.SnapTime(TimeAt(b)));
        if (x2 > x1)
            dc.InvertRect(CRect(x1, H, x2, 2 * H));
    }
    if (m_dragLineShown)
        dc.InvertRect(CRect(m_lastDragX, 0, m_lastDragX + 1, 2 * H));
    // The Now line.
    const int32_t now = GetShownNow();
    // The same inclusive range that OnUpdate uses to decide whether the old line was visible; the
    // two must agree or a stale line would stay on screen.
    if (left <= now && now <= left + m_zoom.VisibleLength()) {
        const int x = XOf(now);
        dc.InvertRect(CRect(x, 0, x + 1, height()));
    }
}

void CTimeRulerView::InvalidateColumn(int x)
{
    update(x, 0, 1, height());
}

void CTimeRulerView::InvalidateTimeRowSpan(int x1, int x2)
{
    const int H = RowHeight();
    if (x2 < x1)
        std::swap(x1, x2);
    // One pixel more than the difference, so that the column at x2 is repainted too.
    update(x1, H, x2 - x1 + 1, H);
}

// Has to derive its edges just as OnDraw does. OnMouseMove calls it before and after changing
// m_bandEdge, to cover both the old and the new band.
void CTimeRulerView::InvalidateBand()
{
    const int a = std::min(m_bandAnchor, m_bandEdge), b = std::max(m_bandAnchor, m_bandEdge);
    InvalidateTimeRowSpan(XOf(m_snap.SnapTime(TimeAt(a))), XOf(m_snap.SnapTime(TimeAt(b))));
}

// Index of the marker under pt, or -1. The area of a marker begins at its time and reaches two
// flag widths to the right, so the start of its name can be grabbed as well.
int CTimeRulerView::HitMarker(QPoint pt) const
{
    CSeq* song = GetSong();
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    const int32_t time = TimeAt(pt.x());
    if (!markers || pt.x() < 0 || !m_zoom.IsInView(time))
        return -1;
    const int32_t width = PixelsToTicks(2 * FlagWidth());
    for (int i = 0; i < markers->GetCount(); ++i) {
        const int32_t t = markers->GetTime(markers->GetEntry(i));
        if (t > time)
            break;
        // Where areas overlap, the later marker wins: with markers at 0 and 100, a width of 150
        // and the mouse at 120, the first one passes this test but IndexAtTick returns the second.
        if (time <= t + width)
            return markers->IndexAtTick(time);
    }
    return -1;
}

int CTimeRulerView::HitLoopEnd(QPoint pt) const
{
    if (!LoopOn())
        return 0;
    const CSeq::Loop& loop = GetSong()->GetLoop();
    const int32_t time = TimeAt(pt.x()), w = PixelsToTicks(2 * FlagWidth());
    // With w = 200, a loop from 1000 to 2000 is grabbed by its start at 1000-1200 and by its end
    // at 1900-2100. The start is tested first and wins in a very short loop.
    if (time >= loop.start && time <= loop.start + w)
        return 1;
    if (time >= loop.end - w / 2 && time <= loop.end + w / 2)
        return 2;
    return 0;
}

int CTimeRulerView::HitPunchEnd(QPoint pt) const
{
    const IPlayTransport& transport = ViewTransport(m_doc);
    if (!transport.IsAutoPunch())
        return 0;
    const int32_t time = TimeAt(pt.x()), w = PixelsToTicks(FlagWidth());
    // One flag width to either side; punch-in is tested first, so it wins when both points are
    // close together.
    if (time >= transport.GetPunchIn() - w && time <= transport.GetPunchIn() + w)
        return 1;
    if (time >= transport.GetPunchOut() - w && time <= transport.GetPunchOut() + w)
        return 2;
    return 0;
}

// Called for Ctrl going down or up as well as for moves, so the cursor changes between copying and
// moving while the mouse rests. A grabbed index of -1 is a new marker and shows the copy cursor.
void CTimeRulerView::UpdateDragCursor(bool ctrlDown)
{
    if (m_dragMode == dragMarkerPressed || m_dragMode == dragMarker)
        setCursor(ctrlDown || m_grabbedMarker < 0 ? m_cursorMarkerCopy : m_cursorMarkerDrag);
}

void CTimeRulerView::NotifySelectionChanged()
{
    if (m_doc && m_doc->GetSelectionHolder())
        m_doc->GetSelectionHolder()->NotifyChanged(nullptr);
}

void CTimeRulerView::SelectSingleViewTrack()
{
    std::vector<int> tracks;
    // Acts only if the track source names exactly one track; otherwise the selected tracks stay as
    // they are.
    if (!m_doc || !m_trackSource || !m_trackSource(tracks) || tracks.size() != 1)
        return;
    if (CTrkEvtSelection* sel = m_doc->GetSelection()) {
        sel->SelectNone();
        sel->SelectTrack(tracks.front(), true);
    }
}

void CTimeRulerView::OnLButtonDown(unsigned flags, QPoint pt)
{
    CWnd::OnLButtonDown(flags, pt);
    CSeq* song = GetSong();
    // A further press during a drag is ignored, so it cannot replace the drag's state.
    if (!song || m_captured)
        return;
    const int H = RowHeight();
    if (pt.y() >= H && pt.y() < 2 * H) {
        const int32_t t = m_snap.SnapTime(TimeAt(pt.x()));
        if (flags & (MK_SHIFT | MK_CONTROL)) {
            CTrkEvtSelection* sel = m_doc->GetSelection();
            if (!sel)
                return;
            SelectSingleViewTrack();
            const int32_t from = sel->GetFrom(), thru = sel->GetThru();
            // Moves the end nearer to t: for 1000 to 3000 the middle is 2000, so t = 1500 gives
            // 1500-3000 and t = 2500 gives 1000-2500. The sum is formed in 64 bits because two
            // large times could overflow 32.
            if ((int64_t(from) + thru) / 2 >= t)
                sel->SelectTimeRange(t, thru);
            else
                sel->SelectTimeRange(from, t);
            NotifySelectionChanged();
            update(0, H, width(), H);
            return;
        }
        update(0, H, width(), H);  // the range's inversion gives way to the band
        m_dragMode = dragTimeRange;
        // The band is kept in pixels, so AutoScroll must shift the anchor whenever the view moves
        // beneath it.
        m_bandAnchor = m_bandEdge = XOf(t);
        m_captured = true;
        // With the focus here, Ctrl and Escape reach the ruler during the drag, and losing it ends
        // the drag in OnKillFocus.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (pt.y() >= 0 && pt.y() < H) {
        const bool ctrl = flags & MK_CONTROL;
        // The order settles overlaps: marker, then loop end, then punch end. On an empty spot Ctrl
        // starts a new marker, and a plain press selects the region at once without starting a
        // drag.
        if (int i = HitMarker(pt); i >= 0) {
            m_grabbedMarker = i;
            m_dragMode = dragMarkerPressed;
        } else if (int end = HitLoopEnd(pt); end) {
            m_grabbedEnd = end;
            m_dragMode = dragLoopPressed;
        } else if (int punch = HitPunchEnd(pt); punch) {
            m_grabbedEnd = punch;
            m_dragMode = dragPunchPressed;
        } else if (ctrl) {
            m_grabbedMarker = -1;
            m_dragMode = dragMarkerPressed;
        } else {
            SelectRegion(TimeAt(pt.x()));
            return;
        }
        m_captured = true;
        setFocus(Qt::MouseFocusReason);
        // m_pressX stays fixed and serves to tell a click from a drag; m_lastDragX follows the
        // line.
        m_pressX = m_lastDragX = pt.x();
        const bool copy = m_dragMode == dragMarkerPressed && (ctrl || m_grabbedMarker < 0);
        setCursor(copy ? m_cursorMarkerCopy : m_cursorMarkerDrag);
    }
}

int CTimeRulerView::DragLineX(int x) const
{
    if (!m_snap.IsEnabled())
        return x;
    // Snapping may land left of the window, so the line is held at the edge.
    return std::max(XOf(m_snap.SnapTime(TimeAt(x))), 0);
}

// Scrolls one line when x is outside the window, then waits before the next. It returns false when
// the ruler was destroyed during the wait; the caller must then return without touching any
// member.
bool CTimeRulerView::AutoScroll(int x)
{
    unsigned code = SB_NONE;
    // At time 0 there is nothing further left, so no scroll is tried.
    if (GetLeftTime() > 0 && x < 0)
        code = CTimeZoom::kLineLeft;
    else if (x > width())
        code = CTimeZoom::kLineRight;
    if (code == SB_NONE)
        return true;
    bool scrolled = false;
    if (auto* splitter = dynamic_cast<CSplitterWndEx*>(GetSplitter(nullptr, nullptr))) {
        scrolled = splitter->SyncScroll(this, static_cast<int>(code), -1, 0, true);
        UpdateScrollBar();
    }
    else
        scrolled = OnScroll((SB_NONE << 8) | code, 0, true);
    if (!scrolled)
        return true;
    // Scrolling left moves the content right, so the anchor moves by the same number of pixels and
    // keeps its time. m_bandEdge needs no shift, as the caller sets it from the mouse afterwards.
    const int shift = TicksToPixels(GetTickUnit() * m_zoom.GetScrollStep());
    m_bandAnchor += code == CTimeZoom::kLineLeft ? shift : -shift;
    // Moves that arrive while waiting scroll too, but only the outermost one waits.
    if (!m_autoScrollWaiting) {
        // Cleared by Qt when the ruler is deleted, so it can be tested after the wait when this no
        // longer may be used.
        QPointer<CTimeRulerView> alive(this);
        m_autoScrollWaiting = true;
        WaitMouseAutoRepeat(this, this, 100, GetMsecTime());
        if (!alive)
            return false;  // the window went away while the button was held
        m_autoScrollWaiting = false;
    }
    return true;
}

void CTimeRulerView::OnMouseMove(unsigned flags, QPoint pt)
{
    CWnd::OnMouseMove(flags, pt);
    const int H = RowHeight();
    if (!m_captured) {
        if (pt.y() >= 0 && pt.y() < H && GetSong())
            setCursor(HitMarker(pt) >= 0 || HitLoopEnd(pt) || HitPunchEnd(pt) ? m_cursorMarkerMove
                                                                             : m_cursorTabletop);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    switch (m_dragMode) {
    case dragTimeRange:
        // Invalidates the band as it was drawn, before scrolling or the new edge changes what it
        // is computed from.
        InvalidateBand();
        if (!AutoScroll(pt.x()))
            return;
        m_bandEdge = pt.x();
        InvalidateBand();
        return;
    case dragMarkerPressed:
        UpdateDragCursor(flags & MK_CONTROL);
        // Below three pixels it is still a click, so a slight tremor of the hand does not move a
        // marker.
        if (std::abs(pt.x() - m_pressX) < 3)
            return;
        m_dragMode = dragMarker;
        break;
    case dragLoopPressed:
    case dragPunchPressed:
        setCursor(m_cursorMarkerDrag);
        if (std::abs(pt.x() - m_pressX) < 3)
            return;
        // From here on the release counts as a drop; the same move goes on to draw the first drag
        // line.
        m_dragMode = m_dragMode == dragLoopPressed ? dragLoop : dragPunch;
        break;
    case dragMarker:
    case dragLoop:
    case dragPunch:
        break;
    default:
        return;
    }
    // The old line is invalidated before AutoScroll, while m_lastDragX still names its column.
    if (m_dragLineShown)
        InvalidateColumn(m_lastDragX);
    if (!AutoScroll(pt.x()))
        return;
    m_lastDragX = DragLineX(std::max(0, pt.x()));
    m_dragLineShown = true;
    InvalidateColumn(m_lastDragX);
}

void CTimeRulerView::OnLButtonUp(unsigned flags, QPoint pt)
{
    CWnd::OnLButtonUp(flags, pt);
    if (!m_captured)
        return;
    const int x = std::max(0, pt.x());
    CSeq* song = GetSong();
    const bool ctrl = flags & MK_CONTROL;
    const int32_t released = m_snap.SnapTime(TimeAt(x));
    switch (m_dragMode) {
    case dragTimeRange: {
        m_bandEdge = pt.x();
        const int a = std::min(m_bandAnchor, m_bandEdge), b = std::max(m_bandAnchor, m_bandEdge);
        const int32_t s = m_snap.SnapTime(std::max<int32_t>(0, GetLeftTime() + PixelsToTicks(a)));
        const int32_t e = m_snap.SnapTime(GetLeftTime() + PixelsToTicks(b));
        // Ended before the selection changes, because OnDraw hides the selected range as long as a
        // range drag is on.
        m_dragMode = dragNone;
        // Both ends on the same grid step mean a click, which sets Now instead of selecting a
        // range.
        if (s == e) {
            if (song && song->GetNow() != s) {
                CPlayPause pause(ViewTransport(m_doc), song);
                song->SetNow(s);
            }
        } else if (CTrkEvtSelection* sel = m_doc ? m_doc->GetSelection() : nullptr) {
            SelectSingleViewTrack();
            // The range stops one tick before the snapped end: a band from 480 to 960 selects 480
            // to 959.
            sel->SelectTimeRange(s, e - 1);
            NotifySelectionChanged();
        }
        update(0, RowHeight(), width(), RowHeight());
        break;
    }
    case dragMarkerPressed:
        // Ctrl-click without a drag adds a marker where the button went down; a plain click on a
        // marker changes nothing.
        if (ctrl || m_grabbedMarker < 0)
            AddMarkerAt(m_snap.SnapTime(TimeAt(m_pressX)));
        break;
    case dragMarker:
        // Ctrl as it is at the release decides between copy and move, whatever it was at the
        // press.
        if (ctrl || m_grabbedMarker < 0)
            AddMarkerAt(released);
        else
            MoveMarkerTo(released);
        break;
    case dragLoop:
        SetLoopEnd(released);
        break;
    case dragPunch:
        SetPunchEnd(released);
        break;
    // Loop and punch ends pressed but not dragged come here and keep their times.
    default:
        break;
    }
    // Comes after the edits, since it clears m_grabbedEnd, which SetLoopEnd and SetPunchEnd read.
    OnCancelMode();
}

// Ends a drag without an edit, for the release, Escape, Delete and the loss of focus alike;
// without a drag it just resets the mode and gives the focus back.
void CTimeRulerView::OnCancelMode()
{
    if (m_captured) {
        // Cleared first, because moving the focus below runs OnKillFocus, which would otherwise
        // call this again.
        m_captured = false;
        if (m_dragMode == dragTimeRange)
            update(0, RowHeight(), width(), RowHeight());
        if (m_dragLineShown) {
            m_dragLineShown = false;
            InvalidateColumn(m_lastDragX);
        }
        m_dragMode = dragNone;
        setCursor(Qt::ArrowCursor);
    }
    m_dragMode = dragNone;
    m_grabbedEnd = 0;
    if (hasFocus()) {
        // The focus goes back to the frame the ruler sits in.
        QWidget* frame = parentWidget();
        // Looks upward for the MDI subwindow; outside one, the direct parent gets the focus.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(w)) {
                frame = w;
                break;
            }
        if (frame)
            frame->setFocus(Qt::OtherFocusReason);
    }
}

bool CTimeRulerView::OnKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control) {
        UpdateDragCursor(true);
    } else if (e->key() == Qt::Key_Delete) {
        // Delete removes the marker under the mouse pointer, since the ruler has no selected
        // marker, so the position is read now.
        const QPoint pt = mapFromGlobal(QCursor::pos());
        if (CSeq* song = GetSong(); song && pt.y() >= 0 && pt.y() < RowHeight())
            if (int i = HitMarker(pt); i >= 0)
                RemoveMarkerUndoable(song, i, nullptr);
        // Done whether or not a marker went: after a removal m_grabbedMarker could name a
        // different marker, so a running drag must not go on.
        OnCancelMode();
    }
    return CWnd::OnKeyDown(e);
}

void CTimeRulerView::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control)
        UpdateDragCursor(false);
    else if (e->key() == Qt::Key_Escape)
        OnCancelMode();
    CWnd::keyReleaseEvent(e);
}

void CTimeRulerView::OnKillFocus()
{
    CWnd::OnKillFocus();
    if (m_captured)
        OnCancelMode();
}

void CTimeRulerView::SelectRegion(int32_t e)
{
    CSeq* song = GetSong();
    CTrkEvtSelection* sel = m_doc ? m_doc->GetSelection() : nullptr;
    int32_t from = 0, thru = 0;
    if (!song || !sel)
        return;
    // Both nonzero results are treated alike; the range returned is selected as it is, without
    // snapping.
    if (!RulerRegionAt(song, e, from, thru)) {
        MessageBeep();
        return;
    }
    sel->SelectTimeRange(from, thru);
    update();
    NotifySelectionChanged();
}

void CTimeRulerView::AddMarkerAt(int32_t t)
{
    // An m_grabbedMarker of -1, set by a Ctrl press on an empty spot, matches no marker, so the
    // new one starts empty instead of as a copy.
    AddRulerMarker(GetSong(), m_grabbedMarker, t, this);
}

void CTimeRulerView::MoveMarkerTo(int32_t t)
{
    MoveRulerMarker(GetSong(), m_grabbedMarker, t);
}

void CTimeRulerView::SetLoopEnd(int32_t t)
{
    SetRulerLoopEnd(GetSong(), m_grabbedEnd, t);
}

void CTimeRulerView::SetPunchEnd(int32_t t)
{
    SetRulerPunchEnd(GetSong(), m_grabbedEnd, t);
}

void CTimeRulerView::contextMenuEvent(QContextMenuEvent* e)
{
    // No menu or dialog may open in the middle of a drag.
    if (m_captured)
        return;
    CSeq* song = GetSong();
    if (!song)
        return;
    const QPoint pt = e->pos();
    if (pt.y() >= 0 && pt.y() < RowHeight()) {
        // On a marker the right button goes straight to its dialog in place of the menu.
        if (int i = HitMarker(pt); i >= 0) {
            EditRulerMarker(song, i, this);
            return;
        }
    }
    ShowRulerMenu(this, e->globalPos());
}

void CTimeRulerView::OnZoomIn()
{
    if (m_zoom.ZoomIn(ShiftHeld()))
        SyncPanes();
    SyncPanes();
}

void CTimeRulerView::OnZoomOut()
{
    if (m_zoom.ZoomOut(ShiftHeld()))
        SyncPanes();
    SyncPanes();
}

void CTimeRulerView::OnSnapToGrid()
{
    // With Shift the dialog opens over the full list and OK also turns snapping on, while Cancel
    // leaves the switch alone; without Shift the command just toggles it.
    if (ShiftHeld()) {
        if (m_snap.RunDialog(-1, -1, &m_snapMoveMode))
            m_snap.Enable(true);
    } else {
        m_snap.Enable(!m_snap.IsEnabled());
    }
}

// With ui set, a command reports its state; with null it is carried out. False for other ids tells
// the caller that the ruler did not take them.
bool CTimeRulerView::OnCmdMsg(int id, CCmdUI* ui)
{
    switch (id) {
    case ID_SNAP_TO_GRID:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_snap.IsEnabled() ? 1 : 0);
        } else {
            OnSnapToGrid();
        }
        return true;
    case ID_ZOOM_IN_H:
        if (ui)
            ui->Enable(m_zoom.CanZoomIn());
        else
            OnZoomIn();
        return true;
    case ID_ZOOM_OUT_H:
        if (ui)
            ui->Enable(m_zoom.CanZoomOut());
        else
            OnZoomOut();
        return true;
    default:
        return false;
    }
}
