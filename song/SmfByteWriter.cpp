// Big-endian building blocks of Standard MIDI Files, written into memory.
#include "song/SmfByteWriter.h"

#include "platform/sys/File.h"

#include <cstring>

void CSmfByteWriter::WriteBytes(const void* data, size_t count)
{
    // data may be null when count is 0, as for a meta event without content.
    if (count == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void CSmfByteWriter::WriteBE16(uint16_t value)
{
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    m_bytes.push_back(static_cast<uint8_t>(value));
}

void CSmfByteWriter::WriteBE32(uint32_t value)
{
    uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(b, 4);
}

void CSmfByteWriter::WriteLE32(uint32_t value)
{
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    WriteBytes(b, 4);
}

void CSmfByteWriter::WriteVarLen(uint32_t value)
{
    // Four groups of 7 bits hold 28 bits, so the clamp also keeps buf from overrunning.
    if (value > 0x0FFFFFFF)
        value = 0x0FFFFFFF;
    uint8_t buf[4];
    int n = 0;
    // The lowest group is collected first and written last, without the high bit: 200 fills buf
    // with 48, then 81, and goes out as 81 48.
    buf[n++] = static_cast<uint8_t>(value & 0x7F);
    while (value >>= 7)
        buf[n++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
    while (n > 0)
        m_bytes.push_back(buf[--n]);
}

size_t CSmfByteWriter::WriteChunkHeader(const char id[4], uint32_t length)
{
    WriteBytes(id, 4);
    // Taken after the id, so it marks the length itself; once the content is written, its length
    // is GetSize() - at - 4.
    size_t at = m_bytes.size();
    WriteBE32(length);
    return at;
}

// Overwrites four bytes already written without growing the buffer, so position + 4 must not
// exceed GetSize().
void CSmfByteWriter::PatchBE32(size_t position, uint32_t value)
{
    m_bytes[position] = static_cast<uint8_t>(value >> 24);
    m_bytes[position + 1] = static_cast<uint8_t>(value >> 16);
    m_bytes[position + 2] = static_cast<uint8_t>(value >> 8);
    m_bytes[position + 3] = static_cast<uint8_t>(value);
}

void CSmfByteWriter::PatchLE32(size_t position, uint32_t value)
{
    m_bytes[position] = static_cast<uint8_t>(value);
    m_bytes[position + 1] = static_cast<uint8_t>(value >> 8);
    m_bytes[position + 2] = static_cast<uint8_t>(value >> 16);
    m_bytes[position + 3] = static_cast<uint8_t>(value >> 24);
}

void CSmfByteWriter::WriteMetaEvent(uint32_t delta, uint8_t type, uint32_t length, const void* bytes)
{
    WriteVarLen(delta);
    m_bytes.push_back(0xFF);
    m_bytes.push_back(type);
    WriteVarLen(length);
    WriteBytes(bytes, length);
}

bool CSmfByteWriter::WriteTextEvent(uint32_t delta, uint8_t type, const char* text)
{
    if (!text)
        return false;
    // An empty text still makes an event of length 0; "Hi" at delta 0 with type 3 becomes 00 FF 03
    // 02 48 69.
    WriteMetaEvent(delta, type, static_cast<uint32_t>(std::strlen(text)), text);
    return true;
}

bool CSmfByteWriter::Flush(CFile& file) const
{
    try {
        size_t done = 0;
        while (done < m_bytes.size()) {
            size_t n = m_bytes.size() - done;
            // The count is passed to the file in 32 bits, so the bytes go out in pieces of at most
            // 1 GiB: 2.5 GiB takes three.
            if (n > (1u << 30))
                n = 1u << 30;
            file.Write(m_bytes.data() + done, static_cast<uint32_t>(n));
            done += n;
        }
        return true;
    } catch (const CFileException&) {
        // A failure after the first piece may leave the earlier ones in the file.
        return false;
    }
}
