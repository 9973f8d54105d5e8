// The console's pan fader with a default value.
#include "ui/PanFader2.h"

#include <cstdlib>

// Adds a default value, at first the minimum, to the pan fader. A press notes whether it hit the
// pointer, then restores the default with Shift or goes on as in the base class; a double-click
// relies on the note from its first press.
CMFC_PanFader2::CMFC_PanFader2(QWidget* parent) : CMFC_PanFader(parent), m_default(m_min) {}

void CMFC_PanFader2::SetDefaultValue(float v)
{
    m_default = ClampBetweenEnds(v);
}

void CMFC_PanFader2::OnLButtonDown(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    m_dragging = 1;
    m_mouseFlags = flags;
    setFocus(Qt::MouseFocusReason);
    // Taken before PressPointer, which can move m_pos to the mouse and would make any press look
    // like a hit.
    m_onPointer = std::abs(pt.x() - m_pos) <= 10 ? 1 : 0;
    if (flags & MK_SHIFT) {
        SetValue(m_default, 0);
            SendCommandToParent(this, VCN_LBUTTONDOWN);
        return;
    }
    PressPointer(flags, pt);
}

void CMFC_PanFader2::OnLButtonDblClk(unsigned, QPoint)
{
    if (m_locked)
        return;
    if (m_onPointer)
        SetValue(m_default, 0);
    SendCommandToParent(this, VCN_LBUTTONDBLCLK);
}
