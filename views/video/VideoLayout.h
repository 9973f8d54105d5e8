// Where the picture goes in the view's area for each stretch mode, without a window.
#pragma once

enum EVideoStretch {
    stretchOriginal = 0,
    stretchToWindow = 1,
    stretchPreserveAspect = 2,
    stretchIntegral = 3,
    stretchFullScreen = 4,
};

struct SVideoPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool laidOut = false;  // false in full-screen mode, which lays nothing out
};

// The picture's size for the mode in the area (x, y, w, h) for a native size vw x vh, centred in
// the area. Negative sizes count as 0; a native size of 0 gives no picture rather than a division
// by zero.
SVideoPlace LayoutVideoPlace(int mode, int x, int y, int w, int h, int vw, int vh);
