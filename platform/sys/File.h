// Disk and memory files with one interface, and the save that never loses the old file.
// Reads and writes throw CFileException on an I/O error; Open reports failure as a result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFileException {
public:
    enum ECause { none, generic, fileNotFound, badPath, accessDenied, diskFull, endOfFile,
                  badSeek, hardIO };

    CFileException(ECause cause = generic, int osError = 0, std::string path = {})
        : m_cause(cause), m_osError(osError), m_path(std::move(path)) {}

    ECause m_cause;
    int m_osError;
    std::string m_path;

    static ECause CauseFromErrno(int err);
};

// A disk file behind one buffer: readers and writers that go field by field reach the kernel
// once per buffer, and seeks and positions stay in the process. Written bytes may sit in the
// buffer until Flush, Close, a read, or a write elsewhere in the file; a failure to write them is
// thrown from that call. A file opened for reading only asks its length of the kernel once.
class CFile {
public:
    enum EOpenFlags : unsigned {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        modeCreate = 0x1000,      // create, truncating an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's contents
    };
    enum ESeekPosition { begin = 0, current = 1, end = 2 };

    static constexpr uint32_t kBufferSize = 64 * 1024;

    CFile() = default;
    // Closes the file; a failure to write buffered bytes is lost here, so writers call Close or
    // Flush themselves.
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False on failure, with the cause in *error when given.
    virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
    // Writes the buffered bytes and closes; throws when they (or the close) fail, the descriptor
    // being closed either way.
    virtual void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetFilePath() const { return m_path; }

    // Bytes read; fewer than asked only at the end of the file.
    virtual uint32_t Read(void* buffer, uint32_t count);
    // Takes every byte or throws.
    virtual void Write(const void* buffer, uint32_t count);
    virtual int64_t Seek(int64_t offset, ESeekPosition from);
    virtual int64_t GetPosition() const;
    virtual int64_t GetLength() const;
    virtual void SetLength(int64_t length);
    // Writes the buffered bytes and syncs the file to its device.
    virtual void Flush();

    int64_t SeekToBegin() { return Seek(0, begin); }
    int64_t SeekToEnd() { return Seek(0, end); }

protected:
    // The system calls under the buffer, one call each, with the result and errno of the call
    // (a test counts them by overriding).
    virtual int64_t SysRead(void* buffer, size_t count, int64_t offset);
    virtual int64_t SysWrite(const void* buffer, size_t count, int64_t offset);
    virtual int SysStat(int64_t& length) const;

    [[noreturn]] void Throw(int err) const;
    // Takes over an open descriptor with the position at 0.
    void Attach(int fd, std::string path);
    // Writes the buffered bytes out; throws on failure (the bytes are dropped, and the failure
    // stays recorded for WriteFailed).
    void WriteBuffer();
    // Forgets the buffer without writing it.
    void DiscardBuffer();
    // True once a write of this file has failed.
    bool WriteFailed() const { return m_writeFailed; }

    int m_fd = -1;
    std::string m_path;

private:
    void ReadAll(uint8_t* p, size_t count, int64_t offset, size_t& done);
    void WriteAll(const uint8_t* p, size_t count, int64_t offset);
    void RequireOpen() const;

    std::unique_ptr<uint8_t[]> m_buf;
    int64_t m_bufStart = 0;  // file offset of m_buf[0]
    uint32_t m_bufLen = 0;   // bytes valid (read) or waiting to be written (dirty)
    bool m_dirty = false;
    bool m_writable = false;
    bool m_writeFailed = false;
    int64_t m_pos = 0;
    mutable int64_t m_length = -1; // of a read-only file, once asked
};

class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<uint8_t> data) : m_data(std::move(data)) {}

    bool Open(const std::string&, unsigned, CFileException* error = nullptr) override;
    void Close() override {}
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    int64_t Seek(int64_t offset, ESeekPosition from) override;
    int64_t GetPosition() const override { return m_pos; }
    int64_t GetLength() const override { return static_cast<int64_t>(m_data.size()); }
    void SetLength(int64_t length) override;
    void Flush() override {}

    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Detach();

private:
    std::vector<uint8_t> m_data;
    int64_t m_pos = 0;
};

// Writes to a temporary file in the target's folder; Commit() syncs it and renames it over the
// target. Without a successful Commit() the temporary file is removed and the target is untouched.
class CSafeSaveFile : public CFile {
public:
    CSafeSaveFile() = default;
    ~CSafeSaveFile() override;

    // Opens the temporary file for writing; flags are ignored.
    bool Open(const std::string& targetPath, unsigned flags = 0, CFileException* error = nullptr) override;
    // False (target untouched) when any step fails.
    bool Commit(CFileException* error = nullptr);
    // Closes and removes the temporary file.
    void Abort();

    const std::string& GetTargetPath() const { return m_target; }

private:
    std::string m_target;
};

// Whole-file helpers for small files; false on failure.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool WriteWholeFileSafely(const std::string& path, const void* data, size_t size);
