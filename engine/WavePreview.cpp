#include "engine/WavePreview.h"

#include "audio/AudResampler.h"
#include "audio/AudTransport.h"
#include "engine/CurrentAudio.h"
#include "audio/AudWaveFile.h"
#include "engine/core/SeqRing.h"
#include "platform/sys/SysThread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct SFrame {
    float left = 0, right = 0;
};

struct SPreview {
    CSeqRing<SFrame, 1 << 16> ring;
    std::atomic<bool> stop{false};
    std::atomic<bool> fed{false};     // the reader has pushed the file's last frame
    std::atomic<bool> drained{false}; // the cycle found the ring empty after that
};

// The preview the cycle reads; exchanged only while no cycle can hold it (see Stop).
std::atomic<SPreview*> g_live{nullptr};
std::atomic<int> g_inCycle{0};
std::unique_ptr<SPreview> g_preview;
// A preview that played out keeps its finished thread until the next Play or Stop: at the
// program's exit it is stopped and joined here, since a thread left joinable ends the process.
struct SReaderThread {
    std::thread thread;
    ~SReaderThread()
    {
        g_live.store(nullptr);
        if (g_preview)
            g_preview->stop.store(true);
        if (thread.joinable())
            thread.join();
    }
} g_reader;

void Feed(SPreview* p, std::unique_ptr<CAudWaveReader> reader, int deviceRate)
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
        for (size_t i = 0; i + 1 < out.size() && !p->stop.load();) {
            if (p->ring.Push({float(out[i]), float(out[i + 1])}))
                i += 2;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    p->fed.store(true);
}

} // namespace

bool CWavePreview::Play(const std::string& path)
{
    Stop();
    auto reader = std::make_unique<CAudWaveReader>();
    if (!reader->Open(path) || reader->GetInfo().channels < 1)
        return false;
    const int rate = CurrentAudioTransport().GetDeviceRate();
    g_preview = std::make_unique<SPreview>();
    if (rate <= 0) {
        // Nothing would ever take the frames.
        g_preview->fed.store(true);
        g_preview->drained.store(true);
        return true;
    }
    SPreview* p = g_preview.get();
    g_reader.thread = std::thread(Feed, p, std::move(reader), rate);
    g_live.store(p);
    return true;
}

void CWavePreview::Stop()
{
    if (!g_preview)
        return;
    g_live.store(nullptr);
    // A cycle that took the pointer before it was cleared finishes with it first.
    while (g_inCycle.load())
        std::this_thread::yield();
    g_preview->stop.store(true);
    if (g_reader.thread.joinable())
        g_reader.thread.join();
    g_preview.reset();
}

bool CWavePreview::IsPlaying()
{
    return g_preview && !g_preview->drained.load();
}

void CWavePreview::MixInto(float* const* outs, int outCount, unsigned nframes)
{
    g_inCycle.fetch_add(1);
    SPreview* p = g_live.load();
    if (p && outCount >= 2) {
        SFrame frame;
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
    g_inCycle.fetch_sub(1);
}
