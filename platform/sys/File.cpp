// POSIX file descriptors behind one buffer under CFile; memory buffer under CMemFile; temp-and-rename saves.
#include "platform/sys/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives CFile descriptors one buffer that serves either reads or pending writes, with m_dirty
// telling which. Read and Write work at m_pos through that buffer and reach the disk by ReadAll
// and WriteAll, which turn system errors into CFileException. CSafeSaveFile uses the same path on
// a temporary file and puts it in the target's place only in Commit; without a successful Commit,
// Abort removes it. CMemFile does the same operations on a vector. ReadWholeFile and
// WriteWholeFileSafely wrap all this and answer true or false.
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
    case EFBIG:
    case EDQUOT: return diskFull;
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    default: return generic;
    }
}

CFile::~CFile()
{
    // An exception must not leave a destructor, so a late write error is lost here; call Close to
    // learn of it.
    try {
        CFile::Close();
    } catch (const CFileException&) {
    }
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    // A writer that wants to know whether its last bytes reached the disk closes before reopening.
    try {
        Close();
    } catch (const CFileException&) {
    }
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
    // A directory can be opened for reading without an error, so it has to be turned away here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::badPath, EISDIR, path);
        return false;
    }
    Attach(fd, path);
    return true;
}

// Takes ownership of fd and resets everything left from an earlier file, but keeps the allocated
// buffer for reuse. A length of -1 means not yet known.
void CFile::Attach(int fd, std::string path)
{
    m_fd = fd;
    m_path = std::move(path);
    m_bufStart = 0;
    m_bufLen = 0;
    m_dirty = false;
    m_writeFailed = false;
    m_pos = 0;
    m_length = -1;
    // Known now, so that a write to a read-only file fails at once rather than at the flush.
    int mode = fcntl(fd, F_GETFL);
    m_writable = mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

// The first error wins, and the descriptor is closed and forgotten before anything is thrown, so a
// failed Close still leaves the object closed and ready for Open.
void CFile::Close()
{
    if (m_fd < 0)
        return;
    int err = 0;
    try {
        WriteBuffer();
    } catch (const CFileException& e) {
        err = e.m_osError ? e.m_osError : EIO;
    }
    // EINTR is not counted as a failure, and close is not repeated: on Linux the descriptor is
    // already released.
    if (::close(m_fd) != 0 && !err && errno != EINTR)
        err = errno;
    m_fd = -1;
    if (err)
        Throw(err);
}

void CFile::Throw(int err) const
{
    throw CFileException(CFileException::CauseFromErrno(err), err, m_path);
}

void CFile::RequireOpen() const
{
    if (m_fd < 0)
        Throw(EBADF);
}

// Reads and writes give their offset explicitly, so m_pos is the only file position and Seek needs
// no system call.
int64_t CFile::SysRead(void* buffer, size_t count, int64_t offset)
{
    return ::pread(m_fd, buffer, count, offset);
}

int64_t CFile::SysWrite(const void* buffer, size_t count, int64_t offset)
{
    return ::pwrite(m_fd, buffer, count, offset);
}

int CFile::SysStat(int64_t& length) const
{
    struct stat st{};
    int r = fstat(m_fd, &st);
    length = st.st_size;
    return r;
}

// Repeats short reads until count bytes are in or the file ends; done is then less than count,
// which is not an error.
void CFile::ReadAll(uint8_t* p, size_t count, int64_t offset, size_t& done)
{
    done = 0;
    while (done < count) {
        int64_t n = SysRead(p + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(errno);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void CFile::WriteAll(const uint8_t* p, size_t count, int64_t offset)
{
    size_t done = 0;
    while (done < count) {
        int64_t n = SysWrite(p + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Remembered beyond the exception, so that Commit can refuse the save even if a caller
            // swallowed it.
            m_writeFailed = true;
            Throw(errno);
        }
        if (n == 0) { // no progress and no error: the device takes nothing more
            m_writeFailed = true;
            Throw(ENOSPC);
        }
        done += static_cast<size_t>(n);
    }
}

void CFile::WriteBuffer()
{
    if (!m_dirty)
        return;
    // Dropped before writing: a failed write is reported once, not again at every later call.
    const uint32_t len = m_bufLen;
    m_dirty = false;
    m_bufLen = 0;
    if (len)
        WriteAll(m_buf.get(), len, m_bufStart);
}

void CFile::DiscardBuffer()
{
    m_dirty = false;
    m_bufLen = 0;
}

uint32_t CFile::Read(void* buffer, uint32_t count)
{
    RequireOpen();
    // Pending writes go out first, so that the reads below see them; a buffer holding read data is
    // left as it is.
    WriteBuffer();
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        // Serves what the buffer covers and then refills: with 4 bytes left in it, a read of 10
        // copies 4, loads the next block and copies 6.
        if (m_pos >= m_bufStart && m_pos < m_bufStart + m_bufLen) {
            uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count - done, m_bufStart + m_bufLen - m_pos));
            std::memcpy(p + done, m_buf.get() + (m_pos - m_bufStart), n);
            m_pos += n;
            done += n;
            continue;
        }
        size_t got = 0;
        if (count - done >= kBufferSize) {
            // Large reads go straight to the caller's memory.
            ReadAll(p + done, count - done, m_pos, got);
            m_pos += static_cast<int64_t>(got);
            done += static_cast<uint32_t>(got);
            break;
        }
        if (!m_buf)
            m_buf = std::make_unique<uint8_t[]>(kBufferSize);
        // Emptied before the system call, so a failed read leaves no old bytes posing as data for
        // the new position.
        m_bufLen = 0;
        m_bufStart = m_pos;
        int64_t n;
        do
            n = SysRead(m_buf.get(), kBufferSize, m_pos);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            Throw(errno);
        if (n == 0)
            break;
        m_bufLen = static_cast<uint32_t>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, uint32_t count)
{
    RequireOpen();
    if (!m_writable)
        Throw(EBADF);
    if (!m_dirty)
        m_bufLen = 0; // what was read may be overwritten now
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        // Into the buffer when the write starts inside or right after the bytes waiting there.
        if (m_dirty && m_pos >= m_bufStart && m_pos <= m_bufStart + m_bufLen &&
            m_pos < m_bufStart + kBufferSize) {
            uint32_t at = static_cast<uint32_t>(m_pos - m_bufStart);
            uint32_t n = std::min(count, kBufferSize - at);
            std::memcpy(m_buf.get() + at, p, n);
            // Overwriting inside the waiting bytes must not shorten them: with 50 waiting, 20
            // bytes at offset 10 leave the length at 50, while 10 bytes at offset 50 make it 60.
            m_bufLen = std::max(m_bufLen, at + n);
            m_pos += n;
            p += n;
            count -= n;
            continue;
        }
        // Reached when the buffer is full, the position has jumped or nothing is waiting; older
        // bytes are written before newer ones so that overlapping writes keep their order.
        WriteBuffer();
        if (count >= kBufferSize) {
            WriteAll(p, count, m_pos);
            m_pos += count;
            return;
        }
        if (!m_buf)
            m_buf = std::make_unique<uint8_t[]>(kBufferSize);
        // Starts an empty pending block at m_pos; the next turn of the loop then passes the test
        // above and copies into it.
        m_dirty = true;
        m_bufStart = m_pos;
        m_bufLen = 0;
    }
}

// Only moves m_pos, and a position past the end is allowed: in a file of 100 bytes, -10 from the
// end gives 90 and +10 gives 110.
int64_t CFile::Seek(int64_t offset, ESeekPosition from)
{
    RequireOpen();
    int64_t base = from == begin ? 0 : from == current ? m_pos : GetLength();
    int64_t pos = base + offset;
    if (pos < 0)
        Throw(EINVAL);
    m_pos = pos;
    return m_pos;
}

int64_t CFile::GetPosition() const
{
    RequireOpen();
    return m_pos;
}

int64_t CFile::GetLength() const
{
    RequireOpen();
    if (m_length >= 0)
        return m_length;
    int64_t length = 0;
    if (SysStat(length) != 0)
        Throw(errno);
    // Counts bytes not yet written: 100 on disk and 30 waiting from offset 90 make 120.
    if (m_dirty)
        length = std::max(length, m_bufStart + m_bufLen);
    // Kept only for files opened for reading, since writes here would make a stored length stale.
    if (!m_writable)
        m_length = length;
    return length;
}

void CFile::SetLength(int64_t length)
{
    RequireOpen();
    // Pending bytes written after the cut would lengthen the file again, and buffered reads may
    // lie beyond the new end. The position is not moved.
    WriteBuffer();
    m_bufLen = 0;
    if (ftruncate(m_fd, length) != 0)
        Throw(errno);
}

// Goes further than emptying the buffer: fsync asks the system to bring the data to the device.
// EINVAL is let pass because some kinds of descriptor do not support it.
void CFile::Flush()
{
    if (m_fd < 0)
        return;
    WriteBuffer();
    if (fsync(m_fd) != 0 && errno != EINVAL)
        Throw(errno);
}

// A memory file has no path to open, so this fails for any argument.
bool CMemFile::Open(const std::string&, unsigned, CFileException* error)
{
    if (error)
        *error = CFileException(CFileException::generic);
    return false;
}

uint32_t CMemFile::Read(void* buffer, uint32_t count)
{
    int64_t left = static_cast<int64_t>(m_data.size()) - m_pos;
    if (left <= 0 || count == 0)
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
    // Growing fills any gap with zeros: with 4 bytes held and the position at 10, writing 2 makes
    // 12, of which bytes 4 to 9 are zero.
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
    // Unlike CFile, a position beyond the new end is pulled back to it.
    if (m_pos > length)
        m_pos = length;
}

std::vector<uint8_t> CMemFile::Detach()
{
    m_pos = 0;
    return std::move(m_data);
}

// Runs before the base destructor, which would otherwise write the pending bytes and leave the
// temporary file behind.
CSafeSaveFile::~CSafeSaveFile() { Abort(); }

bool CSafeSaveFile::Open(const std::string& targetPath, unsigned, CFileException* error)
{
    Abort();
    m_target = targetPath;
    // Placed beside the target because rename replaces a file in one step only within the same
    // file system.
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
        // mkostemp creates the file for its owner alone; a new target gets the usual mode instead,
        // for example 0644 with a umask of 022.
        fchmod(fd, 0666 & ~mask);
    }
    // From here m_path names the temporary file and m_target the final one.
    Attach(fd, name.data());
    return true;
}

