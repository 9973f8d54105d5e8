/*
 * Turns a list of command ids into toolbar buttons and keeps them in step with the program. A
 * button's action carries its id as data: a click sends it to RunCommand, and OnUpdateCmdUI asks
 * RouteCommand about the same id to set the enabled and checked state. Separators carry no id, so
 * the loops that need one skip them.
 */
#include "app/FlatBar.h"

#include "app/CmdUI.h"
#include "app/ToolPictures.h"
#include "app/TunemillApp.h"
#include "resources/CommandTable.h"
#include "ui/OurToolTipCtrl.h"

#include <QAction>
#include <QToolButton>

CFlatBar::CFlatBar(const QString& caption, int controlId, QWidget* parent)
    : QToolBar(caption, parent), m_controlId(controlId)
{
    // saveState and restoreState find the bars by object name.
    setObjectName(QStringLiteral("bar%1").arg(controlId, 0, 16));
    setIconSize(QSize(16, 15));
    setMovable(true);
}

void CFlatBar::LoadButtons(const int* ids, int count)
{
    for (int i = 0; i < count; ++i) {
        const int id = ids[i];
        m_ids.push_back(id);
        if (id == 0) {
            addSeparator();
            continue;
        }
        const SCommandInfo* info = FindCommandInfo(id);
        QString text = info ? QString::fromUtf8(info->menuText) : QString::number(id);
        // Cuts the shortcut and the mnemonic: "&Save\tCtrl+S" becomes "Save". Without a tab
        // indexOf gives -1, and left(-1) keeps the whole text.
        text = text.left(text.indexOf('\t')).remove('&');
        QAction* action = addAction(ToolPicture(id), text);
        action->setData(id);
        if (info && *info->prompt) {
            const QString prompt = QString::fromUtf8(info->prompt);
            action->setStatusTip(prompt.section('\n', 0, 0));
            action->setProperty("tip", prompt.section('\n', 1));
        }
        connect(action, &QAction::triggered, this, [id] {
            if (CTunemillApp* app = CTunemillApp::Get())
                app->RunCommand(id);
        });
    }
    // The buttons exist only now, so the flat look and the tips are applied again here.
    SetFlat(m_flat);
    SetToolTips(AreToolTipsEnabled());
}

void CFlatBar::SetToolTips(bool on)
{
    // An empty tip shows nothing; Qt would fall back to the button text otherwise.
    for (QAction* action : actions())
        if (action->data().toInt())
            action->setToolTip(on ? action->property("tip").toString() : QStringLiteral(" "));
}

void CFlatBar::SetFlat(bool flat)
{
    m_flat = flat;
    // Auto-raise is Qt's flat button that rises under the mouse.
    for (QAction* action : actions())
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
            button->setAutoRaise(flat);
    update();
}

void CFlatBar::OnUpdateCmdUI()
{
    CTunemillApp* app = CTunemillApp::Get();
    for (QAction* action : actions()) {
        const int id = action->data().toInt();
        if (!id)
            continue;
        CCmdUI ui(id);
        const bool handled = app && app->RouteCommand(id, &ui);
        // A command that no target takes is greyed, whatever ui says.
        action->setEnabled(handled && ui.IsEnabled());
        // An action becomes checkable at its first check and stays so. setChecked does not emit
        // triggered, so this update does not run the command.
        if (ui.GetCheck()) {
            action->setCheckable(true);
            action->setChecked(true);
        } else if (action->isCheckable()) {
            action->setChecked(false);
        }
    }
}
