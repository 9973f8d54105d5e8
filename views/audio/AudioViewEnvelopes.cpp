// The audio view's clip envelopes: hit tests of nodes and segments, their drawing over the
// clips, node and segment drags, the node and segment menus and their commands. Every change goes
// to a copy of the clip's event, swapped in as one undo step when the edit ends; while a copy
// exists the pane draws the copy's envelopes inverted in place of the clip's.
#include "views/audio/AudioView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AutomationTrack.h"
#include "editing/ModifyEvent.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/ClipEnvelope.h"
#include "views/audio/NodePropertiesDlg.h"
#include "views/base/ViewTransport.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

using namespace ClipEnvelope;

namespace {

// Compares node by node, in order and without tolerance, so the smallest change of a value counts
// as an edit. EndEnvelopeDrag uses it to decide whether a drag deserves an undo step.
bool SameNodes(const CAutomationTrack* a, const CAutomationTrack* b)
{
    // Two missing envelopes are equal; a missing one differs from an existing one, even from one
    // without nodes.
    if (!a || !b)
        return a == b;
    if (a->GetCount() != b->GetCount())
        return false;
    for (int i = 0; i < a->GetCount(); ++i) {
        const auto &x = a->GetAt(i), &y = b->GetAt(i);
        if (x.offset != y.offset || x.value != y.value || x.curve != y.curve)
            return false;
    }
    return true;
}

// The curve a menu item sets; false for the other items.
bool CurveOfCommand(int id, int& kind)
{
    // The default case leaves kind untouched, so a caller may read it only after a true result.
    switch (id) {
    case ID_ENVELOPE_JUMP: kind = CAutomationTrack::Jump; return true;
    case ID_ENVELOPE_LINEAR: kind = CAutomationTrack::Linear; return true;
    case ID_ENVELOPE_FAST_CURVE: kind = CAutomationTrack::FastCurve; return true;
    case ID_ENVELOPE_SLOW_CURVE: kind = CAutomationTrack::SlowCurve; return true;
    default: return false;
    }
}

// Turns a missing string into an empty one, so the undo name passed on by EndEnvelopeEdit is never
// null.
const char* ResText(int id)
{
    const char* text = GetResString(GetResourceModule(), id);
    return text ? text : "";
}

} // namespace

// --- the edit copy ------------------------------------------------------------------------------

CAutomationTrack* CAudioView::GetOrCreateEnvelope(CAudEvent* event, uint32_t id)
{
    // A negative kind means that the id names no envelope the engine has; callers get null for it
    // just as for a missing event.
    const int kind = EngineKind(id);
    if (!event || kind < 0)
        return nullptr;
    if (CAutomationTrack* env = event->GetAutomationTrack(kind))
        return env;
    CAutomationTrack* env = event->CreateAutomationTrack(kind);
    // An envelope without nodes could never be hit, so never edited: it starts with its first node.
    if (env && env->GetCount() == 0 && !env->Insert(0, DefaultValue(id), CAutomationTrack::Linear)) {
        // Without its first node the new envelope is taken away again, so a failure leaves the
        // event as it was found.
        event->DestroyAutomationTrack(kind);
        return nullptr;
    }
    return env;
}

// Opens an edit on the clip named by m_envHit, which must be set before the call. On success
// m_editCopy holds the event that EditEnvelope hands out, and each such edit has to be closed with
// EndEnvelopeEdit. On failure no copy is left, not even one from an earlier edit.
bool CAudioView::BeginEnvelopeEdit()
{
    m_editCopy.reset();
    const SAudViewClip& clip = m_envHit.clip;
    if (!clip.stream || !clip.event)
        return false;
    // The hit must still name the clip's event: the rows may have been made again since.
    const CEvent* now = clip.stream->GetEventPtr(clip.index, nullptr);
    // Comparing the event pointer catches an index that now belongs to another clip or to none,
    // which would otherwise be edited in the wrong place.
    if (!now || now->GetAudEvent() != clip.event)
        return false;
    auto copy = std::make_unique<CEvent>();
    if (!clip.stream->GetEvent(*copy, clip.index) || !copy->GetAudEvent())
        return false;
    // The member is set only once the copy is complete, and before the repaint, since the pane
    // shows the copy as soon as it exists.
    m_editCopy = std::move(copy);
    InvalidateEnvelopeClip();
    return true;
}

