// The level meter.
#include "ui/MeterCtrl.h"

#include <QFontMetrics>
#include <QMenu>
#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>

namespace {
// Colours of the vertical and the horizontal meter (0x00BBGGRR).
struct Colours {
    // The low colours fill the bar up to the top 6 dB of the range, the top colours fill those 6
    // dB, and the clip colours fill the lamp.
    COLORREF lowLit, topLit, clipLit, lowUnlit, topUnlit, clipUnlit;
};
constexpr Colours kVertical{0x00F500, 0x0080FF, 0x0000FF, 0x008000, 0x004080, 0x000080};
constexpr Colours kHorizontal{0x00F500, 0x0080FF, 0x0000FF, 0x009F00, 0x004F9D, 0x04209F};
constexpr COLORREF kBlack = 0;

// Puts both bit patterns in one 64-bit word, left in the high half, so a single atomic store
// carries the pair and the reader cannot mix the left of one update with the right of another.
uint64_t Pack(float l, float r)
{
    return (static_cast<uint64_t>(std::bit_cast<uint32_t>(l)) << 32) | std::bit_cast<uint32_t>(r);
}
}  // namespace

// The meter must be made on the user-interface thread: the id kept here is what SetLevels compares
// with to choose between applying at once and queueing.
CMeterCtrl::CMeterCtrl() : m_uiThread(std::this_thread::get_id())
{
    m_scaleFont = QFont(QStringLiteral("Time New Roman"));
    m_scaleFont.setPixelSize(10);
    m_scaleFont.setWeight(QFont::Thin);
    // Qt does not erase behind an opaque widget, so OnPaint has to fill the whole client area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetTimer(kFeedTimer, kFeedMsec);
}

CMeterCtrl::~CMeterCtrl() = default;

void CMeterCtrl::SetLevels(float left, float right)
{
    // Comparing thread ids takes no lock (asking Qt for the current thread may, on a foreign one).
    if (std::this_thread::get_id() == m_uiThread) {
        ApplyQueuedLevels();  // keep the order with anything the feeder queued
        ApplyLevels(left, right);
        return;
    }
    // This thread alone writes the head, so a relaxed load is enough. The acquire on the tail
    // pairs with the release in ApplyQueuedLevels: a slot counted as free has already been read.
    const uint32_t head = m_queueHead.load(std::memory_order_relaxed);
    const uint32_t tail = m_queueTail.load(std::memory_order_acquire);
    // The counters run freely and just the index is reduced. Unsigned subtraction survives the
    // wrap: head 3 and tail 0xFFFFFFFF give 4 queued. The queue size must stay a power of two, or
    // the slot index would jump at the wrap.
    if (head - tail >= kQueueSize)
        return;  // the user-interface thread is behind by a second: this update is dropped
    m_queue[head % kQueueSize].store(Pack(left, right), std::memory_order_relaxed);
    // The release comes after the slot is written, so a reader that sees the new head also sees
    // the levels in the slot.
    m_queueHead.store(head + 1, std::memory_order_release);
}

int CMeterCtrl::QueuedLevelCount() const
{
    return static_cast<int>(m_queueHead.load(std::memory_order_acquire) -
                            m_queueTail.load(std::memory_order_acquire));
}

void CMeterCtrl::ApplyQueuedLevels()
{
    uint32_t tail = m_queueTail.load(std::memory_order_relaxed);
    // The head is read once, which bounds the loop: levels queued while it runs wait for the next
    // call.
    const uint32_t head = m_queueHead.load(std::memory_order_acquire);
    while (tail != head) {
        const uint64_t v = m_queue[tail % kQueueSize].load(std::memory_order_relaxed);
        ++tail;
        // The slot's value is already copied out here. Releasing the tail earlier would let the
        // feeder overwrite a slot still being read.
        m_queueTail.store(tail, std::memory_order_release);
        ApplyLevels(std::bit_cast<float>(static_cast<uint32_t>(v >> 32)),
                    std::bit_cast<float>(static_cast<uint32_t>(v)));
    }
}

void CMeterCtrl::OnTimer(int id)
{
    if (id == kFeedTimer)
        ApplyQueuedLevels();
}

// ---- properties ----

void CMeterCtrl::InvalidateAll()
{
    m_dirty = QRegion(rect());
    update();
}

