/*
 * Works out the piano roll's vertical zoom steps and key scrolling as plain arithmetic on the
 * arguments, with no state kept between calls. Keys run from 0 to 127 and fall towards the bottom
 * of the pane, so a scroll bar position grows as the top key shrinks. KeyScrollBar and the thumb
 * case of ScrollTopKey are inverses of each other and must change together.
 */
#include "views/piano/PianoRollZoom.h"

#include <algorithm>

namespace PianoRollZoom {

namespace {

// Scroll codes as the scroll bars send them.
enum { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5, kTop = 6,
       kBottom = 7 };

} // namespace

int Quantize(double x)
{
    if (!(x >= 2.5))  // also a position that is not a number
        return 2;
    if (x < 3.5)
        return 3;
    if (x < 5)
        return 4;
    if (x < 7)
        return 6;
    if (x < 10)
        return 8;
    return 12;
}

int StepIn(int zoom, bool toEnd)
{
    if (zoom < 3)
        return zoom;
    if (toEnd)
        return kMinZoom;
    switch (zoom) {
    case 3: return 2;
    case 4: return 3;
    case 6: return 4;
    case 8: return 6;
    case 12: return 8;
    // A zoom between the allowed steps goes through Quantize: 5 becomes 4 here, and 6 in StepOut.
    default: return Quantize(zoom - 1);
    }
}

int StepOut(int zoom, bool toEnd)
{
    if (zoom > 11)
        return zoom;
    if (toEnd)
        return kMaxZoom;
    switch (zoom) {
    case 2: return 3;
    case 3: return 4;
    case 4: return 6;
    case 6: return 8;
    case 8: return 12;
    default: return Quantize(zoom + 1);
    }
}

int RowHeight(int lineHeight, int zoom)
{
    // A zoom outside the allowed set (a damaged record) must never divide by zero.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    return std::max(1, (2 * lineHeight) / zoom);
}

bool ScrollTopKey(unsigned code, int pos, int n, int& top)
{
    int t = top;
    switch (code) {
    case kLineUp:
        if (t <= 126)
            ++t;
        break;
    case kLineDown:
        if (n < t)
            --t;
        break;
    case kPageUp:
        t = t + n < 128 ? t + n : 127;
        break;
    // Paging down stops at n, which keeps the last row on key 0 or above: with 20 rows, top 50
    // goes to 30, then 20, then stays.
    case kPageDown:
        if (t - n >= n)
            t -= n;
        else if (n < t)
            t = n;
        break;
    case kTop:
        if (t <= 126)
            t = 127;
        break;
    case kBottom:
        if (n < t)
            t = n;
        break;
    case kThumbPosition:
    case kThumbTrack:
        // Undoes KeyScrollBar's position: with 20 rows, position 20 gives top 127 and position 127
        // gives top 20.
        t = std::min(127, std::min(n, 127) - pos + 127);
        break;
    default:
        return false;
    }
    t = std::clamp(t, 0, 127);
    if (t == top)
        return false;
    top = t;
    return true;
}

SKeyScrollBar KeyScrollBar(int rows, int top)
{
    const int m = std::min(std::max(rows, 0), 127);
    return {m, 127, m - top + 127, m != 127};
}

} // namespace PianoRollZoom
