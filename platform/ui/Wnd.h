// The window base of custom controls, control ids on any widget, and notifications to the parent.
// A control reports to its parent with its id and a notification code, sent (a direct call) or
// posted (queued, delivered after the current handler returns), as each control documents.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/Rect.h"

#include <QPoint>
#include <QWidget>
#include <map>

// Standard command and control ids.
enum EStdIds {
    IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
    IDHELP = 9, ID_APPLY_NOW = 12321, ID_HELP = 57670,
};

// Notification codes of buttons.
enum EButtonNotify { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };

// Mouse-message flags.
enum EMouseFlags : unsigned { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10 };

// Vertical scroll codes.
enum EScrollCode { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_ENDSCROLL = 8 };

void SetDlgCtrlID(QWidget* w, int id);
// The control id, 0 when the widget has none.
int GetDlgCtrlID(const QWidget* w);
// The direct child with that id, or null.
QWidget* GetDlgItem(const QWidget* parent, int id);

// A window that receives commands from its controls.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    // id: the control id; code: the notification code; ctrl: the control. True when handled.
    virtual bool OnCommand(int id, int code, QWidget* ctrl) = 0;
};

// The nearest ancestor that takes commands, or null.
ICommandTarget* FindCommandTarget(QWidget* ctrl);
// Calls the parent's OnCommand now; false when no parent takes commands.
bool SendCommandToParent(QWidget* ctrl, int code);
// Queues the call; it is dropped when the control or its parent is gone by then.
void PostCommandToParent(QWidget* ctrl, int code);
// Queues a command with an explicit id to a target window (used for self-posted commands).
void PostCommand(QWidget* target, int id, int code, QWidget* ctrl);

// Base of hand-painted controls: Qt's events arrive at the handlers the controls are written with.
class CWnd : public QWidget {
public:
    explicit CWnd(QWidget* parent = nullptr);
    ~CWnd() override;

    // Places the window over the rectangle (parent's client coordinates), gives it the id, shows it.
    bool Create(QWidget* parent, const CRect& rect, int id);

    int GetDlgCtrlID() const { return ::GetDlgCtrlID(this); }
    CRect GetClientRect() const { return CRect(0, 0, width(), height()); }
    void Invalidate() { update(); }
    void UpdateWindow() { repaint(); }

    // Timers are named by the caller's id; setting an id again restarts it.
    void SetTimer(int id, int msec);
    void KillTimer(int id);
    bool HasTimer(int id) const { return m_timers.count(id) != 0; }

protected:
    virtual void OnPaint(CDC& dc);
    virtual void OnLButtonDown(unsigned flags, QPoint pt);
    virtual void OnLButtonUp(unsigned flags, QPoint pt);
    virtual void OnLButtonDblClk(unsigned flags, QPoint pt);
    virtual void OnRButtonDown(unsigned flags, QPoint pt);
    virtual void OnRButtonUp(unsigned flags, QPoint pt);
    virtual void OnMouseMove(unsigned flags, QPoint pt);
    // True when the key was handled; otherwise it goes on to the parent.
    virtual bool OnKeyDown(QKeyEvent* e);
    virtual void OnTimer(int id);
    virtual void OnSize(int cx, int cy);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnEnable(bool enabled);

    static unsigned MouseFlags(const QMouseEvent* e);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Taken when the right-button press opened a window (a menu, a dialog): that window had the
    // button's release, so the parents get no request to open a second menu. Otherwise passed on.
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    std::map<int, int> m_timers;  // caller's id -> Qt's timer id
    bool m_rightPressOpenedWindow = false;
};

// A window that follows vertical scroll steps (SB_ codes) from a control without a scroll bar.
class IVScrollTarget {
public:
    virtual ~IVScrollTarget() = default;
    virtual void OnVScroll(int code, int pos, QWidget* from) = 0;
};
