#include "video/VideoPrefetch.h"

#include "video/VideoFormat.h"
#include "video/VideoResult.h"
#include "platform/sys/SysThread.h"

#include <algorithm>

namespace {

// What a decoded frame holds: its buffers, which stay with the decoder's pool while kept.
size_t FrameBytes(const AVFrame* f)
{
    size_t bytes = 0;
    for (const AVBufferRef* b : f->buf)
        if (b)
            bytes += b->size;
    return std::max<size_t>(bytes, 1);
}

}  // namespace

void CVideoPrefetch::FrameFreer::operator()(AVFrame* f) const { Ff().av_frame_free(&f); }

CVideoPrefetch::CVideoPrefetch(size_t budget) : m_budget(budget) {}

CVideoPrefetch::~CVideoPrefetch()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    DropKeptLocked();
}

int32_t CVideoPrefetch::Open(const std::string& path)
{
    Close();
    std::lock_guard decoding(m_decoding);
    const int32_t r = m_decoder.Open(path);
    if (VideoFailed(r))
        return r;
    m_facts = m_decoder.Facts();
    m_open = true;
    return vidOk;
}

void CVideoPrefetch::Close()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_end = m_next;
        DropKeptLocked();
    }
    // The frame being decoded ahead is finished first.
    std::lock_guard decoding(m_decoding);
    m_open = false;
    m_facts = VideoFacts{};
}

bool CVideoPrefetch::SetOutputSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

int32_t CVideoPrefetch::Picture(int64_t n, VideoImage& out)
{
    if (!m_open)
        return vidFail;
    n = std::clamp<int64_t>(n, 0, m_facts.frameCount - 1);
    FramePtr frame;
    bool kept = false;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_kept.find(n); it != m_kept.end()) {
            frame.reset(Ff().av_frame_clone(it->second.get()));
            kept = frame != nullptr;
        }
        if (!kept)
            m_end = m_next;   // the decoding ahead stops after its frame: the decoder is wanted here
    }
    if (!kept) {
        std::lock_guard decoding(m_decoding);
        const int32_t r = m_decoder.DecodeFrame(n, false);
        if (VideoFailed(r))
            return r;
        frame.reset(m_decoder.Frame() ? Ff().av_frame_clone(m_decoder.Frame()) : nullptr);
        if (!frame)
            return vidOutOfMemory;
        ++m_decodedWhenAsked;
    }
    const int64_t bytes = static_cast<int64_t>(FrameBytes(frame.get()));
    const int32_t r = m_scaler.Convert(frame.get(), n, m_width, m_height, out);
    {
        std::lock_guard lock(m_mutex);
        if (!kept)
            KeepLocked(n, frame.get());
        // As many frames as the budget holds.
        const int64_t ahead = std::clamp<int64_t>(static_cast<int64_t>(m_budget) / bytes, 1, kAheadFrames);
        const int64_t end = std::min(m_facts.frameCount, n + 1 + ahead);
        // Inside what is being decoded ahead it goes on where it stands; otherwise it starts after
        // this frame, where the decoder stands after decoding it.
        if (!kept || m_next <= n || m_next > end)
            m_next = n + 1;
        m_from = n;
        m_end = end;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
    return r;
}

void CVideoPrefetch::Run()
{
    SetCurrentThreadName("video prefetch");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_next < m_end; });
        if (m_quit)
            return;
        const int64_t k = m_next;
        const uint64_t generation = m_generation;
        lock.unlock();
        {
            std::lock_guard decoding(m_decoding);
            // Asked for something else while waiting for the decoder: the frame is not wanted.
            lock.lock();
            const bool wanted = generation == m_generation && m_next == k && k < m_end;
            lock.unlock();
            const int32_t r = wanted && m_open ? m_decoder.DecodeFrame(k, false) : vidFail;
            lock.lock();
            if (wanted && generation == m_generation && m_next == k) {
                if (VideoFailed(r) || !m_decoder.Frame()) {
                    m_end = k;   // nothing more to decode ahead
                } else {
                    KeepLocked(k, m_decoder.Frame());
                    m_next = k + 1;
                    // Full: what is kept is what the budget holds.
                    if (m_bytes > m_budget)
                        m_end = m_next;
                }
            }
            lock.unlock();
        }
        m_progress.notify_all();
        lock.lock();
    }
}

void CVideoPrefetch::KeepLocked(int64_t n, const AVFrame* frame)
{
    if (m_kept.count(n))
        return;
    FramePtr copy(Ff().av_frame_clone(frame));
    if (!copy)
        return;
    m_bytes += FrameBytes(copy.get());
    m_kept.emplace(n, std::move(copy));
    // The frames behind the one shown go first, the farthest first; then the farthest ahead.
    while (m_bytes > m_budget && m_kept.size() > 1) {
        auto victim = m_kept.begin();
        if (victim->first >= m_from)
            victim = std::prev(m_kept.end());
        if (victim->first == n)
            break;
        m_bytes -= FrameBytes(victim->second.get());
        m_kept.erase(victim);
    }
}

void CVideoPrefetch::DropKeptLocked()
{
    m_kept.clear();
    m_bytes = 0;
}

bool CVideoPrefetch::WaitAhead(int64_t n, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    m_progress.wait_for(lock, limit, [&] { return m_kept.count(n) || m_next >= m_end; });
    return m_kept.count(n) > 0;
}

int CVideoPrefetch::SeekCount() const
{
    std::lock_guard decoding(m_decoding);
    return m_decoder.SeekCount();
}

size_t CVideoPrefetch::KeptFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_kept.size();
}
