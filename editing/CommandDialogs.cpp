/*
 * Keeps one option dialog per command id; an id without one counts as cancelled.
 */
#include "editing/CommandDialogs.h"

#include <map>

namespace {

std::map<int, CommandDialogFn>& Dialogs()
{
    // Built on first use, so dialogs can be installed during static initialisation.
    static std::map<int, CommandDialogFn> dialogs;
    return dialogs;
}

} // namespace

void InstallCommandDialog(int commandId, CommandDialogFn dialog)
{
    if (dialog)
        Dialogs()[commandId] = dialog;
    else
        Dialogs().erase(commandId);
}

bool RunCommandDialog(int commandId, CCommand& command, CSelection* selection)
{
    auto it = Dialogs().find(commandId);
    return it != Dialogs().end() && it->second(command, selection);
}
