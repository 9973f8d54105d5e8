/*
 * Turns a mouse drag into a volume change on one track, with the drag kept as two ends, each a
 * sample position and a level measured from the row's centre. A press fixes the row and takes the
 * mouse; each accepted move recomputes the ends through the snapping code, hands the view a gain
 * preview and repaints the area of the old and new lines. The release drops the preview, puts the
 * ends in time order and runs a command that goes to the undo history. Cancelling takes the same
 * way out without the command. The captured flag gates moves, release and cancel, while the
 * drawing flag says that a line is showing.
 */
#include "views/audio/AudioToolLine.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudFx.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudGain.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioView.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// The row unit at the centre of a row.
int64_t CentreUnits(int row)
{
    return row * CAudioRows::kRowUnits + CAudioRows::kRowUnits / 2;
}

// A distance from the centre on the nearest multiple of the step, halves away from the centre.
int64_t RoundToStep(int64_t d, int64_t step)
{
    // The sign is put back after rounding, so both sides of the centre behave alike: with a step
    // of 4096, 6144 gives 8192 and -6144 gives -8192.
    const int64_t k = (std::llabs(d) + step / 2) / step;
    return d < 0 ? -k * step : k * step;
}

} // namespace

CAudioToolLine::CAudioToolLine(CAudioView* view)
    : CAudioTool(view, CAudioView::kToolLine, view ? view->GetCursor(CAudioView::kCursorPencil) : QCursor())
{
}

int64_t CAudioToolLine::LevelAt(int64_t units) const
{
    // The absolute value gives a point above the centre and its mirror below it the same level, 0
    // at the centre itself.
    return std::llabs(CentreUnits(m_row) - units);
}

// Reads m_row and m_wholeTrack, so a press must set both before calling it. Positions left of
// sample 0 are clamped before they go to the grid.
QPoint CAudioToolLine::SnapPoint(unsigned flags, QPoint pt, int64_t& level) const
{
    CAudioAxis& h = m_view->Horizontal();
    CAudioAxis& v = m_view->Vertical();
    if (!m_wholeTrack && m_view->GetSnapGrid().IsEnabled())
        pt.setX(h.ToPixel(m_view->SnapSamples(std::max<int64_t>(h.ToValue(pt.x()), 0), 0)));
    int64_t units = v.ToValue(pt.y());
    if (flags & MK_SHIFT) {
        units = CentreUnits(m_row) + RoundToStep(units - CentreUnits(m_row), kLevelStep);
        pt.setY(v.ToPixel(units));
    }
    // Taken from the row units and not from the rounded pixel, so a Shift level stays an exact
    // multiple of the step at any zoom.
    level = LevelAt(units);
    return pt;
}

void CAudioToolLine::OnLButtonDown(int x, int y, unsigned flags)
{
    if (!m_view || m_captured)
        return;
    m_source = m_view->GetMouseSource();
    // A press in the ruler moves Now and leaves the mouse uncaptured, so the moves and the release
    // after it start no line.
    if (m_source == CAudioView::kSourceRuler) {
        m_view->SetNowAtPixel(x, true);
        return;
    }
    if (m_source != CAudioView::kSourcePane && m_source != CAudioView::kSourceLabel)
        return;
    m_wholeTrack = m_source == CAudioView::kSourceLabel;
    const int64_t units = m_view->Vertical().ToValue(y);
    // The test for negative units has to come first: integer division truncates towards zero, so a
    // point just above the first row would otherwise count as row 0.
    if (units < 0 || units / CAudioRows::kRowUnits >= m_view->Rows().GetRowCount())
        return;
    m_row = static_cast<int>(units / CAudioRows::kRowUnits);
    m_centreY = m_view->Vertical().ToPixel(CentreUnits(m_row));
    m_press = QPoint(x, y);
    int64_t level = 0;
    m_start = m_end = SnapPoint(flags, QPoint(x, y), level);
    m_startLevel = m_endLevel = level;
    if (m_wholeTrack) {
        m_startPos = 0;
        m_endPos = m_view->Rows().GetAudioExtent();
    } else {
        m_startPos = m_endPos = std::max<int64_t>(m_view->Horizontal().ToValue(m_start.x()), 0);
    }
    // No line exists until a move is accepted; a release before that cancels and changes nothing.
    m_drawing = false;
    m_captured = true;
    if (QWidget* w = m_source == CAudioView::kSourceLabel ? static_cast<QWidget*>(m_view->GetLabels())
                                                          : static_cast<QWidget*>(m_view->GetPane()))
        w->grabMouse();
}

