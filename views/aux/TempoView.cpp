/*
 * Draws the tempo map as a step line over a grid of times and tempos, and passes mouse, keys,
 * scrolling and hints on to the parts that own the state. The left time belongs to the ruler when
 * there is one, with m_left as the fallback. The vertical axis lives in m_graph, and a change to
 * it must be followed by TempoAxisChanged, or the scroll bar and the scale fall behind. Mouse
 * events go to the current tool, which answers through the feedback, the band range and the
 * capture flag. The steps are read from the map at each paint, so most hints only ask for a
 * repaint.
 */
#include "views/aux/TempoView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "views/aux/TempoLabelView.h"
#include "views/aux/TempoTexts.h"
#include "views/aux/TempoTools.h"
#include "views/aux/TempoViewFrame.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/timeline/ScreenColors.h"
#include "views/timeline/TimeRulerView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

namespace {

// Translates Qt's state into the MK_ bits the tools test. On a release, buttons() no longer holds
// the button that went up, so MK_LBUTTON is clear by then.
unsigned Flags(const QMouseEvent* e)
{
    unsigned flags = 0;
    if (e->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The pair the readout shows, one for every tempo view.
int32_t g_shownTime = INT32_MIN;
// INT32_MIN lies outside the axis, so the first pointer move fills the readout.
int g_shownTempo = INT32_MIN;

} // namespace

CTempoView::CTempoView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The readout and the tool's cursor follow the pointer with no button held, which needs
    // tracking.
    setMouseTracking(true);
    // OnDraw fills the whole exposed area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (CSeq* song = GetSong()) {
        m_left = m_now = song->GetNow();
        m_timebase = std::max(1, song->GetTimebase());
    }
    m_tool = std::make_unique<CGridToolSelect>();
}

// Defined here, where TempoTools.h is included, so that destroying m_tool sees the complete tool
// type.
CTempoView::~CTempoView() = default;

CSeq* CTempoView::GetSong() const
{
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

CTempoMap* CTempoView::GetTempoMap() const
{
    CSeq* song = GetSong();
    return song ? song->GetTempoMap() : nullptr;
}

int32_t CTempoView::GetLeftTime() const
{
    return m_ruler ? m_ruler->GetLeftTime() : m_left;
}

int32_t CTempoView::PixelsToTicks(int32_t pixels) const
{
    // Without a ruler one pixel counts as one tick, so the conversions also work before
    // OnInitialUpdate has found the ruler.
    return m_ruler ? m_ruler->PixelsToTicks(pixels) : pixels;
}

int32_t CTempoView::TicksToPixels(int32_t ticks) const
{
    return m_ruler ? m_ruler->TicksToPixels(ticks) : ticks;
}

int32_t CTempoView::TimeAtX(int x) const
{
    // Points left of the pane read as its left edge, so a drag outside gives no time before the
    // left time.
    return GetLeftTime() + PixelsToTicks(std::max(x, 0));
}

// --- tempo axis ------------------------------------------------------------------------------

void CTempoView::TempoAxisChanged()
{
    // The scale keeps its own copy of the top tempo but reads the zoom from m_graph when it
    // paints, so it needs both the new top and a repaint.
    UpdateVScrollBar();
    update();
    if (m_frame)
        if (CTempoLabelView* scale = m_frame->GetLabelPane()) {
            scale->SetTopTempo(m_graph.GetTop());
            scale->update();
        }
}

bool CTempoView::SetVerticalZoom(int zoom)
{
    if (!m_graph.SetVerticalZoom(zoom, height()))
        return false;
    TempoAxisChanged();
    return true;
}

void CTempoView::CenterOnTempo(int tempo)
{
    m_graph.CenterOnTempo(tempo, height());
    TempoAxisChanged();
}

bool CTempoView::ZoomToTempoRange(int top, int bottom, int bandTop, int bandBottom)
{
    if (!m_graph.ZoomToTempoRange(top, bottom, bandTop, bandBottom))
        return false;
    TempoAxisChanged();
    if (m_frame)
        m_frame->SetVerticalZoomPos(m_graph.GetZoom(), false);
    return true;
}

bool CTempoView::PopZoomHistory()
{
    if (!m_graph.PopHistory())
        return false;
    TempoAxisChanged();
    if (m_frame)
        m_frame->SetVerticalZoomPos(m_graph.GetZoom(), false);
    return true;
}

void CTempoView::OnZoomIn(bool shift)
{
    const int zoom = CTempoGraph::ZoomInStep(m_graph.GetZoom(), shift);
    // At the end of the zoom range the step gives the same zoom back; then, or when the zoom is
    // refused, the frame's zoom control is left as it is.
    if (zoom != m_graph.GetZoom() && SetVerticalZoom(zoom) && m_frame)
        m_frame->SetVerticalZoomPos(zoom, true);
}

void CTempoView::OnZoomOut(bool shift)
{
    const int zoom = CTempoGraph::ZoomOutStep(m_graph.GetZoom(), shift);
    if (zoom != m_graph.GetZoom() && SetVerticalZoom(zoom) && m_frame)
        m_frame->SetVerticalZoomPos(zoom, true);
}

void CTempoView::UpdateVScrollBar()
{
    QScrollBar* bar = m_frame && m_frame->GetSplitter() ? m_frame->GetSplitter()->GetVScrollBar(1) : nullptr;
    if (!bar)
        return;
    const int page = m_graph.Page(height());
    // Without this the new range and value would emit valueChanged, as if the user had moved the
    // bar.
    QSignalBlocker block(bar);
    // The bar counts down from the top of the axis. A pane 200 high at zoom 50 has a page of
    // 10000, so the range is 0..15000, and a top tempo of 18000 sits at 7000.
    bar->setRange(0, std::max(0, CTempoGraph::kTop - page));
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, page / 5));
    bar->setValue(CTempoGraph::kTop - m_graph.GetTop());
}

