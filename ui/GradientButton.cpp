// The gradient button.
#include "ui/GradientButton.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "ui/ButtonPainting.h"
#include "ui/OffscreenDC.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <algorithm>

// Handles a checkable button painted over gradient images that its owner supplies. A press or
// double-click starts a capture, moves update the pressed look while it lasts, and a release
// inside the button decides between kClicked and kDoubleClicked. m_bChecked holds the state and
// m_bPressed the look, so the two can differ while the mouse is down. MakeGradientBackground fills
// an offscreen image of the kind SetBackground takes.
CGradientButton::CGradientButton(int kind) : CCheckButton(kind, Qt::ClickFocus)
{
    SetFont(CInterfaceFont::Normal(), false);
}

CGradientButton::~CGradientButton() = default;

bool CGradientButton::Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id,
                             int bitmapId)
{
    return CreateButton(text, style, rect, parent, id, bitmapId);
}

void CGradientButton::SetBackground(COffscreenDC* normal, COffscreenDC* checked)
{
    // Only the pointers are kept, and OnPaint reads through them, so both images must live until
    // they are replaced here or the button is gone. Null is allowed and gives a flat face.
    m_pNormalBk = normal;
    m_pCheckedBk = checked;
    Invalidate();
}

void CGradientButton::CheckChanged()
{
    PostCommandToParent(this, kCheckChanged);
}

void CGradientButton::SetFont(const QFont& font, bool redraw)
{
    m_font = font;
    const QFontMetrics fm(font);
    // OnPaint centres the text with this height; the floor of 8 keeps a line box even for a tiny
    // font.
    m_lineHeight = std::max(8, fm.height() + fm.leading());
    if (redraw)
        Invalidate();
}

void CGradientButton::SetShowFocus(bool on)
{
    m_bShowFocus = on;
    Invalidate();
}

