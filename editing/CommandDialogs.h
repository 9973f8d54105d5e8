// The option dialogs of edit commands, by command id. The dialogs' library installs them; a
// command's interactive run shows its dialog through here and runs only when it was confirmed.
#pragma once

class CCommand;
class CSelection;

// Shows the options of command over the selection; true on OK (the options then hold the values).
using CommandDialogFn = bool (*)(CCommand& command, CSelection* selection);

void InstallCommandDialog(int commandId, CommandDialogFn dialog);
// False (as Cancel) when no dialog is installed for the command's id.
bool RunCommandDialog(int commandId, CCommand& command, CSelection* selection);