// Closes the edit. Without commit the copy is dropped, m_envHit stays valid and the result is
// false, which lets the commands write "return EndEnvelopeEdit(false, 0)" for each way out. With
// commit the copy replaces the clip's event under the given undo name.
bool CAudioView::EndEnvelopeEdit(bool commit, int undoNameId)
{
    // Taking the copy out of the member first ends the inverted drawing before the repaint is
    // asked for. The repaint in turn needs m_envHit, so it has to come before the hit is cleared
    // below.
    std::unique_ptr<CEvent> copy = std::move(m_editCopy);
    InvalidateEnvelopeClip();
    if (!commit || !copy)
        return false;
    // A copy by value, because m_envHit is emptied before the stream and index are used.
    const SAudViewClip clip = m_envHit.clip;
    // The rows' records and the hit name the event that is about to be replaced.
    m_envHit = SAudioHit();
    m_hit = SAudioHit();
    // The pause object lives until the function returns, so it spans the whole replacement.
    CPlayPause pause(ViewTransport(GetDocument()), GetSong());
    return ModifyEventUndoable(clip.stream, clip.index, clip.stream, *copy, nullptr, false, nullptr, ResText(undoNameId));
}

// The way to the envelope being edited: null unless BeginEnvelopeEdit has made a copy. With create
// set, a missing envelope is added to the copy, never to the clip's own event.
CAutomationTrack* CAudioView::EditEnvelope(bool create)
{
    CAudEvent* event = m_editCopy ? m_editCopy->GetAudEvent() : nullptr;
    if (!event)
        return nullptr;
    return create ? GetOrCreateEnvelope(event, m_envHit.envelopeId) : event->GetAutomationTrack(EngineKind(m_envHit.envelopeId));
}

// The rows between which values are mapped. HitTestEnvelopes and DrawEnvelope work out the same
// two-row margin themselves, so all three must change together or the pointer would miss the drawn
// line.
void CAudioView::EnvelopeArea(const SAudioHit& hit, int& top, int& bottom) const
{
    top = hit.rect.top;
    bottom = hit.rect.bottom - 2;
}

void CAudioView::InvalidateEnvelopeClip()
{
    if (!m_pane || !m_envHit.clip.event)
        return;
    const SAudRect& r = m_envHit.rect;
    // QRect's corner points are inclusive: right - 1 is the last column, while bottom takes in one
    // extra row, the one DrawEnvelope leaves for the squares of low nodes.
    m_pane->update(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom)));
}

// --- hit test -----------------------------------------------------------------------------------

int CAudioView::HitTestEnvelopes(int64_t sample, int64_t clipStart, int64_t units, const CAudEvent* event,
                                 const SAudRect& rect, SAudioHit& hit) const
{
    // The hit is reset first, so no result of an earlier test survives a miss.
    hit.envelope = kEnvelopeNone;
    hit.envelopeId = 0;
    hit.node = -1;
    if (!event)
        return kEnvelopeNone;
    const int px = m_h.ToPixel(sample), py = m_v.ToPixel(units);
    const int top = rect.top, bottom = rect.bottom - 2;
    // Volume is tested completely, nodes and line, before pan. Where the two cross, a volume
    // segment therefore wins even over a pan node.
    for (uint32_t id : {kVolumeId, kPanId}) {
        if (!(id == kVolumeId ? m_showVolume : m_showPan))
            continue;
        const CAutomationTrack* env = event->GetAutomationTrack(EngineKind(id));
        if (!env || env->GetCount() == 0)
            continue;
        const int mapping = MappingOf(id, m_panRightOnTop);
        // From the node 7 pixels right of the pointer leftwards while the nodes may still cover it.
        int i = NodeAtOrBefore(*env, sample + static_cast<int64_t>(7.0 * m_h.GetZoom()) - clipStart);
        // Walks left from the rightmost candidate. A node at pixel (100, 50) is hit for x 97 to
        // 102 and y 46 to 52. Once the pointer is at nx + 3 or beyond, earlier nodes lie still
        // further left and the walk can stop; of nodes that overlap, the rightmost wins.
        while (i >= 0) {
            const auto& n = env->GetAt(i);
            const int nx = m_h.ToPixel(clipStart + n.offset), ny = ValueToY(mapping, n.value, top, bottom);
            if (ny - 4 <= py && py < ny + 3 && nx - 3 <= px && px < nx + 3) {
                hit.envelope = kEnvelopeNode;
                hit.envelopeId = id;
                hit.node = i;
                return kEnvelopeNode;
            }
            if (i > 0 && px < nx + 3)
                --i;
            else
                break;
        }
        // A segment is named by the node at its left end. Left of the first node there is none, so
        // nothing is hit there.
        const int j = NodeAtOrBefore(*env, sample - clipStart);
        if (j < 0)
            continue;
        // Testing against the envelope's value at the pointer's own sample makes the hit follow
        // curved segments too, with the same tolerance in rows as for a node.
        const int ye = ValueToY(mapping, env->GetValueAtSample(sample - clipStart), top, bottom);
        if (ye - 4 <= py && py < ye + 3) {
            hit.envelope = kEnvelopeSegment;
            hit.envelopeId = id;
            hit.node = j;
            return kEnvelopeSegment;
        }
    }
    return kEnvelopeNone;
}

