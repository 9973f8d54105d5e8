/*
 * Computes a centred rectangle for the picture from a stretch mode, an area and the native size,
 * and keeps nothing between calls.
 */
#include "views/video/VideoLayout.h"

#include <algorithm>

SVideoPlace LayoutVideoPlace(int mode, int x, int y, int w, int h, int vw, int vh)
{
    SVideoPlace place;
    if (mode == stretchFullScreen)
        return place;
    w = std::max(w, 0);
    h = std::max(h, 0);
    const bool native = vw > 0 && vh > 0;
    int width = 0, height = 0;
    switch (mode) {
    case stretchOriginal:
        width = std::max(vw, 0);
        height = std::max(vh, 0);
        break;
    case stretchToWindow:
        width = w;
        height = h;
        break;
    case stretchPreserveAspect:
        if (native) {
            const double r = static_cast<double>(vw) / vh;
            height = static_cast<int>(w / r);
            // Full width is tried first: 1920x1080 in 800x400 would need a height of 450, so the
            // height becomes 400 and the width 711.
            if (height > h) {
                height = h;
                width = static_cast<int>(r * h);
            } else {
                width = w;
            }
        }
        break;
    case stretchIntegral:
        if (!native || w < 1 || h < 1)
            break;
        if (w >= vw && h >= vh) {
            const int m = std::min(w / vw, h / vh);
            width = vw * m;
            height = vh * m;
        } else {
            // The divisor is one above the larger whole ratio, so the result fits: 640x480 in
            // 300x300 has ratios 2 and 1, is divided by 3 and gives 213x160.
            const int m = std::max(vh / h, vw / w);
            width = vw / (m + 1);
            height = vh / (m + 1);
        }
        break;
    default:
        break;
    }
    place.width = width;
    place.height = height;
    place.x = x + (w - width) / 2;
    place.y = y + (h - height) / 2;
    place.laidOut = true;
    return place;
}