void CMeterCtrl::InvalidateRect(const QRect& r)
{
    // Callers pass bands with margins that may start above the window, such as top - 2; clipping
    // keeps the pending region inside the client area.
    const QRect c = r.intersected(rect());
    if (c.isEmpty())
        return;
    m_dirty += c;
    update(c);
}

// Layout runs even when the range is unchanged, so a call puts the floor back to minus the range,
// replacing one given to SetFloor, and drops levels and peaks to it.
void CMeterCtrl::SetRange(int range)
{
    if (range != 24 && range != 42 && range != 60 && range != 78 && range != 90)
        range = 60;
    if (range != m_range)
        InvalidateAll();
    m_range = range;
    Layout();
}

// Like SetRange, this goes through Layout and so resets the floor, the levels and the peaks, even
// for an unchanged step.
void CMeterCtrl::SetTickStep(int step)
{
    if (step != 2 && step != 3 && step != 6 && step != 12)
        step = 6;
    if (step != m_tickStep)
        InvalidateAll();
    m_tickStep = step;
    Layout();
}

void CMeterCtrl::SetCeiling(float db)
{
    if (db == m_ceiling)
        return;
    m_ceiling = db;
    ResetLevels();
    InvalidateAll();
}

// A floor set here lasts until the next Layout, which derives it from the range again.
void CMeterCtrl::SetFloor(float db)
{
    if (db == m_floor)
        return;
    m_floor = db;
    ResetLevels();
    InvalidateAll();
}

// Going to mono also drops the scale between the bars; going back to stereo does not bring it
// back.
void CMeterCtrl::SetStereo(bool on)
{
    if (on == m_bStereo)
        return;
    m_bStereo = on;
    if (!on)
        m_bScaleBetween = false;
    InvalidateAll();
}

void CMeterCtrl::SetShowScale(bool on)
{
    if (on != m_bShowScale) {
        m_bShowScale = on;
        InvalidateAll();
    }
}

void CMeterCtrl::SetScaleBetween(bool on)
{
    m_bScaleBetween = on && m_bStereo;
    InvalidateAll();
}

void CMeterCtrl::SetHorizontal(bool on)
{
    if (on != m_bHorizontal) {
        m_bHorizontal = on;
        InvalidateAll();
    }
}

void CMeterCtrl::SetClipIndicator(bool on)
{
    if (on != m_bClipIndicator) {
        m_bClipIndicator = on;
        InvalidateAll();
    }
}

void CMeterCtrl::ResetLevels()
{
    // The displayed peak goes too: left above the new levels it would hide every new peak until
    // it had fallen below them.
    for (Channel& c : m_ch)
        c.level = c.latestPeak = c.shownPeak = m_floor;
}

// The over counts are kept either way, so after a reset that keeps levels, a channel still at the
// ceiling lights its lamp again through ClipCondition.
void CMeterCtrl::ResetPeaks(bool keepLevels)
{
    for (Channel& c : m_ch) {
        if (keepLevels) {
            c.clipLatch = false;
            c.latestPeak = c.shownPeak = c.level;
        } else {
            c.paintsSincePeak = 0;
            c.level = c.latestPeak = c.shownPeak = m_floor;
        }
    }
    InvalidateAll();
}

void CMeterCtrl::OnRangeCommand(int range)
{
    switch (range) {
    case 90: m_range = 90; m_tickStep = 6; break;
    case 60: m_range = 60; m_tickStep = 6; break;
    case 42: m_range = 42; m_tickStep = 3; break;
    case 24: m_range = 24; m_tickStep = 3; break;
    default: return;
    }
    // Makes Layout repaint the parent around the scale as well, which it skips when no layout is
    // pending.
    m_bLayoutPending = true;
    Layout();
    InvalidateAll();
}

void CMeterCtrl::Layout()
{
    // A range of 60 gives a floor of -60. The ceiling is not moved, so the scale's numbers match
    // the bar while the ceiling is 0.
    m_floor = -static_cast<float>(m_range);
    ResetLevels();
    m_bPartialUpdate = false;
    if (m_bLayoutPending) {
        if (QWidget* parent = parentWidget()) {
            // The scale may have changed width: the parent repaints behind a column centred on it.
            const int cx = geometry().center().x();
            // The rectangle is in the parent's coordinates, as geometry() and y() are. A mono
            // meter has a scale width of 0, hence the minimum of 1.
            parent->update(QRect(cx - m_scaleWidth / 2, y(), std::max(1, m_scaleWidth), height()));
        }
        m_bLayoutPending = false;
    }
}

