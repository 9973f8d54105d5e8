// Shared helpers of commands whose options are properties: binding script arguments in order and
// turning a legacy preset of 20-byte slots into the variants of the current preset form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFile;
class CProperty;

// Parses args[i] into props[i]; false with the error naming the refused argument.
bool BindArgumentsInOrder(const std::vector<std::string>& args, CProperty* const* props, std::string& error);
// Reads each property's value from the 32-bit little-endian word at byte 8 of its 20-byte slot
// (refusals leave the property as it was); false when the block is too short.
bool ReadLegacyPresetSlots(const uint8_t* old, size_t size, CProperty* const* props, int count);
// The 32-bit little-endian words at byte 8 of an older preset's 20-byte records, one per default:
// a record the preset does not reach keeps its default.
std::vector<int32_t> LegacyPresetValues(const uint8_t* old, size_t size, std::vector<int32_t> defaults);
// Writes the properties' variants in order, as the pages store presets; false on a file error.
bool WritePresetVariants(CFile& out, CProperty* const* props, int count);
