// The song item "Aux Bus Custom Names": each aux bus's name, in bus order, as a 4-byte
// little-endian length followed by the name's bytes, no terminators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern const char kAuxCustomNamesItem[];

std::vector<uint8_t> WriteAuxCustomNames(const std::vector<std::string>& names);
// Reads as many whole names as the bytes hold; a length running past the end ends the list.
std::vector<std::string> ReadAuxCustomNames(const uint8_t* data, size_t size);
