// Drawing context over QPainter.
#include "platform/ui/DC.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QTextLayout>

// Keeps a reference to the painter, so the painter must outlive the context. The font starts as
// the painter's own, while the pen starts as one-pixel black whatever the painter had selected.
CDC::CDC(QPainter& painter) : m_p(painter), m_pen(Qt::black, 1), m_font(painter.font())
{
    m_p.setRenderHint(QPainter::Antialiasing, false);
}

// Defined here, where QTextLayout is a complete type: the header only declares it, and the
// unique_ptr member needs the full class to delete its layout.
CDC::~CDC() = default;

namespace {

// A text drawText shows as it is on one line: none of the characters it replaces or expands.
bool IsPlainLine(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

}  // namespace

COLORREF CDC::SetBkColor(COLORREF c)
{
    const COLORREF old = m_bk;
    m_bk = c;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    const COLORREF old = m_text;
    m_text = c;
    return old;
}

// Only OPAQUE makes TextOut fill the cell behind the text; DrawText does not look at the mode.
int CDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

QPen CDC::SelectPen(const QPen& pen)
{
    QPen old = m_pen;
    m_pen = pen;
    return old;
}

QFont CDC::SelectFont(const QFont& font)
{
    QFont old = m_font;
    m_font = font;
    // The cached extent and layout belong to the old font, and GetTextExtent does not compare
    // fonts, so without this the next measurement of the same text would return the old size.
    m_measuredValid = false;
    return old;
}

// Fills the one-entry cache that TextOut draws from. The layout exists only for a plain line on a
// widget; in the other cases the size comes from the font metrics and m_measuredLayout stays null,
// which sends TextOut to drawText.
QSize CDC::GetTextExtent(const QString& text) const
{
    if (m_measuredValid && text == m_measured && m_measuredDirection == m_p.layoutDirection())
        return m_measuredExtent;
    const QFontMetrics fm(m_font);
    m_measured = text;
    m_measuredDirection = m_p.layoutDirection();
    // Dropped before the branch below, so that a text without a layout of its own cannot be drawn
    // with the previous text's.
    m_measuredLayout.reset();
    QPaintDevice* device = m_p.device();
    // Only on a window, whose font resolution is the one the metrics above use (a printer's is not).
    if (device && device->devType() == QInternal::Widget && m_measuredDirection != Qt::RightToLeft &&
        IsPlainLine(text)) {
        // As drawText lays out a line that does not wrap: in the painter's direction, the line as
        // wide as it gets.
        m_measuredLayout = std::make_unique<QTextLayout>(text, m_font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(m_measuredDirection);
        m_measuredLayout->setTextOption(option);
        m_measuredLayout->setCacheEnabled(true);
        m_measuredLayout->beginLayout();
        QTextLine line = m_measuredLayout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        m_measuredLayout->endLayout();
        // The height comes from the font metrics, as in the other branch, so a text's cell is
        // equally high with or without a layout.
        m_measuredExtent = QSize(qRound(line.horizontalAdvance()), fm.height());
    } else {
        m_measuredExtent = QSize(fm.horizontalAdvance(text), fm.height());
    }
    m_measuredValid = true;
    return m_measuredExtent;
}

void CDC::LineTo(int x, int y)
{
    // Lines stop one pixel short of their end point, so that frames drawn side by side meet.
    const int dx = x - m_x, dy = y - m_y;
    // A line to the current position has no direction to shorten along and draws nothing.
    if (dx != 0 || dy != 0) {
        const int ex = x - (dx > 0 ? 1 : dx < 0 ? -1 : 0);
        const int ey = y - (dy > 0 ? 1 : dy < 0 ? -1 : 0);
        // A thin straight line is filled as a rectangle, in the pen's colour alone. From (2,5) to
        // (6,5), ex is 5 and the fill is 4 pixels wide, columns 2 to 5; from (6,5) back to (2,5),
        // ex is 3 and it covers columns 3 to 6.
        if (m_pen.width() <= 1 && (dx == 0 || dy == 0)) {
            const int l = std::min(m_x, ex), t = std::min(m_y, ey);
            m_p.fillRect(QRect(l, t, std::abs(ex - m_x) + 1, std::abs(ey - m_y) + 1), m_pen.color());
        } else {
            m_p.setPen(m_pen);
            m_p.drawLine(m_x, m_y, ex, ey);
        }
    }
    // The position moves to the requested end, not the shortened one, so the next LineTo begins
    // with the pixel this one left out.
    m_x = x;
    m_y = y;
}

void CDC::FillSolidRect(const CRect& r, COLORREF c)
{
    if (!r.IsRectEmpty())
        m_p.fillRect(r.ToQRect(), ToQColor(c));
}

void CDC::FillRect(const CRect& r, const QBrush& brush)
{
    if (!r.IsRectEmpty())
        m_p.fillRect(r.ToQRect(), brush);
}

void CDC::SetPixel(int x, int y, COLORREF c)
{
    m_p.fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

void CDC::TextOut(int x, int y, const QString& text)
{
    // Must come before m_measuredLayout is tested: this call makes the layout, or its absence,
    // match the text.
    const QSize ext = GetTextExtent(text);
    if (m_bkMode == OPAQUE)
        m_p.fillRect(QRect(x, y, ext.width(), ext.height()), ToQColor(m_bk));
    m_p.setFont(m_font);
    m_p.setPen(ToQColor(m_text));
    if (!m_measuredLayout) {
        m_p.drawText(QRect(x, y, ext.width(), ext.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
        return;
    }
    // The line laid out when it was measured, drawn as drawText draws it in that cell: clipped to
    // the cell only when its ink reaches past it.
    const QTextLine line = m_measuredLayout->lineAt(0);
    const bool clip = line.naturalTextWidth() > ext.width() || line.height() > ext.height();
    if (clip) {
        m_p.save();
        // Intersecting keeps a clip the caller has already set; the save and restore around the
        // drawing limit the change to this text.
        m_p.setClipRect(QRect(x, y, ext.width(), ext.height()), Qt::IntersectClip);
    }
    line.draw(&m_p, QPointF(x, y));
    if (clip)
        m_p.restore();
}

void CDC::DrawText(const QString& text, const CRect& r, unsigned flags)
{
    int align = Qt::AlignLeft;
    // Centre wins when both DT_CENTER and DT_RIGHT are set, and likewise DT_VCENTER over DT_BOTTOM
    // below.
    if (flags & DT_CENTER)
        align = Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        align = Qt::AlignRight;
    if (flags & DT_VCENTER)
        align |= Qt::AlignVCenter;
    else if (flags & DT_BOTTOM)
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignTop;
    if (flags & DT_WORDBREAK)
        align |= Qt::TextWordWrap;
    if (flags & DT_SINGLELINE)
        align |= Qt::TextSingleLine;
    m_p.save();
    if (!(flags & DT_NOCLIP))
        m_p.setClipRect(r.ToQRect());
    m_p.setFont(m_font);
    m_p.setPen(ToQColor(m_text));
    m_p.drawText(r.ToQRect(), align, text);
    m_p.restore();
}

void CDC::DrawImage(int x, int y, const QImage& image)
{
    m_p.drawImage(x, y, image);
}

void CDC::DrawImage(const CRect& target, const QImage& image)
{
    m_p.drawImage(target.ToQRect(), image);
}

void CDC::InvertRect(const CRect& r)
{
    m_p.save();
    // XOR with white flips every bit of a colour channel, so 0x20 becomes 0xDF, and inverting the
    // same rectangle again brings the old pixels back.
    m_p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_p.fillRect(r.ToQRect(), Qt::white);
    m_p.restore();
}

void CDC::DrawFocusRect(const CRect& r)
{
    m_p.save();
    QPen pen(Qt::black, 1, Qt::DotLine);
    m_p.setPen(pen);
    m_p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the width and height given to drawRect. With
    // left 10 and right 20 the width passed is 9 and the columns touched are 10 to 19, inside the
    // exclusive edge.
    m_p.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
    m_p.restore();
}

void CDC::Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    const QColor tl = ToQColor(topLeft), br = ToQColor(bottomRight);
    // The top and left strips stop one pixel short, which leaves the top-right and bottom-left
    // corners to the bottomRight colour.
    m_p.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), tl);
    m_p.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), tl);
    m_p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), br);
    m_p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), br);
}
