#include "app/MainFrame.h"

#include "app/AppIcon.h"
#include "app/ChildFrame.h"
#include "app/CmdUI.h"
#include "app/TunemillApp.h"
#include "resources/CommandTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include <iterator>

namespace {

const int kFileMenu[] = {57600, 57601, 57602, 57603, 57604, 0, 57665};

} // namespace

CMainFrame::CMainFrame()
{
    setWindowIcon(AppIcon());
    m_area = new QMdiArea(this);
    m_area->setObjectName("mdiArea");
    setCentralWidget(m_area);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    BuildMenu(file, kFileMenu, int(std::size(kFileMenu)));
    statusBar();
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        auto* frame = dynamic_cast<CChildFrame*>(sub);
        if (frame && m_lastActive && frame != m_lastActive && m_area->subWindowList().contains(m_lastActive))
            CChildFrame::ActiveDocumentChanged(frame->GetDocument(), m_lastActive->GetDocument());
        if (frame)
            m_lastActive = frame;
        UpdateTitle();
    });
    UpdateTitle();
}

void CMainFrame::BuildMenu(QMenu* menu, const int* ids, int count)
{
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            menu->addSeparator();
            continue;
        }
        const SCommandInfo* info = FindCommandInfo(ids[i]);
        QString text = info ? QString::fromUtf8(info->menuText) : QString::number(ids[i]);
        QString keys;
        if (int tab = text.indexOf('\t'); tab >= 0) {
            keys = text.mid(tab + 1);
            text = text.left(tab);
        }
        QAction* action = menu->addAction(text);
        action->setData(ids[i]);
        if (!keys.isEmpty())
            action->setShortcut(QKeySequence(keys));
        const int id = ids[i];
        connect(action, &QAction::triggered, this, [id] {
            if (CTunemillApp* app = CTunemillApp::Get())
                app->RunCommand(id);
        });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}

void CMainFrame::UpdateMenu(QMenu* menu)
{
    CTunemillApp* app = CTunemillApp::Get();
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (!id)
            continue;
        CCmdUI ui(id);
        const bool handled = app && app->RouteCommand(id, &ui);
        action->setEnabled(handled && ui.IsEnabled());
    }
}

CChildFrame* CMainFrame::GetActiveChildFrame() const
{
    // The current sub-window stays current while another program has the focus.
    return dynamic_cast<CChildFrame*>(m_area->currentSubWindow());
}

bool CMainFrame::IsActiveChildMaximized() const
{
    QMdiSubWindow* sub = m_area->currentSubWindow();
    return sub && sub->isMaximized();
}

void CMainFrame::UpdateTitle()
{
    // A maximised child's caption is added by the MDI area itself, as " - [caption]".
    QString title = QStringLiteral("Hearthdesk");
    CChildFrame* frame = GetActiveChildFrame();
    if (frame && !frame->isMaximized())
        title += QStringLiteral(" - ") + frame->windowTitle();
    setWindowTitle(title);
}

void CMainFrame::SetStatusText(const QString& text)
{
    statusBar()->showMessage(text);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The program cannot be closed while the transport runs; otherwise Exit decides.
    CTunemillApp* app = CTunemillApp::Get();
    if (app && !app->CanCloseMainWindow()) {
        event->ignore();
        return;
    }
    event->accept();
}
