// The owner-painted check button shared by the check-bit and gradient buttons.
#include "ui/CheckButton.h"

#include "ui/ButtonPainting.h"

CCheckButton::CCheckButton(int kind, Qt::FocusPolicy focus) : m_kind(kind)
{
    // Qt does not erase the background for an opaque widget, so each kind's painting has to cover
    // the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(focus);
    setCursor(Qt::ArrowCursor);
}

bool CCheckButton::CreateButton(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id,
                                int bitmapId)
{
    // The border bit becomes a flag and leaves the stored style: 0x00800002 gives m_bOwnBorder
    // true and m_style 2.
    m_bOwnBorder = (style & WS_BORDER) != 0;
    m_style = style & ~static_cast<unsigned>(WS_BORDER);
    m_text = text;
    m_bitmapId = bitmapId;
    if (style & WS_DISABLED)
        setEnabled(false);
    return CWnd::Create(parent, rect, id);
}

void CCheckButton::SetCheck(int state)
{
    state = state ? 1 : 0;
    if (state == m_bChecked)
        return;
    m_bChecked = m_bPressed = state;
    if (m_bBlink) {
        // Starting at phase 1 shows the face straight after checking. The timer then steps 2, 3,
        // 0, and only 0 hides it: 750 ms visible, 250 ms hidden.
        m_blinkPhase = 1;
        if (state)
            SetTimer(kBlinkTimer, kBlinkMsec);
        else
            KillTimer(kBlinkTimer);
    }
    CheckChanged();
    Invalidate();
}

void CCheckButton::SetState(int state)
{
    // Only the low two bits count: 5 gives 1 and checks the button, 6 gives 2 and is ignored.
    if ((state & 3) <= 1)
        SetCheck(state & 3);
}

void CCheckButton::SetWindowText(const QString& text)
{
    m_text = text;
    UpdateWindow();
}

void CCheckButton::OnCancelMode()
{
    if (!m_bCaptured)
        return;
    m_bCaptured = false;
    if (m_bChecked != m_bCheckedAtPress) {
        m_bChecked = m_bPressed = m_bCheckedAtPress;
        UpdateWindow();
    }
}

void CCheckButton::TrackPressLook(QPoint pt)
{
    const bool inside = GetClientRect().PtInRect(pt.x(), pt.y());
    // Inside the button an unchecked one looks pressed and a checked one looks raised; dragging
    // out restores the look it had before the press.
    const int look = inside ? !m_bCheckedAtPress : m_bCheckedAtPress;
    if (look != m_bPressed) {
        m_bPressed = look;
        UpdateWindow();
    }
}

void CCheckButton::ToggleOrRelease()
{
    // SetCheck sets the pressed look along with the check; the other branch leaves the repaint to
    // the caller.
    if (IsToggleStyle(m_style))
        SetCheck(!m_bChecked);
    else
        m_bPressed = 0;
}

void CCheckButton::OnTimer(int id)
{
    if (id == kBlinkTimer) {
        m_blinkPhase = (m_blinkPhase + 1) % 4;
        UpdateWindow();
    }
}
