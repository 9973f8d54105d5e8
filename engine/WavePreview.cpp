/*
 * Plays one wave file at a time by passing stereo frames from a reader thread to the audio cycle.
 * Play opens the file on the caller's thread, builds a fresh SPlay and starts Feed, which fills
 * the ring; MixInto empties it. The end is told in two steps, fed by the reader and then drained
 * by the cycle, and IsPlaying looks only at the second. The SPlay may be freed only after the
 * cycle has let go of it and the reader is joined, which fixes the order of the steps in Stop.
 */
#include "engine/WavePreview.h"

#include "audio/AudResampler.h"
#include "audio/AudTransport.h"
#include "audio/AudWaveFile.h"
#include "engine/core/SeqRing.h"
#include "platform/sys/SysThread.h"

#include <chrono>
#include <vector>

namespace {

struct SPreviewFrame {
    float left = 0, right = 0;
};

} // namespace

struct CWavePreview::SPlay {
    CSeqRing<SPreviewFrame, 1 << 16> ring;
    std::atomic<bool> stop{false};
    std::atomic<bool> fed{false};     // the reader has pushed the file's last frame
    std::atomic<bool> drained{false}; // the cycle found the ring empty after that
};

CWavePreview::CWavePreview(const CAudTransport& transport) : m_transport(transport) {}

CWavePreview::~CWavePreview()
{
    Stop();
}

void CWavePreview::Feed(SPlay* p, std::unique_ptr<CAudWaveReader> reader, int deviceRate)
{
    SetCurrentThreadName("wave preview");
    const SAudWaveInfo info = reader->GetInfo();
    CAudResampler resampler;
    const bool convert = deviceRate > 0 && deviceRate != info.rate && resampler.Start(2, info.rate, deviceRate);
    constexpr int64_t kBlock = 4096;
    std::vector<double> in(kBlock * info.channels), stereo(kBlock * 2), out;
    bool last = false;
    while (!p->stop.load() && !last) {
        const int64_t got = reader->ReadFrames(in.data(), kBlock);
        // A short block marks the end, so a file of exactly 8192 frames takes three reads (4096,
        // 4096, 0), and the empty one still passes last to the resampler.
        last = got < kBlock;
        // Mono plays on both sides; of more channels the first two play.
        for (int64_t f = 0; f < got; ++f) {
            stereo[2 * f] = in[f * info.channels];
            stereo[2 * f + 1] = in[f * info.channels + (info.channels > 1 ? 1 : 0)];
        }
        out.clear();
        if (convert) {
            if (!resampler.Process(stereo.data(), got, last, out))
                break;
        } else {
            out.assign(stereo.begin(), stereo.begin() + 2 * got);
        }
        // The index moves on only after a successful push, so a full ring delays a frame but never
        // drops it. Testing stop on each try keeps the join in Stop from waiting for room.
        for (size_t i = 0; i + 1 < out.size() && !p->stop.load();) {
            if (p->ring.Push({float(out[i]), float(out[i + 1])}))
                i += 2;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Also reached when resampling fails, so a preview cut short still drains and IsPlaying turns
    // false.
    p->fed.store(true);
}

bool CWavePreview::Play(const std::string& path)
{
    Stop();
    auto reader = std::make_unique<CAudWaveReader>();
    if (!reader->Open(path) || reader->GetInfo().channels < 1)
        return false;
    const int rate = m_transport.GetDeviceRate();
    m_play = std::make_unique<SPlay>();
    if (rate <= 0) {
        // Nothing would ever take the frames.
        m_play->fed.store(true);
        m_play->drained.store(true);
        return true;
    }
    SPlay* p = m_play.get();
    m_reader = std::thread(Feed, p, std::move(reader), rate);
    m_live.store(p);
    return true;
}

void CWavePreview::Stop()
{
    if (!m_play)
        return;
    m_live.store(nullptr);
    // A cycle that took the pointer before it was cleared finishes with it first.
    while (m_inCycle.load())
        std::this_thread::yield();
    m_play->stop.store(true);
    if (m_reader.joinable())
        m_reader.join();
    m_play.reset();
}

bool CWavePreview::IsPlaying() const
{
    return m_play && !m_play->drained.load();
}

void CWavePreview::MixInto(float* const* outs, int outCount, unsigned nframes)
{
    // Counted before the pointer is read: the other way round, Stop could see zero and free the
    // SPlay this cycle had just picked up.
    m_inCycle.fetch_add(1);
    SPlay* p = m_live.load();
    if (p && outCount >= 2) {
        SPreviewFrame frame;
        for (unsigned i = 0; i < nframes; ++i) {
            if (!p->ring.Pop(frame)) {
                if (p->fed.load())
                    p->drained.store(true);
                break;
            }
            outs[0][i] += frame.left;
            outs[1][i] += frame.right;
        }
    }
    m_inCycle.fetch_sub(1);
}
