// Bounded big-endian reading of Standard MIDI File bytes held in memory: every read checks what is
// left, so a length or count taken from a broken file can never reach past its end.
#pragma once

#include <cstddef>
#include <cstdint>

class CSmfByteReader {
public:
    enum EChunkKind { chunkOther = 0, chunkHeader = 1, chunkTrack = 2 };

    // Reads set status to sfsReadError and give 0 once the data runs out.
    CSmfByteReader(const uint8_t* data, size_t size, int& status) : m_data(data), m_size(size), m_status(status) {}

    // What stopped the reading, for telling the user where a broken file goes wrong.
    enum EFault { faultNone = 0, faultEnd = 1, faultVarLen = 2 };

    size_t GetPosition() const { return m_pos; }
    size_t GetSize() const { return m_size; }
    size_t GetRemaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }
    const uint8_t* GetCursor() const { return m_data + m_pos; }

    // False (status untouched) when the position lies beyond the data.
    bool Seek(size_t position);
    // Moves past count bytes; false with sfsReadError when fewer are left.
    bool Skip(uint64_t count);

    uint8_t ReadSmfByte();
    // A data byte: the top bit is cleared.
    uint8_t ReadDataByte() { return ReadSmfByte() & 0x7F; }
    uint16_t ReadBE16();
    uint32_t ReadBE32();
    uint32_t ReadLE32();
    // A variable-length quantity of at most four bytes; a longer one is malformed (sfsReadError).
    uint32_t ReadVarLen();
    // Four characters into id (when given) and a big-endian length.
    int ReadSmfChunkHeader(char id[4], uint32_t& length);
    // Four characters and a little-endian length, for RIFF forms.
    bool ReadRiffChunkHeader(char id[4], uint32_t& length);
    // Copies count bytes; false with sfsReadError when fewer are left.
    bool ReadBytes(void* out, size_t count);
    // False with sfsReadError when fewer than count bytes are left.
    bool Need(size_t count);

    EFault GetFault() const { return m_fault; }
    // Where the fault lies, counted from the start of the data.
    size_t GetFaultPosition() const { return m_faultAt; }

private:
    void Fail(EFault fault, size_t at);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int& m_status;
    EFault m_fault = faultNone;
    size_t m_faultAt = 0;
};
