// Formats a value into a text a user or a file wrote: only the first integer conversion (such
// as "%d" with its flags, width and precision) takes the value; every other "%" is copied as it
// stands. File text never reaches printf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string FormatPanelValue(const char* pattern, int32_t value, size_t maxLength);
