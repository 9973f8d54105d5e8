// The audio engine's bytes in a project file: the archive chunk lists the store files the song's
// clips use, and each clip's record carries its segments as indices into that list. Bytes in,
// bytes out: the song file code frames them, and every size read is bounded by the bytes given.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/AudStoreFile.h"

class CAudEvent;

class CAudArchive {
public:
    // Writing: each clip of the song is added, then the chunk is saved, then each clip's record
    // part is written (its files must have been added).
    void AddToChunk(const CAudEvent* event);
    bool IsEmpty() const { return m_files.empty(); }
    std::vector<uint8_t> SaveChunk() const;
    std::vector<uint8_t> Write(const CAudEvent* event) const;

    // Reading. False when the bytes are not an archive of ours (the caller keeps them as they
    // are) or are malformed. Files that cannot be read as listed are counted as missing.
    bool ReadChunk(const uint8_t* data, size_t size);
    int GetMissingCount() const { return m_missing; }
    // A record part into the clip; false (clip unchanged) when malformed or naming a file the
    // chunk did not list. An empty part leaves the clip without audio.
    bool Read(const uint8_t* data, size_t size, CAudEvent* event) const;

    // The paths an archive chunk names, without opening them; false when the bytes are not ours.
    static bool GetFileRefs(const uint8_t* data, size_t size, std::vector<std::string>& paths);

private:
    std::vector<AudStoreFilePtr> m_files;
    std::map<const CAudStoreFile*, uint32_t> m_index;
    int m_missing = 0;
};