// --- drawing ------------------------------------------------------------------------------------

void CAudioView::DrawEnvelope(QPainter& p, const CAutomationTrack& env, uint32_t id, const QRect& box,
                              int64_t clipStart, int64_t duration, bool redPen, bool inverted)
{
    const int n = env.GetCount();
    if (n == 0 || box.isEmpty())
        return;
    const int mapping = MappingOf(id, m_panRightOnTop);
    // QRect::bottom() is the last row inside, so 1 is added before the margin of 2 is taken off: a
    // box with top 10 and height 50 has bottom() 59 and gives 58.
    const int top = box.top(), bottom = box.bottom() + 1 - 2;
    const int paneWidth = m_pane ? m_pane->width() : width();
    auto xOf = [&](int64_t offset) { return m_h.ToPixel(clipStart + offset); };
    auto yOf = [&](double v) { return ValueToY(mapping, v, top, bottom); };
    const int64_t leftOffset = m_h.ToValue(0) - clipStart;
    // Curves are sampled about every three pixels; the minimum of one sample keeps the loop below
    // moving when zoomed in far.
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(3.0 * m_h.GetZoom()));

    QPainterPath line;
    std::vector<QPoint> nodes;
    // Starts with the node whose segment crosses the pane's left edge. With nodes at 0, 1000 and
    // 5000 and the edge at 3000 that is the one at 1000. If the clip begins inside the pane no
    // node lies before the edge, and max turns the -1 into 0.
    for (int i = std::max(0, NodeAtOrBefore(env, leftOffset)); i < n; ++i) {
        const auto& a = env.GetAt(i);
        const int xa = xOf(a.offset), ya = yOf(a.value);
        // A square reaches three pixels to each side, so a node this little beyond the right edge
        // can still show.
        if (xa > paneWidth + 3)
            break;
        nodes.emplace_back(xa, ya);
        const bool last = i + 1 >= n;
        const int64_t endOffset = last ? duration : env.GetAt(i + 1).offset;
        // Past the last node the line runs on to the clip's end, flat at the value found there,
        // but not beyond the box.
        const int xb = last ? std::min(xOf(duration), box.right() + 1) : xOf(endOffset);
        const int yb = last ? yOf(env.GetValueAtSample(duration)) : yOf(env.GetAt(i + 1).value);
        if (xb < 0)
            continue;
        // A segment coming in from the left starts at the pane's edge with the value there.
        int64_t from = a.offset;
        QPoint start(xa, last ? yb : ya);
        if (xa < 0) {
            from = leftOffset;
            start = QPoint(0, last ? yb : yOf(env.GetValueAtSample(from)));
        }
        line.moveTo(start);
        if (last) {
            line.lineTo(xb, yb);
            continue;
        }
        switch (a.curve) {
        // A jump holds the left node's value up to the next node and changes there in a vertical
        // stroke.
        case CAutomationTrack::Jump:
            line.lineTo(xb, start.y());
            line.lineTo(xb, yb);
            break;
        case CAutomationTrack::FastCurve:
        case CAutomationTrack::SlowCurve: {
            // Through the engine's own values; a run of equal rows is one stroke.
            std::vector<QPoint> points{start};
            for (int64_t s = from + step; s < endOffset; s += step) {
                const QPoint pt(xOf(s), yOf(env.GetValueAtSample(s)));
                // With points at x 10, 13 and 16 all on row 40, the third replaces the second,
                // leaving one stroke from 10 to 16. Two points must already share the row, or the
                // start of the flat run would be lost.
                if (points.size() >= 2 && points.back().y() == pt.y() && points[points.size() - 2].y() == pt.y())
                    points.back() = pt;
                else
                    points.push_back(pt);
                if (pt.x() > paneWidth)
                    break;
            }
            // The exact end point is added apart, since the steps seldom land on the next node's
            // offset.
            points.emplace_back(xb, yb);
            for (size_t k = 1; k < points.size(); ++k)
                line.lineTo(points[k]);
            break;
        }
        default:
            line.lineTo(xb, yb);
            break;
        }
    }

    const QColor colour = ToQColor(GetScreenColor(id == kPanId ? scAudioPanEnvelope : scAudioVolumeEnvelope));
    // A node's square stays in the box; one reaching its bottom keeps one more row.
    const QRect limit(box.left(), box.top(), box.width(), box.height() + 1);
    QPainterPath squares;
    for (const QPoint& pt : nodes) {
        const QRect square = QRect(pt.x() - 3, pt.y() - 3, 7, 7).intersected(limit);
        if (!square.isEmpty())
            squares.addRect(square);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(limit, Qt::IntersectClip);
    if (inverted) {
        // Each pixel inverted once, where lines and squares meet too.
        QPainterPathStroker stroker;
        // Widened to an area, the line can be united with the squares into one path; two separate
        // fills would invert their overlap back to what it was.
        stroker.setWidth(2);
        const QPainterPath area = stroker.createStroke(line).united(squares);
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillPath(area, Qt::black);
    } else {
        p.strokePath(line, QPen(redPen ? QColor(Qt::red) : colour, 2));
        p.fillPath(squares, colour);
    }
    p.restore();
}

