/*
 * Draws the strip of track numbers and amplitude scales beside the audio rows, and passes left
 * clicks and mouse moves on to the view. Row positions come from the view's vertical axis, so the
 * strip lines up with the pane at any zoom or origin. The chosen unit sets the scale range, and
 * ScaleOf and MarkText turn it and the row height into labels during painting. A right click opens
 * the menu that changes the unit.
 */
#include "views/audio/AudioLabelWnd.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ScreenColors.h"
#include "ui/UiStrings.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>
#include <cstdio>

CAudioLabelWnd::CAudioLabelWnd(CAudioView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    // The face the strip names; a system without it falls back to a sans-serif face.
    m_font = QFont(QStringLiteral("Ariel"));
    m_font.setStyleHint(QFont::SansSerif);
    m_font.setPixelSize(12);
    // paintEvent fills the whole update rectangle itself, so Qt need not erase it first. With
    // tracking on, moves arrive without a button held, and a click does not take the keyboard
    // focus.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void CAudioLabelWnd::SetUnit(int unit)
{
    m_unit = unit;
    ComputeScaleRange();
    update();
}

// At 16 bits the decibel scale runs from 0 down to 6 - 96 = -90, and the sample scale up to 2^15 =
// 32768. Without a song 16 bits are assumed.
void CAudioLabelWnd::ComputeScaleRange()
{
    const CSeq* song = m_view->GetSong();
    const int bits = song ? song->GetBitDepth() : 16;
    switch (m_unit) {
    case kPercent:
        m_max = 100.0f;
        m_min = 0.0f;
        break;
    case kDecibels:
        m_max = 0.0f;
        m_min = static_cast<float>(6 - 6 * bits);
        break;
    default:
        m_max = std::ldexp(1.0f, bits - 1);
        m_min = 0.0f;
        break;
    }
}

bool CAudioLabelWnd::OnCommand(int id)
{
    if (id < kCmdPercent || id > kCmdSampleValues)
        return false;
    // The subtraction needs the command ids to follow the order of the unit values, with percent
    // as 0.
    SetUnit(id - kCmdPercent);
    return true;
}

// Taller rows get more marks: linearly for percent and samples, by the base 2 logarithm for
// decibels. n is made odd and J is half of it, rounded down. A height of 200 gives n = 10, then
// 11, and J = 5; in decibels n = 7 and J = 3.
CAudioLabelWnd::SScale CAudioLabelWnd::ScaleOf(int h) const
{
    SScale s;
    if (h <= 0)
        return s;
    s.n = m_unit == kDecibels ? static_cast<int>(std::log(static_cast<double>(h)) / std::log(2.0))
                              : static_cast<int>(h * 0.05);
    if (s.n % 2 == 0)
        s.n += 1;
    s.J = s.n / 2;
    return s;
}

// Mark 2 of J = 5 reads "40 %" above the centre and "-40 %" below it; in 16-bit samples it is
// 13107, or 13107.2 in rows taller than 5000 pixels. Decibel marks read the same on both sides, as
// they give a level without a sign for the half.
std::string CAudioLabelWnd::MarkText(int k, int J, int h, bool below) const
{
    double value;
    if (m_unit == kDecibels)
        value = -6.0 * k;
    else
        value = static_cast<double>(k) / J * (m_max - m_min) + m_min;
    if (below && m_unit != kDecibels)
        value = -value;
    char text[48];
    std::snprintf(text, sizeof text, h <= 5000 || m_unit == kDecibels ? "%.f" : "%.1f", value);
    std::string s = text;
    if (m_unit == kDecibels)
        s += " dB";
    else if (m_unit == kPercent)
        s += " %";
    return s;
}

void CAudioLabelWnd::paintEvent(QPaintEvent* e)
{
    // ComputeScaleRange gives 100, 0 or a power of two as maximum, so -1 can only mean that it has
    // not run yet.
    if (m_max == -1.0f)
        ComputeScaleRange();
    QPainter p(this);
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    const QColor highlight = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    const QColor windowText = ToQColor(GetScreenColor(scWindowText));
    const int width = this->width();
    p.fillRect(e->rect(), face);
    p.setPen(highlight);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(shadow);
    p.drawLine(width - 1, 0, width - 1, height() - 1);

    const CAudioAxis& v = m_view->Vertical();
    const int64_t unit = CAudioRows::kRowUnits;
    // Starts at the top of the row holding the origin, even if that row is partly scrolled out:
    // with 32768 units per row, origin 40000 starts at 32768, row 1.
    const int64_t first = (static_cast<int64_t>(std::floor(v.GetOrigin() + 0.5)) / unit) * unit;
    const int64_t stop = std::min<int64_t>(v.ToValue(height()), m_view->Rows().GetRowCount() * unit);
    const QFont& numberFont = CInterfaceFont::Normal();
    for (int64_t top = first; top < stop; top += unit) {
        const int row = static_cast<int>(top / unit);
        const int y0 = v.ToPixel(top), y1 = v.ToPixel(top + unit);
        const int centre = (y0 + y1) / 2, h = y1 - y0;
        const int number = m_view->Rows().GetRow(row).GetNumber();
        const bool selected = m_view->IsTrackSelectedNumber(number);

        // The number, opaque, centred on the row.
        p.save();
        // The clip leaves out y0 and y0 + 1, where the row above has its two separator lines, so
        // that a number in a low row does not cover them.
        p.setClipRect(QRect(QPoint(0, y0 + 2), QPoint(width, y1)));
        p.setFont(numberFont);
        const QString label = QString::number(number + 1);
        const QFontMetrics fm(numberFont);
        const QRect box(1, centre - fm.height() / 2, fm.horizontalAdvance(label), fm.height());
        p.fillRect(box, selected ? windowText : face);
        p.setPen(selected ? face : windowText);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
        p.restore();

        if (row == m_view->GetCurrentRow()) {
            const QPoint mark[] = {{width - 20, centre - 5}, {width - 10, centre}, {width - 20, centre + 5}};
            p.setPen(shadow);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(mark, 3);
        }

        const SScale s = ScaleOf(h);
        p.setFont(m_font);
        p.setPen(windowText);
        const QFontMetrics sm(m_font);
        const int th = sm.height();
        // The centre line (k = 0) and full scale (k = J) get no label.
        for (int k = 1; k < s.J; ++k) {
            const QString above = QString::fromStdString(MarkText(k, s.J, h, false));
            const QString below = QString::fromStdString(MarkText(k, s.J, h, true));
            // The top of the text, in pixels. Each step of 6 dB halves the distance from the
            // centre, while the other units are spaced evenly. With centre 100, row height 200 and
            // text height 15, mark 1 lies at 46 in decibels, and at 74 in percent with J = 5.
            double yd;
            if (m_unit == kDecibels)
                yd = centre - std::pow(0.5, k) * (h - th) / 2.0 - th / 2.0;
            else
                yd = centre - (static_cast<double>(k) / s.J * (h - th) / 2.0 + th / 2.0);
            const int y = static_cast<int>(yd);
            // Mirrors the text about the centre, allowing for its height: 74 above becomes 200 -
            // 14 - 74 + 1 = 113 below.
            const int yBelow = 2 * centre - 2 * (th / 2) - y + 1;
            // drawText takes the baseline, so the ascent is added to the top.
            p.drawText(width - sm.horizontalAdvance(above) - 1, y + sm.ascent(), above);
            p.drawText(width - sm.horizontalAdvance(below) - 1, yBelow + sm.ascent(), below);
        }

        p.setPen(shadow);
        p.drawLine(0, y1, width - 1, y1);
        p.drawLine(width / 5, centre, width - 1, centre);
        p.setPen(highlight);
        p.drawLine(1, y1 + 1, width - 1, y1 + 1);
    }
}

void CAudioLabelWnd::ShowUnitMenu(QPoint at)
{
    QMenu menu(this);
    const int ids[] = {kCmdPercent, kCmdDecibels, kCmdSampleValues};
    const int texts[] = {kStrPercent, kStrDecibels, kStrSampleValues};
    // Any unit other than percent and decibels counts as sample values, as in ComputeScaleRange.
    const int checked = m_unit == kPercent ? 0 : m_unit == kDecibels ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
        QAction* a = menu.addAction(LoadUiString(texts[i]));
        a->setCheckable(true);
        a->setChecked(i == checked);
        a->setData(ids[i]);
    }
    // exec returns null when the menu is dismissed, and the unit then stays as it was.
    if (QAction* chosen = menu.exec(mapToGlobal(at)))
        OnCommand(chosen->data().toInt());
}

void CAudioLabelWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        ShowUnitMenu(pt);
        return;
    }
    // Declared before the view is called, so that it is in scope throughout the view's handler.
    CAudioMouseSource source(m_view, CAudioView::kSourceLabel);
    if (e->button() == Qt::LeftButton)
        m_view->OnLButtonDown(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioLabelWnd::contextMenuEvent(QContextMenuEvent* e)
{
    // The right press has already opened the unit menu, so the mouse's own request ends here;
    // other requests, such as the keyboard's, go on to the parent.
    if (e->reason() == QContextMenuEvent::Mouse)
        e->accept();
    else
        e->ignore();
}

void CAudioLabelWnd::mouseReleaseEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourceLabel);
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_view->OnLButtonUp(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioLabelWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourceLabel);
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_view->OnLButtonDblClk(AudioMouseFlags(e), pt.x(), pt.y());
}

// Every move is passed on, with or without a button, so the view also follows plain hovering over
// the strip.
void CAudioLabelWnd::mouseMoveEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourceLabel);
    const QPoint pt = e->position().toPoint();
    m_view->OnPaneMouseMove(AudioMouseFlags(e), pt.x(), pt.y());
}