void CAudioToolLine::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_captured) {
        CAudioTool::OnMouseMove(x, y, flags);
        return;
    }
    // Held on the press's side of the centre line (the far edge of the row may be passed).
    y = m_press.y() < m_centreY ? std::min(y, m_centreY) : std::max(y, m_centreY);
    m_lastPt = QPoint(x, y);
    // Taken before the ends change, because LineRect works from the current ends and the old line
    // must be erased too.
    const QRect old = m_drawing ? LineRect() : QRect();
    int64_t level = 0;
    if (m_wholeTrack) {
        // The threshold holds back the start only; once the line shows, the mouse may come back
        // within 6 pixels of the press.
        if (!m_drawing && std::abs(y - m_press.y()) < kWholeTrackPixels)
            return;
        const QPoint pt = SnapPoint(flags, QPoint(0, y), level);
        if (m_drawing && level == m_endLevel)
            return;
        m_start = QPoint(0, pt.y());
        m_end = QPoint(m_view->GetPane() ? m_view->GetPane()->width() : 0, pt.y());
        m_startLevel = m_endLevel = level;
    } else {
        const int64_t shownStart = m_startPos;
        // Scrolling comes before the conversion to samples, so that x is read against the axis as
        // it then stands.
        m_view->AutoScrollAt(x, y);
        const QPoint pt = SnapPoint(flags, QPoint(x, y), level);
        const int64_t pos = std::max<int64_t>(m_view->Horizontal().ToValue(pt.x()), 0);
        if (m_drawing && pos == m_endPos && level == m_endLevel && shownStart == m_startPos)
            return;
        m_end = pt;
        m_endPos = pos;
        m_endLevel = level;
        // Back at the start, the start follows: the line is a level again.
        if (m_endPos == m_startPos) {
            m_start.setY(m_end.y());
            m_startLevel = m_endLevel;
        }
    }
    // The pane previews the gain under the line.
    const bool forwards = m_endPos >= m_startPos;
    // The preview wants the earlier end's level and the change from there. Dragging left from
    // level 16384 to 8192 passes 8192 first and a change of +8192.
    const int64_t first = forwards ? m_startLevel : m_endLevel, last = forwards ? m_endLevel : m_startLevel;
    m_view->SetLinePreview(m_row, std::min(m_startPos, m_endPos), std::max(m_startPos, m_endPos), first, last - first);
    m_drawing = true;
    Repaint(old);
}

// Covers the row as well as the line and its mirror, since the gain preview alters the clips
// across the row. The x range comes from samples, and two pixels are added around it.
QRect CAudioToolLine::LineRect() const
{
    CAudioAxis& h = m_view->Horizontal();
    CAudioAxis& v = m_view->Vertical();
    const int top = v.ToPixel(m_row * CAudioRows::kRowUnits), bottom = v.ToPixel((m_row + 1) * CAudioRows::kRowUnits);
    // The mirrored line may reach past the row on either side.
    const int reach = std::max({std::abs(m_start.y() - m_centreY), std::abs(m_end.y() - m_centreY), m_centreY - top});
    const int y0 = std::min(top, m_centreY - reach), y1 = std::max(bottom, m_centreY + reach);
    if (m_wholeTrack)
        return QRect(0, y0 - 2, m_view->GetPane() ? m_view->GetPane()->width() : 0, y1 - y0 + 4);
    const int x0 = h.ToPixel(std::min(m_startPos, m_endPos)), x1 = h.ToPixel(std::max(m_startPos, m_endPos));
    return QRect(QPoint(x0 - 2, y0 - 2), QPoint(x1 + 2, y1 + 2));
}

void CAudioToolLine::Repaint(const QRect& old)
{
    if (CAudioPaneWnd* pane = m_view->GetPane())
        pane->update(m_drawing ? old.united(LineRect()) : old);
}

void CAudioToolLine::PaintOverlay(QPainter& p) const
{
    if (!m_drawing)
        return;
    CAudioAxis& h = m_view->Horizontal();
    QPoint a = m_wholeTrack ? m_start : QPoint(h.ToPixel(m_startPos), m_start.y());
    QPoint b = m_wholeTrack ? m_end : QPoint(h.ToPixel(m_endPos), m_end.y());
    // A line without width has nothing to show, and the cut below divides by the difference in x.
    if (a.x() == b.x())
        return;
    // Cut at the pane's edges, y along the line (truncating).
    const int width = p.viewport().width();
    // Moves q along the line to the given edge: from (-100, 40) towards (100, 80), edge 0 gives y
    // = 40 + 40 * 100 / 200 = 60. The product is 64-bit because far ends at high zoom could
    // overflow an int.
    auto cut = [&](QPoint& q, const QPoint& other, int edge) {
        q = QPoint(edge, q.y() + static_cast<int>(static_cast<int64_t>(other.y() - q.y()) * (edge - q.x()) / (other.x() - q.x())));
    };
    if (a.x() > b.x())
        std::swap(a, b);
    if (a.x() < 0)
        cut(a, b, 0);
    if (b.x() > width)
        cut(b, a, width);
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(a, b);
    // The mirror image on the other side of the centre line: with the centre at 100, y 70 is drawn
    // again at 130.
    p.drawLine(QPoint(a.x(), 2 * m_centreY - a.y()), QPoint(b.x(), 2 * m_centreY - b.y()));
    p.restore();
}

