/*
 * Maps between a song's time line and the frames of one video file. A clip starts at its position
 * and shows the file from trim-in up to, but not including, trim-out; the conversions go through
 * the file's facts, read once in Create. A missing clip has empty facts, so it reports no length
 * and refuses new trims.
 */
#include "video/VideoClip.h"

#include "video/VideoResult.h"

#include <algorithm>

std::unique_ptr<CVideoClip> CVideoClip::Create(const std::string& path, int32_t& result)
{
    std::unique_ptr<CVideoClip> clip(new CVideoClip);
    result = ProbeVideoFile(path, clip->m_facts);
    if (VideoFailed(result))
        return nullptr;
    // A file can open and still have no picture, such as one with audio alone.
    if (clip->m_facts.frameCount <= 0) {
        result = vidNoVideo;
        return nullptr;
    }
    clip->m_path = path;
    clip->m_trimOut = clip->m_facts.duration;
    return clip;
}

std::unique_ptr<CVideoClip> CVideoClip::CreateMissing(const std::string& path, int64_t position, int64_t trimIn,
                                                      int64_t trimOut)
{
    std::unique_ptr<CVideoClip> clip(new CVideoClip);
    clip->m_path = path;
    clip->m_missing = true;
    clip->m_position = position;
    clip->m_trimIn = trimIn;
    clip->m_trimOut = trimOut;
    return clip;
}

int64_t CVideoClip::GetDuration(int whole) const
{
    if (whole)
        return m_facts.duration;
    return m_missing ? 0 : std::max<int64_t>(m_trimOut - m_trimIn, 0);
}

int64_t CVideoClip::GetFrameCount(int whole) const
{
    if (whole || m_missing)
        return whole ? m_facts.frameCount : 0;
    // The frames shown between the trims.
    const int64_t first = m_facts.FrameAt(m_trimIn);
    // Trim-out is exclusive, hence the - 1. At 25 frames a second, trims of 400000 and 1200000
    // show frames 1 and 2: a count of 2.
    const int64_t end = std::min(m_facts.frameCount, m_facts.FrameAt(m_trimOut - 1) + 1);
    return std::max<int64_t>(end - first, 0);
}

int32_t CVideoClip::SetTrim(int64_t in, int64_t out)
{
    if (m_missing || in < 0 || in >= out || out > m_facts.duration)
        return vidInvalidArg;
    m_trimIn = in;
    m_trimOut = out;
    return vidOk;
}

int64_t CVideoClip::FrameAtSongTime(int64_t t) const
{
    if (m_missing || m_facts.frameCount <= 0)
        return 0;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const int64_t fileTime = std::clamp(t - m_position + m_trimIn, m_trimIn, std::max(m_trimIn, m_trimOut - 1));
    return std::min(m_facts.FrameAt(fileTime), m_facts.frameCount - 1);
}

int64_t CVideoClip::SongTimeOfFrame(int64_t frame) const
{
    return m_position + m_facts.FrameStart(frame) - m_trimIn;
}