bool CSafeSaveFile::Commit(CFileException* error)
{
    if (m_fd < 0)
        return false;
    // A write that failed earlier fails the save even when its exception was caught.
    int err = WriteFailed() ? EIO : 0;
    if (!err) {
        try {
            WriteBuffer();
        } catch (const CFileException& e) {
            err = e.m_osError ? e.m_osError : EIO;
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!err && fsync(m_fd) != 0 && errno != EINVAL)
        err = errno;
    DiscardBuffer();
    if (::close(m_fd) != 0 && !err && errno != EINTR)
        err = errno;
    m_fd = -1;
    // The step that makes the new content visible; after any earlier error it is skipped and the
    // old target stays untouched.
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
    DiscardBuffer();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Checked apart from the descriptor; Commit clears m_path, so a finished save is not undone
    // when the object is destroyed.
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
        // The file may have shrunk since its length was taken, so only the bytes really read are
        // kept.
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
            // Write takes a 32-bit count, so larger data goes in pieces: 2.5 GiB as 1, 1 and 0.5
            // GiB. With size 0 the loop is skipped and an empty file is committed.
            uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(size, 0x40000000));
            f.Write(p, chunk);
            p += chunk;
            size -= chunk;
        }
    } catch (const CFileException&) {
        // Leaving without Commit lets the destructor delete the temporary file, so the old target
        // remains.
        return false;
    }
    return f.Commit();
}