void CMeterCtrl::MeasureLabel()
{
    // Measured once, since the font is set in the constructor and not changed later. Two digits
    // are enough: the marks stay below the largest range, 90.
    if (m_labelSize.isEmpty())
        m_labelSize = QFontMetrics(m_scaleFont).size(Qt::TextSingleLine, QStringLiteral("96"));
}

void CMeterCtrl::ComputeWidths()
{
    MeasureLabel();
    const int cx = m_bHorizontal ? height() : width();
    if (m_bStereo) {
        m_barWidth = cx / 2;
        m_scaleWidth = m_bScaleBetween ? m_labelSize.width() + 6 : 5;
    } else {
        m_barWidth = cx;
        m_scaleWidth = 0;
    }
}

void CMeterCtrl::OnSize(int, int)
{
    MeasureLabel();
    m_bLayoutPending = true;
    ComputeWidths();
    InvalidateAll();
}

// ---- levels ----

float CMeterCtrl::Fraction(float db) const
{
    // With the ceiling not above the floor, as with the initial 0 and 0, the bar is empty rather
    // than the division being by zero. Otherwise, floor -60 and ceiling 0 put -15 dB at 45 / 60 =
    // 0.75.
    if (db <= kNoSignal || !(m_ceiling > m_floor))
        return 0.0f;
    return std::clamp((db - m_floor) / (m_ceiling - m_floor), 0.0f, 1.0f);
}

int CMeterCtrl::BarHeight() const
{
    // For a horizontal meter this is the bar's length and must agree with barW in PaintHorizontal:
    // the width less 5 pixels at either end and less the lamp's band.
    return std::max(0, (m_bHorizontal ? width() - 10 : height()) - BarTop());
}

int CMeterCtrl::LevelPixels(float db) const
{
    return static_cast<int>(std::floor(Fraction(db) * static_cast<float>(BarHeight())));
}

// For a vertical meter 192 high with a lamp, the bar is 180 high from y 12. At floor -60 and
// ceiling 0, -15 dB lights 135 pixels, so its y is 12 + 180 - 135 = 57.
int CMeterCtrl::YOf(float db) const
{
    return BarTop() + BarHeight() - LevelPixels(db);
}

// Runs on the user-interface thread. The order matters: levels and peaks first, then the over
// counts, then the lamp, whose ClipCondition reads both, and last the invalidation, which needs
// the old and new levels.
void CMeterCtrl::ApplyLevels(float left, float right)
{
    const float in[2] = {left, right};
    const bool changed = left != m_ch[0].level || right != m_ch[1].level;
    float oldLevel[2];
    for (int i = 0; i < 2; ++i) {
        Channel& c = m_ch[i];
        oldLevel[i] = c.level;
        c.prevLevel = c.level;
        c.level = in[i];
        // A peak is taken on a rise that also passes the displayed line, so smaller rises under a
        // held peak do not restart the hold.
        if (m_bPeakHold && c.level > c.prevLevel && c.level > c.shownPeak) {
            c.latestPeak = c.shownPeak = c.level;
            c.newPeak = true;
            c.paintsSincePeak = 0;
        }
    }
    // Over counts saturate rather than wrap, so a long clip cannot fall below the threshold.
    if (left >= m_ceiling)
        m_over[0] = static_cast<uint16_t>(std::min(0xFFFF, m_over[0] + 1));
    else if (!m_bPeakHold)
        m_over[0] = 0;
    if (right >= m_ceiling)
        m_over[1] = static_cast<uint16_t>(std::min(0xFFFF, m_over[1] + 1));
    else
        m_over[1] = 0;

    // The lamp latches here, not only when painted: an over shorter than a paint still shows.
    for (int i = 0; i < 2; ++i)
        if (m_bClipIndicator && ClipCondition(i))
            m_ch[i].clipLatch = true;

    // The bands below are computed along y and so fit the vertical bar alone; a horizontal meter
    // repaints whole.
    if (m_bHorizontal) {
        if (changed)
            InvalidateAll();
    } else {
        if (changed) {
            // Starts as an inverted band so the first level sets both ends. With the 192-high
            // meter above, a fall from -15 to -30 dB moves y from 57 to 102, and rows 55 to 104
            // are repainted.
            int top = height(), bottom = 0;
            for (int i = 0; i < 2; ++i) {
                for (float db : {oldLevel[i], m_ch[i].level}) {
                    top = std::min(top, YOf(db));
                    bottom = std::max(bottom, YOf(db));
                }
            }
            InvalidateRect(QRect(0, top - 2, width(), bottom - top + 5));
            // The lamp sits above the bar, usually outside the band of the levels, so it is
            // invalidated separately.
            if (m_bClipIndicator)
                InvalidateRect(QRect(0, 0, width(), kClipBand));
        }
        for (int i = 0; i < 2; ++i) {
            Channel& c = m_ch[i];
            // A held line does not move and needs no repaint; a new one, or one whose hold has run
            // out, does.
            if (!c.newPeak && c.paintsSincePeak <= kPeakHoldPaints)
                continue;
            const int x0 = m_bStereo ? (i == 0 ? 0 : width() / 2) : 0;
            const int x1 = m_bStereo ? (i == 0 ? width() / 2 : width()) : width();
            // Covers the line where it is and where the next fall will put it, with a margin for
            // its thickness.
            const int y0 = YOf(c.shownPeak) - 2, y1 = YOf(c.shownPeak - kPeakFallDb) + 2;
            InvalidateRect(QRect(x0, y0, x1 - x0, y1 - y0 + 1));
        }
    }
    m_bPartialUpdate = true;
}

