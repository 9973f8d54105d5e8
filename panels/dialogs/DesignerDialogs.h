// The designer's dialogs behind the panel window's hook (IPanelDesignerDialogs): installed by the
// program at start-up.
#pragma once

// Installs this library's dialogs in place of the ones that do nothing.
void InstallPanelDesignerDialogs();
