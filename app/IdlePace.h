// How often the idle work runs while the transport runs.
#pragma once

// Milliseconds between the running transport's idle passes on a screen of that refresh rate (Hz):
// one pass a frame, since a pass more often moves nothing a user could see, and never more often
// than every 15 ms, which bounds the cost on fast screens. A rate the screen does not report (0 or
// less) counts as 60 Hz.
int RunningIdleInterval(double refreshRate);