void CTempoView::MoveNowLine(int32_t t)
{
    const int32_t left = GetLeftTime();
    const int32_t right = left + PixelsToTicks(width());
    // Only the pixel columns of the old and the new line are repainted. The old one has to be
    // marked before m_now is overwritten, or it would stay on screen.
    if (m_now >= left && m_now < right)
        update(QRect(XOfTime(m_now), 0, 1, height()));
    if (t >= left && t < right)
        update(QRect(XOfTime(t), 0, 1, height()));
    m_now = t;
}

// --- tools -----------------------------------------------------------------------------------

int CTempoView::GetToolType() const
{
    return m_tool ? m_tool->GetType() : 0;
}

void CTempoView::SelectToolType(int type)
{
    // The old tool goes first; a new one that cannot be had leaves the view without a tool.
    m_tool.reset();
    switch (type) {
    case kToolDraw: m_tool.reset(new (std::nothrow) CTempoToolFreeDraw); break;
    case kToolErase: m_tool.reset(new (std::nothrow) CTempoToolErase); break;
    case kToolLine: m_tool.reset(new (std::nothrow) CTempoToolLineDraw); break;
    default: m_tool.reset(new (std::nothrow) CGridToolSelect); break;
    }
    if (m_tool && m_tool->GetCursor())
        setCursor(*m_tool->GetCursor());
}

void CTempoView::SetLasso(bool on)
{
    if (on == m_lassoMode)
        return;
    if (on) {
        // Read before SelectToolType replaces the tool, so that the end of the lasso can bring it
        // back; a view without a tool gets select.
        m_savedTool = GetToolType() ? GetToolType() : kToolSelect;
        SelectToolType(kToolSelect);
        m_lassoMode = true;
        m_lassoDirection = 0;
    } else {
        m_lassoMode = false;
        SelectToolType(m_savedTool);
    }
    if (m_frame)
        m_frame->UpdateToolButtons();
}

void CTempoView::SetFeedback(const SFeedback& feedback)
{
    // The old area is included so that the repaint wipes the previous band or line.
    const QRegion dirty = FeedbackArea(m_feedback) + FeedbackArea(feedback);
    m_feedback = feedback;
    update(dirty);
}