// --- drags --------------------------------------------------------------------------------------

QRect CAudioView::NodeDragRect(QPoint at)
{
    // Needs the edit copy, so it may run only after BeginEnvelopeEdit. The pixel rectangle steers
    // the pointer, while MoveNode checks the sample range, because several samples can share a
    // pixel and snapping can shift the result.
    const SAudRect& r = m_envHit.rect;
    int top = 0, bottom = 0;
    EnvelopeArea(m_envHit, top, bottom);
    QRect rect(QPoint(r.left, top), QPoint(r.right - 1, bottom));
    const CAutomationTrack* env = EditEnvelope(false);
    const int i = m_envHit.node;
    const int64_t clipStart = m_envHit.clip.start;
    if (!env || i < 0 || i >= env->GetCount()) {
        // A minimum above the maximum is an empty range that no sample can pass.
        m_nodeMin = 1;
        m_nodeMax = 0;
        return rect;
    }
    if (i == 0) {
        // The first node keeps its time.
        const int x = std::clamp(m_h.ToPixel(clipStart + env->GetAt(0).offset), rect.left(), rect.right());
        rect.setLeft(x);
        rect.setRight(x);
        m_nodeMin = m_nodeMax = clipStart + env->GetAt(0).offset;
    } else {
        const int64_t prev = clipStart + env->GetAt(i - 1).offset;
        const bool last = i + 1 >= env->GetCount();
        // The left limit is one pixel past the previous node. With neighbours at pixels 100 and
        // 140 the pointer may go from 101 to 140, and the sample range below keeps the last pixel
        // from landing on the next node.
        rect.setLeft(std::max(rect.left(), m_h.ToPixel(prev) + 1));
        if (!last)
            rect.setRight(std::min(rect.right(), m_h.ToPixel(clipStart + env->GetAt(i + 1).offset)));
        // Neighbours less than a pixel apart would give an inverted rectangle, and std::clamp
        // needs its lower bound not above its upper one.
        if (rect.right() < rect.left())
            rect.setRight(rect.left());
        // Never onto a neighbour: a node written at a neighbour's sample would replace it.
        m_nodeMin = std::max(m_h.ToValue(rect.left()), prev + 1);
        m_nodeMax = last ? std::min(m_h.ToValue(rect.right()), m_envHit.clip.end)
                         : std::min(m_h.ToValue(rect.right()), clipStart + env->GetAt(i + 1).offset - 1);
        // The Shift constraint pins the pointer to the column of the press point, and m_timeOnly
        // below pins it to the row.
        if (m_valueOnly) {
            rect.setLeft(at.x());
            rect.setRight(at.x());
        }
    }
    if (m_timeOnly) {
        rect.setTop(at.y());
        rect.setBottom(at.y());
    }
    return rect;
}

// Moves the node in the edit copy by inserting it anew and then removing the old one, as a node's
// offset serves as its key in the envelope.
void CAudioView::MoveNode(int x, int y)
{
    CAutomationTrack* env = EditEnvelope(false);
    const int i = m_envHit.node;
    if (!env || i < 0 || i >= env->GetCount())
        return;
    const CAutomationTrack::Node old = env->GetAt(i);
    const int64_t clipStart = m_envHit.clip.start;
    int64_t position = old.offset;
    // The first node keeps its offset and takes only a new value. For others, a snapped sample
    // outside the range drops the whole move, value included, so the node stays where the last
    // accepted move put it.
    if (i > 0 && !m_valueOnly) {
        const int64_t sample = SnapSamples(m_h.ToValue(x), 0);
        if (sample < m_nodeMin || sample > m_nodeMax)
            return;
        position = sample - clipStart;
    }
    int top = 0, bottom = 0;
    EnvelopeArea(m_envHit, top, bottom);
    const double value = m_timeOnly ? old.value : YToValue(MappingOf(m_envHit.envelopeId, m_panRightOnTop), y, top, bottom);
    if (position == old.offset && value == old.value)
        return;
    if (!env->Insert(position, value, old.curve))
        return;
    // When the new node lies before the old one it takes index i and pushes the old to i + 1;
    // otherwise the old is still at i. This holds only because the range keeps the node between
    // its neighbours. With an unchanged offset Insert has replaced the node and nothing is left to
    // remove.
    if (position != old.offset)
        env->RemoveAt(position < old.offset ? i + 1 : i);
    // The index is looked up again, since the next mouse move finds its node through it.
    m_envHit.node = NodeAtOrBefore(*env, position);
    InvalidateEnvelopeClip();
}

