// Installs the Split Clips and Unlink Clips dialogs and the drag-and-drop options page as the
// clip commands' and drag and drop's questions.
#pragma once

void InstallClipDialogs();
