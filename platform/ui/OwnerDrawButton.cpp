// Owner-drawn button.
#include "platform/ui/OwnerDrawButton.h"

#include <QPainter>

// Turns each paint event into one full-redraw request for the owner's function, with the button's
// state as flags; without a function nothing is painted.
void COwnerDrawButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    CDC dc(p);
    COwnerDrawItem item;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    item.rcItem = CRect(0, 0, width(), height());
    item.pDC = &dc;
    if (m_draw)
        m_draw(item);
}