// Notes how far the press lies from the rows of the segment's two ends, so that MoveSegment can
// keep them. It reads the clip's own event and so needs no open edit.
void CAudioView::StartSegmentDrag(int, int y)
{
    const CAutomationTrack* env =
        m_envHit.clip.event ? m_envHit.clip.event->GetAutomationTrack(EngineKind(m_envHit.envelopeId)) : nullptr;
    const int i = m_envHit.node;
    if (!env || i < 0 || i >= env->GetCount())
        return;
    int top = 0, bottom = 0;
    EnvelopeArea(m_envHit, top, bottom);
    const int mapping = MappingOf(m_envHit.envelopeId, m_panRightOnTop);
    const int y1 = ValueToY(mapping, env->GetAt(i).value, top, bottom);
    // The last segment has no right node; its own row stands for both ends, which makes the
    // spacing 0.
    const int y2 = i + 1 < env->GetCount() ? ValueToY(mapping, env->GetAt(i + 1).value, top, bottom) : y1;
    // Ends at rows 40 and 60 pressed at row 45 give 15 below and 5 above, with the left end
    // higher, as smaller rows are further up. A press just off the line can make one distance
    // negative, but their sum is still the spacing.
    m_segBelow = std::max(y1, y2) - y;
    m_segAbove = y - std::min(y1, y2);
    m_segLeftHigher = y1 <= y2;
}

void CAudioView::MoveSegment(int, int y)
{
    CAutomationTrack* env = EditEnvelope(false);
    const int i = m_envHit.node;
    if (!env || i < 0 || i >= env->GetCount())
        return;
    int top = 0, bottom = 0;
    EnvelopeArea(m_envHit, top, bottom);
    const int spacing = m_segAbove + m_segBelow;
    // Both ends follow the pointer at their noted distances: with 5 above and 15 below, row 50
    // puts them at 45 and 65. What stays constant is the distance in rows, not the difference in
    // value.
    int upper = y - m_segAbove, lower = y + m_segBelow;
    // At an edge the segment stops as a whole instead of being flattened. With top 10, a pointer
    // at row 12 would put the ends at 7 and 27; they become 10 and 30.
    if (upper < top) {
        upper = top;
        lower = top + spacing;
    }
    if (lower > bottom) {
        lower = bottom;
        upper = std::max(top, bottom - spacing);
    }
    const int mapping = MappingOf(m_envHit.envelopeId, m_panRightOnTop);
    const double high = YToValue(mapping, upper, top, bottom), low = YToValue(mapping, lower, top, bottom);
    const CAutomationTrack::Node a = env->GetAt(i);
    if (i + 1 < env->GetCount()) {
        const CAutomationTrack::Node b = env->GetAt(i + 1);
        // Both nodes are written at their own offsets, which replaces them, so their times, curves
        // and indexes stay the same during the drag.
        env->Insert(a.offset, m_segLeftHigher ? high : low, a.curve);
        env->Insert(b.offset, m_segLeftHigher ? low : high, b.curve);
    } else {
        env->Insert(a.offset, high, a.curve);
    }
    InvalidateEnvelopeClip();
}

QString CAudioView::EnvelopeStatusText(int, int y) const
{
    int top = 0, bottom = 0;
    EnvelopeArea(m_envHit, top, bottom);
    // The text follows the pointer's height rather than a stored node value.
    const double v = YToValue(MappingOf(m_envHit.envelopeId, m_panRightOnTop), y, top, bottom);
    return QString::fromStdString(ValueText(m_envHit.envelopeId, v));
}

