// The application's dialog commands: About, Tip of the Day, Key Bindings and Clean Audio Disk,
// and the tip shown at start-up.
#pragma once

#include <functional>

class CCmdUI;
class QWidget;

// Runs (ui null) or updates a command of these; false for any other id.
bool AppDialogCommand(int id, CCmdUI* ui);
// Every start moves on to the next tip; the dialog shows when "StartUp" asks for it and there
// is a screen to show it on (never on the offscreen platform of tests and build machines).
// afterwards runs once the tip is closed, or at once when none shows: the start-up's boxes come
// one after the other, never two at a time.
void ShowTipAtStartup(QWidget* parent, std::function<void()> afterwards = {});