void CTempoView::AddFeedbackBar(const QRect& bar, const QColor& color)
{
    // Bars pile up over a drag instead of replacing each other; the first one clears any other
    // kind of feedback.
    if (m_feedback.kind != SFeedback::kBars) {
        SetFeedback({});
        m_feedback.kind = SFeedback::kBars;
    }
    m_feedback.color = color;
    m_feedback.bars.push_back(bar);
    update(bar);
}

QRegion CTempoView::FeedbackArea(const SFeedback& f) const
{
    switch (f.kind) {
    case SFeedback::kBand:
        // A lasso draws lines or marks at the pane's edges, so the whole pane is dirty. A plain
        // band needs its own rectangle and 3 pixels more for the pen.
        if (f.lassoDirection >= 0)
            return QRegion(rect());
        return QRegion(f.band.normalized().adjusted(-3, -3, 3, 3));
    case SFeedback::kLine:
        return QRegion(QRect(f.line.p1(), f.line.p2()).normalized().adjusted(-3, -3, 3, 3));
    case SFeedback::kBars: {
        QRegion r;
        for (const QRect& bar : f.bars)
            r += bar;
        return r;
    }
    default:
        return QRegion();
    }
}

bool CTempoView::ShowPointerReadout(int x, int y)
{
    const int32_t t = TimeAtX(x);
    const int v = m_graph.TempoAt(y);
    if (t == g_shownTime && v == g_shownTempo)
        return false;
    g_shownTime = t;
    g_shownTempo = v;
    std::string text = TempoTimeText(GetSong(), t) + "\n";
    // In the grey band the tempo is left blank, but the newline before it keeps the text at two
    // lines.
    if (v >= kGreyBelow)
        text += TempoValueText(v);
    if (m_frame)
        m_frame->SetReadoutText(QString::fromStdString(text));
    return true;
}

// --- painting --------------------------------------------------------------------------------

void CTempoView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setClipRegion(e->region());
    OnDraw(p, e->rect());
}

void CTempoView::DrawGrid(QPainter& p, const QRect& clip, int32_t left, int32_t right)
{
    // The band below the lowest tempo a user can set.
    const int greyTop = std::max(clip.top(), m_graph.YOf(kGreyBelow));
    const int greyBottom = std::min(clip.bottom(), m_graph.YOf(0));
    if (greyBottom >= greyTop)
        p.fillRect(QRect(clip.left(), greyTop, clip.width(), greyBottom - greyTop + 1), QColor(192, 192, 192));
    p.setPen(GetRulesPen());
    const int u = m_graph.GetZoom();
    const int unit = CTempoGraph::kLabelStep * u;
    // Lines stand on multiples of unit, starting with the highest one not above the top. At zoom
    // 50 unit is 1000, so a top of 18300 puts 18000 at row 300 / 50 = 6 and 17000 at row 26.
    int value = m_graph.GetTop() - m_graph.GetTop() % unit;
    for (int y = (m_graph.GetTop() % unit) / u; value >= kGreyBelow && y <= clip.bottom();
         y += CTempoGraph::kLabelStep, value -= unit)
        if (y >= clip.top())
            p.drawLine(clip.left(), y, clip.right(), y);
    // The loop above ends at kGreyBelow, so the line at tempo 0 is drawn on its own.
    const int zeroY = m_graph.YOf(0);
    if (zeroY >= clip.top() && zeroY <= clip.bottom())
        p.drawLine(clip.left(), zeroY, clip.right(), zeroY);
    CSeq* song = GetSong();
    CMeterKeyMap* meters = song ? song->GetMeterKeyMap() : nullptr;
    if (!meters)
        return;
    // The search starts one tick early, so that a beat or measure exactly at the left edge is
    // drawn too. At time 0 there is no earlier tick, and the lambda sets 0 itself.
    const int32_t from = left <= 0 ? 0 : left - 1;
    auto lines = [&](bool measures) {
        int32_t t = measures ? meters->NextMeasureStart(from) : meters->NextBeatStart(from);
        if (left <= 0 && from == 0)
            t = 0;
        while (t <= right) {
            const int x = XOfTime(t);
            p.drawLine(x, clip.top(), x, clip.bottom());
            const int32_t next = measures ? meters->NextMeasureStart(t) : meters->NextBeatStart(t);
            // Without a later start the loop would never end.
            if (next <= t)
                break;
            t = next;
        }
    };
    // Beat lines are dropped when a pixel covers more than an eighth of the timebase: with 480,
    // above 60 ticks per pixel.
    if (m_timebase / 8 >= PixelsToTicks(1))
        lines(false);
    p.setPen(GetMajorRulesPen());
    // Measures come last, so their pen covers the beat line at the same place.
    lines(true);
}

