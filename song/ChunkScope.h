// The reading scope of one chunk of the native project file: reads stay inside the body, and when
// the scope ends the file stands at the body's declared end.
#pragma once

#include "platform/sys/File.h"

#include <cstdint>

class CChunkScope {
public:
    // Constructed right after the chunk id was read: reads the body length.
    CChunkScope(CFile& file, int& status);
    // Ends the scope; a file error while seeking here is swallowed (an exception may be running).
    ~CChunkScope();
    CChunkScope(const CChunkScope&) = delete;
    CChunkScope& operator=(const CChunkScope&) = delete;

    uint32_t GetLength() const { return m_length; }
    int64_t GetEnd() const { return m_end; }
    bool AtEnd() const;
    void SeekEnd();
    // Nothing when at the end, otherwise SeekEnd. A body that reaches past the end of the file
    // sets the status to sfsReadError.
    void End();

    // Bytes of the body not read yet, never counting past the end of the file.
    uint64_t Remaining() const;
    bool Fits(uint64_t count) const { return count <= Remaining(); }

    // Reads inside the body; reading past its end (or the file's) reads nothing, gives 0 or false
    // and sets the status to sfsReadError.
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    int16_t ReadSWord() { return static_cast<int16_t>(ReadWord()); }
    int32_t ReadSDword() { return static_cast<int32_t>(ReadDword()); }
    bool Read(void* buffer, uint64_t count);
    bool Skip(uint64_t count);

    CFile& GetFile() { return m_file; }
    int& Status() { return m_status; }
    bool Ok() const;

private:
    CFile& m_file;
    int& m_status;
    uint32_t m_length = 0;
    int64_t m_end = 0;
    int64_t m_fileLength = 0;
    bool m_ended = false;
};
