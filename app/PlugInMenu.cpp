/*
 * Swaps a placeholder item for a filled sub-menu at the same position.
 */
#include "app/PlugInMenu.h"

#include <QAction>
#include <QMenu>

QMenu* AddPlugInMenu(QMenu* menu, const QString& placeholder, const QString& subMenuText,
                     const std::vector<SPlugInCommand>& commands)
{
    QAction* root = nullptr;
    for (QAction* action : menu->actions()) {
        // The loop runs through the whole menu even after the placeholder is found, since a
        // sub-menu already present further down must still stop the change.
        if (action->menu() && action->text() == subMenuText)
            return nullptr;
        if (!root && !action->menu() && action->text() == placeholder)
            root = action;
    }
    if (!root)
        return nullptr;
    auto* sub = new QMenu(subMenuText, menu);
    for (const SPlugInCommand& command : commands)
        sub->addAction(command.text)->setData(command.id);
    sub->menuAction()->setEnabled(!commands.empty());
    // The placeholder marks the position, so it is removed only after the insertion.
    menu->insertMenu(root, sub);
    menu->removeAction(root);
    root->deleteLater();
    return sub;
}
