// The console's fader with markings and a default value.
#include "ui/Fader2.h"

#include "ui/ControlDrawing.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {
// The label and symbol fonts, shared by all of these faders.
struct CFader2Class {
    // Extends the fader with labelled markings, a title and a default value that Shift-click or a
    // double click on the thumb brings back. Mouse handling keeps the base's truncated row in
    // m_pos, while painting uses a rounded row for the thumb and the markings alike. The fonts are
    // shared by a count of living objects, separate from the one the base keeps for the thumb
    // picture. Painting composes an off-screen image, copies it and then adds the coloured dot.
    QFont label = CellHeightFont(QStringLiteral("Ariel"), 12);
    QFont symbol = CellHeightFont(QStringLiteral("Symbol"), 12);
};
// Labels for the symbol font are written in its own encoding (Greek letters on the Latin ones,
// 0xA5 for infinity, ...); this desktop has no such font, so they are drawn as the characters
// they stand for.
QString FromSymbolEncoding(const QString& text)
{
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Starts as the character itself, so digits and others without an entry pass through
        // unchanged. Letters index the tables by their distance from 'A' or 'a': 'm' is entry 12,
        // the Greek mu.
        char16_t m = u;
        if (u >= 'A' && u <= 'Z')
            m = upper[u - 'A'];
        else if (u >= 'a' && u <= 'z')
            m = lower[u - 'a'];
        else {
            switch (u) {
            case 0x2D: m = u'\u2212'; break;
            case 0xA3: m = u'≤'; break;
            case 0xA5: m = u'∞'; break;
            case 0xAC: m = u'←'; break;
            case 0xAD: m = u'↑'; break;
            case 0xAE: m = u'→'; break;
            case 0xAF: m = u'↓'; break;
            case 0xB0: m = u'°'; break;
            case 0xB1: m = u'±'; break;
            case 0xB3: m = u'≥'; break;
            case 0xB4: m = u'×'; break;
            case 0xB8: m = u'÷'; break;
            case 0xB9: m = u'≠'; break;
            case 0xBB: m = u'≈'; break;
            case 0xD6: m = u'√'; break;
            default: break;
            }
        }
        out += QChar(m);
    }
    return out;
}

int g_fader2Count = 0;
std::unique_ptr<CFader2Class> g_fader2Class;
constexpr COLORREF kFaderSlotColor = RGB(0x40, 0x40, 0x40);
}  // namespace

CMFC_Fader2::CMFC_Fader2(QWidget* parent) : CMFC_Fader(parent), m_default(m_min)
{
    // The base constructor has already run and counted this object for the thumb; this count
    // covers just the fonts.
    if (g_fader2Count++ == 0)
        g_fader2Class = std::make_unique<CFader2Class>();
}

CMFC_Fader2::~CMFC_Fader2()
{
    if (--g_fader2Count == 0)
        g_fader2Class.reset();
}

void CMFC_Fader2::SetDefaultValue(float v)
{
    m_default = ClampBetweenEnds(v);
}

// Rounds to the nearest row where ValueToPixel truncates, so the two can differ by one. With a
// range of 0 to 127 and a travel of 18 to 182, value 63 lies at 100.6: painted at row 101, kept in
// m_pos as 100.
int CMFC_Fader2::GetPaintedThumbPos() const
{
    const float span = m_max - m_min;
    if (span == 0.0f)
        return m_bottom;
    return static_cast<int>(std::floor((m_value - m_min) / span * static_cast<float>(m_top - m_bottom) +
                                       static_cast<float>(m_bottom) + 0.5f));
}

void CMFC_Fader2::OnLButtonDown(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    // Set here as well as in PressThumb, because the Shift branch returns without getting there.
    m_dragging = 1;
    m_mouseFlags = flags;
    setFocus(Qt::MouseFocusReason);
    // Must be tested before the press moves the thumb: after a jump it sits under the pointer and
    // a press on the slot would look like a hit. The double click relies on this answer.
    m_onThumb = HitsThumb(pt) ? 1 : 0;
    if (flags & MK_SHIFT) {
        // A change to the default is reported before the button press, the reverse of the order in
        // PressThumb.
        SetValue(m_default, 0);
            SendCommandToParent(this, VCN_LBUTTONDOWN);
        return;
    }
    PressThumb(flags, pt);
}

void CMFC_Fader2::OnLButtonDblClk(unsigned, QPoint)
{
    if (m_locked)
        return;
    // A double click that began on the bare slot leaves the value alone, but the parent is told of
    // it either way.
    if (m_onThumb)
        SetValue(m_default, 0);
    SendCommandToParent(this, VCN_LBUTTONDBLCLK);
}

