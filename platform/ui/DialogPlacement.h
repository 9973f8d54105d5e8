// Where a dialog opens: centred on the program's main window (the window of its parent, else the
// visible main window), kept on that window's screen.
#pragma once

class QWidget;

// The window a dialog of this parent centres on; null when there is none to be seen.
QWidget* DialogAnchorWindow(QWidget* parent);
// Moves the dialog so that its frame is centred on the anchor window, inside the screen.
void CenterOnMainWindow(QWidget* dialog);
