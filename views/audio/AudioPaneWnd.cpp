/*
 * Forwards the pane's painting, mouse and file drops to the audio view, which holds the rows and
 * the state of the tools. A mouse handler, or a drop with usable paths, first puts a
 * CAudioMouseSource on the stack, so the view knows during the call which window the coordinates
 * belong to. Painting checks the rows first, since DrawPane works from clips whose events may have
 * been replaced.
 */
#include "views/audio/AudioPaneWnd.h"

#include "views/audio/AudioTool.h"
#include "views/audio/AudioView.h"
#include "views/timeline/Tool.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QUrl>

// Nested forwarding keeps the outermost source: if a press runs an event loop that delivers a
// move, the inner object finds a source set, leaves m_set false and clears nothing. A null view
// also leaves it false.
CAudioMouseSource::CAudioMouseSource(CAudioView* view, int source)
    : m_view(view), m_set(view && view->GetMouseSource() == CAudioView::kSourceNone)
{
    if (m_set)
        m_view->SetMouseSource(source);
}

CAudioMouseSource::~CAudioMouseSource()
{
    if (m_set)
        m_view->SetMouseSource(CAudioView::kSourceNone);
}

unsigned AudioMouseFlags(const QMouseEvent* e)
{
    return CTool::MouseFlags(e) | ((e->modifiers() & Qt::AltModifier) ? kAudioMkAlt : 0u);
}

CAudioPaneWnd::CAudioPaneWnd(CAudioView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void CAudioPaneWnd::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Stale rows are rebuilt before drawing, and update() asks for a full repaint because this
    // event may cover just a part of the pane.
    if (m_view->RowsNeedRebuild() || !m_view->Rows().EventsCurrent()) {
        m_view->RebuildRows(-1);
        update();
    }
    m_view->DrawPane(p, e->rect(), -1);
}

void CAudioPaneWnd::mousePressEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourcePane);
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_view->OnLButtonDown(AudioMouseFlags(e), pt.x(), pt.y());
    else if (e->button() == Qt::RightButton)
        m_view->OnRButtonDown(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioPaneWnd::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->reason() == QContextMenuEvent::Mouse)
        e->accept();
    else
        e->ignore();
}

void CAudioPaneWnd::mouseReleaseEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourcePane);
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_view->OnLButtonUp(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioPaneWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourcePane);
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_view->OnLButtonDblClk(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioPaneWnd::mouseMoveEvent(QMouseEvent* e)
{
    CAudioMouseSource source(m_view, CAudioView::kSourcePane);
    const QPoint pt = e->position().toPoint();
    m_view->OnPaneMouseMove(AudioMouseFlags(e), pt.x(), pt.y());
}

void CAudioPaneWnd::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CAudioPaneWnd::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CAudioPaneWnd::dropEvent(QDropEvent* e)
{
    std::vector<std::string> paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    // Dragging accepts URLs of any kind, so a drop holding nothing but remote ones gets this far
    // and ends here, before the view is involved.
    if (paths.empty())
        return;
    e->acceptProposedAction();
    CAudioMouseSource source(m_view, CAudioView::kSourcePane);
    const QPoint pt = e->position().toPoint();
    m_view->OnDropFiles(paths, pt.x(), pt.y());
}