std::vector<CTempoView::SStep> CTempoView::VisibleSteps() const
{
    std::vector<SStep> out;
    const CTempoMap* map = GetTempoMap();
    if (!map)
        return out;
    const int32_t left = GetLeftTime();
    const int32_t right = left + PixelsToTicks(width());
    // Starts with the change in force at the left edge, placed at x 0 even if its tick lies
    // further left. The first change past the right edge is included, so the last visible step has
    // an end.
    for (int i = map->IndexAtTick(left); i < map->GetCount(); ++i) {
        const TempoEntry& e = map->GetEntry(i);
        const int x = e.tick <= left ? 0 : XOfTime(e.tick);
        out.push_back({e.tick, e.tempo, x, m_graph.YOf(e.tempo)});
        if (e.tick > right)
            break;
    }
    return out;
}

void CTempoView::DrawSteps(QPainter& p, int32_t left, int32_t right)
{
    const CTempoMap* map = GetTempoMap();
    if (!map)
        return;
    p.setPen(QPen(ToQColor(GetScreenColor(scValues)), 2));
    // The tempo in force at the left edge is drawn from x 0, even when its change lies before the
    // pane.
    int i = map->IndexAtTick(left);
    int y = m_graph.YOf(map->GetEntry(i).tempo);
    // A change exactly at the left edge has no riser to show it, so a small black block marks it.
    if (map->GetEntry(i).tick == left)
        p.fillRect(QRect(QPoint(-1, y - 1), QPoint(2, y + 2)), Qt::black);
    int x = 0;
    const int w = width();
    for (++i; i < map->GetCount(); ++i) {
        const TempoEntry& e = map->GetEntry(i);
        const int nx = std::min(XOfTime(e.tick), w);
        p.drawLine(x, y, nx, y);
        const int ny = m_graph.YOf(e.tempo);
        p.drawLine(nx, y, nx, ny);
        x = nx;
        y = ny;
        // This change has already closed the last visible step, so the rest of the map need not be
        // walked.
        if (e.tick > right)
            return;
    }
    // No change follows up to the right edge, so the last tempo holds to the end of the pane.
    p.drawLine(x, y, w, y);
}

void CTempoView::OnDraw(QPainter& p, const QRect& area)
{
    p.fillRect(area, ToQColor(GetScreenColor(scWindowBackground)));
    const int32_t left = GetLeftTime();
    const int32_t right = left + PixelsToTicks(width());
    QRect clip = area;
    // The grid and the selection end one row below tempo 0: a top of 10000 at zoom 50 puts tempo 0
    // at row 200 and the clip's end at 201.
    clip.setBottom(std::min(clip.bottom(), m_graph.GetTop() / m_graph.GetZoom() + 1));
    if (!clip.isEmpty()) {
        DrawGrid(p, clip, left, right);
        DrawSteps(p, left, right);
        // The selection: the band's range while the select tool drags, else the document's.
        int32_t from = m_bandFrom, thru = m_bandThru;
        // The empty band is 1..0. Without a selection in the document the pair becomes 1..0 again,
        // fails the test below, and nothing is inverted.
        if (from > thru) {
            CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
            from = selection ? selection->GetFrom() : 1;
            thru = selection ? selection->GetThru() : 0;
        }
        if (from <= thru && thru >= left && from < right) {
            const int x1 = XOfTime(std::max(from, left));
            const int x2 = std::min(XOfTime(thru), width());
            p.save();
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            // Inverting keeps the steps beneath readable. The width is at least 1, so a selection
            // of a single time still shows.
            p.fillRect(QRect(x1, clip.top(), std::max(1, x2 - x1), clip.height()), Qt::black);
            p.restore();
        }
    }
    if (m_now >= left && m_now < right) {
        p.save();
        // Inverted as well, so that the line stands out both from the background and from a
        // selection.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(XOfTime(m_now), 0, 1, height()), Qt::black);
        p.restore();
    }
    PaintFeedback(p);
}

