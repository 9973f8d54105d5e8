// The small owner-painted toggle and push button of view toolbars and panes: a text or picture
// face in the system colours, check-box behaviour, blinking while checked, auto-repeat while held,
// double and right clicks, and its state from the frame's command update on idle.
#pragma once

#include "ui/CheckButton.h"
#include "ui/CmdUI.h"

#include <QImage>

class CChkBit : public CCheckButton {
public:
    // Codes posted to the parent.
    enum ENotify { kClicked = 0, kPressed = 2, kDoubleClicked = 5, kRightClicked = 8 };
    static constexpr int kRepeatTimer = 2;
    static constexpr int kRepeatFirstMsec = 500;
    static constexpr int kRepeatMsec = 50;

    // kind 1: text face; anything else: picture face.
    explicit CChkBit(int kind = 1, bool doubleClicks = false);
    ~CChkBit() override;

    // style: button style in the low bits, BS_LEFT/BS_CENTER/BS_RIGHT alignment, WS_BORDER for the
    // button's own border. bitmap (when not null) wins over the resource id.
    bool Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id, int bitmapId = 0,
                const QImage& bitmap = QImage());
    bool CreateWithResource(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id,
                            int bitmapId)
    {
        return Create(text, style, rect, parent, id, bitmapId);
    }
    bool CreateWithBitmap(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id,
                          const QImage& bitmap)
    {
        return Create(text, style, rect, parent, id, 0, bitmap);
    }

    void SetFont(const QFont& font, bool redraw = true);
    bool HasOwnBorder() const { return m_bOwnBorder; }
    // A double-click locked the button down (until its next press).
    bool IsLocked() const { return m_bDblLatch != 0; }

    // Asks the frame for the command's enabled, checked and text state.
    void OnIdleUpdateCmdUI();
    // An auto-repeating button ends its repeat; any other cancels as every check button does.
    void OnCancelMode();

    // Set by the owner after construction.
    int m_bAutoRepeat = 0;

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnRButtonUp(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnTimer(int id) override;

private:
    void Repeat();
    void StopRepeat();

    QImage m_bitmap;
    int m_bDblClicks;
    bool m_bRCaptured = false;
    bool m_bLeftDown = false;
    QPoint m_lastPt;
    bool m_bRepeatStarted = false;
};

// Applies command-update answers to a CChkBit.
class CChkBitCmdUI : public CCtrlCmdUI {
public:
    CChkBitCmdUI(CChkBit* button, int id) : CCtrlCmdUI(id), m_pButton(button) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const QString& text) override;

private:
    CChkBit* m_pButton;
};
