// The plug-in menu of an effects bin driven as a user does in the console's tests: a right-click
// in the bin and the command chosen from its popups, opened on the way.
#pragma once

#include "plugins/PlugIn.h"
#include "plugins/PlugInManager.h"
#include "plugins/ui/PatchPointCtrl.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace binmenu {

// The menu command of the plug-in of that class in the manager; 0 when it has none.
inline int CommandOf(CPlugInManager& manager, const MfxGuid& clsid)
{
    EnsurePlugInsEnumerated();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetEntry(i)->GetClassId() == clsid)
            return manager.FirstCommandId() + i;
    return 0;
}

// The command of the plug-in of that name (a MIDI effect's); 0 when none has it.
inline int CommandNamed(CPlugInManager& manager, const std::string& name)
{
    EnsurePlugInsEnumerated();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetEntry(i)->GetGroupName() == name)
            return manager.FirstCommandId() + i;
    return 0;
}

// The actions from the menu down to the item of the command (its popups on the way).
inline bool PathTo(QMenu* menu, int command, std::vector<QAction*>& path)
{
    for (QAction* a : menu->actions()) {
        path.push_back(a);
        if (a->menu() ? PathTo(a->menu(), command, path) : a->data().toInt() == command && a->isEnabled())
            return true;
        path.pop_back();
    }
    return false;
}

// Right-clicks in the bin and chooses the command from its menu, opening the popups on the way
// (the plug-ins' popup once their scan has ended). False when the menu never offered it.
inline bool Choose(CPatchPointCtrl* bin, QPoint at, int command)
{
    if (command == 0)
        return false;
    bool chosen = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        std::vector<QAction*> path;
        if (!PathTo(menu, command, path) || polls > 250) {
            // Not offered within 5 s: every popup closed, the submenus' parents too.
            if (++polls > 250)
                menu->close();
            return;
        }
        if (path.size() == 1) {
            chosen = true;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(path[0]).center());
        } else if (menu->activeAction() != path[0]) {
            menu->setActiveAction(path[0]);
        }
    });
    poll.start();
    QTest::mouseClick(bin, Qt::RightButton, {}, at);
    QApplication::processEvents();
    poll.stop();
    return chosen;
}

// A point in the bin below its items (appends to the chain).
inline QPoint Below(CPatchPointCtrl* bin) { return QPoint(bin->width() / 2, bin->height() - 3); }

}  // namespace binmenu