void CTempoView::PaintFeedback(QPainter& p)
{
    const SFeedback& f = m_feedback;
    if (f.kind == SFeedback::kNone)
        return;
    p.save();
    if (f.kind == SFeedback::kBars) {
        for (const QRect& bar : f.bars)
            p.fillRect(bar, f.color);
        p.restore();
        return;
    }
    // XOR with white inverts what lies beneath, so the band or line shows on light and dark parts
    // alike.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setBrush(Qt::NoBrush);
    if (f.kind == SFeedback::kLine) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(f.line);
        p.restore();
        return;
    }
    const QRect r = f.band.normalized();
    p.setPen(QPen(Qt::white, 2, Qt::DotLine));
    // The shape tells which axes will zoom: 2 bounds a span of time, 1 a span of tempos, and 0
    // both, with marks 10 pixels long at the pane's left and top edges.
    switch (f.lassoDirection) {
    case 2:
        p.drawLine(r.left(), 0, r.left(), height());
        p.drawLine(r.right(), 0, r.right(), height());
        break;
    case 1:
        p.drawLine(0, r.top(), width(), r.top());
        p.drawLine(0, r.bottom(), width(), r.bottom());
        break;
    case 0:
        p.drawRect(r);
        p.drawLine(0, r.top(), 10, r.top());
        p.drawLine(0, r.bottom(), 10, r.bottom());
        p.drawLine(r.left(), 0, r.left(), 10);
        p.drawLine(r.right(), 0, r.right(), 10);
        break;
    default:
        p.drawRect(r);
        break;
    }
    p.restore();
}

void CTempoView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    // The page is the height times the zoom, so a new height changes the bar's range.
    UpdateVScrollBar();
}

// --- hints, scrolling, commands --------------------------------------------------------------

void CTempoView::OnInitialUpdate()
{
    // The ruler is fetched before the panes are updated, because from here on it supplies the left
    // time; one that is already set is kept.
    if (m_frame && !m_ruler)
        m_ruler = m_frame->GetTimeRuler();
    if (CSeq* song = GetSong()) {
        m_now = song->GetNow();
        m_timebase = std::max(1, song->GetTimebase());
    }
    if (m_frame)
        m_frame->InitialUpdatePanes();
    TempoAxisChanged();
}

void CTempoView::SetTimeOrigin(int32_t leftTime, int32_t shownNow)
{
    // The left time set here is used only while the view has no ruler, whereas m_now counts in
    // both cases.
    m_left = std::max<int32_t>(0, leftTime);
    m_now = shownNow;
    update();
}

void CTempoView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    // The ruler is no view of the document: it hears the hints through the graph.
    if (m_ruler)
        m_ruler->OnUpdate(sender, hint, arg);
    switch (hint) {
    case hintNow:
        MoveNowLine(static_cast<int32_t>(arg));
        return;
    case hintTimebase: {
        // The hint packs the new timebase into the high 16 bits and the old one into the low. The
        // left time keeps its musical place: from 480 to 960, 1920 becomes 3840. The product is
        // taken in 64 bits, as it can pass 32.
        const int newTb = static_cast<int>((static_cast<uint32_t>(arg) >> 16) & 0xFFFF);
        const int oldTb = static_cast<int>(static_cast<uint32_t>(arg) & 0xFFFF);
        if (newTb > 0 && oldTb > 0) {
            m_left = static_cast<int32_t>(int64_t(newTb) * m_left / oldTb);
            m_timebase = newTb;
        }
        update();
        return;
    }
    case hintMarkers:
    case hintTempoMap:
    case hintMeterKeyMap:
    case hintSelection:
    case hintAudioData:
        update();
        return;
    default:
        return;
    }
}