// Drives both kinds of drag. The edit copy is made only when the pointer has really moved, so a
// plain click changes nothing, and if it can't be made the drag is called off.
void CAudioView::OnEnvelopeMouseMove(unsigned flags, int x, int y)
{
    if (m_pointerClipped) {
        x = std::clamp(x, m_pointerClip.left(), m_pointerClip.right());
        y = std::clamp(y, m_pointerClip.top(), m_pointerClip.bottom());
    }
    // A drag starts once the pointer leaves the two-pixel square of the press.
    const bool outside = x < m_press.x() || x > m_press.x() + 1 || y < m_press.y() || y > m_press.y() + 1;
    if (m_envDrag == kEnvelopeSegment) {
        if (m_envStarted) {
            MoveSegment(x, y);
        } else if (outside) {
            if (!BeginEnvelopeEdit()) {
                CancelEnvelopeDrag();
                return;
            }
            m_envStarted = true;
            MoveSegment(x, y);
        }
        return;
    }
    // A node: the Shift constraint is chosen once, on the first move of the drag, by the larger
    // movement from the press point.
    auto decide = [&] {
        if (!m_envDecisionPending)
            return;
        m_envDecisionPending = false;
        // The first node can't move in time, so Shift has no effect on it. Equal movement both
        // ways counts as a change of value: dx 5 and dy 5 set m_valueOnly.
        if ((flags & MK_SHIFT) && m_envHit.node > 0) {
            const int dx = std::abs(x - m_press.x()), dy = std::abs(y - m_press.y());
            m_timeOnly = dy < dx;
            m_valueOnly = !m_timeOnly;
        }
        // The constraint flags must be set before this call, which reads them, and the edit must
        // be open. The coordinates are clamped again because the rectangle did not exist at the
        // top of the function.
        m_pointerClip = NodeDragRect(m_press);
        m_pointerClipped = true;
        x = std::clamp(x, m_pointerClip.left(), m_pointerClip.right());
        y = std::clamp(y, m_pointerClip.top(), m_pointerClip.bottom());
    };
    if (m_envStarted) {
        decide();
        MoveNode(x, y);
    } else if (outside) {
        if (!BeginEnvelopeEdit()) {
            CancelEnvelopeDrag();
            return;
        }
        m_envStarted = true;
        decide();
        MoveNode(x, y);
    }
}

void CAudioView::EndEnvelopeDrag(int x, int y)
{
    if (m_pointerClipped) {
        x = std::clamp(x, m_pointerClip.left(), m_pointerClip.right());
        y = std::clamp(y, m_pointerClip.top(), m_pointerClip.bottom());
    }
    // The drag's state is saved and cleared before the edit ends, so nothing that runs from there
    // on takes the drag to be still active.
    const int drag = m_envDrag;
    const bool started = m_envStarted;
    m_envDrag = kEnvelopeNone;
    m_envStarted = false;
    m_envDecisionPending = false;
    if (started) {
        if (drag == kEnvelopeNode)
            MoveNode(x, y);
        else
            MoveSegment(x, y);
        // A drag that changed nothing leaves no undo step.
        const CAutomationTrack* before =
            m_envHit.clip.event ? m_envHit.clip.event->GetAutomationTrack(EngineKind(m_envHit.envelopeId)) : nullptr;
        // The comparison must be done before the hit is cleared: it needs both the clip's original
        // envelope and the copy, and EndEnvelopeEdit lets go of both on commit.
        EndEnvelopeEdit(!SameNodes(before, EditEnvelope(false)), kStrMoveAutomation);
    }
    // The constraints are dropped only now, because the final MoveNode above still reads them.
    m_timeOnly = m_valueOnly = false;
    m_pointerClipped = false;
    if (m_pane && QWidget::mouseGrabber() == m_pane)
        m_pane->releaseMouse();
}

void CAudioView::CancelEnvelopeDrag()
{
    if (m_pane && QWidget::mouseGrabber() == m_pane)
        m_pane->releaseMouse();
    // Before the drag has started there is no copy to drop. This is the case when
    // BeginEnvelopeEdit fails on the first move.
    if (m_envStarted)
        EndEnvelopeEdit(false, 0);
    InvalidateEnvelopeClip();
    m_envDrag = kEnvelopeNone;
    m_envStarted = false;
    m_envDecisionPending = false;
    m_timeOnly = m_valueOnly = false;
    m_pointerClipped = false;
}

// --- commands -----------------------------------------------------------------------------------

bool CAudioView::AddNodeAt(int x, int)
{
    if (!BeginEnvelopeEdit())
        return false;
    CAutomationTrack* env = EditEnvelope(true);
    if (!env)
        return EndEnvelopeEdit(false, 0);
    const CAudEvent* event = m_editCopy->GetAudEvent();
    // Node offsets count from the clip's start, so the click is made relative and held between 0
    // and the clip's duration.
    const int64_t position = std::clamp<int64_t>(m_h.ToValue(x) - m_envHit.clip.start, 0, event->GetDuration());
    // The node takes the envelope's value there, whatever the click's height.
    const double value = env->GetValueAtSample(position, DefaultValue(m_envHit.envelopeId));
    if (!env->Insert(position, value, CAutomationTrack::Linear))
        return EndEnvelopeEdit(false, 0);
    const int j = NodeAtOrBefore(*env, position);
    // A jump before the new node would go on holding its value up to it, so that node is written
    // again as Linear at its own offset. If the click falls on an existing node's sample, that
    // node is replaced and none is added.
    if (j > 0 && env->GetAt(j - 1).curve == CAutomationTrack::Jump) {
        const CAutomationTrack::Node before = env->GetAt(j - 1);
        env->Insert(before.offset, before.value, CAutomationTrack::Linear);
    }
    return EndEnvelopeEdit(true, kStrAddNode);
}

