// Bounded big-endian reading of Standard MIDI File bytes.
#include "song/SmfByteReader.h"

#include "song/SongFileStatus.h"

#include <cstring>

// Leaving the position at the end makes later reads fail too, so a caller may do several reads and
// check the status once.
void CSmfByteReader::Fail(EFault fault, size_t at)
{
    m_status = sfsReadError;
    // The first fault is the one to tell: later reads only run into its consequences.
    if (m_fault == faultNone) {
        m_fault = fault;
        m_faultAt = at;
    }
    m_pos = m_size;
}

bool CSmfByteReader::Need(size_t count)
{
    // Neither side can overflow: m_pos never exceeds m_size, while m_pos + count could wrap for a
    // huge count.
    if (count <= m_size - m_pos)
        return true;
    Fail(faultEnd, m_size);
    return false;
}

bool CSmfByteReader::Seek(size_t position)
{
    if (position > m_size)
        return false;
    m_pos = position;
    return true;
}

bool CSmfByteReader::Skip(uint64_t count)
{
    if (count > m_size - m_pos) {
        Fail(faultEnd, m_size);
        return false;
    }
    m_pos += static_cast<size_t>(count);
    return true;
}

uint8_t CSmfByteReader::ReadSmfByte()
{
    if (!Need(1))
        return 0;
    return m_data[m_pos++];
}

uint16_t CSmfByteReader::ReadBE16()
{
    if (!Need(2))
        return 0;
    uint16_t v = static_cast<uint16_t>(m_data[m_pos] << 8 | m_data[m_pos + 1]);
    m_pos += 2;
    return v;
}

uint32_t CSmfByteReader::ReadBE32()
{
    if (!Need(4))
        return 0;
    const uint8_t* p = m_data + m_pos;
    m_pos += 4;
    // Widened first: as an int, a byte from 0x80 up shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t CSmfByteReader::ReadLE32()
{
    if (!Need(4))
        return 0;
    const uint8_t* p = m_data + m_pos;
    m_pos += 4;
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

uint32_t CSmfByteReader::ReadVarLen()
{
    const size_t start = m_pos;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (!Need(1))
            return 0;
        uint8_t b = m_data[m_pos++];
        // Seven bits join per byte, highest group first: 81 48 gives 1, then 1 * 128 + 72 = 200.
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return value;
    }
    // The fourth byte still announced another; the fault points at the number's first byte, not at
    // where reading stopped.
    Fail(faultVarLen, start);
    return 0;
}

bool CSmfByteReader::ReadBytes(void* out, size_t count)
{
    if (!Need(count))
        return false;
    std::memcpy(out, m_data + m_pos, count);
    m_pos += count;
    return true;
}

int CSmfByteReader::ReadSmfChunkHeader(char id[4], uint32_t& length)
{
    char buf[4] = {};
    if (!ReadBytes(buf, 4)) {
        length = 0;
        return chunkOther;
    }
    if (id)
        std::memcpy(id, buf, 4);
    // With the length cut off this gives 0 and the kind still follows from the id, so only the
    // status tells of the failure.
    length = ReadBE32();
    if (std::memcmp(buf, "MThd", 4) == 0)
        return chunkHeader;
    if (std::memcmp(buf, "MTrk", 4) == 0)
        return chunkTrack;
    return chunkOther;
}

bool CSmfByteReader::ReadRiffChunkHeader(char id[4], uint32_t& length)
{
    // ReadLE32 gives 0 for missing bytes as well as for a real 0, so the four are checked first.
    if (!ReadBytes(id, 4) || !Need(4))
        return false;
    length = ReadLE32();
    return true;
}