bool CTempoView::OnScroll(unsigned code, int pos, bool doScroll)
{
    bool moved = false;
    // The low byte is the horizontal code and the next one the vertical. Only 0 to 7 are acted on,
    // so a caller passes 0xFF for the axis that should stay.
    const unsigned h = code & 0xFF, v = (code >> 8) & 0xFF;
    if (h <= 7 && m_ruler) {
        // The ruler owns the left time; it scrolls with the graph's rule.
        moved = m_ruler->OnScroll(h | 0xFF00u, pos, doScroll);
    }
    if (v <= 7) {
        // Scrolled on a copy, so that a call with doScroll false can tell whether the scroll is
        // possible without moving the graph.
        CTempoGraph trial = m_graph;
        if (trial.Scroll(static_cast<int>(v), pos, height())) {
            moved = true;
            if (doScroll) {
                m_graph.SetTop(trial.GetTop());
                TempoAxisChanged();
            }
        }
    }
    // repaint() draws at once instead of waiting for the event loop, so each step of a running
    // drag or a held key is seen.
    if (moved && doScroll)
        repaint();
    return moved;
}

bool CTempoView::OnCmdMsg(int id, CCmdUI* ui)
{
    // The tool commands only pick a type in the switch and share the code after it; the other
    // commands return from inside the switch.
    int type = 0;
    switch (id) {
    case ID_TOOL_SELECT: type = kToolSelect; break;
    case ID_TOOL_DRAW: type = kToolDraw; break;
    case ID_TOOL_DRAW_LINE: type = kToolLine; break;
    case ID_TOOL_ERASE: type = kToolErase; break;
    case ID_STRETCH_AUDIO:
        // Audio does not follow tempo edits: the button does nothing.
        if (ui)
            ui->Enable(true);
        return true;
    case ID_ZOOM_IN_V:
        if (ui)
            ui->Enable(m_graph.GetZoom() > CTempoGraph::kMinZoom);
        else
            OnZoomIn(QApplication::keyboardModifiers() & Qt::ShiftModifier);
        return true;
    case ID_ZOOM_OUT_V:
        if (ui)
            ui->Enable(m_graph.GetZoom() < CTempoGraph::kMaxZoom);
        else
            OnZoomOut(QApplication::keyboardModifiers() & Qt::ShiftModifier);
        return true;
    default:
        return false;
    }
    if (ui) {
        ui->Enable(true);
        ui->SetCheck(GetToolType() == type ? 1 : 0);
    } else {
        SelectToolType(type);
    }
    return true;
}

// --- mouse and keys --------------------------------------------------------------------------

void CTempoView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // Tracked apart from the capture and even without a tool: it lets the right button step
        // the lasso's axes and keeps a release of Z from ending the lasso during a drag.
        m_buttonDown = true;
        if (m_tool)
            m_tool->OnLButtonDown(this, Flags(e), pt);
    } else if (e->button() == Qt::RightButton && m_lassoMode && m_buttonDown && m_tool) {
        m_tool->OnRButtonDown(this, Flags(e), pt);
    }
}

void CTempoView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    ShowPointerReadout(pt.x(), pt.y());
    if (m_tool)
        m_tool->OnMouseMove(this, Flags(e), pt);
}

void CTempoView::mouseReleaseEvent(QMouseEvent* e)
{
    // Only the left button ends a gesture; letting go of the right one after it has stepped the
    // lasso must not.
    if (e->button() != Qt::LeftButton)
        return;
    m_buttonDown = false;
    if (m_tool)
        m_tool->OnLButtonUp(this, Flags(e), e->position().toPoint());
}

void CTempoView::focusOutEvent(QFocusEvent* e)
{
    CView::focusOutEvent(e);
    // A drag whose release went elsewhere is cancelled here. With a button still down the release
    // is yet to come, and a popup takes the focus only for a while.
    if (e->reason() != Qt::PopupFocusReason && m_captured && QApplication::mouseButtons() == Qt::NoButton && m_tool)
        m_tool->OnCancelMode(this);
}

void CTempoView::PostToFrame(int id, int code)
{
    if (!m_frame)
        return;
    QPointer<CTempoViewFrame> frame = m_frame;
    // Queued, so the command runs after the current event has been handled; the QPointer covers a
    // frame deleted in the meantime.
    QMetaObject::invokeMethod(
        m_frame, [frame, id, code] { if (frame) frame->OnCommand(id, code, nullptr); }, Qt::QueuedConnection);
}

