// What the staff view's draw tool copies for new chords, hairpins and pedal marks, one set for
// the whole program: a chord "C", a crescendo, the sustain pedal pressed (127). Picking one up
// with the draw tool, or editing one through the context menu, replaces its template (a pedal
// mark only when pressed down). The pedal mark picked up last gives its value to the next one.
#pragma once

#include "song/Event.h"

#include <optional>

CEvent& StaffChordTemplate();
CEvent& StaffHairpinTemplate();
CEvent& StaffPedalTemplate();
std::optional<CEvent>& StaffLastPedalEvent();