void CMFC_Fader2::OnPaint(CDC& dc)
{
    UpdateTravel();
    // Both rows are needed: m_pos serves later hit tests and drags, pos the drawing below.
    m_pos = ValueToPixel(m_value);
    const int pos = GetPaintedThumbPos();
    const int w = width(), h = height();
    const int bw = Thumb().width();
    // The slot stands near the left edge instead of in the middle, leaving room for labels on the
    // right. A thumb 20 wide gives sx 14 and thumbLeft 4.
    const int sx = bw / 2 + 4;
    const int thumbLeft = sx - bw / 2;
    QImage mem(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    {
        QPainter mp(&mem);
        CDC m(mp);
        DrawFaderWell(m, GetClientRect(), m_locked != 0, m_color);
        m.SelectSolidPen(GetSysColor(COLOR_3DLIGHT));
        if (!m_markings.empty()) {
            m.SetBkMode(TRANSPARENT);
            m.SelectFont(g_fader2Class->label);
            const int fontH = m.GetTextExtent(QStringLiteral("0")).height();
            auto rightAligned = [&m](int x, int y, const QString& text) {
                m.TextOut(x - m.GetTextExtent(text).width(), y, text);
            };
            // A label closer than a line to the last one drawn would run into it: its tick alone.
            int lastLabelY = std::numeric_limits<int>::min() / 2;
            // Markings are taken in list order, which decides which of two crowded labels is kept.
            // The starting lastLabelY is half the smallest int, far enough away to let the first
            // label through, yet near enough that the subtraction below does not overflow.
            for (const CMarking& mk : m_markings) {
                const float span = m_max - m_min;
                // Rounded exactly as the painted thumb is, so a thumb at a marking's value is
                // centred on its tick.
                const int y = span == 0.0f ? m_bottom
                                           : static_cast<int>(std::floor((mk.value - m_min) / span *
                                                                             static_cast<float>(m_top - m_bottom) +
                                                                         static_cast<float>(m_bottom) + 0.5f));
                m.MoveTo(2, y);
                m.LineTo(sx - 2, y);
                m.MoveTo(sx + 2, y);
                m.LineTo(sx + bw / 2 + 2, y);
                // Measured from the last label drawn, not the last marking: with a line of 12 rows
                // and markings at 50, 56 and 63, the labels at 50 and 63 appear and 56 keeps just
                // its tick.
                if ((mk.flags == 0 || mk.flags == 2 || mk.flags == 1) && std::abs(y - lastLabelY) >= fontH) {
                    m.SelectFont(mk.flags == 1 ? g_fader2Class->symbol : g_fader2Class->label);
                    // Half a line is taken off the row to centre the label on its tick.
                    rightAligned(w - 2, y - fontH / 2, mk.flags == 1 ? FromSymbolEncoding(mk.label) : mk.label);
                    lastLabelY = y;
                }
            }
        } else {
            const int tick = (m_bottom - m_top) / 10;
            // A travel under 10 rows makes the step 0, and the guard on tick then skips the loop,
            // which would not end.
            for (int y = m_top; tick > 0 && y <= m_bottom; y += tick) {
                m.MoveTo(2, y);
                m.LineTo(sx - 2, y);
                m.MoveTo(sx + 2, y);
                m.LineTo(w - 2, y);
            }
        }
        if (m_focused)
            DrawDottedFrame(m, 2, 2, sx + bw / 2 + 2, h - 3);
        m.FillSolidRect(CRect(sx - 2, m_top, sx + 3, m_bottom), kFaderSlotColor);
        m.SelectSolidPen(GetSysColor(COLOR_BTNSHADOW));
        m.MoveTo(sx - 1, m_bottom - 1);
        m.LineTo(sx - 1, m_top + 1);
        m.LineTo(sx + 2, m_top + 1);
        // Drawn after slot and ticks so that it covers them; 15 rows of the picture lie above the
        // centre row.
        mp.drawImage(QPoint(thumbLeft, pos - 15), Thumb(), QRect(0, 0, 20, 34));
        // The title goes over a thumb at the top of its travel, which would hide its first letter.
        if (!m_markings.empty()) {
            m.SetBkMode(TRANSPARENT);
            m.SelectFont(g_fader2Class->label);
            m.TextOut(w - 2 - m.GetTextExtent(m_title).width(), 2, m_title);
        }
    }
    dc.DrawImage(0, 0, mem);
    // Uses the rounded row like the thumb, so the dot stays centred on it, and comes after the
    // image copy, which would paint over it.
    DrawEllipse(dc, CRect(thumbLeft + 3, pos - 3, thumbLeft + 9, pos + 3), QPen(Qt::black, 1),
                QBrush(ToQColor(m_color)));
}
