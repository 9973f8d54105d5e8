/*
 * Loads the outside programs from the registry into one list shared by the whole process and puts
 * them into a menu. A program's place in that list fixes its command id, which is stored in the
 * menu action and later turned back into the entry. Nothing here locks the list.
 */
#include "app/ToolsMenu.h"

#include "settings/RegKey.h"
#include "platform/registry/Registry.h"

#include <QMenu>

#include <string>

std::vector<CGenericTool>& CToolsMenu::Tools()
{
    static std::vector<CGenericTool> tools;
    return tools;
}

bool& CToolsMenu::Built()
{
    static bool built = false;
    return built;
}

void CToolsMenu::Reset()
{
    // Both go together: with the flag alone cleared, the next read would append every program a
    // second time. Pointers handed out by Find dangle after this.
    Tools().clear();
    Built() = false;
}

void CToolsMenu::Read()
{
    const std::string keyPath = std::string(kMakerKey) + "\\Tools Menu";
    CRegKey key(CRegKey::AbsolutePath{}, keyPath.c_str(), CRegKey::modeOpen, REG_ROOT_LOCAL_MACHINE);
    if (!key.IsOpen())
        return;
    std::string name;
    for (uint32_t i = 0; RegEnumKey(key, i, &name) == REG_OK; ++i) {
        // Ids 56577 to 56831 leave room for 255 programs; with 255 in the list, 255 > 254 ends the
        // reading.
        if (int(Tools().size()) > kLastToolCommand - kFirstToolCommand)
            break;
        CRegKeyBase sub(name.c_str(), CRegKeyBase::modeOpen, key);
        if (!sub.IsOpen())
            continue;
        auto text = [&](const char* value) { return QString::fromStdString(sub.GetStringEx(value, "")); };
        CGenericTool tool;
        const QString type = text("Type");
        tool.menuText = text("MenuText");
        tool.exePath = text("ExePath");
        if (type.compare(QStringLiteral("WaveEditor"), Qt::CaseInsensitive) == 0)
            tool.type = CGenericTool::kWaveEditor;
        else if (type.compare(QStringLiteral("Generic"), Qt::CaseInsensitive) != 0)
            continue;
        // Skipped subkeys take no id, so the ids of the programs kept stay without gaps.
        if (tool.menuText.isEmpty() || tool.exePath.isEmpty())
            continue;
        tool.shortNames = sub.GetDword("ShortNames", 0) != 0;
        tool.region = sub.GetDword("Region", 0) != 0;
        tool.currentDirectory = text("CurrentDirectory");
        tool.helpFilePath = text("HelpFilePath");
        // A missing topic becomes -1 through the cast back to signed.
        tool.helpTopic = int32_t(sub.GetDword("HelpFileTopic", uint32_t(-1)));
        tool.statusBarText = text("StatusBarText");
        tool.args = text("Args");
        Tools().push_back(tool);
    }
    // Also set when no subkey qualified, so an empty list is not read again.
    Built() = true;
}

std::vector<QAction*> CToolsMenu::AddToMenu(QMenu* menu)
{
    std::vector<QAction*> added;
    if (!Built())
        Read();
    bool separated = false;
    for (int n = 0; n < int(Tools().size()); ++n) {
        const int id = kFirstToolCommand + n;
        bool present = false;
        for (QAction* action : menu->actions())
            present = present || action->data().toInt() == id;
        // Actions without a number in their data give 0 here, which is below every tool id.
        if (present)
            continue;
        if (!separated && !menu->actions().isEmpty() && !menu->actions().last()->isSeparator())
            menu->addSeparator();
        // Set even when no separator was needed, so the items added in one call stay together.
        separated = true;
        QAction* action = menu->addAction(Tools()[n].menuText);
        action->setData(id);
        action->setStatusTip(Tools()[n].statusBarText);
        added.push_back(action);
    }
    return added;
}

// Id 56579 gives index 2, the third program. The pointer goes into the list itself and holds only
// until the list changes.
const CGenericTool* CToolsMenu::Find(int id)
{
    const int n = id - kFirstToolCommand;
    return n >= 0 && n < int(Tools().size()) ? &Tools()[n] : nullptr;
}
