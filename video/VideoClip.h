// One video clip of a song's video track: its file, the file's facts, where it starts on the
// song's time line and its trims (all times in 100 ns units). A clip whose file could not be found
// when a project was loaded is kept as null video with its path and times, so that saving the
// project again loses nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "video/VideoFacts.h"

class CVideoClip {
public:
    // Opens the file and reads its facts; null with the negative result when it cannot.
    static std::unique_ptr<CVideoClip> Create(const std::string& path, int32_t& result);
    // Null video standing for a file that is missing.
    static std::unique_ptr<CVideoClip> CreateMissing(const std::string& path, int64_t position, int64_t trimIn,
                                                     int64_t trimOut);

    const std::string& GetPath() const { return m_path; }
    bool IsMissing() const { return m_missing; }
    const VideoFacts& GetFacts() const { return m_facts; }

    // whole 1: the file's duration and frames; 0: those between the trims.
    int64_t GetDuration(int whole) const;
    int64_t GetFrameCount(int whole) const;

    int64_t GetPosition() const { return m_position; }
    void SetPosition(int64_t position) { m_position = position; }
    void GetTrim(int64_t& in, int64_t& out) const { in = m_trimIn; out = m_trimOut; }
    // In before out, both within the file's duration; vidInvalidArg (nothing changed) otherwise.
    int32_t SetTrim(int64_t in, int64_t out);
    // Whether position and trims may be edited (always, for a clip of a file; not for null video).
    int CanEditTimes() const { return m_missing ? 0 : 1; }

    // The frame of the file shown at song time t (100 ns): the trims' frames before the start and
    // after the end.
    int64_t FrameAtSongTime(int64_t t) const;
    // The song time at which a frame of the file is shown.
    int64_t SongTimeOfFrame(int64_t frame) const;

private:
    CVideoClip() = default;

    std::string m_path;
    bool m_missing = false;
    VideoFacts m_facts;
    int64_t m_position = 0;
    int64_t m_trimIn = 0;
    int64_t m_trimOut = 0;
};
