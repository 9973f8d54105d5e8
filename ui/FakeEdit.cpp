// The fake edit.
#include "ui/FakeEdit.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"

#include <QKeyEvent>

// Paints a text with the colours and edge of an edit box and turns clicks and keys into
// notifications for the parent; it never edits the text itself. The setters and the focus handlers
// only store state and invalidate, and OnPaint works out the whole look from that state: enabled,
// focused, style bits, font, text and border flag. The owner changes the text through
// SetWindowText.
CFakeEdit::CFakeEdit() : m_font(CInterfaceFont::Normal())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
}

CFakeEdit::~CFakeEdit() = default;

bool CFakeEdit::Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id)
{
    return CreateEx(0, text, style, rect, parent, id);
}

bool CFakeEdit::CreateEx(unsigned exStyle, const QString& text, unsigned style, const CRect& rect, QWidget* parent,
                         int id)
{
    // Create passes 0 here, so an edit made that way has no edge of its own. The fields are set
    // before CWnd::Create, so whatever creation triggers already finds the final text and style.
    m_bOwnBorder = (exStyle & WS_EX_CLIENTEDGE) != 0;
    m_style = style;
    m_text = text;
    return CWnd::Create(parent, rect, id);
}

void CFakeEdit::SetWindowText(const QString& text)
{
    // The read-outs of the Now time get their text at every idle pass of playback: a text that did
    // not change costs nothing, and a new one waits for the window's next paint with everything else
    // that changed (painting at once would also paint every other window's pending parts each time).
    if (text == m_text)
        return;
    m_text = text;
    Invalidate();
}

void CFakeEdit::SetFont(const QFont& font, bool redraw)
{
    m_font = font;
    if (redraw)
        Invalidate();
}

void CFakeEdit::OnPaint(CDC& dc)
{
    dc.SelectFont(m_font);
    COLORREF text, bk;
    if (!isEnabled()) {
        text = GetSysColor(COLOR_BTNSHADOW);
        bk = GetSysColor(COLOR_BTNFACE);
    } else if (m_bFocused) {
        text = GetSysColor(COLOR_WINDOW);  // inverted, like a selected edit
        bk = GetSysColor(COLOR_WINDOWTEXT);
    } else {
        text = GetSysColor(COLOR_WINDOWTEXT);
        bk = GetSysColor(COLOR_WINDOW);
        // The search ends at the first ancestor that implements the interface, whatever it
        // returns. The system colours are set beforehand, so they stay in force when the target
        // leaves them alone or no target exists.
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (auto* target = dynamic_cast<IEditColorTarget*>(p)) {
                target->OnCtlColorEdit(this, text, bk);
                break;
            }
    }
    dc.SetTextColor(text);
    dc.SetBkColor(bk);
    dc.SetBkMode(OPAQUE);
    unsigned align = DT_LEFT;
    // The mask drops the other style bits: 0x12 & 0xF is 2, which is ES_RIGHT. A value other than
    // 1 or 2 leaves the text at the left.
    if ((m_style & 0xF) == ES_CENTER)
        align = DT_CENTER;
    else if ((m_style & 0xF) == ES_RIGHT)
        align = DT_RIGHT;
    CRect area = GetClientRect();
    dc.FillSolidRect(area, bk);
    if (m_bOwnBorder) {
        if (bk != RGB(0, 0, 0)) {
            DrawSunkenFrame(dc, area);
            CRect inner = area;
            inner.DeflateRect(1, 1);
            dc.Draw3dRect(inner, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        } else {
            // An etched edge shows on black.
            dc.Draw3dRect(area, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            CRect inner = area;
            inner.DeflateRect(1, 1);
            dc.Draw3dRect(inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
        // Two pixels go to the two rings of the edge, and one more at the right and bottom. A
        // client area of 100 by 20 leaves 2..97 by 2..17 for the text.
        area.DeflateRect(2, 2);
        area.right -= 1;
        area.bottom -= 1;
    }
    dc.Painter().save();
    dc.Painter().setClipRect(area.ToQRect());
    // At most 127 characters are drawn; GetWindowText still returns the whole text.
    DrawTextClipped(dc, area, m_text.left(127), -1, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.Painter().restore();
}

void CFakeEdit::OnLButtonDown(unsigned, QPoint)
{
    PostCommandToParent(this, kClicked);
    setFocus(Qt::MouseFocusReason);
}

bool CFakeEdit::OnKeyDown(QKeyEvent* e)
{
    m_lastKey = e->key();
    PostCommandToParent(this, kKeyDown);
    const QString typed = e->text();
    // Return yields a control character and an arrow key no text, so they report kKeyDown alone; a
    // letter reports kKeyDown and then kChar.
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        m_lastKey = typed.at(0).unicode();
        PostCommandToParent(this, kChar);
    }
    return true;
}

void CFakeEdit::OnSetFocus()
{
    m_bFocused = true;
    Invalidate();
}

void CFakeEdit::OnKillFocus()
{
    m_bFocused = false;
    Invalidate();
}
