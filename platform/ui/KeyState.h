// Whether the Escape key is held down right now, read from the display server's key state
// without processing any events, so that a long computation on the user-interface thread can
// poll it. A hook answers instead where there is no X server (offscreen tests).
#pragma once

#include <functional>

// Reads the server at most every 20 ms and answers the last reading in between.
bool IsEscapeKeyHeld();
// While set, the hook answers; an empty function reads the server again.
void SetEscapeKeyHook(std::function<bool()> hook);
