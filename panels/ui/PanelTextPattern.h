// A text widget's label used as a number pattern: our own formatter, since the label comes from
// files and must never reach printf. Only the first integer conversion (flags, width, precision,
// a length that is dropped; d i u o x X) takes the value; every other "%" is printed as it stands,
// "%%" gives one "%". The result is cut to 255 bytes (whole UTF-8 characters).
#pragma once

#include <cstdint>
#include <string>

constexpr size_t kPanelTextMax = 255;

std::string FormatPanelText(const std::string& pattern, int32_t value);
