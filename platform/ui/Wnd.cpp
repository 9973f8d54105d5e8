// Window base, control ids and command notifications.
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <utility>

namespace {
// A dynamic property lets any widget carry a control id without a subclass; SetDlgCtrlID and
// GetDlgCtrlID must share this key.
const char* const kIdProperty = "hdCtrlId";

// Notes whether a window (a menu, a dialog) was shown while it watched the application.
class CWindowShownWatch : public QObject {
public:
    // On the application object the filter sees events of widgets it knows nothing about, so a
    // watch should live only as long as the call it observes.
    CWindowShownWatch() { qApp->installEventFilter(this); }
    ~CWindowShownWatch() override { qApp->removeEventFilter(this); }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Child widgets being shown don't count, only top-level ones. Returning false below lets
        // each event go on to its receiver.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            m_seen = true;
        return false;
    }

private:
    bool m_seen = false;
};
}

void SetDlgCtrlID(QWidget* w, int id)
{
    if (w)
        w->setProperty(kIdProperty, id);
}

// An id stored as 0 can't be told from no id at all.
int GetDlgCtrlID(const QWidget* w)
{
    if (!w)
        return 0;
    const QVariant v = w->property(kIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    for (QObject* o : parent->children()) {
        auto* w = dynamic_cast<QWidget*>(o);
        // Dialogs and popups can be children of the parent too, so windows are skipped. Asking for
        // id 0 finds the first child widget without an id.
        if (w && !w->isWindow() && GetDlgCtrlID(w) == id)
            return w;
    }
    return nullptr;
}

ICommandTarget* FindCommandTarget(QWidget* ctrl)
{
    // The search starts above the control, so a control that takes commands itself never receives
    // its own notification.
    for (QWidget* p = ctrl ? ctrl->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* t = dynamic_cast<ICommandTarget*>(p))
            return t;
    }
    return nullptr;
}

// True means a target was found and called; what OnCommand returned is dropped.
bool SendCommandToParent(QWidget* ctrl, int code)
{
    ICommandTarget* t = FindCommandTarget(ctrl);
    if (!t)
        return false;
    t->OnCommand(GetDlgCtrlID(ctrl), code, ctrl);
    return true;
}

void PostCommandToParent(QWidget* ctrl, int code)
{
    if (!ctrl || !ctrl->parentWidget())
        return;
    QPointer<QWidget> c(ctrl);
    QPointer<QWidget> parent(ctrl->parentWidget());
    // The id is fixed at posting time, while the target is looked up on delivery and so follows a
    // control that has moved to another parent.
    const int id = GetDlgCtrlID(ctrl);
    QMetaObject::invokeMethod(
        parent.data(),
        [c, parent, id, code] {
            if (!c || !parent)
                return;
            if (ICommandTarget* t = FindCommandTarget(c.data()))
                t->OnCommand(id, code, c.data());
        },
        Qt::QueuedConnection);
}

void PostCommand(QWidget* target, int id, int code, QWidget* ctrl)
{
    if (!target)
        return;
    QPointer<QWidget> t(target);
    QPointer<QWidget> c(ctrl);
    // A null QPointer looks the same whether no control was given or the control has since died.
    // This flag keeps the two apart: the first is still delivered, the second dropped.
    const bool hadCtrl = ctrl != nullptr;
    QMetaObject::invokeMethod(
        target,
        [t, c, id, code, hadCtrl] {
            if (!t || (hadCtrl && !c))
                return;
            if (auto* ct = dynamic_cast<ICommandTarget*>(t.data()))
                ct->OnCommand(id, code, c.data());
        },
        Qt::QueuedConnection);
}

CWnd::CWnd(QWidget* parent) : QWidget(parent) {}

CWnd::~CWnd() = default;

bool CWnd::Create(QWidget* parent, const CRect& rect, int id)
{
    // setParent hides the widget, so show must come after it; the geometry is set in between so
    // that it counts in the new parent's coordinates.
    setParent(parent);
    setGeometry(rect.ToQRect());
    ::SetDlgCtrlID(this, id);
    show();
    return true;
}