bool CTempoView::HandleKey(int key, bool shift, bool down)
{
    // On release only Z matters: letting go ends the lasso it started, unless the left button is
    // still down, when the lasso stays on for that drag.
    if (!down) {
        if (key == Qt::Key_Z && m_lassoByKey) {
            m_lassoByKey = false;
            if (!m_buttonDown && m_lassoMode && m_frame) {
                m_frame->SetLassoCheck(false);
                PostToFrame(ID_LASSO, 0);
            }
            return true;
        }
        return false;
    }
    switch (key) {
    case Qt::Key_Escape:
        if (m_captured && m_tool)
            m_tool->OnLButtonUp(this, CTool::kFlagsCancel, QPoint());
        return true;
    case Qt::Key_Delete:
        // During a drag Delete cancels it as Escape does, since IsCancel accepts both flags.
        // Otherwise it becomes the program's delete command.
        if (m_captured && m_tool)
            m_tool->OnLButtonUp(this, CTool::kFlagsDelete, QPoint());
        else if (IViewHost* host = IViewHost::GetInstalled())
            QMetaObject::invokeMethod(QApplication::instance(), [host] { host->RunCommand(ID_EDIT_DELETE); },
                                      Qt::QueuedConnection);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // The tools hold pixel positions from the press, and a scroll by key would shift the
        // tempos under them.
        if (m_captured) {
            MessageBeep();
            return true;
        }
        const int code = key == Qt::Key_Up ? SB_LINEUP : key == Qt::Key_Down ? SB_LINEDOWN
                       : key == Qt::Key_PageUp ? SB_PAGEUP : key == Qt::Key_PageDown ? SB_PAGEDOWN
                       : key == Qt::Key_Home ? 6 : 7;
        // The horizontal byte is 0xFF, so these keys move only the tempo axis.
        OnScroll(0xFFu | (static_cast<unsigned>(code) << 8), 0, true);
        return true;
    }
    case Qt::Key_G:
        if (m_ruler)
            m_ruler->CenterOnTime(m_ruler->GetShownNow());
        return true;
    case Qt::Key_I:
        PostToFrame(ID_ZOOM_IN_V, 2);
        PostToFrame(ID_ZOOM_IN_H, 2);
        return true;
    case Qt::Key_O:
        PostToFrame(ID_ZOOM_OUT_V, 2);
        PostToFrame(ID_ZOOM_OUT_H, 2);
        return true;
    case Qt::Key_U:
        // Time and tempo each keep their own zoom history, so U takes one step back in both.
        if (m_ruler)
            m_ruler->PopZoomHistory();
        PopZoomHistory();
        return true;
    case Qt::Key_Z:
        // m_lassoByKey stays set until Z is released, so a second press does not send the command
        // again.
        if (!m_lassoByKey) {
            m_lassoByKey = true;
            if (m_frame)
                m_frame->SetLassoCheck(true);
            PostToFrame(ID_LASSO, 0);
        }
        return true;
    default:
        (void)shift;
        return false;
    }
}

void CTempoView::keyPressEvent(QKeyEvent* e)
{
    // The frame's accelerators come first, ahead of the plain keys below.
    if (m_frame && m_frame->TranslateAccelerator(e->key(), e->modifiers()))
        return;
    // Ctrl and Alt keys are the program's (Ctrl+Z is Undo, not the lasso).
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        CView::keyPressEvent(e);
        return;
    }
    // A held Z repeats without effect, while other keys may repeat: holding Down keeps scrolling.
    if (e->isAutoRepeat() && e->key() == Qt::Key_Z)
        return;
    if (!HandleKey(e->key(), e->modifiers() & Qt::ShiftModifier, true))
        CView::keyPressEvent(e);
}

void CTempoView::keyReleaseEvent(QKeyEvent* e)
{
    // Qt also sends releases while a key repeats. They must not reach HandleKey, or a held Z would
    // end its lasso early.
    if (e->isAutoRepeat() || !HandleKey(e->key(), e->modifiers() & Qt::ShiftModifier, false))
        CView::keyReleaseEvent(e);
}
