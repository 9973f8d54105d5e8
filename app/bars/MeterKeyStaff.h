// A meter/key change drawn as a small treble staff: the key signature's sharps or flats and the
// time signature, sized from the rectangle.
#pragma once

#include "platform/ui/Rect.h"

class CDC;
struct MeterKeyEntry;

// Draws nothing when the rectangle is too small for a staff.
void DrawMeterKeyStaff(CDC& dc, const CRect& rect, const MeterKeyEntry& entry);
