/*
 * Keeps an ordered list of owned clips with the index of the active one, and converts that list to
 * and from the bytes of a project chunk. The methods that change the list or a clip's position
 * also raise the change count, by which others notice that what they hold is out of date. Loading
 * first parses and checks the whole chunk, then builds the clips, and only then replaces the
 * track's list, so a rejected chunk changes nothing.
 */
#include "video/VideoTrack.h"

#include "video/VideoResult.h"

#include <algorithm>
#include <cstring>

int CVideoTrack::GetClipCount(int flag) const
{
    if (!flag)
        return static_cast<int>(m_clips.size());
    int n = 0;
    for (const auto& c : m_clips)
        n += c->IsMissing() ? 0 : 1;
    return n;
}

CVideoClip* CVideoTrack::GetClip(int index) const
{
    // An index of -1, as m_active has without an active clip, ends here too, so GetActive gives
    // null on an empty track.
    if (index < 0 || index >= static_cast<int>(m_clips.size()))
        return nullptr;
    return m_clips[static_cast<size_t>(index)].get();
}

int32_t CVideoTrack::AddClip(const std::string& path, CVideoClip** clip)
{
    if (clip)
        *clip = nullptr;
    int32_t result = vidOk;
    std::unique_ptr<CVideoClip> made = CVideoClip::Create(path, result);
    // A missing clip counts as a failure even if the result code says otherwise, so the caller
    // gets a negative value whenever nothing was added.
    if (!made)
        return VideoFailed(result) ? result : vidFail;
    // The track keeps ownership; the pointer handed out is valid until the clip is removed or the
    // list is replaced. Growth of the vector moves only the owning pointers, not the clip.
    if (clip)
        *clip = made.get();
    m_clips.push_back(std::move(made));
    m_active = static_cast<int>(m_clips.size()) - 1;
    Touch();
    return vidOk;
}

int32_t CVideoTrack::RemoveClipAt(int index)
{
    if (!GetClip(index))
        return vidFail;
    m_clips.erase(m_clips.begin() + index);
    // Removing the active clip makes the last remaining one active. Removing one before it shifts
    // the index so that the same clip stays active: with clip 2 active, removing clip 0 leaves
    // m_active at 1.
    if (m_active == index)
        m_active = m_clips.empty() ? -1 : static_cast<int>(m_clips.size()) - 1;
    else if (m_active > index)
        --m_active;
    Touch();
    return vidOk;
}

int32_t CVideoTrack::MoveClip(int index, int64_t position)
{
    CVideoClip* clip = GetClip(index);
    if (!clip)
        return vidFail;
    clip->SetPosition(position);
    Touch();
    return vidOk;
}

void CVideoTrack::RemoveAll()
{
    m_clips.clear();
    m_active = -1;
    Touch();
}

int64_t CVideoTrack::GetDuration() const
{
    const CVideoClip* c = GetActive();
    return c ? c->GetDuration(0) : 0;
}

int64_t CVideoTrack::GetFrameCount() const
{
    const CVideoClip* c = GetActive();
    return c ? c->GetFrameCount(0) : 0;
}

int64_t CVideoTrack::GetEndTime() const
{
    const CVideoClip* c = GetActive();
    // A missing clip has no end either, so it gives 0 in spite of its saved position and trims.
    return c && !c->IsMissing() ? c->GetPosition() + c->GetDuration(0) : 0;
}

