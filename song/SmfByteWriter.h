// Big-endian building blocks of Standard MIDI Files, written into memory so that chunk lengths can
// be filled in afterwards and the file itself is written in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFile;

class CSmfByteWriter {
public:
    void Reserve(size_t bytes) { m_bytes.reserve(bytes); }
    size_t GetSize() const { return m_bytes.size(); }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }

    void WriteSmfByte(uint8_t value) { m_bytes.push_back(value); }
    void WriteBytes(const void* data, size_t count);
    void WriteBE16(uint16_t value);
    void WriteBE32(uint32_t value);
    void WriteLE32(uint32_t value);
    // Standard variable-length quantity: 7 bits per byte, high bit set on all but the last.
    // Values above the four-byte maximum are written as that maximum.
    void WriteVarLen(uint32_t value);
    // Four characters and a big-endian length; gives the position of the length for PatchBE32.
    size_t WriteChunkHeader(const char id[4], uint32_t length);
    void PatchBE32(size_t position, uint32_t value);
    void PatchLE32(size_t position, uint32_t value);
    // delta, FF, type, length as a variable-length quantity, bytes.
    void WriteMetaEvent(uint32_t delta, uint8_t type, uint32_t length, const void* bytes);
    // A null text writes nothing and gives false; otherwise its bytes without terminator.
    bool WriteTextEvent(uint32_t delta, uint8_t type, const char* text);

    // Writes everything to the file; false when the file throws.
    bool Flush(CFile& file) const;

private:
    std::vector<uint8_t> m_bytes;
};
