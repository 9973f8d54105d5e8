// The audio view's pane painted: each row's clips as framed boxes with their names, the empty
// parts of the rows (greyed in the selected time range of a selected track), marker, loop and
// punch lines, and the Now line inverted over the picture.
#include "views/audio/AudioView.h"

#include "views/audio/AudioTool.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AutomationTrack.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/ClipEnvelope.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QBitmap>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// A vertical line over the pane, inverted (painting it twice restores the picture).
void InvertedLine(QPainter& p, int x, int height, const QColor& color)
{
    p.save();
    // The result is (not colour) xor picture, so black inverts a pixel fully and white leaves it
    // as it was; save and restore keep this mode out of the painting that follows.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.fillRect(QRect(x, 0, 1, height), color);
    p.restore();
}

} // namespace

// Draws the description on a filled label two pixels in from the box's corner, then paints the
// same label again for a selected clip, with the colours exchanged and clipped to the selected
// pixels. The label is placed from the whole clip's box, so a partial repaint puts the text at the
// same spot.
void CAudioView::DrawClipName(QPainter& p, const SAudViewClip& clip, const QRect& box, bool selected,
                              int64_t selFrom, int64_t selTo)
{
    if (!clip.event)
        return;
    std::string name = clip.event->GetDescription();
    if (name.size() > 63)
        name.resize(63);
    if (name.empty())
        return;
    const QString text = QString::fromStdString(name);
    const QFontMetrics fm(p.font());
    const QRect label(box.left() + 2, box.top() + 2, fm.horizontalAdvance(text), fm.height());
    const QColor ink = ToQColor(GetScreenColor(scAudioSamples));
    const QColor face = ToQColor(GetScreenColor(scAudioEvents));
    auto draw = [&](const QRect& r, const QColor& fg, const QColor& bg) {
        p.save();
        // Both passes draw the whole text at the same origin and only the clip differs, so a
        // letter cut by the selection's edge joins up exactly. The box also cuts off a name wider
        // than its clip.
        p.setClipRect(r.intersected(box));
        p.fillRect(label, bg);
        p.setPen(fg);
        p.drawText(label, Qt::AlignLeft | Qt::AlignTop, text);
        p.restore();
    };
    draw(label, ink, face);
    if (selected) {
        // The part of the label inside the selected range shows the colours exchanged.
        const int x0 = m_h.ToPixel(selFrom), x1 = m_h.ToPixel(selTo);
        // QRect's corner points are inclusive while x1 and label.right() + 1 are exclusive, hence
        // the - 1. With a label over pixels 12 to 51 and a selection from 20 up to but not
        // including 30, the rectangle covers 20 to 29; a selection that misses the label gives a
        // width of zero or less and is skipped.
        const QRect inside(QPoint(std::max(x0, label.left()), label.top()),
                           QPoint(std::min(x1, label.right() + 1) - 1, label.bottom()));
        if (inside.width() > 0)
            draw(inside, face, ink);
    }
}

int CAudioView::PulseStripHeight() const
{
    return 2 * AudioViewMetrics().H13;
}

void CAudioView::ShowPulseMarks(const std::vector<int64_t>& pairs)
{
    // The list is kept because DrawPulseMarks reads it again at each whole-pane paint until
    // HidePulseMarks clears it; only the strip at the top needs repainting for the change.
    m_pulses = pairs;
    m_pulsesShown = true;
    if (m_pane)
        m_pane->update(0, 0, m_pane->width(), PulseStripHeight());
}

void CAudioView::HidePulseMarks()
{
    if (!m_pulsesShown)
        return;
    m_pulses.clear();
    m_pulsesShown = false;
    if (m_pane)
        m_pane->update(0, 0, m_pane->width(), PulseStripHeight());
}

void CAudioView::DrawPulseMarks(QPainter& p)
{
    const int S = PulseStripHeight();
    // With W5 = 22, q is 5 and r is 11: the slanted strokes span x - 5 to x + 5 at the foot of the
    // strip, the upright one rises at x + 5 to y = 2, and the three short ones at the top reach x
    // + 16.
    const int q = AudioViewMetrics().W5 / 4, r = AudioViewMetrics().W5 / 2;
    p.save();
    p.setPen(QPen(ToQColor(GetScreenColor(scNoteOn)), 1));
    // The values come in pairs and only the first of each is drawn, hence the step of two.
    for (size_t i = 0; i < m_pulses.size(); i += 2) {
        const int x = m_h.ToPixel(m_pulses[i]);
        p.drawLine(x - q, S - r, x + q, S);
        const QPoint stroke[] = {{x - q, S - 1}, {x + q, S - r}, {x + q, 2}};
        p.drawPolyline(stroke, 3);
        for (int j = 0; j < 3; ++j)
            p.drawLine(x + q, j, x + q + r, j + r);
    }
    p.restore();
}