void CAudioToolLine::ClearLine()
{
    // The rectangle must be read while m_drawing is still set; afterwards Repaint updates just
    // this old area.
    const QRect old = m_drawing ? LineRect() : QRect();
    m_drawing = false;
    m_view->ClearLinePreview();
    if (!old.isNull())
        Repaint(old);
}

void CAudioToolLine::OnLButtonUp(int, int, unsigned)
{
    if (!m_captured)
        return;
    if (!m_drawing) {
        Cancel();
        return;
    }
    if (QWidget* w = m_source == CAudioView::kSourceLabel ? static_cast<QWidget*>(m_view->GetLabels())
                                                          : static_cast<QWidget*>(m_view->GetPane()))
        w->releaseMouse();
    m_captured = false;
    ClearLine();
    int64_t from = m_startPos, to = m_endPos, fromLevel = m_startLevel, toLevel = m_endLevel;
    // A line drawn leftwards is turned round, levels along with positions, so the command gets a
    // rising range and the getters report the earlier end first.
    if (!m_wholeTrack && to < from) {
        std::swap(from, to);
        std::swap(fromLevel, toLevel);
    }
    m_startPos = from;
    m_endPos = to;
    m_startLevel = fromLevel;
    m_endLevel = toLevel;
    CTunemillDoc* doc = m_view->GetDocument();
    CSeq* song = m_view->GetSong();
    // A line that ended on its starting sample, or a whole-track line over an empty extent, covers
    // no samples and makes no command.
    if (from >= to || !doc || !song || m_row < 0 || m_row >= m_view->Rows().GetRowCount())
        return;
    // The row's track alone over the line's samples; one straight segment from level to level.
    CTrkEvtSelection selection(song, doc);
    selection.SelectTrack(m_view->Rows().GetRow(m_row).GetNumber(), true);
    selection.SelectSampleRange(from, to);
    const AudFadeParams fade[2] = {{1, static_cast<int32_t>(fromLevel), static_cast<int32_t>(toLevel),
                                    static_cast<int32_t>(kFullLevel)},
                                   {}};
    auto* command = new (std::nothrow) CCmdAudDrawVolume;
    if (!command)
        return;
    command->GetFade().SetParams(fade);
    command->SetFlag(0);
    // The command gives its copies storage of their own, which replaces the events the rows point
    // at; a paint while its progress shows must read the clips afresh.
    m_view->RequestRebuild();
    // The history takes over the command once Push succeeds; if any of the three steps fails, it
    // is still owned here and is deleted.
    if (!command->Execute(&selection) || !command->CanUndo() || !doc->GetUndoHistory().Push(command)) {
        delete command;
        if (CAudioPaneWnd* pane = m_view->GetPane())
            pane->update();
        return;
    }
    m_view->RebuildRows(m_view->Rows().GetRow(m_row).GetNumber());
}

// Leaves the document alone: releases the mouse, removes line and preview, and restores the
// cursor. Does nothing when no drag is under way.
void CAudioToolLine::Cancel()
{
    if (!m_captured || !m_view)
        return;
    if (QWidget* w = m_source == CAudioView::kSourceLabel ? static_cast<QWidget*>(m_view->GetLabels())
                                                          : static_cast<QWidget*>(m_view->GetPane()))
        w->releaseMouse();
    m_captured = false;
    ClearLine();
    UpdateCursor();
}

bool CAudioToolLine::OnKey(int key, bool down, int repeat, unsigned flags)
{
    if (CAudioTool::OnKey(key, down, repeat, flags))
        return true;
    // Shift pressed while a line shows: the level snaps at once.
    if (down && key == Qt::Key_Shift && !repeat && m_captured && m_drawing) {
        // Replays the last move with Shift added, so the line jumps to the stepped level without
        // waiting for the mouse. m_drawing guarantees that m_lastPt has been set.
        OnMouseMove(m_lastPt.x(), m_lastPt.y(), flags | MK_SHIFT);
        return true;
    }
    return false;
}

QString CAudioToolLine::StatusText(int, int y) const
{
    const int64_t units = m_view->Vertical().ToValue(y);
    // Signed, unlike the level: half a row above the centre gives 100, the centre 0 and half a row
    // below -100. It follows the y passed in, without the Shift rounding.
    const long percent = static_cast<long>(200 * (CentreUnits(m_row) - units) / CAudioRows::kRowUnits);
    const bool pane = m_view->GetMouseSource() == CAudioView::kSourcePane;
    const char* format = GetResString(GetResourceModule(), pane ? kStrStatusPane : kStrStatusElsewhere);
    if (!format)
        return QString();
    // The arguments must match the resource string in number and order: the percentage alone here,
    // the time text before it for the pane.
    if (!pane)
        return QString::asprintf(format, percent);
    const QString time = m_view->FormatTime(std::max<int64_t>(m_endPos, 0));
    return QString::asprintf(format, time.toUtf8().constData(), percent);
}
