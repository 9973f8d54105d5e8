/*
 * Computes where the windows of each strip section go and shows or hides them together. SetWidth
 * and MoveTo update the rectangle in the base class and then call the section's own Layout, which
 * sets the height and places the windows. In m_width and m_minWidth, -1 means not set, so each
 * Layout settles the minimum before FitRight chooses between them. Null windows are skipped, which
 * lets a section go without an optional one.
 */
#include "views/console/StripSections.h"

#include <QWidget>

#include <algorithm>

void CSection::Place(QWidget* w, int x, int y, int cx, int cy)
{
    if (w)
        w->setGeometry(x, y, cx, cy);
}

// The minimum must be known by now, which is why some sections set it before calling this. With a
// minimum of 56, a width of 40 becomes 56.
void CSection::SetWidth(int w)
{
    m_width = (m_minWidth != -1 && w < m_minWidth) ? m_minWidth : w;
    m_rect.right = m_rect.left + m_width;
    Layout();
}

void CSection::MoveTo(int x, int y)
{
    m_rect.OffsetRect(x - m_rect.left, y - m_rect.top);
    Layout();
}

// m_rect keeps its height while hidden, so showing the section again restores it without a new
// layout.
CRect CSection::GetRect() const
{
    if (m_shown)
        return m_rect;
    return CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.top);
}

void CSection::Show()
{
    m_shown = true;
    ShowWindows(true);
}

void CSection::Hide()
{
    m_shown = false;
    ShowWindows(false);
}

// One of the two widths must be set; with both at -1 the right edge would fall left of the left
// one.
void CSection::FitRight()
{
    m_rect.right = m_rect.left + (m_width != -1 ? m_width : m_minWidth);
}

static void ShowSectionWindow(QWidget* w, bool show)
{
    if (w)
        w->setVisible(show);
}

void CNameSection::Layout()
{
    if (!IsComplete())
        return;
    if (m_minWidth == -1)
        m_minWidth = 0;
    if (m_width != -1 && m_width < 0)
        m_width = 0;
    FitRight();
    m_rect.bottom = m_rect.top + m_height;
    Place(m_display, m_rect.left, m_rect.top, m_rect.Width(), m_height);
}

void CNameSection::ShowWindows(bool show)
{
    ShowSectionWindow(m_display, show);
}

void CPatchSection::Layout()
{
    if (m_minWidth == -1)
        m_minWidth = 0;
    if (m_width != -1 && m_width < 0)
        m_width = 0;
    FitRight();
    // The right edge is still fitted, so the empty section keeps its width and only loses its
    // height.
    if (!m_bin) {
        m_rect.bottom = m_rect.top;
        return;
    }
    m_rect.bottom = m_rect.top + 50;
    Place(m_bin, m_rect.left, m_rect.top, m_width != -1 ? m_width : m_minWidth, 50);
}

void CPatchSection::ShowWindows(bool show)
{
    ShowSectionWindow(m_bin, show);
}

// 36 is the knob's 30 pixels with 2 on either side, plus 2 after the button.
void CTrackAuxSection::SetWidth(int w)
{
    m_minWidth = m_buttonSize + 36;
    CSection::SetWidth(w);
}

void CTrackAuxSection::Layout()
{
    if (!IsComplete())
        return;
    m_minWidth = m_buttonSize + 36;
    if (m_width != -1 && m_width < m_minWidth)
        m_width = m_minWidth;
    FitRight();
    m_rect.bottom = m_rect.top + 34;
    Place(m_knob, m_rect.left + 2, m_rect.top + 2, 30, 30);
    // The knob's middle lies 17 below the top, so a button of 14 starts at 10.
    Place(m_button, m_rect.left + 34, m_rect.top + 17 - m_buttonSize / 2, m_buttonSize, m_buttonSize);
}

void CTrackAuxSection::ShowWindows(bool show)
{
    ShowSectionWindow(m_knob, show);
    ShowSectionWindow(m_button, show);
}