bool CAudioView::ResetNode()
{
    if (!BeginEnvelopeEdit())
        return false;
    CAutomationTrack* env = EditEnvelope(true);
    const int i = m_envHit.node;
    if (!env || i < 0 || i >= env->GetCount())
        return EndEnvelopeEdit(false, 0);
    const CAutomationTrack::Node n = env->GetAt(i);
    // Inserting at the node's own offset replaces it, so only the value changes.
    env->Insert(n.offset, DefaultValue(m_envHit.envelopeId), n.curve);
    return EndEnvelopeEdit(true, kStrResetNode);
}

bool CAudioView::SetNodeCurve(int kind)
{
    // The kind is checked before an edit is opened, so an unknown one costs neither copy nor
    // repaint.
    if (!CAutomationTrack::IsCurve(kind) || !BeginEnvelopeEdit())
        return false;
    CAutomationTrack* env = EditEnvelope(true);
    const int i = m_envHit.node;
    // Choosing the curve the node already has ends without an undo step. The curve belongs to the
    // left node and shapes the stretch up to the next one.
    if (!env || i < 0 || i >= env->GetCount() || env->GetAt(i).curve == kind)
        return EndEnvelopeEdit(false, 0);
    const CAutomationTrack::Node n = env->GetAt(i);
    env->Insert(n.offset, n.value, kind);
    return EndEnvelopeEdit(true, kStrModifyEnvelope);
}

bool CAudioView::DeleteNode()
{
    if (!BeginEnvelopeEdit())
        return false;
    CAutomationTrack* env = EditEnvelope(true);
    // RemoveAt's result decides here: if no node was removed, the copy is dropped.
    if (!env || !env->RemoveAt(m_envHit.node))
        return EndEnvelopeEdit(false, 0);
    return EndEnvelopeEdit(true, kStrDeleteNode);
}

bool CAudioView::ClearAllNodes()
{
    if (!BeginEnvelopeEdit())
        return false;
    CAutomationTrack* env = EditEnvelope(true);
    if (!env)
        return EndEnvelopeEdit(false, 0);
    // Offset and curve of the first node have to be read before RemoveAll. Nodes at 480, 9000 and
    // 20000 leave a single node at 480 with the default value, so the envelope itself survives.
    const int64_t position = env->GetCount() > 0 ? env->GetAt(0).offset : 0;
    const int kind = env->GetCount() > 0 ? env->GetAt(0).curve : static_cast<int>(CAutomationTrack::Linear);
    env->RemoveAll();
    env->Insert(position, DefaultValue(m_envHit.envelopeId), kind);
    return EndEnvelopeEdit(true, kStrClearAll);
}

bool CAudioView::DeleteEnvelope()
{
    if (!BeginEnvelopeEdit())
        return false;
    const int kind = EngineKind(m_envHit.envelopeId);
    // The envelope is looked up directly and not through EditEnvelope(true), which would first
    // create the one to be deleted.
    if (kind < 0 || !m_editCopy->GetAudEvent()->GetAutomationTrack(kind))
        return EndEnvelopeEdit(false, 0);
    m_editCopy->GetAudEvent()->DestroyAutomationTrack(kind);
    return EndEnvelopeEdit(true, kStrDeleteEnvelope);
}

bool CAudioView::ToggleEnvelope(uint32_t id)
{
    if (!m_hit.inside || !m_hit.clip.event || EngineKind(id) < 0)
        return false;
    // The edit functions work on m_envHit, so the current hit is copied there, with the envelope
    // id replaced by the one being toggled.
    m_envHit = m_hit;
    m_envHit.envelopeId = id;
    if (!BeginEnvelopeEdit())
        return false;
    CAudEvent* event = m_editCopy->GetAudEvent();
    // Removing an envelope discards its nodes; toggling it on again starts with the single default
    // node and not with the old shape.
    if (event->GetAutomationTrack(EngineKind(id))) {
        event->DestroyAutomationTrack(EngineKind(id));
        return EndEnvelopeEdit(true, kStrDeleteEnvelope);
    }
    if (!GetOrCreateEnvelope(event, id))
        return EndEnvelopeEdit(false, 0);
    return EndEnvelopeEdit(true, kStrCreateEnvelope);
}

