// The console strips' owner-painted button: its background is copied from pictures the strip
// paints with gradients, so that a column of buttons blends into the strip.
#pragma once

#include "ui/CheckButton.h"

class COffscreenDC;

class CGradientButton : public CCheckButton {
public:
    // Codes: left press, click, click after a double-click and right click go to the parent; a
    // navigation key (Enter, Tab, Esc, menu key) and a change of the check too.
    enum ENotify {
        kClicked = 0, kDoubleClicked = 5, kRightClicked = 8, kNavKey = 0x100, kPressed = 0x201,
        kCheckChanged = 0x8000,
    };

    // kind 1 or 2: text face; anything else: resource picture face.
    explicit CGradientButton(int kind = 1);
    ~CGradientButton() override;

    bool Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id, int bitmapId = 0);

    // Backgrounds owned by the strip; their top-left part is copied behind the button.
    void SetBackground(COffscreenDC* normal, COffscreenDC* checked);
    void SetFont(const QFont& font, bool redraw = true);
    int GetLineHeight() const { return m_lineHeight; }
    // MK_ flags of the last mouse message, for the owner handling a code.
    unsigned GetLastMouseFlags() const { return m_lastFlags; }
    void EnableMouse(bool on) { m_bMouseEnabled = on; }
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetShowFocus(bool on);

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnRButtonUp(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    // A change of the check is posted.
    void CheckChanged() override;
    void OnSetFocus() override { Invalidate(); }
    void OnKillFocus() override { Invalidate(); }
    bool event(QEvent* e) override;

private:
    unsigned m_lastFlags = 0;
    bool m_bMouseEnabled = true;
    bool m_bShowFocus = false;
    COffscreenDC* m_pNormalBk = nullptr;
    COffscreenDC* m_pCheckedBk = nullptr;
    int m_lineHeight = 8;
};

// Prepares a background for buttons of the window's size. Mode 1: a vertical gradient on the given
// context from colour 1 at 70 % to colour 1; any other mode re-creates the context at the window's
// size and fills it from colour 1 to colour 2.
void MakeGradientBackground(QWidget* window, COffscreenDC& dc, int mode, COLORREF color1, COLORREF color2);
