// The audio engine's bytes in a project file: the archive chunk lists the store files the song's
// clips use, and each clip's record carries its segments as indices into that list. Bytes in,
// bytes out: the song file code frames them, and every size read is bounded by the bytes given.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/AudStoreFile.h"

class CAudDocument;
class CAudEvent;

class CAudArchive {
public:
    // Writing: each clip of the song is added, then the chunk is saved, then each clip's record
    // part is written (its files must have been added).
    void AddToChunk(const CAudEvent* event);
    bool IsEmpty() const { return m_files.empty(); }
    std::vector<uint8_t> SaveChunk() const;
    // Makes every file the chunk lists durable (CAudStoreFile::MakeDurable): called before a
    // project image naming them is kept anywhere. False, errno set, when a sync failed.
    bool MakeFilesDurable() const;
    std::vector<uint8_t> Write(const CAudEvent* event) const;

    // Reading. False when the bytes are not an archive of ours (the caller keeps them as they
    // are) or are malformed. Files that cannot be read as listed are counted as missing.
    // With a document a bundle is being opened into, the files of the bundle stand in for the
    // paths the chunk names (see PreLoadBundle).
    bool ReadChunk(const uint8_t* data, size_t size, const CAudDocument* doc = nullptr);
    int GetMissingCount() const { return m_missing; }
    // The rate of the first file listed (the audio a song keeps is all at one rate); 0 for none.
    int GetRate() const { return m_files.empty() ? 0 : m_files.front()->GetInfo().rate; }
    // A record part into the clip; false (clip unchanged) when malformed or naming a file the
    // chunk did not list. An empty part leaves the clip without audio.
    bool Read(const uint8_t* data, size_t size, CAudEvent* event) const;

    // The paths an archive chunk names, without opening them; false when the bytes are not ours.
    static bool GetFileRefs(const uint8_t* data, size_t size, std::vector<std::string>& paths);

    // Bundles (".bun"): a RIFF "WAVE" form of our own layout, whose chunks "hdbf" each hold one
    // wave file a project names (dword path length, the path as the project's archive chunk names
    // it, then the whole RIFF wave file), followed at the top level by the project image in a
    // chunk "sqp4". PreLoadBundle copies each wave into the audio store (in its own format and
    // rate) and, until EndBundle, archive chunks read for doc take those store files for the
    // paths. False, with the engine's last error set, when the file is no such form or the store
    // cannot be written; a wave that cannot be read is left out (its clips miss their audio).
    static bool PreLoadBundle(const CAudDocument* doc, const char* path);
    static void EndBundle(const CAudDocument* doc);
    // Writes a bundle of the project image and the wave files it names (each once, by the path
    // given, which is how the image's archive chunk names it; an unreadable one is left out),
    // through a temporary file renamed into place. False with the last error set on a failure
    // (17 with a full disk), a cancel (4), or more than a RIFF form's 4 GB; the target is then
    // untouched.
    static bool WriteBundle(const char* path, const std::vector<std::string>& files, const uint8_t* project,
                            size_t projectSize);

private:
    std::vector<AudStoreFilePtr> m_files;
    std::map<const CAudStoreFile*, uint32_t> m_index;
    int m_missing = 0;
};