bool CAudioView::ShowNodeProperties()
{
    CSeq* song = GetSong();
    // The edit is open while the dialog runs, so every way out from here on has to close it.
    if (!song || !BeginEnvelopeEdit())
        return false;
    CAutomationTrack* env = EditEnvelope(true);
    const int i = m_envHit.node;
    if (!env || i < 0 || i >= env->GetCount())
        return EndEnvelopeEdit(false, 0);
    const uint32_t id = m_envHit.envelopeId;
    const CAutomationTrack::Node n = env->GetAt(i);
    const CAudDocument* audio = song->GetAudDocument();
    int32_t minimum = 0, value = 0;
    if (id == kVolumeId) {
        // The lowest volume depends on the bit depth. The same minimum must serve the conversion
        // to hundredths here and the one back after the dialog.
        minimum = MinimumVolumeHundredths(audio ? audio->GetBitDepth() : CAudDocument::DefaultBitDepth);
        value = VolumeToHundredths(n.value, minimum);
    } else if (id == kPanId) {
        minimum = -CNodePropertiesDlg::kPanLimit;
        value = PanToHundredths(n.value);
    }
    const int32_t position = static_cast<int32_t>(std::clamp<int64_t>(n.offset, 0, INT32_MAX));
    CNodePropertiesDlg dlg(song, m_timeFormat, minimum, value, position, Controller(id), i > 0, this);
    if (dlg.DoModal() != IDOK)
        return EndEnvelopeEdit(false, 0);
    const double newValue = id == kVolumeId ? HundredthsToVolume(dlg.GetValue(), minimum)
                            : id == kPanId  ? HundredthsToPan(dlg.GetValue())
                                            : n.value;
    // The first node keeps its time here as well, whatever the dialog returns.
    const int64_t newPosition = i > 0 ? dlg.GetTime() : n.offset;
    // A Jump node written from the box becomes Linear.
    const int kind = n.curve == CAutomationTrack::Jump ? static_cast<int>(CAutomationTrack::Linear) : n.curve;
    if (!env->Insert(newPosition, newValue, kind))
        return EndEnvelopeEdit(false, 0);
    // The dialog may move a node past its neighbours, so MoveNode's index rule does not hold here.
    // The old node is found by its offset, and only an exact match is removed, so no other node is
    // taken by mistake.
    if (newPosition != n.offset) {
        const int old = NodeAtOrBefore(*env, n.offset);
        if (old >= 0 && env->GetAt(old).offset == n.offset)
            env->RemoveAt(old);
    }
    return EndEnvelopeEdit(true, kStrModifyEnvelope);
}

void CAudioView::ShowEnvelopeMenu(QPoint at)
{
    if (!m_pane || !m_hit.envelope || !m_hit.clip.event)
        return;
    m_envHit = m_hit;
    const CAutomationTrack* env = m_envHit.clip.event->GetAutomationTrack(EngineKind(m_envHit.envelopeId));
    if (!env || m_envHit.node < 0 || m_envHit.node >= env->GetCount())
        return;
    const bool node = m_envHit.envelope == kEnvelopeNode;
    const bool last = m_envHit.node + 1 >= env->GetCount();
    // For a segment this is the curve of its left node, so the check mark tells the shape of the
    // stretch that was hit.
    const int curve = env->GetAt(m_envHit.node).curve;
    static const int kNodeMenu[] = {ID_ENVELOPE_JUMP,        ID_ENVELOPE_LINEAR,      ID_ENVELOPE_FAST_CURVE,
                                    ID_ENVELOPE_SLOW_CURVE,  0,                       ID_ENVELOPE_RESET_NODE,
                                    ID_ENVELOPE_DELETE_NODE, ID_ENVELOPE_DELETE,      ID_ENVELOPE_CLEAR_ALL,
                                    0,                       ID_ENVELOPE_NODE_PROPERTIES};
    static const int kSegmentMenu[] = {ID_ENVELOPE_JUMP,     ID_ENVELOPE_LINEAR,   ID_ENVELOPE_FAST_CURVE,
                                       ID_ENVELOPE_SLOW_CURVE, 0,                  ID_ENVELOPE_ADD_NODE,
                                       ID_ENVELOPE_DELETE,   ID_ENVELOPE_CLEAR_ALL};
    QMenu menu(this);
    auto add = [&](int id) {
        if (!id) {
            menu.addSeparator();
            return;
        }
        const SCommandInfo* info = FindCommandInfo(id);
        QAction* a = menu.addAction(QString::fromUtf8(info ? info->menuText : ""));
        a->setData(id);
        int kind = 0;
        if (CurveOfCommand(id, kind)) {
            a->setCheckable(true);
            a->setChecked(kind == curve);
            // The last node has no segment to shape.
            a->setEnabled(!last || kind == CAutomationTrack::Jump);
        }
    };
    if (node)
        for (int id : kNodeMenu)
            add(id);
    else
        for (int id : kSegmentMenu)
            add(id);
    // The chosen command is sent with nothing but its id, so the hit and the press point must be
    // in the members before the menu opens.
    m_press = at;
    QAction* chosen = menu.exec(m_pane->mapToGlobal(at));
    if (chosen)
        OnCmdMsg(chosen->data().toInt(), nullptr);
}
