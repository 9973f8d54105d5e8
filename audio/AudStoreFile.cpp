// Reading the store's wave files, each behind its own lock so that pictures and edits may read at once.
#include "audio/AudStoreFile.h"

#include <algorithm>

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