namespace {

// y of a column value: full scale (2^31) reaches half the height.
int WaveY(int centre, int32_t value, int H)
{
    // The product is taken in 64 bits because value * H overflows 32. With H = 100 a value of 2^30
    // gives 25, so the point lies 25 pixels above the centre; negative values fall below it.
    return centre - static_cast<int>((static_cast<int64_t>(value) * H) >> 32);
}

// The busy pattern: 2-pixel dashes shifted by 2 pixels from row to row (0xCC, 0x33).
const QBitmap& BusyPattern()
{
    // Built at first use and not as a global, because a QBitmap needs the application object to
    // exist first.
    static const QBitmap pattern = [] {
        const uchar rows[8] = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};
        return QBitmap::fromData(QSize(8, 8), rows, QImage::Format_MonoLSB);
    }();
    return pattern;
}

// The waveform's column lines, drawn in their order with one drawLines call per run of a colour:
// a pen set and a line drawn for each column cost more than the pixels at full-HD width. An
// upright or level line of an opaque colour is the 1-pixel-wide rectangle the aliased pen covers
// (ends included), which a fill paints without stepping the line pixel by pixel; within a run of
// one opaque colour the order of the lines does not change a pixel.
class LineBatch {
public:
    // Fills may replace lines only while both cover the same pixels, which antialiasing or a
    // scaled or rotated painter would break. The line count only reserves memory; adding more is
    // allowed.
    LineBatch(QPainter& p, int lines)
        : m_p(p), m_fills(!p.testRenderHint(QPainter::Antialiasing) && p.transform().type() <= QTransform::TxTranslate)
    {
        m_lines.reserve(static_cast<size_t>(std::max(lines, 0)));
        if (m_fills)
            m_rects.reserve(static_cast<size_t>(std::max(lines, 0)));
    }
    // The last run is painted only here, so the batch must go out of scope before anything that is
    // to lie over it is drawn, and the painter must outlive it.
    ~LineBatch() { Flush(); }
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;

    void Add(const QColor& color, const QPoint& from, const QPoint& to)
    {
        if (!m_hasPen || color != m_pen) {
            // The waiting lines belong to the old colour, so they have to be painted before the
            // pen changes. On the first call there are none and this does nothing.
            Flush();
            m_p.setPen(color);
            m_pen = color;
            m_hasPen = true;
            m_opaque = color.alpha() == 255;
        }
        // The corners are sorted since a line may run either way and QRect wants its top left
        // first: a line from (5, 20) to (5, 12) becomes a rectangle 1 wide and 9 high, both ends
        // included.
        if (m_fills && m_opaque && (from.x() == to.x() || from.y() == to.y()))
            m_rects.emplace_back(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                                 QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
        else
            m_lines.emplace_back(from, to);
    }

private:
    void Flush()
    {
        if (!m_lines.empty())
            m_p.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        for (const QRect& r : m_rects)
            m_p.fillRect(r, m_pen);
        m_lines.clear();
        m_rects.clear();
    }

    QPainter& m_p;
    const bool m_fills;
    std::vector<QLine> m_lines;
    std::vector<QRect> m_rects;
    QColor m_pen;
    bool m_hasPen = false, m_opaque = false;
};

} // namespace

void CAudioView::FillClipBusy(QPainter& p, const QRect& box)
{
    // A quarter of the inner height is left free above and below, so the pattern fills the middle:
    // a box 42 high gives dy = 10 and a band 22 high.
    const int dy = (box.height() - 2) / 4;
    const QRect r = box.adjusted(1, dy, -1, -dy);
    p.fillRect(r, ToQColor(GetScreenColor(scAudioEvents)));
    // A bitmap brush paints only its set bits, so the event colour filled just before shows
    // between the dashes.
    p.fillRect(r, QBrush(ToQColor(GetScreenColor(scAudioSamples)), BusyPattern()));
}

