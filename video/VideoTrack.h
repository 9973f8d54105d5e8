// A song's video track: its clips (the last one added is active) and their saved form, the bytes
// of the project file's video chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/VideoClip.h"

class CVideoTrack {
public:
    // flag 1: only clips with a file (null video not counted); 0: every clip.
    int GetClipCount(int flag) const;
    // Index of the active clip; -1 without one.
    int GetActiveClip() const { return m_active; }
    CVideoClip* GetClip(int index) const;
    CVideoClip* GetActive() const { return GetClip(m_active); }

    // Opens the file as a new clip at position 0 and makes it active; the negative result of the
    // open when it fails (the track unchanged).
    int32_t AddClip(const std::string& path, CVideoClip** clip);
    int32_t RemoveClipAt(int index);
    int32_t MoveClip(int index, int64_t position);
    void RemoveAll();

    // The active clip's length between its trims, and its frames there; 0 without a clip.
    int64_t GetDuration() const;
    int64_t GetFrameCount() const;
    // Where the active clip ends on the song's time line (100 ns); 0 without a clip.
    int64_t GetEndTime() const;

    // Appends the clips to out: a dword count, for each clip its path (dword length and bytes),
    // position, trim-in and trim-out (64-bit), then the active index; little-endian.
    void SaveClips(std::vector<uint8_t>& out) const;
    // Replaces the clips by those of data. With checkFiles, a file that cannot be opened becomes
    // null video and the result is vidMissing (1). Malformed bytes give vidFail with the track
    // unchanged.
    int32_t LoadClips(const uint8_t* data, size_t size, bool checkFiles);

    // Counts every change of the clips or their times, for whoever keeps a decoder of them.
    uint64_t GetChangeCount() const { return m_changes; }
    void Touch() { ++m_changes; }

private:
    std::vector<std::unique_ptr<CVideoClip>> m_clips;
    int m_active = -1;
    uint64_t m_changes = 0;
};
