// The piano roll's vertical geometry without a window: the allowed vertical zooms and their steps,
// the height of a key row, and the rule by which the keyboard and note panes scroll their top key.
#pragma once

namespace PianoRollZoom {

// The allowed vertical zooms, from the tallest rows to the shortest.
inline constexpr int kZooms[] = {2, 3, 4, 6, 8, 12};
inline constexpr int kMinZoom = 2;
inline constexpr int kMaxZoom = 12;

// A fader position (or any stored number) as an allowed zoom: below 2.5 gives 2, below 3.5 3,
// below 5 4, below 7 6, below 10 8, else 12.
int Quantize(double position);
// The zoom buttons: the next taller (in) or shorter (out) rows, to the end of the range with
// Shift; the zoom itself at the end.
int StepIn(int zoom, bool toEnd);
int StepOut(int zoom, bool toEnd);
// Pixels of one key row: 2 x line height / zoom, at least one.
int RowHeight(int lineHeight, int zoom);
// One vertical scroll code (the high byte's value; 8 and above do nothing) over rows visible
// rows, with the thumb position; the new top key through top. True when it changes.
bool ScrollTopKey(unsigned code, int pos, int rows, int& top);
// The scroll bar of the key rows: minimum, maximum 127, position; disabled when every key fits.
struct SKeyScrollBar {
    int minimum;
    int maximum;
    int position;
    bool enabled;
};
SKeyScrollBar KeyScrollBar(int rows, int top);

} // namespace PianoRollZoom
