// One file of the audio store: a wave file that is written once, in full, and never changed
// afterwards, so that every clip made from it may share it without copying.
// Threads: any (the disk thread, pictures, edits) may read at once; the reader and its position
// are under the file's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudWaveFile.h"
#include "platform/sys/CritSec.h"

class CAudStoreFile {
public:
    // A file as a project or the store names it, with what it must hold; nothing is opened yet.
    CAudStoreFile(std::string path, const SAudWaveInfo& info);
    ~CAudStoreFile();
    CAudStoreFile(const CAudStoreFile&) = delete;
    CAudStoreFile& operator=(const CAudStoreFile&) = delete;

    const std::string& GetPath() const { return m_path; }
    const SAudWaveInfo& GetInfo() const { return m_info; }
    int GetChannels() const { return m_info.channels; }
    int64_t GetFrames() const { return m_info.frames; }

    // Frames [first, first + count) of every channel, interleaved. A file that is missing or no
    // longer holds what it held gives silence and false (the caller reports missing audio).
    bool Read(int64_t first, int64_t count, double* out) const;
    // The same frames as the file's bytes (its own format, as the store writes them), for a copy
    // into a store file of that format; false, with nothing to use, when it cannot give them.
    bool ReadRaw(int64_t first, int64_t count, void* out) const;
    // Whether the file can be read as it was written (opens it when it is not open yet).
    bool IsReadable() const;

    // Syncs the file and the folder that names it to the disk, once: the store commits the files
    // it writes without a sync (MarkUnsynced), and the first project image that names one makes
    // it durable here, before the project is kept anywhere. True at once for any other file, and
    // for one that is gone (missing audio, as the project will name it); false, errno set, when a
    // sync failed.
    bool MakeDurable() const;
    void MarkUnsynced() const { m_synced = false; }

private:
    bool OpenLocked() const REQUIRES(m_lock);

    const std::string m_path;
    const SAudWaveInfo m_info;
    mutable CMutex m_lock;  // the reader and what is known of the file
    mutable CAudWaveReader m_reader GUARDED_BY(m_lock);
    mutable bool m_opened GUARDED_BY(m_lock) = false;
    mutable bool m_broken GUARDED_BY(m_lock) = false;
    mutable int64_t m_position GUARDED_BY(m_lock) = -1;
    mutable std::atomic<bool> m_synced{true};
};

using AudStoreFilePtr = std::shared_ptr<const CAudStoreFile>;