namespace {

void PutVideoWord(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    // Lowest byte first: 0x1234 in 4 bytes becomes 34 12 00 00.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian words within the bytes given; any read past them sets failed.
struct VideoChunkReader {
    const uint8_t* at;
    size_t left;
    bool failed = false;
    uint64_t Word(int bytes)
    {
        if (left < static_cast<size_t>(bytes)) {
            // With left at 0 the later reads fail as well and give 0, so a caller may read several
            // words and test failed once after them.
            failed = true;
            left = 0;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(at[i]) << (8 * i);
        at += bytes;
        left -= static_cast<size_t>(bytes);
        return v;
    }
};

constexpr uint32_t kMaxVideoClips = 4096;
constexpr uint32_t kMaxVideoPath = 32768;

}  // namespace

void CVideoTrack::SaveClips(std::vector<uint8_t>& out) const
{
    PutVideoWord(out, m_clips.size(), 4);
    // An empty track is the count alone, with no active index after it; LoadClips reads the index
    // only when the count is above 0.
    if (m_clips.empty())
        return;
    for (const auto& c : m_clips) {
        const std::string& path = c->GetPath();
        PutVideoWord(out, path.size(), 4);
        out.insert(out.end(), path.begin(), path.end());
        int64_t in = 0, outTrim = 0;
        c->GetTrim(in, outTrim);
        PutVideoWord(out, static_cast<uint64_t>(c->GetPosition()), 8);
        PutVideoWord(out, static_cast<uint64_t>(in), 8);
        PutVideoWord(out, static_cast<uint64_t>(outTrim), 8);
    }
    PutVideoWord(out, static_cast<uint32_t>(m_active), 4);
}

int32_t CVideoTrack::LoadClips(const uint8_t* data, size_t size, bool checkFiles)
{
    struct Saved {
        std::string path;
        int64_t position, in, out;
    };
    VideoChunkReader r{data, data ? size : 0};
    const uint32_t count = static_cast<uint32_t>(r.Word(4));
    if (r.failed || count > kMaxVideoClips)
        return vidFail;
    std::vector<Saved> saved;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = static_cast<uint32_t>(r.Word(4));
        // The length is compared with the bytes left before the path is copied, because this copy
        // bypasses Word and its bounds check.
        if (r.failed || length == 0 || length > kMaxVideoPath || length > r.left)
            return vidFail;
        Saved s;
        s.path.assign(reinterpret_cast<const char*>(r.at), length);
        r.at += length;
        r.left -= length;
        if (s.path.find('\0') != std::string::npos)
            return vidFail;
        s.position = static_cast<int64_t>(r.Word(8));
        s.in = static_cast<int64_t>(r.Word(8));
        s.out = static_cast<int64_t>(r.Word(8));
        // One test covers all three words above; the trims must also enclose a non-empty range
        // that starts at 0 or later.
        if (r.failed || s.in < 0 || s.out <= s.in)
            return vidFail;
        saved.push_back(std::move(s));
    }
    int32_t active = -1;
    if (count > 0) {
        active = static_cast<int32_t>(r.Word(4));
        if (r.failed || active < -1 || active >= static_cast<int32_t>(count))
            return vidFail;
    }
    std::vector<std::unique_ptr<CVideoClip>> clips;
    int32_t result = vidOk;
    for (const Saved& s : saved) {
        int32_t opened = vidFail;
        std::unique_ptr<CVideoClip> clip = checkFiles ? CVideoClip::Create(s.path, opened) : nullptr;
        if (clip) {
            // A file that changed since the save keeps what trims still fit it.
            const int64_t d = clip->GetDuration(1);
            // Both trims are cut to the file's present length. Trims of 6 s and 8 s on a file now
            // 5 s long both become 5 s; if SetTrim refuses the pair, the whole clip is used.
            if (clip->SetTrim(std::min(s.in, d), std::min(s.out, d)) < 0)
                clip->SetTrim(0, d);
            clip->SetPosition(s.position);
        } else {
            clip = CVideoClip::CreateMissing(s.path, s.position, s.in, s.out);
            // Without checkFiles no file is opened and each clip is made as missing on purpose, so
            // the result stays vidOk.
            if (checkFiles)
                result = vidMissing;
        }
        clips.push_back(std::move(clip));
    }
    m_clips = std::move(clips);
    m_active = active;
    Touch();
    return result;
}