void CMuteSoloArmSection::SetWidth(int w)
{
    m_minWidth = 3 * m_bw + 8;
    CSection::SetWidth(w);
}

void CMuteSoloArmSection::Layout()
{
    if (!IsComplete())
        return;
    m_minWidth = 3 * m_bw + 8;
    if (m_width != -1 && m_width < m_minWidth)
        m_width = m_minWidth;
    FitRight();
    m_rect.bottom = m_rect.top + m_bh;
    // Spare width is split evenly around the buttons. Buttons 16 wide give a minimum of 56; at
    // width 70 the indent is 7 + 4 = 11, and 11 pixels remain on the right.
    int indent = (m_width != -1 && m_width > m_minWidth) ? (m_width - m_minWidth) / 2 + 4 : 4;
    for (int i = 0; i < 3; ++i)
        Place(m_buttons[i], m_rect.left + indent + i * m_bw, m_rect.top, m_bw, m_bh);
}

void CMuteSoloArmSection::ShowWindows(bool show)
{
    for (QWidget* b : m_buttons)
        ShowSectionWindow(b, show);
}

CTrackMainSection::CTrackMainSection(QWidget* fader, QWidget* meter, QWidget* peak, int screenHeight)
    : CSection(-1, -1), m_fader(fader), m_meter(meter), m_peak(peak), m_faderWidth(screenHeight >= 700 ? 33 : 37)
{
}

void CTrackMainSection::SetWidth(int w)
{
    // 20 is the gap of 4 and the meter's 16, so a fader of 33 needs 53.
    if (m_minWidth == -1)
        m_minWidth = m_faderWidth + 20;
    CSection::SetWidth(w);
}

void CTrackMainSection::Layout()
{
    if (!IsComplete())
        return;
    if (m_minWidth == -1)
        m_minWidth = m_faderWidth + 20;
    if (m_width != -1 && m_width < m_minWidth)
        m_width = m_minWidth;
    FitRight();
    m_rect.bottom = m_rect.top + 180;
    // Without a meter or peak indicator (a MIDI strip) the fader also takes their column: its
    // scale, right-aligned, then clears the thumb, which covers a narrow fader's "MIDI" and "127"
    // at the top of the travel.
    // Its labels end 3 pixels inside the strip's edge.
    const int faderWidth = m_meter || m_peak ? m_faderWidth : std::max(m_faderWidth, m_rect.Width() - 7);
    // A strip 54 wide without meter or peak gives the fader 47 pixels instead of 33.
    Place(m_fader, m_rect.left + 2, m_rect.top, faderWidth, 180);
    // Meter and peak indicator share one column, placed by m_faderWidth and not by the widened
    // fader.
    Place(m_meter, m_rect.left + m_faderWidth + 4, m_rect.top, 16, 180);
    Place(m_peak, m_rect.left + m_faderWidth + 8, m_rect.top, 12, 12);
}

// Without withMeter, the meter and the peak indicator stay as they were; they are not hidden.
void CTrackMainSection::ShowAll(bool withMeter)
{
    m_shown = true;
    ShowSectionWindow(m_fader, true);
    if (withMeter)
        ShowMeter();
}

void CTrackMainSection::ShowMeter()
{
    if (m_meter)
        m_meter->show();
    else if (m_peak)
        m_peak->show();
}

// Passing null places nothing; the fader takes over the column at the next Layout.
void CTrackMainSection::SetMeter(QWidget* meter)
{
    m_meter = meter;
    if (meter)
        Layout();
}

void CTrackMainSection::SetPeakIndicator(QWidget* peak)
{
    m_peak = peak;
    if (peak)
        Layout();
}

void CTrackMainSection::ShowWindows(bool show)
{
    ShowSectionWindow(m_fader, show);
    ShowSectionWindow(m_meter, show);
    ShowSectionWindow(m_peak, show);
}