// Paints the samples a to b of one clip: ground, selected part, frame, centre line and then the
// waveform, each over the one before. The waveform has two forms, a low and high value per column
// when there are more samples than pixels, and a staircase otherwise. Either is replaced by the
// busy pattern or left out when its picture cannot be drawn now.
void CAudioView::DrawClip(QPainter& p, const SClipDraw& r, int64_t a, int64_t b)
{
    const QColor samples = ToQColor(GetScreenColor(scAudioSamples));
    const QColor events = ToQColor(GetScreenColor(scAudioEvents));
    const QColor inside = ToQColor(GetScreenColor(scEvents));
    const SAudViewClip& clip = r.clip;
    const int top = r.box.top(), bottom = r.box.bottom() + 1;
    // b is exclusive, so the last visible pixel is the one before b's. The box spans the whole
    // clip, while this covers only the part being repainted.
    const QRect visible(QPoint(m_h.ToPixel(a), top), QPoint(m_h.ToPixel(b) - 1, bottom - 1));
    const int H = bottom - top - 2;
    const int centre = top + H / 2;
    p.fillRect(visible, events);
    if (r.selected) {
        const QRect part =
            QRect(QPoint(m_h.ToPixel(r.selFrom), top), QPoint(m_h.ToPixel(r.selTo) - 1, bottom - 1)).intersected(visible);
        if (!part.isEmpty())
            p.fillRect(part, samples);
    }
    p.setPen(samples);
    p.drawLine(visible.left(), top, visible.right(), top);
    p.drawLine(visible.left(), bottom - 1, visible.right(), bottom - 1);
    // A clip cut by the update rectangle shows no edge at the cut.
    if (a == clip.start)
        p.drawLine(r.box.left(), top, r.box.left(), bottom - 1);
    if (b == clip.end)
        p.drawLine(r.box.right(), top, r.box.right(), bottom - 1);
    // Without an event or a length there is nothing to ask the cache for, so an inverted centre
    // line stands in for the waveform.
    if (!clip.event || clip.event->GetDuration() <= 0) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.drawLine(r.box.left(), centre, r.box.right() - 1, centre);
        p.restore();
        return;
    }
    p.setPen(ToQColor(GetScreenColor(scMarkers)));
    p.drawLine(visible.left(), centre, visible.right(), centre);
    const bool playing = ViewTransport(GetDocument()).IsRunning();
    if (playing && !AudioViewDefaults().drawPlayingAudio) {
        FillClipBusy(p, visible);
        // The row is noted with a null event, unlike a picture still being made, which is noted
        // with its event.
        m_pending.Add(r.row, nullptr);
        return;
    }
    // Pictures made at another zoom do not fit the present columns, so the cache is emptied before
    // it takes the new zoom.
    if (m_cache.GetZoom() != m_h.GetZoom()) {
        m_cache.Clear();
        m_cache.SetZoom(m_h.GetZoom());
    }
    // The pen by column: the selected range's inside its pixel span.
    const int selLeft = r.selected ? m_h.ToPixel(r.selFrom) : 0, selRight = r.selected ? m_h.ToPixel(r.selTo) : 0;
    auto penAt = [&](int x) -> const QColor& { return r.selected && x >= selLeft && x < selRight ? inside : samples; };
    // The line tool's preview: the column's values scaled by the level at its sample, in the
    // rules' colour.
    const SLinePreview& preview = m_preview;
    const bool previewing = preview.from >= 0 && preview.row == r.row && preview.to > preview.from;
    const QColor previewPen = ToQColor(GetScreenColor(scMajorRules));
    auto previewed = [&](int x, int32_t& v0, int32_t& v1) {
        const int64_t at = m_h.ToValue(x);
        // This test must come before the division below: an empty preview range never gets past
        // it, so the divisor is above zero.
        if (!previewing || at < preview.from || at >= preview.to)
            return false;
        // The level runs in a straight line over the range, with 16384 leaving a value unchanged.
        // From 16384 with a change of -8192, halfway along it is 12288, and a value of 1000000
        // becomes 750000.
        const int64_t level = preview.level + (at - preview.from) * preview.change / (preview.to - preview.from);
        for (int32_t* v : {&v0, &v1})
            *v = static_cast<int32_t>(std::clamp<int64_t>(*v * level / 16384, INT32_MIN, INT32_MAX));
        return true;
    };
    const int w = visible.width();
    if (b - a > w) {
        bool pending = false;
        const int32_t* columns = m_cache.GetPicture(clip.event, a - clip.start, b - clip.start, w, &pending);
        if (!columns) {
            // A picture still pending gets the busy pattern and an entry in m_pending; a null one
            // that is not pending leaves just the frame and centre line.
            if (pending) {
                FillClipBusy(p, visible);
                m_pending.Add(r.row, clip.event);
            }
            return;
        }
        LineBatch lines(p, 2 * w);
        QPoint last;
        for (int i = 0; i < w; ++i) {
            const int x = visible.left() + i;
            int32_t lo = columns[2 * i], hi = columns[2 * i + 1];
            const bool scaled = previewed(x, lo, hi);
            const QPoint high(x, WaveY(centre, hi, H)), low(x, WaveY(centre, lo, H));
            const QColor& pen = scaled ? previewPen : penAt(x);
            // Joins the last column's low to this column's high, so that steep passages show no
            // holes between the upright strokes. The first column has nothing to join, which keeps
            // the total within the 2 * w lines reserved.
            if (i > 0)
                lines.Add(pen, last, high);
            lines.Add(pen, high, low);
            last = low;
        }
        return;
    }
    // A pixel or more per sample: a staircase holding each sample over its columns.
    const int64_t from = std::max(clip.start, a - 1), to = std::min(clip.end, b + 1);
    const int x0 = m_h.ToPixel(from), x1 = m_h.ToPixel(to);
    const int columns = x1 - x0;
    const int64_t count = to - from;
    if (columns <= 0 || count <= 0)
        return;
    bool pending = false;
    const int32_t* values = m_cache.GetPicture(clip.event, from - clip.start, to - clip.start, columns, &pending);
    if (!values)
        return;
    int64_t index = 0;
    // A sample's height, previewed at its column.
    auto sampleY = [&](int x, int64_t i) {
        int32_t v = values[i], unused = 0;
        previewed(x, v, unused);
        return WaveY(centre, v, H);
    };
    QPoint at(x0, sampleY(x0, 0));
    // The columns are shared out among the samples in whole numbers, without a division per pixel.
    // Each column takes count off the error, and a step to the next sample adds columns back. With
    // 6 columns for 2 samples the error runs 4, 2, 0, so the third column steps, and steps stay 3
    // columns apart.
    int64_t error = columns - count;
    LineBatch lines(p, 2 * columns);
    for (int x = x0; x < x1; ++x) {
        int32_t probe = 0, unused = 0;
        // The values passed are dummies: the call only tells whether this column lies in the
        // previewed range, which decides the pen.
        const QColor& pen = previewed(x, probe, unused) ? previewPen : penAt(x);
        if (error < 1 && index + 1 <= count) {
            const QPoint here(x, sampleY(x, index));
            lines.Add(pen, at, here);
            ++index;
            at = QPoint(x, sampleY(x, std::min<int64_t>(index, count)));
            lines.Add(pen, here, at);
            error += columns;
        } else {
            const QPoint here(x, at.y());
            lines.Add(pen, at, here);
            at = here;
        }
        error -= count;
    }
}

