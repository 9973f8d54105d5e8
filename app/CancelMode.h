// The cancel mode: while the program waits for something long, the status line prompts
// "Press ESCAPE to cancel...", the rest of the main window is disabled and the status bar takes
// the keyboard; the waiting code polls for Escape, Enter or Space.
#pragma once

class QString;

bool IsCancelModeActive();
void BeginCancelMode();
void SetCancelModeText(const QString& detail);
void EndCancelMode();
// 1 when the user pressed Escape, Enter or Space in the status bar since the last poll; every
// other waiting event is handled meanwhile.
int PollCancelKey();