void CGradientButton::OnPaint(CDC& dc)
{
    const CRect client = GetClientRect();
    const bool enabled = isEnabled();
    const int textColor = enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW;
    const int bkColor = (enabled && m_bChecked && m_bPressed) ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE;

    if (IsFaceVisible()) {
        COffscreenDC* bk = m_bChecked ? m_pCheckedBk : m_pNormalBk;
        // The image is drawn unscaled from its top left corner, so a button smaller than the image
        // shows just that part.
        if (bk && bk->IsCreated())
            dc.Painter().drawImage(QPoint(0, 0), bk->Image(), client.ToQRect());
        else
            dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        if (m_kind == 1 || m_kind == 2) {
            CRect r = client;
            r.DeflateRect(4, 4);
            if (m_bPressed)
                r.OffsetRect(1, 0);
            dc.SelectFont(m_font);
            dc.SetTextColor(GetSysColor(textColor));
            dc.SetBkMode(TRANSPARENT);
            // For a client height of 24, r runs from 4 to 20, and a line of 13 starts at (4 + 20 -
            // 13) / 2 = 5.
            const int y = (r.top + r.bottom - m_lineHeight) / 2;
            const CRect line(r.left, y, r.right, y + m_lineHeight);
            // BS_CENTER combines the BS_LEFT and BS_RIGHT bits, so the whole mask is compared; a
            // non-zero test would centre left-aligned text too. A single character is centred
            // whatever the style.
            const bool centred = m_text.size() == 1 || (m_style & BS_CENTER) == BS_CENTER;
            dc.DrawText(m_text, line, (centred ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_NOPREFIX);
        } else if (m_bitmapId) {
            DrawResourceBitmapFace(dc, client, m_bitmapId, textColor, bkColor, !enabled, m_bPressed != 0);
        }
    } else {
        dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    }
    if (m_bOwnBorder)
        DrawButtonEdge(dc, client, m_bPressed != 0);
    if (m_bShowFocus || hasFocus()) {
        CRect f = client;
        f.DeflateRect(1, 1);
        dc.DrawFocusRect(f);
    }
}

void CGradientButton::OnLButtonDown(unsigned flags, QPoint)
{
    m_lastFlags = flags;
    // The focus moves here even when the mouse is disabled for the button; only the press itself
    // is then ignored.
    setFocus(Qt::MouseFocusReason);
    if (!m_bMouseEnabled)
        return;
    m_bCaptured = true;
    m_bCheckedAtPress = m_bChecked;
    m_bDblLatch = 0;
    // kPressed marks the change from up to down, so pressing a button that already looks down
    // posts nothing before the release.
    if (!m_bPressed) {
        m_bPressed = 1;
        PostCommandToParent(this, kPressed);
        UpdateWindow();
    }
}

void CGradientButton::OnLButtonDblClk(unsigned flags, QPoint)
{
    m_lastFlags = flags;
    if (!m_bMouseEnabled)
        return;
    m_bCaptured = true;
    m_bCheckedAtPress = m_bChecked;
    // Qt delivers press, release, double-click, release, so the first click has already gone out
    // as kClicked. The latch makes the second release post kDoubleClicked and skip
    // ToggleOrRelease.
    m_bDblLatch = 1;
    if (!m_bPressed) {
        m_bPressed = 1;
        UpdateWindow();
    }
}

void CGradientButton::OnMouseMove(unsigned flags, QPoint pt)
{
    m_lastFlags = flags;
    if (!m_bCaptured)
        return;
    TrackPressLook(pt);
}

void CGradientButton::OnLButtonUp(unsigned flags, QPoint pt)
{
    m_lastFlags = flags;
    if (!m_bCaptured)
        return;
    m_bCaptured = false;
    // A release outside cancels the click: the capture is over, but nothing is toggled or posted.
    if (!GetClientRect().PtInRect(pt.x(), pt.y()))
        return;
    if (m_bDblLatch) {
        // The look returns to the check state, which the double-click itself leaves unchanged.
        m_bPressed = m_bChecked;
        PostCommandToParent(this, kDoubleClicked);
    } else {
        ToggleOrRelease();
        PostCommandToParent(this, kClicked);
    }
    UpdateWindow();
}

void CGradientButton::OnRButtonDown(unsigned flags, QPoint)
{
    m_lastFlags = flags;
}

void CGradientButton::OnRButtonUp(unsigned flags, QPoint)
{
    m_lastFlags = flags;
    PostCommandToParent(this, kRightClicked);
}

bool CGradientButton::OnKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter flips state and look together and then falls through, so the owner hears of it as
        // kNavKey, as for Tab or Escape, and not as kClicked.
        m_bChecked = m_bPressed = !m_bChecked;
        Invalidate();
        [[fallthrough]];
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Menu:
        PostCommandToParent(this, kNavKey);
        return true;
    default:
        return true;  // other keys do nothing
    }
}

bool CGradientButton::event(QEvent* e)
{
    // Tab belongs to the owner, which moves between strips itself.
    if (e->type() == QEvent::KeyPress) {
        // QWidget::event would use these keys to move the focus before a key handler saw them, so
        // they are caught here.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            OnKeyDown(k);
            return true;
        }
    }
    return CWnd::event(e);
}

void MakeGradientBackground(QWidget* window, COffscreenDC& dc, int mode, COLORREF color1, COLORREF color2)
{
    if (!window)
        return;
    const CRect client(0, 0, window->width(), window->height());
    // Mode 1 draws into an image that must already exist, and without one the GetDC check below
    // ends the call. Other modes first create it at the window's size.
    if (mode != 1 && !dc.Create(window, client.Width(), client.Height()))
        return;
    CDC* pdc = dc.GetDC();
    if (!pdc)
        return;
    // Mode 1 ignores color2 and runs between color1 and a version of it scaled by 70 over 100.
    if (mode == 1)
        FillGradientVertical(*pdc, client, ScaleColor(color1, 70, 100), color1, static_cast<COLORREF>(-1));
    else
        FillGradientVerticalDithered(*pdc, client, color1, color2, static_cast<COLORREF>(-1));
}
