// Disk and memory files with one interface, and the save that never loses the old file.
// Reads and writes throw CFileException on an I/O error; Open reports failure as a result.
#pragma once

#include <cstdint>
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

class CFile {
public:
    enum EOpenFlags : unsigned {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        modeCreate = 0x1000,      // create, truncating an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's contents
    };
    enum ESeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False on failure, with the cause in *error when given.
    virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
    virtual void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetFilePath() const { return m_path; }

    // Bytes read; fewer than asked only at the end of the file.
    virtual uint32_t Read(void* buffer, uint32_t count);
    // Writes every byte or throws.
    virtual void Write(const void* buffer, uint32_t count);
    virtual int64_t Seek(int64_t offset, ESeekPosition from);
    virtual int64_t GetPosition() const;
    virtual int64_t GetLength() const;
    virtual void SetLength(int64_t length);
    virtual void Flush();

    int64_t SeekToBegin() { return Seek(0, begin); }
    int64_t SeekToEnd() { return Seek(0, end); }

protected:
    [[noreturn]] void Throw(int err) const;

    int m_fd = -1;
    std::string m_path;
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
