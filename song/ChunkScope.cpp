// The reading scope of one chunk.
#include "song/ChunkScope.h"

#include "song/SeqFileIo.h"
#include "song/SongFileStatus.h"

#include <algorithm>

CChunkScope::CChunkScope(CFile& file, int& status) : m_file(file), m_status(status)
{
    m_fileLength = file.GetLength();
    int64_t before = file.GetPosition();
    m_length = ::ReadDword(file, status);
    int64_t pos = file.GetPosition();
    // When the length could not be read in full, the body ends where the file stands and counts as
    // empty. Otherwise a body starting at 104 with length 10 ends at 114.
    m_end = pos < before + 4 ? pos : pos + m_length;
}

CChunkScope::~CChunkScope()
{
    try {
        End();
    } catch (const CFileException&) {
    }
}

bool CChunkScope::Ok() const { return m_status == sfsSuccess; }

bool CChunkScope::AtEnd() const { return m_file.GetPosition() == m_end; }

void CChunkScope::SeekEnd()
{
    m_file.Seek(std::min(m_end, m_fileLength), CFile::begin);
}

void CChunkScope::End()
{
    if (m_ended)
        return;
    // Set before the seek, so if that throws, the destructor's call does not try it again.
    m_ended = true;
    if (m_end > m_fileLength)
        m_status = sfsReadError;
    if (!AtEnd())
        SeekEnd();
}

uint64_t CChunkScope::Remaining() const
{
    int64_t pos = m_file.GetPosition();
    int64_t end = std::min(m_end, m_fileLength);
    // A position already past the end gives 0; the plain difference would wrap to a huge unsigned
    // count.
    return end > pos ? static_cast<uint64_t>(end - pos) : 0;
}

bool CChunkScope::Read(void* buffer, uint64_t count)
{
    if (count > Remaining()) {
        m_status = sfsReadError;
        return false;
    }
    if (count == 0)
        return true;
    // The body length has 32 bits, so a count inside the body survives the cast.
    return ::ReadBytes(m_file, buffer, static_cast<uint32_t>(count), m_status);
}

bool CChunkScope::Skip(uint64_t count)
{
    if (count > Remaining()) {
        m_status = sfsReadError;
        return false;
    }
    m_file.Seek(static_cast<int64_t>(count), CFile::current);
    return true;
}

uint8_t CChunkScope::ReadByte()
{
    uint8_t b = 0;
    return Read(&b, 1) ? b : 0;
}

uint16_t CChunkScope::ReadWord()
{
    uint8_t b[2];
    // Low byte first: the bytes 34 12 (hex) give 0x1234.
    return Read(b, 2) ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0;
}

uint32_t CChunkScope::ReadDword()
{
    uint8_t b[4];
    if (!Read(b, 4))
        return 0;
    // The top byte is widened to unsigned first, because shifting an int by 24 could reach its
    // sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
