// Little-endian primitives of the native project file: header-level reads, chunk skipping and the
// writers' fields, counted strings and length placeholders.
#pragma once

#include "platform/sys/File.h"

#include <cstdint>
#include <string_view>

// Each read sets status to sfsReadError when the file yields fewer bytes than asked, and then
// gives 0 (or false).
uint8_t ReadByte(CFile& file, int& status);
uint16_t ReadWord(CFile& file, int& status);
uint32_t ReadDword(CFile& file, int& status);
bool ReadBytes(CFile& file, void* buffer, uint32_t count, int& status);

// The next chunk's id; false at the end of the file (not an error: the end tag may be missing).
bool ReadChunkId(CFile& file, uint8_t& id);

// Reads a body length and moves past the body; false (status sfsReadError) when the body reaches
// past the end of the file.
bool SkipChunk(CFile& file, int& status);

// Writes throw CFileException like the file object does.
void WriteByte(CFile& file, uint8_t value);
void WriteWord(CFile& file, uint16_t value);
void WriteDword(CFile& file, uint32_t value);
void WriteBytes(CFile& file, const void* data, uint32_t count);
// The low three bytes of the time; the caller writes the fourth (an event's kind byte).
void WriteTime24(CFile& file, uint32_t time);
// One length byte and at most 255 bytes; a longer text is cut before a whole character.
void WriteCountedString(CFile& file, std::string_view text);
// A fixed field of `size` bytes: the text (cut to size - 1 bytes) followed by zeros.
void WriteFixedName(CFile& file, std::string_view text, uint32_t size);

// A placeholder length for a chunk whose size is not known in advance. BeginChunk gives the
// placeholder's position (-1 with status sfsWriteError when the file cannot tell it); EndChunk
// writes the body length there and returns to the end.
int64_t BeginChunk(CFile& file, int& status);
void EndChunk(CFile& file, int64_t placeholder, int& status);
