/*
 * Refreshes the recent file entries of an existing menu in place, matching actions by the command
 * id in their data, so the menu must already hold them. Without a list, all the entries are
 * hidden.
 */
#include "app/RecentFileMenu.h"

#include "resources/CommandIds.h"
#include "settings/RecentFileList.h"

#include <QAction>
#include <QDir>
#include <QMenu>

void UpdateRecentFileItems(QMenu* menu)
{
    const CRecentFileList* list = GetRecentFileList();
    // The list shows up to its first empty place.
    int used = 0;
    while (list && used < list->GetSize() && !(*list)[used].empty())
        ++used;
    const std::string folder = QDir::currentPath().toStdString();
    bool afterLast = false;
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (afterLast) {
            // Only the action directly after the eighth entry is looked at, so other separators
            // keep their state.
            if (action->isSeparator())
                action->setVisible(used > 0);
            afterLast = false;
        }
        if (action->menu() || id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_FILE8)
            continue;
        const int index = id - ID_FILE_MRU_FILE1;
        afterLast = id == ID_FILE_MRU_FILE8;
        action->setVisible(index < used);
        if (index >= used)
            continue;
        QString name = QString::fromStdString(list->GetDisplayName(index, folder));
        // Qt takes a single & as a mnemonic mark; "R&B" must be passed as "R&&B" to show as typed.
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // A key bound to the entry keeps its name after the tab.
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        action->setText(QStringLiteral("&%1 %2").arg(QString::number(index + 1), name) + (tab >= 0 ? text.mid(tab) : QString()));
    }
}
