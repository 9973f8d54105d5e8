// Little-endian primitives of the native project file.
#include "song/SeqFileIo.h"

#include "song/FileText.h"
#include "song/SongFileStatus.h"

#include <cstring>
#include <vector>

// Status is written only on failure, so an earlier error survives later good reads and a caller
// can check once after several.
uint8_t ReadByte(CFile& file, int& status)
{
    uint8_t b = 0;
    if (file.Read(&b, 1) != 1) {
        status = sfsReadError;
        return 0;
    }
    return b;
}

uint16_t ReadWord(CFile& file, int& status)
{
    uint8_t b[2];
    if (file.Read(b, 2) != 2) {
        status = sfsReadError;
        return 0;
    }
    // Low byte first: 00 03 in the file gives 0x0300.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ReadDword(CFile& file, int& status)
{
    uint8_t b[4];
    if (file.Read(b, 4) != 4) {
        status = sfsReadError;
        return 0;
    }
    // The top byte is widened to unsigned before the shift, since 0x80 or more moved up 24 bits
    // would not fit a signed int.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

bool ReadBytes(CFile& file, void* buffer, uint32_t count, int& status)
{
    if (file.Read(buffer, count) != count) {
        status = sfsReadError;
        return false;
    }
    return true;
}

bool ReadChunkId(CFile& file, uint8_t& id)
{
    return file.Read(&id, 1) == 1;
}

bool SkipChunk(CFile& file, int& status)
{
    uint32_t length = ReadDword(file, status);
    // An error already in status on entry also ends here, with the length consumed but the body
    // not skipped.
    if (status != sfsSuccess)
        return false;
    // The sum is 64-bit, so a length near 0xFFFFFFFF cannot wrap round and pass the check below.
    int64_t end = file.GetPosition() + length;
    if (end > file.GetLength()) {
        status = sfsReadError;
        file.SeekToEnd();
        return false;
    }
    file.Seek(end, CFile::begin);
    return true;
}

void WriteByte(CFile& file, uint8_t value) { file.Write(&value, 1); }

void WriteWord(CFile& file, uint16_t value)
{
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    file.Write(b, 2);
}

void WriteDword(CFile& file, uint32_t value)
{
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    file.Write(b, 4);
}

void WriteBytes(CFile& file, const void* data, uint32_t count)
{
    if (count)
        file.Write(data, count);
}

// Times above 0xFFFFFF lose their top byte: 0x01000002 is written as 02 00 00.
void WriteTime24(CFile& file, uint32_t time)
{
    uint8_t b[3] = {static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8),
                    static_cast<uint8_t>(time >> 16)};
    file.Write(b, 3);
}

void WriteCountedString(CFile& file, std::string_view text)
{
    // 255 is the most the length byte can hold; a size of 256 would be stored as 0.
    const std::string fit = FitFileText(text, 255);
    WriteByte(file, static_cast<uint8_t>(fit.size()));
    WriteBytes(file, fit.data(), static_cast<uint32_t>(fit.size()));
}

void WriteFixedName(CFile& file, std::string_view text, uint32_t size)
{
    std::vector<uint8_t> field(size, 0);
    // Stopping at size - 1 leaves at least one closing zero; a size of 0 writes nothing.
    const std::string fit = FitFileText(text, size ? size - 1 : 0);
    std::memcpy(field.data(), fit.data(), fit.size());
    WriteBytes(file, field.data(), size);
}

int64_t BeginChunk(CFile& file, int& status)
{
    int64_t pos = -1;
    try {
        pos = file.GetPosition();
    } catch (const CFileException&) {
        pos = -1;
    }
    if (pos < 0) {
        status = sfsWriteError;
        return -1;
    }
    WriteDword(file, 0);
    return pos;
}

void EndChunk(CFile& file, int64_t placeholder, int& status)
{
    int64_t end = -1;
    try {
        end = file.GetPosition();
    } catch (const CFileException&) {
        end = -1;
    }
    // The length leaves out its own four bytes: placeholder 100 and end 120 give 16. A -1 from a
    // failed BeginChunk is caught here too.
    if (end < 0 || placeholder < 0 || end - placeholder - 4 > 0xFFFFFFFFLL) {
        status = sfsWriteError;
        return;
    }
    file.Seek(placeholder, CFile::begin);
    WriteDword(file, static_cast<uint32_t>(end - placeholder - 4));
    // Without this return the next write would overwrite the chunk's body.
    file.Seek(end, CFile::begin);
}
