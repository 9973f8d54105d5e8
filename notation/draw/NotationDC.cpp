/*
 * Turns the notation's integer drawing calls into QPainter operations. Colour, fonts and alignment
 * are kept as members and reach the painter when something is drawn, mostly between save and
 * restore, so that one shape's pen or antialiasing does not leak into the next. Lines and wrapped
 * text go through the CDC on the same painter. Glyph indexes and boxes come from a cache that
 * holds for one notation font at a time.
 */
#include "notation/draw/NotationDC.h"

#include "notation/draw/NotationFont.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

CNotationDC::CNotationDC(QPainter& painter) : m_p(painter), m_dc(painter), m_font(painter.font())
{
    // Stays off on the caller's painter for straight rules; round shapes, polygons and glyphs
    // switch it on for themselves.
    m_p.setRenderHint(QPainter::Antialiasing, false);
}

CNotationDC::~CNotationDC() = default;

void CNotationDC::SetNotationFont(const QRawFont& font)
{
    // Setting an equal font keeps the cache; another font marks the entries unknown, to be
    // measured again on first use.
    if (font == m_notation)
        return;
    m_notation = font;
    for (GlyphCache& c : m_cache)
        c.known = false;
}

const CNotationDC::GlyphCache& CNotationDC::Cached(int code) const
{
    // Codes outside 0 to 127 share an empty entry with index 0, which Glyph takes as nothing to
    // draw.
    static const GlyphCache none;
    if (code < 0 || code >= 128)
        return none;
    GlyphCache& c = m_cache[code];
    if (!c.known) {
        c.known = true;
        c.index = NotationGlyphIndex(m_notation, code);
        // The :: reaches the free function, which the member of the same name would hide.
        const GlyphBox b = ::GetGlyphBox(m_notation, code);
        c.advance = b.advance;
        c.width = b.width;
        c.height = b.height;
        c.left = b.left;
        c.ascent = b.ascent;
    }
    return c;
}

COLORREF CNotationDC::SetColor(COLORREF c)
{
    const COLORREF old = m_color;
    m_color = c;
    return old;
}

QFont CNotationDC::SetTextFont(const QFont& font)
{
    QFont old = m_font;
    m_font = font;
    return old;
}

unsigned CNotationDC::SetTextAlign(unsigned align)
{
    const unsigned old = m_align;
    m_align = align;
    return old;
}

void CNotationDC::FillRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    // Equal coordinates become one unit: x1 = x2 = 5 fills column 5. Otherwise the larger
    // coordinate is excluded, so callers add 1 to cover it.
    if (x1 == x2)
        ++x2;
    if (y1 > y2)
        std::swap(y1, y2);
    if (y1 == y2)
        ++y2;
    QRectF r(x1, y1, x2 - x1, y2 - y1);
    const QTransform& t = m_p.worldTransform();
    if (!t.isIdentity() && t.isInvertible()) {
        // Widened in device pixels and mapped back: at a scale of 0.25 a rule 1 unit thick would
        // be a quarter pixel, so it grows to 1 pixel, which is 4 units.
        QRectF device = t.mapRect(r);
        device.setWidth(std::max<qreal>(device.width(), 1));
        device.setHeight(std::max<qreal>(device.height(), 1));
        r = t.inverted().mapRect(device);
    }
    m_p.fillRect(r, ToQColor(m_color));
}

void CNotationDC::Line(int x1, int y1, int x2, int y2)
{
    m_dc.SelectSolidPen(m_color);
    m_dc.MoveTo(x1, y1);
    m_dc.LineTo(x2, y2);
}

void CNotationDC::Ellipse(int left, int top, int right, int bottom, bool filled)
{
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setPen(QPen(ToQColor(m_color), 1));
    m_p.setBrush(filled ? QBrush(ToQColor(m_color)) : Qt::NoBrush);
    // The pen adds half a unit on each side: 10 to 20 gives an outline 9 wide that paints 10.
    m_p.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    m_p.restore();
}

void CNotationDC::Polygon(const QPoint* points, int count, bool filled)
{
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setPen(QPen(ToQColor(m_color), 1));
    m_p.setBrush(filled ? QBrush(ToQColor(m_color)) : Qt::NoBrush);
    m_p.drawPolygon(points, count);
    m_p.restore();
}

void CNotationDC::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    const QRectF r(left, top, right - left - 1, bottom - top - 1);
    const QPointF c = r.center();
    auto angle = [&](int x, int y) {
        // Angles on the ellipse, counter-clockwise from three o'clock, y pointing down.
        return std::atan2(-(y - c.y()) / std::max<qreal>(r.height(), 1), (x - c.x()) / std::max<qreal>(r.width(), 1));
    };
    qreal a0 = angle(xStart, yStart) * 180 / M_PI, a1 = angle(xEnd, yEnd) * 180 / M_PI;
    // atan2 answers within -180 to 180 degrees, so a sweep across that seam comes out negative:
    // from -10 to -170 is -160, turned into 200. Equal angles give the full ellipse.
    qreal span = a1 - a0;
    if (span <= 0)
        span += 360;
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setPen(QPen(ToQColor(m_color), 1));
    m_p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree.
    m_p.drawArc(r, qRound(a0 * 16), qRound(span * 16));
    m_p.restore();
}

void CNotationDC::Glyph(int code, int x, int y)
{
    const quint32 index = Cached(code).index;
    if (!index)
        return;
    QGlyphRun run;
    run.setRawFont(m_notation);
    run.setGlyphIndexes({index});
    run.setPositions({QPointF(0, 0)});
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setPen(ToQColor(m_color));
    m_p.drawGlyphRun(QPointF(x, y), run);
    m_p.restore();
}

void CNotationDC::Text(int x, int y, const QString& text)
{
    const QFontMetrics fm(m_font);
    const int width = fm.horizontalAdvance(text);
    // Compared as whole values, not bit by bit: NtaCenter contains the bit of NtaRight, and
    // NtaBaseline that of NtaBottom.
    switch (m_align & NtaHorzMask) {
    case NtaRight: x -= width; break;
    case NtaCenter: x -= width / 2; break;
    default: break;
    }
    switch (m_align & NtaVertMask) {
    // drawText expects the baseline: with an ascent of 12, a top at 100 becomes 112.
    case NtaTop: y += fm.ascent(); break;
    case NtaBottom: y -= fm.descent(); break;
    default: break;
    }
    m_p.save();
    m_p.setFont(m_font);
    m_p.setPen(ToQColor(m_color));
    m_p.drawText(x, y, text);
    m_p.restore();
}

void CNotationDC::TextInRect(const QString& text, const CRect& r, unsigned flags)
{
    m_dc.SelectFont(m_font);
    m_dc.SetTextColor(m_color);
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.DrawText(text, r, flags);
}

void CNotationDC::InvertLine(int x, int y1, int y2)
{
    if (y2 <= y1)
        return;
    m_p.save();
    // The operation flips the pixels already there whatever the source colour, so a second call on
    // the same line restores them.
    m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
    m_p.fillRect(QRect(x, y1, 1, y2 - y1), Qt::black);
    m_p.restore();
}

int CNotationDC::GlyphAdvance(int code) const
{
    return Cached(code).advance;
}

GlyphBox CNotationDC::GetGlyphBox(int code) const
{
    const GlyphCache& c = Cached(code);
    GlyphBox b;
    b.width = c.width;
    b.height = c.height;
    b.left = c.left;
    b.ascent = c.ascent;
    b.advance = c.advance;
    return b;
}

QSize CNotationDC::TextExtent(const QString& text) const
{
    const QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(text), fm.height());
}
