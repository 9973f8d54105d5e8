#include "views/base/ChildFrame.h"

#include "views/base/AppIcon.h"
#include "views/base/AppView.h"
#include "views/base/AppViews.h"
#include "views/base/CmdTarget.h"
#include "views/base/DocViewList.h"
#include "views/base/View.h"
#include "document/TunemillDoc.h"
#include "views/base/ViewHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QMdiArea>
#include <QMouseEvent>

#include <algorithm>
#include <set>

namespace {

std::set<CChildFrame::IAdviseSink*>& Sinks()
{
    static std::set<CChildFrame::IAdviseSink*> sinks;
    return sinks;
}

bool g_eatFirstClick = true;
// The frame that a button press in it is about to activate; the press itself, once it reaches the
// view, is eaten. Remembered before the toolkit moves the focus, which already activates the frame.
QPointer<CChildFrame> g_clickActivated;

CChildFrame* FrameOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CChildFrame*>(w))
            return frame;
    return nullptr;
}

// Sees a press at its window, before the focus moves.
class CClickWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            auto* me = static_cast<QMouseEvent*>(event);
            CChildFrame* frame = FrameOf(QApplication::widgetAt(me->globalPosition().toPoint()));
            const bool inactive = frame && frame->mdiArea() && frame->mdiArea()->currentSubWindow() != frame;
            g_clickActivated = inactive && (me->button() == Qt::LeftButton || me->button() == Qt::RightButton)
                                   ? frame : nullptr;
        }
        return false;
    }
};

void EnsureClickWatcher()
{
    static CClickWatcher* watcher = nullptr;
    if (!watcher && qApp) {
        watcher = new CClickWatcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
        // Every frame remembers which of its views had the keyboard last.
        QObject::connect(qApp, &QApplication::focusChanged, watcher, [](QWidget*, QWidget* now) {
            if (CChildFrame* frame = FrameOf(now))
                frame->OnFocusInside(now);
        });
    }
}

} // namespace

void AppendModifiedMark(const CTunemillDoc* doc, std::string& title)
{
    if (doc && doc->IsModified())
        title += "*";
}

void CChildFrame::AdviseSink(IAdviseSink* sink)
{
    if (sink)
        Sinks().insert(sink);
}

void CChildFrame::UnadviseSink(IAdviseSink* sink)
{
    Sinks().erase(sink);
}

void CChildFrame::ActiveDocumentChanged(CTunemillDoc* now, CTunemillDoc* before)
{
    if (!now || !before || now == before)
        return;
    for (IAdviseSink* sink : std::set<IAdviseSink*>(Sinks()))
        sink->OnActiveDocumentChanged(now, before);
}

void CChildFrame::SetEatFirstClick(bool on)
{
    g_eatFirstClick = on;
}

CChildFrame::CChildFrame(CTunemillDoc* doc, QWidget* view) : m_doc(doc)
{
    EnsureClickWatcher();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(AppIcon());
    setWidget(view);
    if (view)
        view->installEventFilter(this);
    CDocViewList::AddFrame(m_doc, this);
    OnUpdateFrameTitle();
    // Maximised or restored: the main title follows, after the MDI area's own change of it.
    QObject::connect(this, &QMdiSubWindow::windowStateChanged, this, [this] {
        QTimer::singleShot(0, this, [] {
            if (IViewHost* host = IViewHost::GetInstalled())
                host->UpdateMainTitle();
        });
    });
}

CChildFrame::~CChildFrame()
{
    CDocViewList::RemoveFrame(m_doc, this);
}

void CChildFrame::ForgetDocument()
{
    CDocViewList::RemoveFrame(m_doc, this);
    m_doc = nullptr;
}

void CChildFrame::OnUpdateFrameTitle()
{
    if (!m_doc)
        return;
    std::string title = m_doc->GetFileNameOrUntitled();
    // A view completes the caption its own way; a frame without one marks a modified song.
    if (CAppView* view = FindAppView(this))
        view->GetFrameTitle(title);
    else
        AppendModifiedMark(m_doc, title);
    setWindowTitle(QString::fromStdString(title));
    if (IViewHost* host = IViewHost::GetInstalled())
        host->UpdateMainTitle();
}

void CChildFrame::OnFocusInside(QWidget* focus)
{
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (dynamic_cast<CCmdTarget*>(w)) {
            m_activeView = w;
            return;
        }
}

QWidget* CChildFrame::GetActiveView() const
{
    if (m_activeView && m_activeView->isVisible() && isAncestorOf(m_activeView))
        return m_activeView;
    CAppView* view = FindAppView(const_cast<CChildFrame*>(this));
    return view ? view->GetView() : nullptr;
}

void CChildFrame::FocusActiveView()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && focus != widget() && isAncestorOf(focus))
        return;
    QWidget* view = GetActiveView();
    if (view && view->isEnabled())
        view->setFocus(Qt::OtherFocusReason);
    else if (widget())
        widget()->setFocus(Qt::OtherFocusReason);
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A press into the view of a frame that is not the active one activates the frame and, with
    // the option on, goes no further.
    if (event->type() == QEvent::MouseButtonPress && g_clickActivated == this &&
        (watched == widget() || (widget() && widget()->isAncestorOf(qobject_cast<QWidget*>(watched))))) {
        g_clickActivated = nullptr;
        if (QMdiArea* area = mdiArea(); area && area->currentSubWindow() != this)
            area->setActiveSubWindow(this);
        if (g_eatFirstClick)
            return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // A view that is busy with something its frame's going would lose keeps the frame open.
    for (CAppView* view : CAppView::GetAllViews())
        if (view->GetChildFrame() == this && !view->CanCloseFrame()) {
            event->ignore();
            return;
        }
    // Closing a song's last window closes the document (which may ask to save); any other of its
    // windows just goes.
    IViewHost* app = IViewHost::GetInstalled();
    if (m_doc && CDocViewList::GetFrames(m_doc).size() > 1) {
        // Marked to be deleted, the frame tells the MDI area it goes while it is still maximised:
        // the area then activates the window used before it, maximised in its turn, as MDI does.
        setAttribute(Qt::WA_DeleteOnClose, true);
        QMdiSubWindow::closeEvent(event);
        setAttribute(Qt::WA_DeleteOnClose, false);
        if (event->isAccepted())
            deleteLater();
        return;
    }
    if (app && m_doc && !app->CloseDocumentOfFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