bool CMeterCtrl::ClipCondition(int ch) const
{
    // The latest peak counts too, so the condition can outlast the level. The over count must also
    // reach the threshold: at the default of 1, a single update at the ceiling is enough.
    const Channel& c = m_ch[ch];
    return (c.level >= m_ceiling || c.latestPeak >= m_ceiling) && m_over[ch] >= m_clipThreshold;
}

bool CMeterCtrl::IsClipLit(int ch) const
{
    return m_bClipIndicator && (m_ch[ch].clipLatch || ClipCondition(ch));
}

std::vector<std::pair<int, int>> CMeterCtrl::ScaleMarks() const
{
    std::vector<std::pair<int, int>> marks;
    // Range 60 with step 6 gives n = 10 and nine marks, the two ends being left out. On a
    // 180-pixel bar they are 18 apart, the first at BarTop() + 18 for 6 dB. Multiplying before
    // dividing keeps rounding from adding up.
    const int n = m_tickStep > 0 ? m_range / m_tickStep : 0;
    for (int k = 1; k < n; ++k)
        marks.emplace_back(BarTop() + k * BarHeight() / n, k * m_tickStep);
    return marks;
}

// ---- mouse ----

void CMeterCtrl::OnLButtonDown(unsigned, QPoint)
{
    // A click acknowledges a clip: the latch clears and the peaks drop to the current levels,
    // while the over counts stay.
    for (Channel& c : m_ch) {
        c.latestPeak = c.shownPeak = c.level;
        c.clipLatch = false;
    }
    PostCommandToParent(this, kPressed);
    InvalidateAll();
}

void CMeterCtrl::OnRButtonDown(unsigned, QPoint pt)
{
    QMenu menu(this);
    const std::pair<int, const char*> items[] = {
        {24, "&24 dB Range"}, {42, "&42 dB Range"}, {60, "&60 dB Range"}, {90, "&90 dB Range"}};
    for (const auto& [range, text] : items) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setData(range);
        a->setCheckable(true);
        a->setChecked(range == m_range);
    }
    // exec returns null when the menu is dismissed, and the range then stays. The action belongs
    // to the local menu, so it is used before that goes out of scope.
    if (QAction* picked = menu.exec(mapToGlobal(pt)))
        OnRangeCommand(picked->data().toInt());
}

// ---- painting ----

void CMeterCtrl::OnPaint(CDC& dc)
{
    m_dirty = QRegion();
    // Done at each paint because the stereo and scale setters only invalidate; the painting below
    // relies on the scale width and label size found here.
    ComputeWidths();
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    if (m_bHorizontal)
        PaintHorizontal(dc);
    else
        PaintVertical(dc);
    // Until a paint gets here, the flag makes each new update invalidate the peak line again.
    for (Channel& c : m_ch)
        c.newPeak = false;
}

