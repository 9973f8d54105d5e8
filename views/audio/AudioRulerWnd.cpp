/*
 * Paints the ruler and handles its input in two bands split at y = MS: markers above, the scale
 * with its numbers below. paintEvent draws the marks from ScaleMarks over the background, flags
 * and triangles, then inverts the selection and drag ranges over the result, so that order
 * matters. Left presses and moves go to the view under the ruler's mouse source, a press in the
 * scale band taking the same path as one in the pane. MarkerAt tells the Delete key and the right
 * button whether a marker lies under the pointer.
 */
#include "views/audio/AudioRulerWnd.h"

#include "audio/AudDocument.h"
#include "document/TunemillDoc.h"
#include "editing/ModifyMarker.h"
#include "editing/RemoveMarker.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerSteps.h"
#include "views/audio/AudioTool.h"
#include "views/audio/AudioView.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/MarkerDialogHook.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

const int CAudioRulerWnd::kMenuCommands[8] = {ID_INSERT_MARKER,       ID_AUTO_SHUTTLE,    ID_SET_LOOP_POINTS,
                                              ID_SELECT_LOOP_REGION,  ID_RECORD_OPTIONS,  ID_SET_PUNCH_POINTS,
                                              ID_SELECT_PUNCH_REGION, ID_SNAP_PROPERTIES};

namespace {

int RulerLineHeight()
{
    return std::max(8, CInterfaceFont::LineHeight());
}

int RulerCharWidth()
{
    return std::max(1, CInterfaceFont::BoldAvgCharWidth());
}

// A 3-D line: shadow at x, highlight at x + 1 one pixel shorter at both ends.
void RulerLine(QPainter& p, int x, int y0, int y1, const QColor& shadow, const QColor& highlight)
{
    p.setPen(shadow);
    p.drawLine(x, y0, x, y1);
    p.setPen(highlight);
    p.drawLine(x + 1, y0 + 1, x + 1, y1 - 1);
}

} // namespace

