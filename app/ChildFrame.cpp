/*
 * Ties a song document to its MDI window: the constructor registers the frame with the document
 * and the destructor takes it out again. Changes of the document come back as title updates and
 * repaints, and closing the window is put to the application first. A set of sinks shared by the
 * frames hears of switches between documents.
 */
#include "app/ChildFrame.h"

#include "app/AppIcon.h"
#include "app/TunemillApp.h"
#include "app/doc/TunemillDoc.h"

#include <QCloseEvent>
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

} // namespace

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
    // Reports only a switch from one document to another; with either side null, as when no
    // document was active before, the sinks hear nothing.
    if (!now || !before || now == before)
        return;
    // Walks a copy, so a sink may register or unregister itself during its call; one added
    // meanwhile waits for the next change.
    for (IAdviseSink* sink : std::set<IAdviseSink*>(Sinks()))
        sink->OnActiveDocumentChanged(now, before);
}

void CChildFrame::SetEatFirstClick(bool on)
{
    g_eatFirstClick = on;
}

CChildFrame::CChildFrame(CTunemillDoc* doc, QWidget* view) : m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(AppIcon());
    setWidget(view);
    if (view)
        view->installEventFilter(this);
    if (m_doc)
        m_doc->SetViews(this);
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame()
{
    if (m_doc)
        m_doc->SetViews(nullptr);
}

void CChildFrame::OnUpdateFrameTitle()
{
    if (!m_doc)
        return;
    std::string title = m_doc->GetFileNameOrUntitled();
    if (m_doc->IsModified())
        title += "*";
    setWindowTitle(QString::fromStdString(title));
    if (CTunemillApp* app = CTunemillApp::Get())
        app->UpdateMainTitle();
}

void CChildFrame::UpdateAllViews(CView*, int, intptr_t)
{
    // The hint arguments are ignored: each call repaints the whole view widget.
    if (widget())
        widget()->update();
}

void CChildFrame::OnModifiedChanged(bool)
{
    OnUpdateFrameTitle();
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A press into the view of a frame that is not the active one activates the frame and, with
    // the option on, goes no further.
    if (watched == widget() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        QMdiArea* area = mdiArea();
        if ((me->button() == Qt::LeftButton || me->button() == Qt::RightButton) && area &&
            area->activeSubWindow() != this) {
            area->setActiveSubWindow(this);
            if (g_eatFirstClick)
                return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Closing the song's window closes the document (which may ask to save).
    CTunemillApp* app = CTunemillApp::Get();
    // A refusal keeps the window open, so the frame and its document stay together.
    if (app && m_doc && !app->CloseDocumentOfFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
