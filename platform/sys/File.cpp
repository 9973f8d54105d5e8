// POSIX file descriptors under CFile; memory buffer under CMemFile; temp-and-rename saves.
#include "platform/sys/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileException::ECause CFileException::CauseFromErrno(int err)
{
    switch (err) {
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR: return badPath;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    default: return generic;
    }
}

CFile::~CFile() { CFile::Close(); }

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    Close();
    int oflags = O_CLOEXEC;
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    int fd = ::open(path.c_str(), oflags, 0666);
    if (fd < 0) {
        if (error)
            *error = CFileException(CFileException::CauseFromErrno(errno), errno, path);
        return false;
    }
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::badPath, EISDIR, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void CFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void CFile::Throw(int err) const
{
    throw CFileException(CFileException::CauseFromErrno(err), err, m_path);
}

uint32_t CFile::Read(void* buffer, uint32_t count)
{
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(errno);
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(errno);
        }
        done += static_cast<uint32_t>(n);
    }
}

int64_t CFile::Seek(int64_t offset, ESeekPosition from)
{
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0)
        Throw(errno);
    return r;
}

int64_t CFile::GetPosition() const
{
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        Throw(errno);
    return r;
}

int64_t CFile::GetLength() const
{
    struct stat st{};
    if (fstat(m_fd, &st) != 0)
        Throw(errno);
    return st.st_size;
}

void CFile::SetLength(int64_t length)
{
    if (ftruncate(m_fd, length) != 0)
        Throw(errno);
}

void CFile::Flush()
{
    if (m_fd >= 0 && fsync(m_fd) != 0 && errno != EINVAL)
        Throw(errno);
}

bool CMemFile::Open(const std::string&, unsigned, CFileException* error)
{
    if (error)
        *error = CFileException(CFileException::generic);
    return false;
}

uint32_t CMemFile::Read(void* buffer, uint32_t count)
{
    int64_t left = static_cast<int64_t>(m_data.size()) - m_pos;
    if (left <= 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(std::min<int64_t>(left, count));
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CMemFile::Write(const void* buffer, uint32_t count)
{
    if (count == 0)
        return;
    size_t endPos = static_cast<size_t>(m_pos) + count;
    if (endPos > m_data.size())
        m_data.resize(endPos);
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos = static_cast<int64_t>(endPos);
}

int64_t CMemFile::Seek(int64_t offset, ESeekPosition from)
{
    int64_t base = from == begin ? 0 : from == current ? m_pos : static_cast<int64_t>(m_data.size());
    int64_t pos = base + offset;
    if (pos < 0)
        throw CFileException(CFileException::badSeek, EINVAL);
    m_pos = pos;
    return m_pos;
}

void CMemFile::SetLength(int64_t length)
{
    if (length < 0)
        throw CFileException(CFileException::badSeek, EINVAL);
    m_data.resize(static_cast<size_t>(length));
    if (m_pos > length)
        m_pos = length;
}

std::vector<uint8_t> CMemFile::Detach()
{
    m_pos = 0;
    return std::move(m_data);
}

CSafeSaveFile::~CSafeSaveFile() { Abort(); }

bool CSafeSaveFile::Open(const std::string& targetPath, unsigned, CFileException* error)
{
    Abort();
    m_target = targetPath;
    std::string pattern = targetPath + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = CFileException(CFileException::CauseFromErrno(errno), errno, targetPath);
        return false;
    }
    // Keep the permissions of the file being replaced.
    struct stat st{};
    if (::stat(targetPath.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    m_fd = fd;
    m_path = name.data();
    return true;
}

bool CSafeSaveFile::Commit(CFileException* error)
{
    if (m_fd < 0)
        return false;
    int err = 0;
    if (fsync(m_fd) != 0 && errno != EINVAL)
        err = errno;
    if (::close(m_fd) != 0 && !err)
        err = errno;
    m_fd = -1;
    if (!err && ::rename(m_path.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(m_path.c_str());
        m_path.clear();
        if (error)
            *error = CFileException(CFileException::CauseFromErrno(err), err, m_target);
        return false;
    }
    m_path.clear();
    return true;
}

void CSafeSaveFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    CFile f;
    if (!f.Open(path, CFile::modeRead))
        return false;
    try {
        int64_t len = f.GetLength();
        if (len < 0 || len > 0x7FFFFFFF)
            return false;
        out.resize(static_cast<size_t>(len));
        uint32_t n = f.Read(out.data(), static_cast<uint32_t>(len));
        out.resize(n);
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool WriteWholeFileSafely(const std::string& path, const void* data, size_t size)
{
    CSafeSaveFile f;
    if (!f.Open(path))
        return false;
    try {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (size > 0) {
            uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(size, 0x40000000));
            f.Write(p, chunk);
            p += chunk;
            size -= chunk;
        }
    } catch (const CFileException&) {
        return false;
    }
    return f.Commit();
}
