// The check-bit button.
#include "ui/ChkBit.h"

#include "platform/ui/InterfaceFont.h"
#include "ui/ButtonPainting.h"

#include <QPainter>

// No keyboard handling of its own: no focus.
CChkBit::CChkBit(int kind, bool doubleClicks) : CCheckButton(kind, Qt::NoFocus), m_bDblClicks(doubleClicks)
{
    m_font = CInterfaceFont::Normal();
}

CChkBit::~CChkBit() = default;

bool CChkBit::Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id, int bitmapId,
                     const QImage& bitmap)
{
    m_bitmap = bitmap;
    return CreateButton(text, style, rect, parent, id, bitmapId);
}

void CChkBit::SetFont(const QFont& font, bool redraw)
{
    m_font = font;
    if (redraw)
        Invalidate();
}

void CChkBit::OnPaint(CDC& dc)
{
    const CRect client = GetClientRect();
    const bool enabled = isEnabled();
    int textColor = COLOR_BTNTEXT, bkColor = COLOR_BTNFACE;
    // A disabled button keeps the plain face colour even when checked. An enabled one that is
    // checked and down gets the highlight colour, or the shadow colour once a double-click has
    // locked it.
    if (!enabled)
        textColor = COLOR_BTNSHADOW;
    else if (m_bChecked && m_bPressed)
        bkColor = m_bDblLatch ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    dc.FillSolidRect(client, GetSysColor(bkColor));

    if (IsFaceVisible()) {
        if (m_kind == 1) {
            CRect r = client;
            r.DeflateRect(4, 4);
            if (m_bPressed)
                r.OffsetRect(1, 0);
            unsigned align = DT_LEFT;
            // BS_CENTER is BS_LEFT and BS_RIGHT together (0x300), so the full mask is tested
            // first; a plain test for BS_RIGHT would also catch centred text.
            if ((m_style & BS_CENTER) == BS_CENTER)
                align = DT_CENTER;
            else if (m_style & BS_RIGHT)
                align = DT_RIGHT;
            dc.SelectFont(m_font);
            dc.SetTextColor(GetSysColor(textColor));
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(m_text, r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        } else if (!m_bitmap.isNull()) {
            const int shift = m_bPressed ? 1 : 0;
            // Centred, and moved one pixel right and down while pressed: a 16-pixel bitmap in a
            // 24-pixel client starts at 4, or at 5 when down. The white tint leaves its colours as
            // they are, since the pixels are ANDed with it.
            DrawTransparentBitmap(dc, m_bitmap, (client.Width() - m_bitmap.width()) / 2 + shift,
                                  (client.Height() - m_bitmap.height()) / 2 + shift, kBitmapOwnSize, kBitmapOwnSize,
                                  RGB(255, 255, 255));
        } else if (m_bitmapId) {
            DrawResourceBitmapFace(dc, client, m_bitmapId, textColor, bkColor, !enabled, m_bPressed != 0);
        }
    }
    if (m_bOwnBorder)
        DrawButtonEdge(dc, client, m_bPressed != 0);
}

void CChkBit::OnLButtonDown(unsigned, QPoint pt)
{
    m_lastPt = pt;
    if (m_bAutoRepeat) {
        // While another widget grabs the mouse, no repeat is started.
        QWidget* grabber = QWidget::mouseGrabber();
        if (grabber && grabber != this)
            return;
        m_bCaptured = true;
        m_bLeftDown = true;
        m_bPressed = 1;
        UpdateWindow();
        m_bRepeatStarted = false;
        // The first click is posted at once from here; later ones come from the timer.
        Repeat();
        return;
    }
    m_bCaptured = true;
    m_bDblLatch = 0;
    m_bCheckedAtPress = m_bChecked;
    // A checked button is already down, so no kPressed is posted; its release still toggles it and
    // posts kClicked. Clearing the latch above is what lets that release unlock a double-clicked
    // button.
    if (m_bPressed)
        return;
    m_bPressed = 1;
    UpdateWindow();
    PostCommandToParent(this, kPressed);
}

// Runs on the press and then on each timer tick, testing the last known mouse position. Once the
// pointer is found outside, the repeat stops for good, and coming back does not resume it without
// a new press.
void CChkBit::Repeat()
{
    if (!m_bCaptured || !m_bLeftDown || !GetClientRect().PtInRect(m_lastPt.x(), m_lastPt.y())) {
        StopRepeat();
        return;
    }
    PostCommandToParent(this, kClicked);
    PostCommandToParent(this, kPressed);
    // The first wait is 500 ms and later ones 50 ms, so holding for 600 ms posts at about 0, 500,
    // 550 and 600 ms.
    SetTimer(kRepeatTimer, m_bRepeatStarted ? kRepeatMsec : kRepeatFirstMsec);
    m_bRepeatStarted = true;
}

void CChkBit::StopRepeat()
{
    KillTimer(kRepeatTimer);
    m_bCaptured = false;
    m_bLeftDown = false;
    m_bPressed = 0;
    UpdateWindow();
}

void CChkBit::OnMouseMove(unsigned flags, QPoint pt)
{
    m_lastPt = pt;
    // An auto-repeating button needs only the position stored above, which Repeat reads at its
    // next tick.
    if (m_bAutoRepeat || !m_bCaptured || !(flags & MK_LBUTTON))
        return;
    TrackPressLook(pt);
}

void CChkBit::OnLButtonUp(unsigned, QPoint pt)
{
    m_lastPt = pt;
    if (m_bAutoRepeat) {
        if (m_bCaptured)
            StopRepeat();  // the held button is let go: the repeat ends
        return;
    }
    // The release that follows a double-click is ignored, which keeps the button locked down.
    if (!m_bCaptured || m_bDblLatch)
        return;
    m_bCaptured = false;
    // Letting go outside abandons the click: the check stays and nothing is posted.
    if (!GetClientRect().PtInRect(pt.x(), pt.y()))
        return;
    // The check changes before the command is posted, so a handler that asks GetCheck sees the new
    // state.
    ToggleOrRelease();
    PostCommandToParent(this, kClicked);
    UpdateWindow();
}

void CChkBit::OnCancelMode()
{
    if (m_bAutoRepeat) {
        if (m_bCaptured)
            StopRepeat();
        return;
    }
    CCheckButton::OnCancelMode();
}

void CChkBit::OnLButtonDblClk(unsigned flags, QPoint pt)
{
    // Without double-click support the second press of a quick pair counts as an ordinary press,
    // so no click is lost.
    if (!m_bDblClicks || m_bAutoRepeat) {
        OnLButtonDown(flags, pt);
        return;
    }
    // If the first click of the pair left the button up, as on a toggle that was checked before,
    // an extra kClicked reports that it goes down again.
    if (!m_bPressed)
        PostCommandToParent(this, kClicked);
    PostCommandToParent(this, kDoubleClicked);
    m_bDblLatch = 1;
    m_bPressed = 1;
    m_bChecked = 1;
    UpdateWindow();
}

void CChkBit::OnRButtonDown(unsigned, QPoint)
{
    m_bRCaptured = true;
}

void CChkBit::OnRButtonUp(unsigned, QPoint)
{
    // A right release counts only after a right press on this button.
    if (!m_bRCaptured)
        return;
    m_bRCaptured = false;
    PostCommandToParent(this, kRightClicked);
}

void CChkBit::OnTimer(int id)
{
    if (id == kRepeatTimer)
        Repeat();
    else
        CCheckButton::OnTimer(id);
}

void CChkBit::OnIdleUpdateCmdUI()
{
    ICmdUITarget* target = FindCmdUITarget(this);
    if (!target)
        return;
    // The record lives only for this call, so the target must apply its answers before returning.
    CChkBitCmdUI ui(this, GetDlgCtrlID());
    target->OnUpdateCmdUI(&ui);  // without a handler the button keeps its state
}

void CChkBitCmdUI::Enable(bool on)
{
    m_pButton->setEnabled(on);
    // The base method is not called, so the flag has to be set here as well.
    m_bEnableChanged = true;
}

void CChkBitCmdUI::SetCheck(int check)
{
    // An unchanged check returns early in CCheckButton::SetCheck, so repeated idle updates do not
    // repaint the button.
    m_pButton->SetCheck(check);
}

void CChkBitCmdUI::SetText(const QString& text)
{
    m_pButton->SetWindowText(text);
}
