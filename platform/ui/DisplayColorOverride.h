// Tests stand in for displays of fewer colours: GetDisplayColorCount (Window.h) answers this
// count until it is set back to 0.
#pragma once

#include <cstdint>

void OverrideDisplayColorCount(uint32_t count);