// Painting also changes state: it counts the peak hold, lowers the displayed peak and may latch
// the lamp.
void CMeterCtrl::PaintVertical(CDC& dc)
{
    const int cx = width();
    const int barTop = BarTop(), barH = BarHeight();
    // Height of the top 6 dB: a 180-pixel bar at range 60 gives 6 * 180 / 60 = 18.
    const int zoneH = m_range > 0 ? 6 * barH / m_range : 0;
    const int nBars = m_bStereo ? 2 : 1;
    CRect bars[2];
    if (m_bStereo) {
        // At width 60 and scale width 5, the left bar spans 0 to 29 and the right one 32 to 60.
        bars[0] = CRect(0, barTop, cx - (m_scaleWidth / 2 + cx / 2 - 1), barTop + barH);
        bars[1] = CRect(cx / 2 + m_scaleWidth / 2, barTop, cx, barTop + barH);
    } else {
        bars[0] = CRect(0, barTop, cx, barTop + barH);
    }
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int i = 0; i < nBars; ++i) {
        const CRect& bar = bars[i];
        CRect in = bar;
        in.DeflateRect(1, 1);
        const int zoneEdge = barTop + zoneH;
        // Unlit zones.
        dc.FillSolidRect(CRect(in.left, zoneEdge, in.right, in.bottom), kVertical.lowUnlit);
        dc.FillSolidRect(CRect(in.left, in.top, in.right, std::max(in.top, zoneEdge)), kVertical.topUnlit);
        // Lit zones.
        const Channel& c = m_ch[i];
        const int lit = LevelPixels(c.level);
        if (lit > 0) {
            const int y = barTop + barH - lit;
            // The low colour starts at the level or the zone edge, whichever is lower. With the
            // edge at 30, a level at y 57 fills from 57 down; a full bar fills from 30 down and
            // the top colour covers the rest.
            dc.FillSolidRect(CRect(in.left, std::max(in.top, std::max(y, zoneEdge)), in.right, in.bottom),
                             kVertical.lowLit);
            if (y < zoneEdge)
                dc.FillSolidRect(CRect(in.left, std::max(in.top, y), in.right, zoneEdge), kVertical.topLit);
        }
        dc.Draw3dRect(bar, kBlack, light);

        // Clip lamp.
        if (m_bClipIndicator) {
            const CRect box(bar.left, 0, bar.right, 10);
            // Checked again here because the threshold or the lamp setting may have changed since
            // the last levels came in.
            if (ClipCondition(i))
                m_ch[i].clipLatch = true;
            CRect boxIn = box;
            boxIn.DeflateRect(1, 1);
            dc.FillSolidRect(boxIn, IsClipLit(i) ? kVertical.clipLit : kVertical.clipUnlit);
            dc.Draw3dRect(box, kBlack, light);
        }

        // Peak line: held for a while, then falling.
        if (m_bPeakHold) {
            Channel& ch = m_ch[i];
            // The hold is counted in paints, not in time: the line stands for 40 paints and drops
            // 1 dB on the 41st and on each paint after it.
            if (++ch.paintsSincePeak > kPeakHoldPaints)
                ch.shownPeak -= kPeakFallDb;
            // With the lamp on, a peak at the ceiling is shown by the lamp and not by a line;
            // without it, a peak exactly at the ceiling still gets its line.
            const bool belowTop = m_bClipIndicator ? ch.latestPeak < m_ceiling : ch.latestPeak <= m_ceiling;
            if (ch.latestPeak > m_floor && belowTop && ch.shownPeak > m_floor) {
                const int y = barTop + barH - LevelPixels(ch.shownPeak) + 1;
                dc.FillSolidRect(CRect(in.left, y, in.right, std::min(in.bottom, y + 2)),
                                 y < zoneEdge ? kVertical.topLit : kVertical.lowLit);
            }
        }
    }

    // Scale.
    if (!m_bShowScale)
        return;
    dc.SelectFont(m_scaleFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SelectSolidPen(GetSysColor(COLOR_BTNTEXT));
    const int th = m_labelSize.height();
    for (const auto& [y, db] : ScaleMarks()) {
        const QString label = QString::number(db);
        if (m_bScaleBetween) {
            const int left = bars[0].right, right = bars[1].left;
            dc.MoveTo(left, y);
            dc.LineTo(left + 1, y);
            dc.DrawText(label, CRect(left, y - th / 2, right, y - th / 2 + th), DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
            dc.MoveTo(right - 2, y);
            dc.LineTo(right, y);
        } else {
            for (int i = 0; i < nBars; ++i) {
                dc.MoveTo(bars[i].left + 1, y);
                dc.LineTo(bars[i].left + 4, y);
                dc.DrawText(label, CRect(bars[i].left + 5, y - th / 2, bars[i].right, y - th / 2 + th),
                            DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
            }
        }
    }
}

void CMeterCtrl::PaintHorizontal(CDC& dc)
{
    CRect area = GetClientRect();
    area.DeflateRect(5, 5);
    const int nBars = m_bStereo ? 2 : 1;
    const int labelH = m_bShowScale ? m_labelSize.height() + 2 : 0;
    const int gap = m_bScaleBetween ? labelH : 2;
    // With an area 40 high and labels taking 14, a scale below leaves (40 - 14 - 2) / 2 = 12 for
    // each of two bars; a scale between them is itself the gap, leaving (40 - 14) / 2 = 13.
    const int barThick = std::max(2, (area.Height() - (m_bScaleBetween ? 0 : labelH) - (nBars - 1) * gap) / nBars);
    const int clipW = m_bClipIndicator ? kClipBand : 0;
    const int barW = std::max(0, area.Width() - clipW);
    const int zoneW = m_range > 0 ? 6 * barW / m_range : 0;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int i = 0; i < nBars; ++i) {
        const int top = area.top + i * (barThick + gap);
        const CRect bar(area.left, top, area.left + barW, top + barThick);
        CRect in = bar;
        in.DeflateRect(1, 1);
        const int zoneEdge = bar.right - zoneW;
        dc.FillSolidRect(CRect(in.left, in.top, zoneEdge, in.bottom), kHorizontal.lowUnlit);
        dc.FillSolidRect(CRect(zoneEdge, in.top, in.right, in.bottom), kHorizontal.topUnlit);
        const int lit = static_cast<int>(std::floor(Fraction(m_ch[i].level) * barW));
        if (lit > 0) {
            const int x = bar.left + lit;
            dc.FillSolidRect(CRect(in.left, in.top, std::min(x, zoneEdge), in.bottom), kHorizontal.lowLit);
            if (x > zoneEdge)
                dc.FillSolidRect(CRect(zoneEdge, in.top, std::min(x, in.right), in.bottom), kHorizontal.topLit);
        }
        dc.Draw3dRect(bar, kBlack, light);
        if (m_bClipIndicator) {
            // The gap of 2 and the lamp's 10 pixels together make up kClipBand, which was taken
            // off the bar's length above.
            const CRect box(bar.right + 2, top, bar.right + 2 + 10, top + barThick);
            if (ClipCondition(i))
                m_ch[i].clipLatch = true;
            CRect boxIn = box;
            boxIn.DeflateRect(1, 1);
            dc.FillSolidRect(boxIn, IsClipLit(i) ? kHorizontal.clipLit : kHorizontal.clipUnlit);
            dc.Draw3dRect(box, kBlack, light);
        }
        // Unlike the vertical line, this mark stays at the latest peak and does not fall; at the
        // ceiling it is drawn in black at the bar's end.
        if (m_bPeakHold && m_ch[i].latestPeak > m_floor) {
            const int x = bar.left + static_cast<int>(std::floor(Fraction(m_ch[i].latestPeak) * barW));
            const COLORREF pc = x >= bar.right ? kBlack : (x >= zoneEdge ? kHorizontal.topLit : kHorizontal.lowLit);
            dc.FillSolidRect(CRect(std::max(in.left, x - 2), in.top, std::min(x, in.right + 1), in.bottom), pc);
        }
    }
    if (!m_bShowScale || m_tickStep <= 0)
        return;
    dc.SelectFont(m_scaleFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const int y = m_bScaleBetween ? area.top + barThick : area.top + nBars * barThick + (nBars - 1) * gap + 1;
    const int n = m_range / m_tickStep;
    for (int k = 1; k < n; ++k) {
        // Marks are counted from the right end, where the ceiling is: on a 180-pixel bar with
        // range 60 and step 6, the label 6 is centred 18 pixels left of it.
        const int x = area.left + barW - k * barW / n;
        dc.DrawText(QString::number(k * m_tickStep), CRect(x - 15, y, x + 15, y + labelH),
                    DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    }
}
