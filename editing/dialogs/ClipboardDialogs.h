// Installs the Copy, Cut/Delete and Paste dialogs as the commands' option dialogs; the
// application calls it once at start-up.
#pragma once

void InstallClipboardDialogs();