void CWnd::SetTimer(int id, int msec)
{
    // Without this the old Qt timer would go on firing with no map entry leading to it, and could
    // no longer be stopped by id.
    KillTimer(id);
    m_timers[id] = startTimer(msec);
}

void CWnd::KillTimer(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        killTimer(it->second);
        m_timers.erase(it);
    }
}

void CWnd::OnPaint(CDC&) {}
void CWnd::OnLButtonDown(unsigned, QPoint) {}
void CWnd::OnLButtonUp(unsigned, QPoint) {}
// By default the second press of a quick pair counts as an ordinary press, so fast clicking loses
// none.
void CWnd::OnLButtonDblClk(unsigned flags, QPoint pt) { OnLButtonDown(flags, pt); }
void CWnd::OnRButtonDown(unsigned, QPoint) {}
void CWnd::OnRButtonUp(unsigned, QPoint) {}
void CWnd::OnMouseMove(unsigned, QPoint) {}
bool CWnd::OnKeyDown(QKeyEvent*) { return false; }
void CWnd::OnTimer(int) {}
void CWnd::OnSize(int, int) {}
void CWnd::OnSetFocus() {}
void CWnd::OnKillFocus() {}
void CWnd::OnEnable(bool) { update(); }

// Built from the buttons still held, not the one that caused the event: a left press with Shift
// gives 1 + 4 = 5, its release with Shift still down gives 4.
unsigned CWnd::MouseFlags(const QMouseEvent* e)
{
    unsigned f = 0;
    if (e->buttons() & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        f |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

void CWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    CDC dc(p);
    dc.SelectFont(font());
    OnPaint(dc);
}

void CWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(MouseFlags(e), pt);
    else if (e->button() == Qt::RightButton) {
        // The press may close this window (a menu's command): only a live one keeps the note.
        QPointer<CWnd> alive(this);
        bool opened = false;
        {
            // The inner scope removes the watch as soon as the handler returns; a menu run inside
            // the handler is seen because its show event passes through the application filter.
            CWindowShownWatch watch;
            OnRButtonDown(MouseFlags(e), pt);
            opened = watch.Seen();
        }
        if (alive)
            m_rightPressOpenedWindow = opened;
    }
}

void CWnd::contextMenuEvent(QContextMenuEvent* e)
{
    // The exchange clears the note, so one press suppresses at most one request. The reason is
    // tested first, so a keyboard request neither uses up the note nor is blocked by it.
    if (e->reason() == QContextMenuEvent::Mouse && std::exchange(m_rightPressOpenedWindow, false)) {
        e->accept();
        return;
    }
    QWidget::contextMenuEvent(e);
}

void CWnd::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(MouseFlags(e), pt);
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(MouseFlags(e), pt);
}

void CWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends a double click in place of the second press, so for other buttons it is handed on
    // as a press; otherwise every second quick right click would be lost.
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(MouseFlags(e), e->position().toPoint());
    else
        mousePressEvent(e);
}

void CWnd::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(MouseFlags(e), e->position().toPoint());
}

void CWnd::keyPressEvent(QKeyEvent* e)
{
    // The base class ignores keys it has no use for, which is what lets them travel on to the
    // parent.
    if (!OnKeyDown(e))
        QWidget::keyPressEvent(e);
}

void CWnd::timerEvent(QTimerEvent* e)
{
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == e->timerId()) {
            OnTimer(id);
            // Leaving at once matters: OnTimer may set or kill timers, which changes the map being
            // walked.
            return;
        }
    }
    QWidget::timerEvent(e);
}

void CWnd::resizeEvent(QResizeEvent*)
{
    OnSize(width(), height());
}

void CWnd::focusInEvent(QFocusEvent*)
{
    OnSetFocus();
}

void CWnd::focusOutEvent(QFocusEvent*)
{
    OnKillFocus();
}

void CWnd::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        OnEnable(isEnabled());
    QWidget::changeEvent(e);
}
