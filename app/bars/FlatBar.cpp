/*
 * Builds a toolbar from command ids and keeps its buttons in step with the command router. Each
 * action carries its id as data, and a click looks up the application and runs that id. The idle
 * update asks the router about the same ids with a CCmdUI, which sets the enabled and checked
 * states. Separators and slots carry no id, so the loops over the actions pass them by.
 */
#include "app/bars/FlatBar.h"

#include "views/base/CmdUI.h"
#include "app/bars/ToolPictures.h"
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

CFlatBar::~CFlatBar() = default;

QWidget* CFlatBar::InsertSlot(int index, int width)
{
    QList<QAction*> list = actions();
    // A null action makes insertWidget append, so an index past the last button puts the slot at
    // the end.
    QAction* before = index >= 0 && index < list.size() ? list[index] : nullptr;
    auto* slot = new QWidget(this);
    slot->setFixedWidth(width);
    slot->setFixedHeight(std::max(iconSize().height() + 7, 22));
    insertWidget(before, slot);
    // The slot is entered as 0, like a separator, so that positions in m_ids keep matching the
    // positions of the actions.
    m_ids.insert(m_ids.begin() + std::min<size_t>(size_t(std::max(index, 0)), m_ids.size()), 0);
    return slot;
}

bool CFlatBar::OnCommand(int, int, QWidget*)
{
    return false;
}

int CFlatBar::ButtonWidth(int index) const
{
    const QList<QAction*> list = actions();
    if (index < 0 || index >= list.size())
        return 0;
    if (QWidget* w = widgetForAction(list[index]))
        return w->sizeHint().width();
    return iconSize().width() + 7;
}

bool CFlatBar::QueryCommand(int id, bool& enabled, int& check)
{
    CTunemillApp* app = CTunemillApp::Get();
    CCmdUI ui(id);
    // Passing the CCmdUI asks for the state instead of running the command. An unhandled command
    // counts as disabled, whatever the CCmdUI says.
    const bool handled = app && app->RouteCommand(id, &ui);
    enabled = handled && ui.IsEnabled();
    check = ui.GetCheck();
    return handled;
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
        // Keeps the part before the tab and drops the mnemonic mark: "&Save\tCtrl+S" becomes
        // "Save". Without a tab, indexOf gives -1 and left returns the whole text.
        text = text.left(text.indexOf('\t')).remove('&');
        QAction* action = addAction(ToolPicture(id), text);
        action->setData(id);
        if (info && *info->prompt) {
            const QString prompt = QString::fromUtf8(info->prompt);
            action->setStatusTip(prompt.section('\n', 0, 0));
            // Kept as a property because SetToolTips overwrites the action's own tip when tips are
            // off and needs the text again when they come back.
            action->setProperty("tip", prompt.section('\n', 1));
        }
        connect(action, &QAction::triggered, this, [id] {
            if (CTunemillApp* app = CTunemillApp::Get())
                app->RunCommand(id);
        });
    }
    // Both settings act on existing buttons only, so they are applied again to the ones just
    // added.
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
    UpdateButtons();
    UpdateControls();
}

void CFlatBar::UpdateButtons()
{
    CTunemillApp* app = CTunemillApp::Get();
    for (QAction* action : actions()) {
        const int id = action->data().toInt();
        if (!id)
            continue;
        CCmdUI ui(id);
        const bool handled = app && app->RouteCommand(id, &ui);
        action->setEnabled(handled && ui.IsEnabled());
        // A button becomes checkable the first time its command reports a check, and stays so.
        // Afterwards a zero check only releases it, so plain commands never turn into toggles.
        if (ui.GetCheck()) {
            action->setCheckable(true);
            action->setChecked(true);
        } else if (action->isCheckable()) {
            action->setChecked(false);
        }
    }
}
