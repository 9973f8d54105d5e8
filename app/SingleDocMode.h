// Single-document mode: opening or making a song first closes the open ones (each may be saved).
// Read from the user's "SingleDocMode" once; a play list suspends it while it plays songs in turn.
#pragma once

bool GetSingleDocMode();
// Stores the flag and writes "SingleDocMode".
void SetSingleDocMode(bool on);
// True: remembers the mode and switches it off (once); false: puts the remembered mode back.
void SuspendSingleDocMode(bool suspend);
