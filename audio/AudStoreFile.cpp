// Reading the store's wave files, each behind its own lock so that pictures and edits may read at once.
#include "audio/AudStoreFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

CAudStoreFile::CAudStoreFile(std::string path, const SAudWaveInfo& info) : m_path(std::move(path)), m_info(info) {}

CAudStoreFile::~CAudStoreFile() = default;

bool CAudStoreFile::OpenLocked() const
{
    if (m_opened)
        return !m_broken;
    m_opened = true;
    const bool ok = m_reader.Open(m_path);
    const SAudWaveInfo& got = m_reader.GetInfo();
    // A file changed behind the engine's back is as good as missing: its frames no longer match
    // the clips that point into it.
    m_broken = !ok || got.channels != m_info.channels || got.format != m_info.format || got.rate != m_info.rate ||
               got.frames < m_info.frames;
    if (m_broken)
        m_reader.Close();
    m_position = 0;
    return !m_broken;
}

bool CAudStoreFile::IsReadable() const
{
    CMutexLock hold(m_lock);
    return OpenLocked();
}

bool CAudStoreFile::ReadRaw(int64_t first, int64_t count, void* out) const
{
    if (count <= 0)
        return true;
    CMutexLock hold(m_lock);
    if (first < 0 || first + count > m_info.frames || !OpenLocked() || !m_reader.HasRawLayout())
        return false;
    if (m_position != first && !m_reader.Seek(first)) {
        m_position = -1;
        return false;
    }
    const int64_t got = m_reader.ReadRawFrames(out, count);
    m_position = first + got;
    if (got < count) {
        m_position = -1;
        return false;
    }
    return true;
}

bool CAudStoreFile::Read(int64_t first, int64_t count, double* out) const
{
    if (count <= 0)
        return true;
    const int64_t samples = count * m_info.channels;
    CMutexLock hold(m_lock);
    if (first < 0 || first + count > m_info.frames || !OpenLocked()) {
        std::fill(out, out + samples, 0.0);
        return false;
    }
    if (m_position != first && !m_reader.Seek(first)) {
        std::fill(out, out + samples, 0.0);
        m_position = -1;
        return false;
    }
    const int64_t got = m_reader.ReadFrames(out, count);
    m_position = first + got;
    if (got < count) {
        std::fill(out + got * m_info.channels, out + samples, 0.0);
        m_position = -1;
        return false;
    }
    return true;
}

namespace {

// fsync of what path names, errno kept from a failure; a file system that cannot sync a folder
// keeps its names safe without (EINVAL).
bool SyncPath(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0 || ((flags & O_DIRECTORY) && errno == EINVAL);
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

} // namespace

bool CAudStoreFile::MakeDurable() const
{
    if (m_synced)
        return true;
    // The bytes, then the name the rename gave them. A file removed behind the engine's back has
    // nothing left to sync: the project names it as missing audio, as it would have before.
    if (!SyncPath(m_path, 0))
        return errno == ENOENT;
    if (!SyncPath(std::filesystem::path(m_path).parent_path().string(), O_DIRECTORY))
        return false;
    m_synced = true;
    return true;
}
