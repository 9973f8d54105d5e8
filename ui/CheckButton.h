// What the check-bit button and the gradient button share: an owner-painted button with a text or
// picture face, a checked state with its pressed look that follows the mouse while held, blinking
// while checked, and the cancel of a press. Each kind paints, notifies and takes clicks its way.
#pragma once

#include "platform/ui/Wnd.h"

#include <QFont>
#include <QString>

class CCheckButton : public CWnd {
public:
    static constexpr int kBlinkTimer = 1;
    static constexpr int kBlinkMsec = 250;

    void SetCheck(int state);
    int GetCheck() const { return m_bChecked; }
    // The button state: the checked state, not the pressed look.
    int GetState() const { return m_bChecked; }
    // 0 or 1 set the check; 2 and 3 are ignored.
    void SetState(int state);
    bool IsPressedLook() const { return m_bPressed; }
    int BlinkPhase() const { return m_blinkPhase; }
    // False while a checked blinking button hides its face.
    bool IsFaceVisible() const { return !(m_bBlink && m_bChecked && m_blinkPhase == 0); }

    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    QFont GetFont() const { return m_font; }
    unsigned GetStyle() const { return m_style; }
    // The mouse capture is taken away (another window, a menu, Esc during a drag).
    void OnCancelMode();

    // Set by the owner after construction.
    int m_bBlink = 0;

protected:
    CCheckButton(int kind, Qt::FocusPolicy focus);

    // style: button style in the low bits, WS_BORDER for the button's own border, WS_DISABLED.
    bool CreateButton(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id, int bitmapId);
    // Called by SetCheck on a change, before the repaint.
    virtual void CheckChanged() {}
    // While held: the pressed look shows the check a release at pt would give.
    void TrackPressLook(QPoint pt);
    // A click: a toggle style flips the check, any other lets the button up.
    void ToggleOrRelease();
    void OnTimer(int id) override;

    int m_kind;
    bool m_bOwnBorder = false;
    QFont m_font;
    int m_bitmapId = 0;
    int m_bPressed = 0;
    int m_bChecked = 0;
    int m_bDblLatch = 0;
    int m_bCheckedAtPress = 0;
    int m_blinkPhase = 0;
    unsigned m_style = 0;
    QString m_text;
    bool m_bCaptured = false;
};
