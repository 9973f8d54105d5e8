#include "plugins/ui/PlugInMenus.h"

#include "ui/UiStrings.h"
#include "plugins/PlugInManager.h"

#include <QAction>
#include <QMenu>

namespace {
QString MenuText(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}

QMenu* AddPlugInPopup(CPlugInManager& manager, QMenu* menu, bool realTime)
{
    if (!menu)
        return nullptr;
    const QString popupText = LoadUiString(manager.PopupStringId());
    const QString placeholderText = LoadUiString(manager.RootMenuStringId());
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == popupText)
            return nullptr;
        if (action->text() == placeholderText) {
            placeholder = action;
            break;
        }
    }
    if (!placeholder)
        return nullptr;
    if (manager.GetCount() == 0) {
        menu->removeAction(placeholder);
        placeholder->deleteLater();
        return nullptr;
    }
    const SPlugInMenuModel model = manager.BuildMenuModel(realTime);
    auto* popup = new QMenu(popupText, menu);
    for (const SPlugInMenuItem& item : model.singles)
        popup->addAction(MenuText(item.text))->setData(item.id);
    if (!model.singles.empty() && !model.families.empty())
        popup->addSeparator();
    for (const SPlugInMenuFamily& family : model.families) {
        QMenu* sub = popup->addMenu(MenuText(family.title));
        for (const SPlugInMenuItem& item : family.items)
            sub->addAction(MenuText(item.text))->setData(item.id);
    }
    // The command ids end at 255 entries: say how many more were found.
    if (const int left = manager.GetLeftOutCount(); left > 0) {
        popup->addSeparator();
        popup->addAction(QStringLiteral("Plug-ins not listed (the menu holds 255): %1").arg(left))->setEnabled(false);
    }
    const int at = static_cast<int>(menu->actions().indexOf(placeholder));
    menu->insertMenu(placeholder, popup);
    menu->removeAction(placeholder);
    placeholder->deleteLater();
    const QList<QAction*> actions = menu->actions();
    if (at + 1 < actions.size())
        menu->insertSeparator(actions[at + 1]);
    else
        menu->addSeparator();
    return popup;
}
