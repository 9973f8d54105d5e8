/*
 * Swaps a placeholder item of a menu for a popup listing a manager's plug-ins, with each command
 * id kept as its action's data. While the plug-ins are still being read, a temporary popup takes
 * the place and a call is queued in Waiting. The reading's end posts RunWaiting to the
 * application's thread, and the queued call enters AddPlugInPopup again, which now finds the
 * temporary popup and replaces it with the real one.
 */
#include "plugins/ui/PlugInMenus.h"

#include "ui/UiStrings.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include <utility>
#include <vector>

namespace {
// Marks the temporary popup, which bears the same text as the finished one and could not be told
// from it otherwise.
constexpr const char* kScanningProperty = "hdPlugInScanning";

QString MenuText(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The calls waiting for the reading's end; the user-interface thread's alone.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& Waiting()
{
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    return waiting;
}

void RunWaiting()
{
    if (!CLv2World::IsLoaded())
        return;  // a reading forgotten since (tests): the next one ends with another call
    // The list is emptied before the calls run, because one of them may queue another and so grow
    // the vector being walked. A call whose context has been deleted is dropped.
    auto due = std::exchange(Waiting(), {});
    for (auto& [context, fn] : due)
        if (context)
            fn();
}

void PostRunWaiting()
{
    // Queued, so the calls run in the application's thread whichever thread reports the end, and
    // never from inside WhenPlugInsRead.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &RunWaiting, Qt::QueuedConnection);
}

bool IsScanningPopup(const QAction* action)
{
    return action->menu() && action->menu()->property(kScanningProperty).toBool();
}

// Takes the placeholder out of the menu and deletes it: a scanning popup (which owns its action)
// with the separator it was given.
void DropPlaceholder(QMenu* menu, QAction* placeholder, bool withSeparator)
{
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(placeholder);
    if (withSeparator && at + 1 < actions.size() && actions[at + 1]->isSeparator()) {
        menu->removeAction(actions[at + 1]);
        actions[at + 1]->deleteLater();
    }
    // Removed at once because deleteLater acts only later, and the item would stay in the menu
    // until then.
    menu->removeAction(placeholder);
    if (QMenu* old = placeholder->menu())
        old->deleteLater();
    else
        placeholder->deleteLater();
}

// Puts popup in the placeholder's place with a separator after it; a scanning popup it replaces
// has that separator already.
void ReplacePlaceholder(QMenu* menu, QAction* placeholder, QMenu* popup)
{
    const bool separated = IsScanningPopup(placeholder);
    menu->insertMenu(placeholder, popup);
    // With Cut, placeholder, Paste the insertion gives Cut, popup, placeholder, Paste and at is 2.
    // Once the placeholder is gone, 2 is Paste, which gets the separator before it; if nothing
    // follows, at equals the size and the separator goes to the end.
    const int at = static_cast<int>(menu->actions().indexOf(placeholder));
    DropPlaceholder(menu, placeholder, false);
    if (separated)
        return;
    const QList<QAction*> actions = menu->actions();
    if (at < actions.size())
        menu->insertSeparator(actions[at]);
    else
        menu->addSeparator();
}
}  // namespace

void WhenPlugInsRead(QObject* context, std::function<void()> fn)
{
    static const bool listening = [] {
        CLv2World::SetLoadedListener(&PostRunWaiting);
        return true;
    }();
    (void)listening;
    Waiting().emplace_back(context, std::move(fn));
    // The listener may post as well; the second RunWaiting then finds an empty list.
    if (CLv2World::IsLoaded())
        PostRunWaiting();  // ended before the listener heard of this call
}

// Returns the popup only when it is made during this call, and then does not call whenMade; that
// is for a popup made after a scan. The manager is captured by reference and must outlive the
// wait.
QMenu* AddPlugInPopup(CPlugInManager& manager, QMenu* menu, bool realTime, const std::function<void(QMenu*)>& whenMade)
{
    if (!menu)
        return nullptr;
    const QString popupText = LoadUiString(manager.PopupStringId());
    const QString placeholderText = LoadUiString(manager.RootMenuStringId());
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == popupText) {
            // A finished popup is not added twice, and a temporary one stays until the scan is
            // over.
            if (!IsScanningPopup(action) || manager.IsScanning())
                return nullptr;
            placeholder = action;
            break;
        }
        if (action->text() == placeholderText) {
            placeholder = action;
            break;
        }
    }
    if (!placeholder)
        return nullptr;
    if (manager.IsScanning()) {
        auto* popup = new QMenu(popupText, menu);
        popup->setProperty(kScanningProperty, true);
        popup->addAction(QStringLiteral("Scanning for plug-ins…"))->setEnabled(false);
        ReplacePlaceholder(menu, placeholder, popup);
        // The temporary popup is the context: it is a child of the menu, so if the menu is deleted
        // the call is dropped and its bare menu pointer is never used.
        WhenPlugInsRead(popup, [&manager, menu, realTime, whenMade] {
            TryPlugInsEnumerated();
            if (QMenu* made = AddPlugInPopup(manager, menu, realTime, whenMade); made && whenMade)
                whenMade(made);
        });
        return nullptr;
    }
    if (manager.GetCount() == 0) {
        // With no plug-ins the item goes altogether, and a temporary popup takes its separator
        // along.
        DropPlaceholder(menu, placeholder, IsScanningPopup(placeholder));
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
    // The menu is touched only now, when the popup is complete.
    ReplacePlaceholder(menu, placeholder, popup);
    return popup;
}