CAudioRulerWnd::CAudioRulerWnd(CAudioView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    // Since Qt does not erase an opaque widget, paintEvent fills the exposed rectangle itself.
    // Click focus is needed for the Escape and Delete keys to arrive.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

int CAudioRulerWnd::MarkerAt(int x, int y) const
{
    const CSeq* song = m_view->GetSong();
    const SAudioViewMetrics& m = AudioViewMetrics();
    if (!song || y < 0 || y >= m.MS || !song->GetMarkers() || song->GetMarkers()->GetCount() == 0)
        return -1;
    const CAudioAxis& h = m_view->Horizontal();
    const int32_t t0 = song->SamplesToTicks(h.ToValue(x));
    const int32_t t1 = song->SamplesToTicks(h.ToValue(x + 2 * RulerCharWidth()));
    const CMarkerList& list = *song->GetMarkers();
    for (int i = 0; i < list.GetCount(); ++i) {
        const int32_t mt = list.GetTime(list.GetEntry(i));
        // This relies on entries in time order: later ones start right of the point as well.
        if (mt > t0)
            break;
        // A marker is hit from its own tick up to two character widths to the right. If those are
        // worth 120 ticks, a marker at 960 takes ticks 960 to 1080, and the first match in the
        // list wins.
        if (t0 <= mt + (t1 - t0))
            return i;
    }
    return -1;
}

// Builds the marks from left to right, starting at or before the first visible position of the
// song so that a number cut by the edge is still drawn. MBT marks follow the meter map, while
// samples and SMPTE use steps of fixed size.
std::vector<CAudioRulerWnd::SLabel> CAudioRulerWnd::ScaleMarks() const
{
    std::vector<SLabel> marks;
    const CSeq* song = m_view->GetSong();
    if (!song)
        return marks;
    const CAudioAxis& h = m_view->Horizontal();
    const int width = this->width();
    const SAudioViewMetrics& metrics = AudioViewMetrics();
    auto px = [&](int64_t sample) { return h.ToPixel(sample); };
    if (m_view->GetTimeFormat() == CAudioView::kFormatMbt) {
        CMeterKeyMap* map = song->GetMeterKeyMap();
        if (!map)
            return marks;
        const int32_t S = song->SamplesToTicks(std::max<int64_t>(h.ToValue(0), 0));
        const int32_t T = song->SamplesToTicks(h.ToValue(width)) + 1;
        const int32_t M0 = map->MBTToTicks(map->MeasureAt(S), 1, 0);
        // The first measure's width in pixels picks the layout for the whole ruler, even where
        // later measures differ in length.
        const int w = px(song->TicksToSamples(map->NextMeasureStart(M0))) - px(song->TicksToSamples(M0));
        if (w < 2 * metrics.W5) {
            // With W5 at 40 and measures 15 pixels wide, 80 / 15 puts a number on every 5th
            // measure. A width of 0 counts as 1 to keep the division valid.
            const int n = std::max(1, (2 * metrics.W5) / std::max(w, 1));
            for (int32_t t = M0; t < T;) {
                marks.push_back({px(song->TicksToSamples(t)), QString::number(map->MeasureAt(t)), true});
                int32_t next = t;
                for (int i = 0; i < n; ++i)
                    next = map->NextMeasureStart(next);
                // A map that gives no later start would keep this loop running for ever.
                if (next <= t)
                    break;
                t = next;
            }
        } else {
            int32_t measure = M0;
            for (int32_t t = M0; t < T;) {
                const bool start = t == measure;
                marks.push_back({px(song->TicksToSamples(t)), start ? QString::number(map->MeasureAt(t)) : QString(),
                                 start});
                if (start)
                    measure = map->NextMeasureStart(t);
                // Taking the smaller of next beat and next measure keeps the bar line from being
                // skipped when a beat would reach beyond it; t then equals measure on the next
                // round and the long line is added.
                const int32_t next = std::min(map->NextBeatStart(t), measure);
                if (next <= t)
                    break;
                t = next;
            }
        }
        return marks;
    }
    const bool smpte = m_view->GetTimeFormat() == CAudioView::kFormatSmpte;
    const SAudioRulerSteps steps = smpte ? GetTimeRulerSteps(*song, h.GetZoom(), metrics.LW)
                                         : GetSampleRulerSteps(h.GetZoom());
    const int64_t left = std::max<int64_t>(h.ToValue(0), 0);
    const int64_t right = h.ToValue(width);
    // Rounding down to a multiple keeps the lines on fixed samples while scrolling: with left 2500
    // and a major step of 1000 the marks begin at 2000.
    const int64_t B0 = left / steps.major * steps.major;
    // A major step 200 pixels wide or more gets a label every quarter of it.
    int64_t label = steps.major;
    // At zoom 5 the major step of 1000 samples is 200 pixels wide, so numbers come every 250
    // samples.
    if (px(B0 + steps.major) - px(B0) >= 200)
        label = std::max<int64_t>(steps.major / 4, 1);
    auto text = [&](int64_t b) {
        return smpte ? QString::fromStdString(FormatSampleSmpte(*song, b)) : QString::number(b);
    };
    for (int64_t b = B0; b < right; b += steps.minor) {
        SLabel mark{px(b), QString(), b % steps.major == 0};
        if (b % label == 0)
            mark.text = text(b);
        marks.push_back(mark);
    }
    // Quarter labels that fall between the lines still show: four labels per wide major step.
    if (label != steps.major && label % steps.minor != 0)
        for (int64_t b = B0; b < right; b += label)
            if (b % steps.minor != 0)
                marks.push_back({px(b), text(b), false, false});
    // In that example the lines are 100 samples apart, so 250 and 750 were appended after all the
    // lines; sorting by x puts them in place, and the stable sort keeps marks on the same pixel in
    // the order they were added.
    std::stable_sort(marks.begin(), marks.end(), [](const SLabel& a, const SLabel& b) { return a.x < b.x; });
    return marks;
}

void CAudioRulerWnd::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    const QColor highlight = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    const QColor text = ToQColor(GetScreenColor(scWindowText));
    const SAudioViewMetrics& metrics = AudioViewMetrics();
    const int width = this->width(), bottom = height() - 1;
    p.fillRect(e->rect(), face);
    p.setPen(highlight);
    p.drawLine(0, metrics.MS, width, metrics.MS);
    p.setPen(shadow);
    p.drawLine(0, bottom, width, bottom);

    const CSeq* song = m_view->GetSong();
    if (!song)
        return;
    const CAudioAxis& h = m_view->Horizontal();
    const int F = RulerLineHeight(), FW = RulerCharWidth();
    p.setFont(CInterfaceFont::Normal());

    // Markers as flags with their names; one just left of the ruler still shows what reaches in.
    if (const CMarkerList* list = song->GetMarkers(); list && list->GetCount() > 0) {
        const QColor c = ToQColor(GetScreenColor(scMarkers));
        const int32_t leftTick = song->SamplesToTicks(h.ToValue(0));
        const int32_t rightTick = song->SamplesToTicks(h.ToValue(width)) + 1;
        // IndexAtTick can be negative, and the walk then begins at entry 0.
        for (int i = std::max(0, list->IndexAtTick(leftTick)); i < list->GetCount(); ++i) {
            const int32_t t = list->GetTime(list->GetEntry(i));
            if (t > rightTick)
                break;
            const int x = h.ToPixel(song->TicksToSamples(t));
            // A QRect built from two points includes both corners, hence the -1 that makes the
            // flag FW wide and F / 2 high.
            p.fillRect(QRect(QPoint(x, F / 3), QPoint(x + FW - 1, F / 3 + F / 2 - 1)), c);
            const QString name = QString::fromUtf8(list->GetEntry(i).GetName());
            const QFontMetrics fm(p.font());
            const QRect box(x + FW * 5 / 4, F / 7, fm.horizontalAdvance(name), fm.height());
            p.fillRect(box, face);
            p.setPen(text);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, name);
            p.fillRect(QRect(x, F / 3 + F / 2, 1, bottom - (F / 3 + F / 2) + 1), c);
        }
    }

    // Loop points: triangles pointing inward.
    const CSeq::Loop& loop = song->GetLoop();
    // The loop points come from the audio document in samples, so without one nothing is drawn
    // even when a loop mode is on.
    if ((loop.stopAtEnd || loop.loopContinuously) && song->GetAudDocument()) {
        const QColor c = ToQColor(GetScreenColor(scLoopPoints));
        p.setPen(c);
        p.setBrush(c);
        const int y0 = F / 4, y1 = F * 3 / 4, ym = F / 4 + (F * 3 / 4 - F / 4) / 2;
        const int xs = h.ToPixel(song->GetAudDocument()->GetLoopFrom());
        if (xs >= 0 && xs < width) {
            const QPoint tri[] = {{xs, y0}, {xs, y1}, {xs + FW, ym}};
            p.drawPolygon(tri, 3);
            p.drawLine(xs, y1, xs, bottom);
        }
        const int xe = h.ToPixel(song->GetAudDocument()->GetLoopThru());
        if (xe >= 0 && xe < width) {
            const QPoint tri[] = {{xe, y0}, {xe, y1}, {xe - FW, ym}};
            p.drawPolygon(tri, 3);
            p.drawLine(xe, y1, xe, bottom);
        }
    }

    // Punch points: triangles pointing down.
    const IPlayTransport& transport = ViewTransport(m_view->GetDocument());
    if (transport.IsAutoPunch()) {
        const QColor c = ToQColor(GetScreenColor(scPunchPoints));
        p.setPen(c);
        p.setBrush(c);
        // Punch times are ticks, unlike the loop points, and have to be turned into samples before
        // the axis can place them.
        for (int32_t t : {transport.GetPunchIn(), transport.GetPunchOut()}) {
            const int x = h.ToPixel(song->TicksToSamples(t));
            if (x < 0 || x >= width)
                continue;
            const QPoint tri[] = {{x - FW / 2, F / 4}, {x + FW - FW / 2, F / 4}, {x, F * 13 / 16}};
            p.drawPolygon(tri, 3);
            p.drawLine(x, F * 13 / 16, x, bottom);
        }
    }
    p.setBrush(Qt::NoBrush);

    // The scale.
    const int shortTop = bottom - metrics.H13 * 3 / 8;
    const QFontMetrics fm(p.font());
    for (const SLabel& mark : ScaleMarks()) {
        if (mark.line)
            RulerLine(p, mark.x, mark.longLine ? metrics.MS - 1 : shortTop, bottom, shadow, highlight);
        if (!mark.text.isEmpty()) {
            p.setPen(text);
            p.drawText(mark.x + 2, metrics.MS + 1 + fm.ascent(), mark.text);
        }
    }

    // The selection, inverted.
    if (CTunemillDoc* doc = m_view->GetDocument()) {
        if (CTrkEvtSelection* sel = doc->GetSelection()) {
            // Clamping limits the inversion to the ruler; a selection wholly outside collapses to
            // x0 = x1 and draws nothing.
            const int x0 = std::clamp(h.ToPixel(sel->GetSampleFrom()), 0, width);
            const int x1 = std::clamp(h.ToPixel(sel->GetSampleThru()), 0, width);
            if (x1 > x0) {
                // XOR with white flips the pixels below, which is why the scale must be painted
                // already. Source-over is set again afterwards so that later drawing is not
                // combined this way.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.fillRect(QRect(x0, metrics.MS + 2, x1 - x0, bottom - 1 - (metrics.MS + 2)), Qt::white);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
    }
    // The line of a marker, loop or punch end being dragged.
    if (const int x = m_view->GetRulerDragLine(); x >= 0) {
        // A negative x means that no such drag is going on. NotDestination ignores the source, so
        // the black has no effect.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(x, 0, 1, height()), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The range a tool drags in the scale, inverted over it.
    int64_t from = 0, to = 0;
    if (m_view->GetTool() && m_view->GetTool()->GetRulerRange(from, to)) {
        const int x0 = std::clamp(h.ToPixel(from), 0, width), x1 = std::clamp(h.ToPixel(to), 0, width);
        if (x1 > x0) {
            // Where this range overlaps the inverted selection, the second inversion restores the
            // original colours.
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(QRect(x0, metrics.MS + 2, x1 - x0, bottom - 1 - (metrics.MS + 2)), Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

void CAudioRulerWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        OnRButtonDown(pt.x(), pt.y());
        return;
    }
    // A left press is dropped while the rows wait for a rebuild, as the view would handle it
    // against outdated clips.
    if (e->button() != Qt::LeftButton || m_view->RowsNeedRebuild())
        return;
    CAudioMouseSource source(m_view, CAudioView::kSourceRuler);
    if (pt.y() > AudioViewMetrics().MS)
        m_view->OnLButtonDown(AudioMouseFlags(e), pt.x(), pt.y());
    else
        m_view->OnRulerLButtonDown(pt.x(), pt.y(), AudioMouseFlags(e));
}

void CAudioRulerWnd::contextMenuEvent(QContextMenuEvent* e)
{
    // The right press has already served a request made with the mouse; one from the keyboard is
    // passed on to the parent.
    if (e->reason() == QContextMenuEvent::Mouse)
        e->accept();
    else
        e->ignore();
}

void CAudioRulerWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    CAudioMouseSource source(m_view, CAudioView::kSourceRuler);
    const QPoint pt = e->position().toPoint();
    m_view->OnLButtonUp(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioRulerWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_view->SetTimeFormat((m_view->GetTimeFormat() + 1) % 3);
}

void CAudioRulerWnd::mouseMoveEvent(QMouseEvent* e)
{
    m_lastMouse = e->position().toPoint();
    if (m_view->RowsNeedRebuild())
        return;
    CAudioMouseSource source(m_view, CAudioView::kSourceRuler);
    const QPoint pt = e->position().toPoint();
    const unsigned flags = AudioMouseFlags(e);
    // The view gets the move first, so the tests below see the dragging and scrubbing state it
    // leaves.
    m_view->OnPaneMouseMove(flags, pt.x(), pt.y());
    // Dragging in the scale moves Now while the transport is stopped.
    if ((e->buttons() & Qt::LeftButton) && !m_view->IsRulerDragging() && !m_view->IsScrubbing() &&
        pt.y() > AudioViewMetrics().MS) {
        if (!ViewTransport(m_view->GetDocument()).IsRunning())
            m_view->SetNowAtPixel(pt.x(), true);
    }
}

void CAudioRulerWnd::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        m_view->OnCancelMode();
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        // The pointer's present position is asked for, since a key event carries none. The key is
        // consumed even when no marker is there.
        const QPoint pt = mapFromGlobal(QCursor::pos());
        const int index = MarkerAt(pt.x(), pt.y());
        if (index >= 0)
            m_view->DeleteMarker(index);
        return;
    }
    QWidget::keyPressEvent(e);
}

void CAudioRulerWnd::OnRButtonDown(int x, int y)
{
    // Nothing opens while a widget has grabbed the mouse, as it may do during a drag.
    if (QWidget::mouseGrabber() || y > height())
        return;
    CSeq* song = m_view->GetSong();
    const int index = MarkerAt(x, y);
    if (song && index >= 0) {
        CMarkerList* list = song->GetMarkers();
        const int at = list->IndexAtTick(song->SamplesToTicks(m_view->Horizontal().ToValue(x)));
        if (at < 0)
            return;
        // The dialog gets a copy, so cancelling leaves the list untouched; a confirmed change goes
        // through ModifyMarkerUndoable.
        CMarker marker = list->GetEntry(at);
        if (RunMarkerDialogHook(song, marker, this))
            ModifyMarkerUndoable(song, at, marker, nullptr); // the view's ruler repaints on the hint too
        return;
    }
    QMenu menu(this);
    for (int id : kMenuCommands) {
        const SCommandInfo* info = FindCommandInfo(id);
        QAction* a = menu.addAction(info ? QString::fromUtf8(info->menuText) : QString::number(id));
        a->setData(id);
        // Passing a CCmdUI makes the routing a query of the enabled state. The host is asked
        // first, and the view when the host does not take the command.
        CCmdUI ui(id);
        IViewHost* host = IViewHost::GetInstalled();
        if (id == ID_SNAP_PROPERTIES)
            a->setEnabled(true);
        else if (host && host->RouteCommand(id, &ui))
            a->setEnabled(ui.IsEnabled());
        else
            a->setEnabled(m_view->OnCmdMsg(id, &ui) && ui.IsEnabled());
    }
    QAction* chosen = menu.exec(mapToGlobal(QPoint(x, y)));
    if (!chosen)
        return;
    const int id = chosen->data().toInt();
    // Passing null runs the command instead. Here the order is reversed: the view gets it first,
    // and the host runs what the view refuses.
    if (!m_view->OnCmdMsg(id, nullptr))
        if (IViewHost* host = IViewHost::GetInstalled())
            host->RunCommand(id);
}
