// The value controls' pictures, drawn for this program in resources/pictures and compiled in:
// the fader thumb (bitmap resource 885) and the knob's group cursors "DRAG_VERTICAL" and
// "DRAG_CIRCULAR".
#pragma once

#include <QCursor>
#include <QImage>

constexpr int IDB_FADER_THUMB = 885;

// The 20 x 34 fader thumb; also registered as bitmap resource 885 for LoadSysColorBitmap.
QImage LoadFaderThumb();
// A group cursor by resource name; the standard arrow for a name the program does not have.
QCursor LoadGroupCursor(const char* name);
