// The small pieces panel bodies and images are made of: little-endian 32-bit numbers, panel
// strings (a length, then the bytes with their halves exchanged), the 16-byte GUIDs and the
// bytes a read may still use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CFile;

using SChunkGuid = std::array<uint8_t, 16>;

void WritePanelInt(CFile& file, int32_t value);
// False on a short read.
bool ReadPanelInt(CFile& file, int32_t& value);
// Bytes between the file's position and limit (a position), never negative.
int64_t PanelBytesLeft(const CFile& file, int64_t limit);

// Null or empty is written as length 0.
void WritePanelString(CFile& file, const char* text);
// A length of 0 or below is no text (present false). False when the length claims more bytes
// than are left before limit: the body is malformed and nothing is allocated for it.
bool ReadPanelString(CFile& file, int64_t limit, std::string& text, bool& present);
// The halves of every byte exchanged (its own inverse).
std::string SwapPanelNibbles(std::string text);