// Draws the shown envelopes over a clip that DrawClip has painted, the pan after the volume and so
// on top of it. The clip whose envelope is being edited takes its curves from the edit copy, so
// the change is seen before it reaches the event itself.
void CAudioView::DrawClipEnvelopes(QPainter& p, const SClipDraw& r, int64_t a, int64_t b)
{
    const CAudEvent* event = r.clip.event;
    bool inverted = false;
    if (m_editCopy && m_envHit.clip.stream == r.clip.stream && m_envHit.clip.index == r.clip.index) {
        event = m_editCopy->GetAudEvent();
        inverted = true;
    }
    if (!event || event->GetDuration() <= 0)
        return;
    const QRect visible(QPoint(m_h.ToPixel(a), r.box.top()), QPoint(m_h.ToPixel(b) - 1, r.box.bottom()));
    p.save();
    // The margin lets what is drawn at the very edge of the visible part show a few pixels beyond
    // it. Intersecting keeps any clip the painter already has.
    p.setClipRect(visible.adjusted(-3, 0, 3, 1), Qt::IntersectClip);
    const struct {
        bool shown;
        uint32_t id;
    } kinds[] = {{m_showVolume, ClipEnvelope::kVolumeId}, {m_showPan, ClipEnvelope::kPanId}};
    for (const auto& k : kinds)
        if (k.shown)
            if (const CAutomationTrack* env = event->GetAutomationTrack(ClipEnvelope::EngineKind(k.id)))
                DrawEnvelope(p, *env, k.id, r.box, r.clip.start, event->GetDuration(), false, inverted);
    p.restore();
}

