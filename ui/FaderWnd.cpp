// The window part shared by the vertical fader and the pan fader.
#include "ui/FaderWnd.h"

bool CFaderWnd::GetRightClickPoint(QPoint* pt) const
{
    if (m_rightPt == QPoint(-1, -1))
        return false;
    if (pt)
        *pt = m_rightPt;
    return true;
}

void CFaderWnd::OnSetFocus()
{
    m_focused = 1;
    SendCommandToParent(this, VCN_SETFOCUS);
    update();
}

void CFaderWnd::OnKillFocus()
{
    m_focused = 0;
    update();
}