// Paints the update rectangle, or a single row when rowOnly is not negative. Rows come first, then
// the ground below them, and last the lines and overlays, since the inverted ones work on the
// finished picture. A rowOnly past the last row gives an empty walk.
void CAudioView::DrawPane(QPainter& p, const QRect& update, int rowOnly)
{
    if (m_painting)
        return;
    // Bars a nested call from painting into this one. The flag is cleared only at the end, so a
    // return added in between would stop the pane from painting again.
    m_painting = true;
    // DrawClipName measures its label with the painter's font, so the font must be set before the
    // rows.
    p.setFont(CInterfaceFont::Normal());
    const QColor window = ToQColor(GetSysColor(COLOR_WINDOW));
    const QColor markers = ToQColor(GetScreenColor(scMarkers));
    const int paneWidth = m_pane ? m_pane->width() : width();
    const int paneHeight = m_pane ? m_pane->height() : height();
    // A pixel more on each side, so clips that only touch the update rectangle are repainted too;
    // t1 is exclusive.
    const int64_t t0 = m_h.ToValue(update.left() - 1);
    const int64_t t1 = m_h.ToValue(update.right() + 1) + 1;
    const int rowCount = m_rows.GetRowCount();
    int first, last;
    if (rowOnly < 0) {
        first = static_cast<int>(std::clamp<int64_t>(m_v.ToValue(update.top()) / CAudioRows::kRowUnits, 0, rowCount));
        // Rounded up, as last is exclusive: an update ending halfway down row 2 gives 3, so row 2
        // is still painted.
        last = static_cast<int>(std::clamp<int64_t>(
            (m_v.ToValue(update.bottom() + 1) + CAudioRows::kRowUnits - 1) / CAudioRows::kRowUnits, 0, rowCount));
    } else {
        first = std::clamp(rowOnly, 0, rowCount);
        last = std::clamp(rowOnly + 1, 0, rowCount);
    }
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    const int64_t selFrom = sel ? sel->GetSampleFrom() : 0;
    const int64_t selThru = sel ? sel->GetSampleThru() : 0;
    auto spanRect = [&](int64_t lo, int64_t hi, int top, int bottom) {
        // Turns a half-open sample range into inclusive pixels within the update rectangle. An
        // empty or reversed range comes out with no positive width, which the callers test before
        // filling.
        return QRect(QPoint(std::max(m_h.ToPixel(lo), update.left()), top),
                     QPoint(std::min(m_h.ToPixel(hi), update.right() + 1) - 1, bottom - 1));
    };

    for (int row = first; row < last; ++row) {
        const CAudViewTrk& r = m_rows.GetRow(row);
        const bool trackSelected = IsTrackSelectedNumber(r.GetNumber());
        const int top = m_v.ToPixel(row * CAudioRows::kRowUnits);
        const int bottom = m_v.ToPixel((row + 1) * CAudioRows::kRowUnits);
        // The empty stretches between clips, found in the same walk.
        std::vector<std::pair<int64_t, int64_t>> gaps;
        int64_t reach = 0;
        for (const SAudViewClip& clip : r.GetClips()) {
            // Stopping here relies on the clips being in order of their start.
            if (clip.start >= t1)
                break;
            if (clip.start > reach)
                gaps.emplace_back(reach, clip.start);
            // The furthest end so far, not the last clip's, so a short clip under a long one opens
            // no false gap: clips 0-100, 50-80 and 120-200 leave only 100-120 between them. It
            // must also be updated for clips that end before t0, or their time would count as
            // empty.
            reach = std::max(reach, clip.end);
            if (clip.end < t0)
                continue;
            const int64_t a = std::max(clip.start, t0), b = std::min(clip.end, t1);
            SClipDraw r;
            r.clip = clip;
            r.row = row;
            r.box = QRect(QPoint(m_h.ToPixel(clip.start), top), QPoint(m_h.ToPixel(clip.end) - 1, bottom - 1));
            // The span is asked for only once the event is known to be selected, and a clip
            // without one is drawn as unselected.
            r.selected = trackSelected && sel && sel->IsEventSelected(clip.stream, clip.index) &&
                         sel->GetSelectedEventSpan(clip.stream, clip.index, 2, &r.selFrom, &r.selTo);
            DrawClip(p, r, a, b);
            DrawClipEnvelopes(p, r, a, b);
            // The name goes last because its label is filled and has to cover the waveform and the
            // envelopes.
            DrawClipName(p, clip, r.box, r.selected, r.selFrom, r.selTo);
        }
        // The stretch after the last clip has no end of its own; the limit t1 below cuts it to the
        // update rectangle.
        gaps.emplace_back(reach, INT64_MAX / 4);
        for (const auto& [lo, hi] : gaps) {
            const QRect r1 = spanRect(std::max(lo, t0), std::min(hi, t1), top, bottom);
            if (r1.width() > 0 && r1.height() > 0)
                p.fillRect(r1, window);
            if (trackSelected && selThru > selFrom) {
                const QRect r2 = spanRect(std::max({lo, t0, selFrom}), std::min({hi, t1, selThru}), top, bottom);
                if (r2.width() > 0 && r2.height() > 0)
                    p.fillRect(r2, QBrush(Qt::gray, Qt::Dense6Pattern));
            }
        }
    }
    if (rowOnly < 0) {
        // The ground below the rows belongs to a whole paint only; painting a single row leaves it
        // alone.
        const int y = last < rowCount || rowCount == 0 ? m_v.ToPixel(last * CAudioRows::kRowUnits) : m_v.ToPixel(rowCount * CAudioRows::kRowUnits);
        if (y < paneHeight)
            p.fillRect(QRect(update.left(), std::max(y, update.top()), update.width(), paneHeight - y), window);
    }

    if (CSeq* song = GetSong()) {
        if (const CMarkerList* list = song->GetMarkers(); list && list->GetCount() > 0) {
            const int32_t left = song->SamplesToTicks(m_h.ToValue(0));
            const int32_t right = song->SamplesToTicks(m_h.ToValue(paneWidth)) + 1;
            // The search may start at a marker left of the pane, which the test against left
            // skips; the markers are in time order, so the first one past the right edge ends the
            // walk.
            for (int i = std::max(0, list->IndexAtTick(left)); i < list->GetCount(); ++i) {
                const int32_t t = list->GetTime(list->GetEntry(i));
                if (t > right)
                    break;
                if (t >= left)
                    InvertedLine(p, m_h.ToPixel(song->TicksToSamples(t)), paneHeight, markers);
            }
        }
        const CSeq::Loop& loop = song->GetLoop();
        if ((loop.stopAtEnd || loop.loopContinuously) && song->GetAudDocument()) {
            const QColor c = ToQColor(GetScreenColor(scLoopPoints));
            // The audio document holds the loop ends in samples, so they need no conversion,
            // unlike the markers and punch points, which are in ticks.
            for (int64_t s : {song->GetAudDocument()->GetLoopFrom(), song->GetAudDocument()->GetLoopThru()}) {
                const int x = m_h.ToPixel(s);
                if (x >= update.left() && x <= update.right())
                    InvertedLine(p, x, paneHeight, c);
            }
        }
        const IPlayTransport& transport = ViewTransport(GetDocument());
        if (transport.IsAutoPunch()) {
            const QColor c = ToQColor(GetScreenColor(scPunchPoints));
            for (int32_t t : {transport.GetPunchIn(), transport.GetPunchOut()}) {
                const int x = m_h.ToPixel(song->TicksToSamples(t));
                if (x >= update.left() && x <= update.right())
                    InvertedLine(p, x, paneHeight, c);
            }
        }
    }
    // The Now line last, inverted over whatever is there.
    if (m_now >= 0) {
        p.save();
        // This mode ignores the source, so the black below is only a placeholder: each pixel turns
        // into its own complement and the line stays visible on most colours.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(m_h.ToPixel(m_now), 0, 1, paneHeight), Qt::black);
        p.restore();
    }
    if (m_pulsesShown && rowOnly < 0)
        DrawPulseMarks(p);
    // The tool's band, outline or line last, over everything.
    if (m_tool)
        m_tool->PaintOverlay(p);
    // A marker, loop or punch end dragged in the ruler: its line down the pane, inverted.
    if (m_rulerLineX >= 0) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(m_rulerLineX, 0, 1, paneHeight), Qt::black);
        p.restore();
    }
    m_painting = false;
}
