// The audio transport: play list, disk thread, process-cycle mixing and recording (see
// AudTransport.h).
#include "audio/AudTransport.h"

#include "audio/AudChannels.h"
#include "audio/AudCoreAdvise.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudFxLoop.h"
#include "audio/AudGain.h"
#include "audio/AudInsert.h"
#include "audio/AudMaterial.h"
#include "audio/AudMixCapture.h"
#include "audio/AudProgress.h"
#include "audio/AudRecorder.h"
#include "audio/AudResampler.h"
#include "audio/AudScrub.h"
#include "audio/AudTrack.h"
#include "audio/AutomationTrack.h"
#include "platform/sys/CritSec.h"
#include "platform/sys/SysThread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kRingFrames = int64_t(1) << 15;  // per track, about 0.7 s at 48 kHz
constexpr int64_t kRingMask = kRingFrames - 1;
constexpr int64_t kDiskChunk = 4096;
constexpr int kMaxOutputs = 32;

// A span where one clip plays, with what the disk thread needs to read it: the clip's audio is
// held here, so an edit that replaces it while the list plays frees nothing under the reader.
// The disk thread's conversion of one clip from the document's rate to the device's: a stream
// through libsamplerate that goes on while the reads follow each other and starts afresh at the
// clip frame a read jumps to (a locate, a loop pass).
struct PieceResampler {
    CAudResampler src;
    int64_t outNext = INT64_MIN;   // the clip frame (device rate) the next converted frame is
    int64_t srcNext = 0;           // the clip frame (document rate) to feed next
    std::vector<double> pending;   // converted frames not handed out yet, from frame taken on
    size_t taken = 0;
    std::vector<double> in;
};

struct PlayPiece {
    int64_t start, end;      // samples of the play list (device frames)
    int64_t clipStart;       // where the clip's first frame plays, likewise
    AudMaterialPtr material;
    std::shared_ptr<const IAudWaveData> wave;
    int64_t waveOffset = 0;
    int64_t length = 0;      // the clip's frames at the document's rate
    double gain = 1.0;
    std::shared_ptr<const CAutomationTrack> envelope;  // the clip's volume envelope, a copy
    std::unique_ptr<PieceResampler> resampler;         // when the rates differ
};

// A mixer value that automation moves at its samples. A live controller value from the
// user-interface thread (a console move) takes over at once and lasts until the automation's next
// point; while the control is held (Hold) the automation's points are passed by.
struct AutoValue {
    CAudMixAutomation::Envelope env;
    float base = 0.0f;   // when no point lies before the position
    float cur = 0.0f;    // the cycle's own: the value in force
    size_t cursor = 0;   // the cycle's own: the next point
    std::atomic<float> live{NAN};  // NaN: none waiting
    std::atomic<bool> held{false};  // a console control is touched: its live values rule

    // Takes the envelope with its samples moved to the device's rate.
    void Set(const CAudMixAutomation::Envelope* e, float value, double ratio = 1.0)
    {
        if (e) {
            env = *e;
            if (ratio != 1.0)
                for (auto& point : env)
                    point.sample = std::llround(static_cast<double>(point.sample) * ratio);
        }
        base = cur = value;
    }
    void Reseek(int64_t pos);
    void TakeLive()
    {
        const float v = live.exchange(NAN, std::memory_order_relaxed);
        if (!std::isnan(v))
            cur = v;
    }
    float At(int64_t pos)
    {
        // While held the points passed by are skipped; on release the latest passed one rules.
        if (held.load(std::memory_order_relaxed)) {
            while (cursor < env.size() && env[cursor].sample <= pos)
                ++cursor;
            return cur;
        }
        while (cursor < env.size() && env[cursor].sample <= pos)
            cur = env[cursor++].value;
        return cur;
    }
    void Offer(float v) { live.store(v); }
    void Hold(bool on) { held.store(on); }
};

// A track's send into an aux bus.
struct PlaySend {
    int bus = 0;
    AutoValue level, balance;
};

struct PlayTrack {
    const CAudTrack* track = nullptr;
    int output = 0;
    std::atomic<bool> mute{false};  // changed live by a mute or solo
    std::vector<PlayPiece> pieces;
    AutoValue volume, pan;  // gain; pan as 0..1
    std::vector<std::unique_ptr<PlaySend>> sends;
    std::unique_ptr<float[]> ring;  // stereo frames, written by the disk thread
    std::shared_ptr<IAudInsert> insert;  // its effects, before the fader
};

constexpr int64_t kBlock = 512;  // frames the buses sum at a time
static_assert(kBlock == IAudInsert::MaxFrames);

struct PlayBus {
    int output = 0;
    bool post = true;
    AutoValue sendLevel, sendBalance, returnLevel, returnBalance;
    float sum[kBlock * 2] = {};  // the cycle's own: the sends of one block
    std::shared_ptr<IAudInsert> insert;  // its effects, between send and return
};

struct PlayList {
    std::vector<std::unique_ptr<PlayTrack>> tracks;
    std::vector<std::unique_ptr<PlayBus>> buses;  // by bus number
    std::array<AutoValue, kMaxOutputs * 2> outputGain;  // each output side
    std::array<std::shared_ptr<IAudInsert>, kMaxOutputs> outputInsert;  // after the volume
    int64_t duration = 0;
};

// The value of an envelope at a sample, and the index of the first point after it.
bool ValueAt(const CAudMixAutomation::Envelope& env, int64_t sample, float& value, size_t& next)
{
    auto it = std::upper_bound(env.begin(), env.end(), sample,
                               [](int64_t s, const CAudMixAutomation::Point& p) { return s < p.sample; });
    next = static_cast<size_t>(it - env.begin());
    if (it == env.begin())
        return false;
    value = (it - 1)->value;
    return true;
}

void AutoValue::Reseek(int64_t pos)
{
    float v;
    cur = ValueAt(env, pos, v, cursor) ? v : base;
}

// The pan law at its 128 positions, made once before any cycle: the render looks a track's and a
// send's gains up for every frame.
struct PanTable {
    float left[128], right[128];
    PanTable()
    {
        for (int pan = 0; pan < 128; ++pan) {
            double gl, gr;
            AudPanToGains(pan, &gl, &gr);
            left[pan] = static_cast<float>(gl);
            right[pan] = static_cast<float>(gr);
        }
    }
};
const PanTable kPanTable;

inline void PanGains(float pan, float& l, float& r)
{
    const int at = std::clamp(static_cast<int>(std::lround(pan * 127.0f)), 0, 127);
    l = kPanTable.left[at];
    r = kPanTable.right[at];
}

}  // namespace

struct CAudTransport::State final : public IAudCoreAdvise {
    explicit State(CAudChannels& ch) : channels(ch) { recorder.SetChannels(&ch); }

    // The channels whose counts the ports set, whose armed inputs record and are monitored.
    CAudChannels& channels;
    // ---- the user-interface side ----
    // The disk thread's work, and every change of the list, of what the disk thread reads and of
    // the mixdown captures. The cycle never takes it: it reaches the list through list.
    CMutex lock;
    std::condition_variable wake;         // the disk thread rests on it, with lock
    CAudDocument* doc = nullptr;          // the user-interface thread's
    std::unique_ptr<PlayList> owned GUARDED_BY(lock);  // the list the cycle and the disk thread use
    std::atomic<PlayList*> list{nullptr};
    std::atomic<bool> inCycle{false};
    std::thread disk;                     // the user-interface thread's
    bool diskStop GUARDED_BY(lock) = false;
    // The user-interface thread's, like the rest of this part.
    CAudTimeMaster* master = nullptr;
    uint32_t masterParam = 0;
    CAudTimeAdvise* advise = nullptr;
    uint32_t adviseParam = 0;
    int64_t reportedUnderruns = 0;

    // ---- shared with the cycle ----
    std::atomic<bool> loopOn{false};
    std::atomic<int64_t> loopFrom{0}, loopEnd{0};
    std::atomic<int64_t> startPos{0};     // where the next start plays from
    // The play list's time line is the device's frames: a document at another rate is converted
    // as the disk reads it. Positions, loops and punches the transport is given and gives back
    // stay samples of the document. Written by the user-interface thread under the lock while the
    // list is unpublished: the disk thread reads them under the lock, the cycle while the list is
    // published.
    double ratio = 1.0;                   // device rate / document rate
    int docRate = 0, deviceRate = 0;
    std::atomic<int64_t> startFrames{0};  // startPos on the list's time line
    int64_t loopFromDoc = 0, loopThruDoc = 0;  // the user-interface thread's
    int64_t ToList(int64_t sample) const { return ratio == 1.0 ? sample : std::llround(static_cast<double>(sample) * ratio); }
    int64_t ToDoc(int64_t frame) const { return ratio == 1.0 ? frame : std::llround(static_cast<double>(frame) / ratio); }
    std::atomic<int64_t> position{0};     // the cycle's position, published
    std::atomic<bool> armed{false};       // playback begins with the core's next start
    std::atomic<bool> playing{false};
    std::atomic<int64_t> written{0}, read{0};  // frames through the rings (all tracks in step)
    std::atomic<int64_t> underruns{0};
    std::atomic<int64_t> startFrame{-1};
    std::atomic<int> outputs{0}, inputs{0}, rate{0}, captureLatency{0}, playbackLatency{0};
    std::atomic<int> periodFrames{0};     // the last cycle's length
    std::array<std::atomic<float>, kMaxOutputs * 2> peaks{};
    // Its capture is the cycle's, its Drain the lock holder's (DrainRecorder).
    CAudRecorder recorder;
    CAudScrub scrub;                      // a thread of its own, synchronised inside
    bool scrubbing = false;               // the user-interface thread's
    // Mixdown captures by output + 1 (slot 0 the sum of every output): owned under the lock (the
    // disk thread writes them), taken into by the cycle through live.
    std::array<std::unique_ptr<CAudMixCapture>, kMaxOutputs + 1> captures GUARDED_BY(lock);
    std::array<std::atomic<CAudMixCapture*>, kMaxOutputs + 1> live{};
    // Offline mixdown, the user-interface thread's: the outputs asked for, and what the last render
    // made of them.
    std::array<bool, kMaxOutputs + 1> offlineWanted{};
    std::array<std::unique_ptr<CAudMixCapture>, kMaxOutputs + 1> offlineDone;

    // ---- whoever fills the rings: the disk thread, or PreRoll and FillNow ----
    int64_t diskPos GUARDED_BY(lock) = 0;
    std::vector<double> scratch GUARDED_BY(lock) = std::vector<double>(static_cast<size_t>(kDiskChunk) * 2);
    std::vector<float> chunk GUARDED_BY(lock) = std::vector<float>(static_cast<size_t>(kDiskChunk) * 2);

    // ---- the cycle's own (PreRoll resets skip while the list is unpublished) ----
    int64_t cyclePos = 0;
    uint32_t cycleOffset = 0;             // the frame of the cycle where cyclePos plays
    int64_t skip = 0;                     // frames of the rings that an underrun passed by
    int64_t nextFrame = 0;                // the core's frame the next cycle begins at, while playing

    ~State() { StopDisk(); }

    void EnsureDisk() EXCLUDES(lock)
    {
        if (disk.joinable())
            return;
        {
            CMutexLock g(lock);
            diskStop = false;
        }
        disk = std::thread([this] { DiskLoop(); });
    }
    void StopDisk() EXCLUDES(lock)
    {
        {
            CMutexLock g(lock);
            diskStop = true;
        }
        wake.notify_all();
        if (disk.joinable())
            disk.join();
    }
    // Takes the list away from the cycle; returns once no cycle uses it.
    void Unpublish()
    {
        list.store(nullptr);
        while (inCycle.load())
            std::this_thread::yield();
    }

    int64_t Wrap(int64_t pos) const
    {
        if (loopOn.load(std::memory_order_relaxed)) {
            const int64_t from = loopFrom.load(std::memory_order_relaxed);
            const int64_t end = loopEnd.load(std::memory_order_relaxed);
            if (end > from && pos >= end)
                return from;
        }
        return pos;
    }
    int64_t SpanToLoopEnd(int64_t pos, int64_t n) const
    {
        if (loopOn.load(std::memory_order_relaxed)) {
            const int64_t from = loopFrom.load(std::memory_order_relaxed);
            const int64_t end = loopEnd.load(std::memory_order_relaxed);
            if (end > from && pos < end)
                return std::min(n, end - pos);
        }
        return n;
    }

    // Renders frames [pos, pos + n) of a track into the chunk buffer (stereo).
    // Frames [first, first + count) of a clip at the document's rate into out (interleaved);
    // frames outside the clip and a missing store file read as silence.
    static int ReadSource(const PlayPiece& p, int64_t first, int64_t count, double* out)
    {
        const int channels = p.material ? std::max(p.material->GetChannels(), 1) : 1;
        std::fill(out, out + count * channels, 0.0);
        const int64_t a = std::max<int64_t>(first, 0), b = std::min(first + count, p.length);
        if (a >= b)
            return channels;
        double* at = out + (a - first) * channels;
        if (p.material) {
            if (!p.material->Read(a, b - a, at))
                std::fill(at, at + (b - a) * channels, 0.0);
        } else if (p.wave) {
            std::vector<int32_t> longs(static_cast<size_t>(b - a));
            if (p.wave->Read(a + p.waveOffset, b - 1 + p.waveOffset, longs.data()))
                for (int64_t i = 0; i < b - a; ++i)
                    at[i] = longs[static_cast<size_t>(i)] / 2147483648.0;
        }
        return channels;
    }

    // Frames [first, first + count) of a clip converted to the device's rate.
    int ReadResampled(PlayPiece& p, int64_t first, int64_t count, double* out) REQUIRES(lock)
    {
        if (!p.resampler)
            p.resampler = std::make_unique<PieceResampler>();
        PieceResampler& rs = *p.resampler;
        const int channels = p.material ? std::max(p.material->GetChannels(), 1) : 1;
        if (first != rs.outNext) {
            rs.src.Start(channels, docRate, deviceRate, CAudResampler::Medium);
            rs.srcNext = std::llround(static_cast<double>(first) / ratio);
            rs.outNext = first;
            rs.pending.clear();
            rs.taken = 0;
        }
        constexpr int64_t kFeed = 1024;
        rs.in.resize(static_cast<size_t>(kFeed * channels));
        while (static_cast<int64_t>(rs.pending.size() / channels - rs.taken) < count) {
            ReadSource(p, rs.srcNext, kFeed, rs.in.data());
            if (!rs.src.Process(rs.in.data(), kFeed, false, rs.pending)) {
                std::fill(out, out + count * channels, 0.0);
                rs.outNext = INT64_MIN;
                return channels;
            }
            rs.srcNext += kFeed;
        }
        const auto from = rs.pending.begin() + static_cast<std::ptrdiff_t>(rs.taken * channels);
        std::copy(from, from + count * channels, out);
        rs.taken += static_cast<size_t>(count);
        rs.outNext += count;
        if (rs.taken >= 16384) {
            rs.pending.erase(rs.pending.begin(), rs.pending.begin() + static_cast<std::ptrdiff_t>(rs.taken * channels));
            rs.taken = 0;
        }
        return channels;
    }

    // Renders frames [pos, pos + n) of a track into the chunk buffer (stereo).
    void RenderTrack(PlayTrack& t, int64_t pos, int64_t n) REQUIRES(lock)
    {
        std::fill(chunk.begin(), chunk.begin() + n * 2, 0.0f);
        for (PlayPiece& p : t.pieces) {
            const int64_t a = std::max(pos, p.start), b = std::min(pos + n, p.end);
            if (a >= b)
                continue;
            const int64_t count = b - a, first = a - p.clipStart;
            const int channels = ratio == 1.0 ? ReadSource(p, first, count, scratch.data())
                                              : ReadResampled(p, first, count, scratch.data());
            float* out = chunk.data() + (a - pos) * 2;
            for (int64_t i = 0; i < count; ++i) {
                const double l = scratch[static_cast<size_t>(i * channels)];
                const double r = channels > 1 ? scratch[static_cast<size_t>(i * channels + 1)] : l;
                // The envelope's nodes count clip frames at the document's rate.
                const int64_t at = ratio == 1.0 ? first + i : std::llround(static_cast<double>(first + i) / ratio);
                const double g = p.envelope ? p.gain * p.envelope->GetValueAtSample(at) : p.gain;
                out[i * 2] += static_cast<float>(l * g);
                out[i * 2 + 1] += static_cast<float>(r * g);
            }
        }
    }

    // Fills the rings as far as they have room.
    void Fill(PlayList& pl) REQUIRES(lock)
    {
        for (;;) {
            const int64_t w = written.load(std::memory_order_relaxed);
            const int64_t space = kRingFrames - (w - read.load(std::memory_order_acquire));
            if (space < 256)
                return;
            const int64_t n = SpanToLoopEnd(diskPos, std::min(space, kDiskChunk));
            for (auto& t : pl.tracks) {
                RenderTrack(*t, diskPos, n);
                for (int64_t i = 0; i < n; ++i) {
                    const int64_t at = ((w + i) & kRingMask) * 2;
                    t->ring[static_cast<size_t>(at)] = chunk[static_cast<size_t>(i * 2)];
                    t->ring[static_cast<size_t>(at + 1)] = chunk[static_cast<size_t>(i * 2 + 1)];
                }
            }
            written.store(w + n, std::memory_order_release);
            diskPos = Wrap(diskPos + n);
        }
    }

    // What the recorder's rings hold, written to its takes' store files.
    void DrainRecorder() REQUIRES(lock) { recorder.Drain(); }

    void DiskLoop() EXCLUDES(lock)
    {
        SetCurrentThreadName("audio disk");
        CMutexUniqueLock g(lock);
        while (!diskStop) {
            if (PlayList* pl = owned.get())
                Fill(*pl);
            DrainRecorder();
            bool capturing = false;
            for (auto& capture : captures)
                if (capture) {
                    capture->Drain();
                    capturing = true;
                }
            wake.wait_for(g.Std(), DiskWait(capturing));
        }
    }
    // While something plays, records or captures, the rings are looked at every 4 ms but never
    // more than once a period; otherwise the thread sleeps until it is given work (PreRoll and
    // the pump wake it), with a slow look now and then as a safety net.
    std::chrono::microseconds DiskWait(bool capturing) const
    {
        if (!list.load() && !recorder.IsRecording() && !capturing)
            return std::chrono::milliseconds(250);
        const int frames = periodFrames.load(std::memory_order_relaxed), hz = rate.load();
        const int64_t period = frames > 0 && hz > 0 ? int64_t(frames) * 1000000 / hz : 0;
        return std::chrono::microseconds(std::max<int64_t>(4000, period));
    }

    // ---- the process cycle ----
    void OnCycle(const SAudCycle& c) override
    {
        inCycle.store(true);
        periodFrames.store(static_cast<int>(c.nframes), std::memory_order_relaxed);
        const uint32_t recordAsked = recorder.CycleBegin();
        PlayList* pl = list.load();
        if (c.started && pl && armed.load(std::memory_order_acquire)) {
            armed.store(false, std::memory_order_relaxed);
            cyclePos = startFrames.load(std::memory_order_relaxed);
            startFrame.store(c.frame, std::memory_order_relaxed);
            skip = 0;
            nextFrame = c.frame;
            Reseek(*pl, cyclePos);
            playing.store(true, std::memory_order_release);
            recorder.OnPlayStart();
        }
        if (!c.playing && playing.load(std::memory_order_relaxed)) {
            playing.store(false, std::memory_order_release);
            recorder.OnPlayStop();
        }
        if (playing.load(std::memory_order_relaxed) && pl) {
            // Cycles the device layer missed (a stalled graph) are passed by, as the MIDI of the
            // same frames is: the audio goes on where the song is, not where it stopped.
            if (c.frame > nextFrame)
                SkipFrames(*pl, c.frame - nextFrame);
            // A cycle that began late can be told a frame the server's clock reached meanwhile, and
            // the next cycle the same one again: the frames played already are not played twice
            // (the MIDI sends none of them again either), so the audio stays on the frame clock.
            // A clock that went further back is a new one: the audio goes on from it.
            const int64_t ahead = nextFrame - c.frame;
            const uint32_t lead = ahead > 0 && ahead <= c.nframes ? static_cast<uint32_t>(ahead) : 0;
            nextFrame = c.frame + c.nframes;
            const int64_t from = cyclePos;
            bool wrapped = false;
            uint32_t offset = lead;
            while (offset < c.nframes) {
                const int64_t seg = SpanToLoopEnd(cyclePos, c.nframes - offset);
                cycleOffset = offset;
                Mix(*pl, c, offset, seg);
                recorder.Capture(c.ins, c.inCount, offset, static_cast<uint32_t>(seg), ToDoc(cyclePos), c.insLate);
                offset += static_cast<uint32_t>(seg);
                const int64_t next = Wrap(cyclePos + seg);
                if (next != cyclePos + seg) {
                    Reseek(*pl, next);
                    recorder.OnLoopPass();
                    wrapped = true;
                }
                cyclePos = next;
            }
            position.store(ToDoc(cyclePos), std::memory_order_release);
            // A mix covers what offline renders: it ends where the song's audio ends, however
            // long playback goes on (a loop that wrapped in this cycle keeps it going).
            const int64_t end = ToList(pl->duration);
            const int64_t played = c.nframes - lead;
            const int64_t take = wrapped ? played : std::clamp<int64_t>(end - from, 0, played);
            const float* mixed[kMaxOutputs * 2] = {};
            const int mixedCount = std::min(c.outCount, kMaxOutputs * 2);
            for (int o = 0; o < mixedCount; ++o)
                mixed[o] = c.outs[o] + lead;
            for (auto& slot : live)
                if (CAudMixCapture* capture = slot.load(std::memory_order_acquire); capture && !capture->IsEnded()) {
                    capture->Take(mixed, mixedCount, static_cast<uint32_t>(take));
                    if (!wrapped && from + played >= end)
                        capture->End();
                }
        }
        if (!playing.load(std::memory_order_relaxed) && channels.IsInputMonitorEnabled())
            Monitor(c);
        if (!playing.load(std::memory_order_relaxed))
            scrub.OnCycle(c.outs, c.outCount, c.nframes);
        for (int o = 0; o < c.outCount && o < kMaxOutputs * 2; ++o) {
            float peak = 0;
            for (uint32_t i = 0; i < c.nframes; ++i)
                peak = std::max(peak, std::fabs(c.outs[o][i]));
            if (peak > peaks[static_cast<size_t>(o)].load(std::memory_order_relaxed))
                peaks[static_cast<size_t>(o)].store(peak, std::memory_order_relaxed);
        }
        recorder.Meter(c.ins, c.inCount, c.nframes);
        recorder.CycleEnd(recordAsked);
        inCycle.store(false);
    }

    // Moves the cycle's position on by frames that were never played, across loop wraps as the
    // disk thread read them; the rings' frames of that span are dropped.
    void SkipFrames(PlayList& pl, int64_t frames)
    {
        skip += frames;
        while (frames > 0) {
            const int64_t seg = SpanToLoopEnd(cyclePos, frames);
            frames -= seg;
            recorder.Skip(ToDoc(cyclePos), seg);
            const int64_t next = Wrap(cyclePos + seg);
            if (next != cyclePos + seg) {
                Reseek(pl, next);
                recorder.OnLoopPass();
            }
            cyclePos = next;
        }
    }

    // Input monitoring while stopped: each armed input with an output on both of its sides.
    void Monitor(const SAudCycle& c) const
    {
        for (int i = 0; i < c.inCount && i < CAudRecorder::MaxInputs; ++i) {
            const int o = channels.GetInputMonitorOutput(i);
            if (o < 0 || 2 * o + 1 >= c.outCount)
                continue;
            float* L = c.outs[2 * o];
            float* R = c.outs[2 * o + 1];
            for (uint32_t f = 0; f < c.nframes; ++f) {
                L[f] += c.ins[i][f];
                R[f] += c.ins[i][f];
            }
        }
    }

    static void Reseek(PlayList& pl, int64_t pos)
    {
        for (auto& t : pl.tracks) {
            t->volume.Reseek(pos);
            t->pan.Reseek(pos);
            for (auto& send : t->sends) {
                send->level.Reseek(pos);
                send->balance.Reseek(pos);
            }
        }
        for (auto& bus : pl.buses) {
            bus->sendLevel.Reseek(pos);
            bus->sendBalance.Reseek(pos);
            bus->returnLevel.Reseek(pos);
            bus->returnBalance.Reseek(pos);
        }
        for (AutoValue& g : pl.outputGain)
            g.Reseek(pos);
    }

    void Mix(PlayList& pl, const SAudCycle& c, uint32_t offset, int64_t n)
    {
        if (pl.tracks.empty())
            return;  // nothing to read: no ring can run dry
        const int64_t r = read.load(std::memory_order_relaxed);
        int64_t avail = written.load(std::memory_order_acquire) - r;
        const int64_t dropped = std::min(skip, avail);
        skip -= dropped;
        avail -= dropped;
        const int64_t k = std::min(n, avail);
        if (k < n) {
            underruns.fetch_add(1, std::memory_order_relaxed);
            skip += n - k;
        }
        const int64_t base = r + dropped;
        for (auto& t : pl.tracks) {
            t->volume.TakeLive();
            t->pan.TakeLive();
            for (auto& send : t->sends) {
                send->level.TakeLive();
                send->balance.TakeLive();
            }
        }
        for (auto& bus : pl.buses) {
            bus->sendLevel.TakeLive();
            bus->sendBalance.TakeLive();
            bus->returnLevel.TakeLive();
            bus->returnBalance.TakeLive();
        }
        for (AutoValue& g : pl.outputGain)
            g.TakeLive();
        for (int64_t b0 = 0; b0 < k; b0 += kBlock) {
            const int64_t m = std::min(kBlock, k - b0);
            for (auto& bus : pl.buses)
                std::fill(bus->sum, bus->sum + m * 2, 0.0f);
            for (auto& tp : pl.tracks)
                MixTrack(*tp, pl, c, offset + static_cast<uint32_t>(b0), base + b0, m);
            for (auto& bus : pl.buses)
                MixBus(*bus, c, offset + static_cast<uint32_t>(b0), m);
        }
        // The outputs' own volumes over everything that plays on them.
        for (int o = 0; o < c.outCount && o < kMaxOutputs * 2; ++o) {
            AutoValue& g = pl.outputGain[static_cast<size_t>(o)];
            float* out = c.outs[o] + offset;
            for (int64_t i = 0; i < k; ++i)
                out[i] *= g.At(cyclePos + i);
        }
        for (int o = 0; o < kMaxOutputs && 2 * o + 1 < c.outCount; ++o)
            if (IAudInsert* fx = pl.outputInsert[static_cast<size_t>(o)].get())
                for (int64_t b0 = 0; b0 < k; b0 += kBlock)
                    fx->Process(c.outs[2 * o] + offset + b0, c.outs[2 * o + 1] + offset + b0,
                                static_cast<uint32_t>(std::min(kBlock, k - b0)));
        read.store(base + k, std::memory_order_release);
    }

    // m frames of a track from ring frame at: into its output through its fader and pan, and into
    // the buses it uses through its sends.
    void MixTrack(PlayTrack& t, PlayList& pl, const SAudCycle& c, uint32_t offset, int64_t at, int64_t m)
    {
        const int64_t pos0 = cyclePos + (offset - cycleOffset);
        if (t.mute.load(std::memory_order_relaxed))
            return;
        float* L = nullptr;
        float* R = nullptr;
        if (t.output >= 0 && 2 * t.output + 1 < c.outCount) {
            L = c.outs[2 * t.output] + offset;
            R = c.outs[2 * t.output + 1] + offset;
        }
        float fxL[kBlock], fxR[kBlock];
        if (t.insert) {
            for (int64_t i = 0; i < m; ++i) {
                const int64_t ringAt = ((at + i) & kRingMask) * 2;
                fxL[i] = t.ring[static_cast<size_t>(ringAt)];
                fxR[i] = t.ring[static_cast<size_t>(ringAt + 1)];
            }
            t.insert->Process(fxL, fxR, static_cast<uint32_t>(m));
        }
        for (int64_t i = 0; i < m; ++i) {
            const int64_t pos = pos0 + i;
            const int64_t ringAt = ((at + i) & kRingMask) * 2;
            const float sl = t.insert ? fxL[i] : t.ring[static_cast<size_t>(ringAt)];
            const float sr = t.insert ? fxR[i] : t.ring[static_cast<size_t>(ringAt + 1)];
            const float volume = t.volume.At(pos);
            const float pan = t.pan.At(pos);
            if (L) {
                float gl, gr;
                PanGains(pan, gl, gr);
                L[i] += sl * volume * gl;
                R[i] += sr * volume * gr;
            }
            for (auto& send : t.sends) {
                PlayBus& bus = *pl.buses[static_cast<size_t>(send->bus)];
                const float level = send->level.At(pos);
                const float balance = send->balance.At(pos);
                const float g = bus.post ? level * volume : level;
                float gl, gr;
                PanGains(balance, gl, gr);
                bus.sum[i * 2] += sl * g * gl;
                bus.sum[i * 2 + 1] += sr * g * gr;
            }
        }
    }

    // A bus's sends of m frames through its send level and balance, its effects, and its return
    // on its output.
    void MixBus(PlayBus& bus, const SAudCycle& c, uint32_t offset, int64_t m)
    {
        if (bus.output < 0 || 2 * bus.output + 1 >= c.outCount)
            return;
        const int64_t pos0 = cyclePos + (offset - cycleOffset);
        float* L = c.outs[2 * bus.output] + offset;
        float* R = c.outs[2 * bus.output + 1] + offset;
        float sendL[kBlock], sendR[kBlock];
        for (int64_t i = 0; i < m; ++i) {
            float sgl, sgr;
            PanGains(bus.sendBalance.At(pos0 + i), sgl, sgr);
            const float in = bus.sendLevel.At(pos0 + i);
            sendL[i] = bus.sum[i * 2] * in * sgl;
            sendR[i] = bus.sum[i * 2 + 1] * in * sgr;
        }
        if (bus.insert)
            bus.insert->Process(sendL, sendR, static_cast<uint32_t>(m));
        for (int64_t i = 0; i < m; ++i) {
            float rgl, rgr;
            PanGains(bus.returnBalance.At(pos0 + i), rgl, rgr);
            const float ret = bus.returnLevel.At(pos0 + i);
            L[i] += sendL[i] * ret * rgl;
            R[i] += sendR[i] * ret * rgr;
        }
    }

    // ---- ports ----
    int GetWantedOutputs() const override { return wantedOutputs; }
    int GetWantedInputs() const override { return wantedInputs; }
    void OnPortsReady(int outs, int ins, int sampleRate, int capture, int playback) override
    {
        outputs.store(outs);
        inputs.store(ins);
        rate.store(sampleRate);
        captureLatency.store(capture);
        playbackLatency.store(playback);
        channels.SetCounts(outs, ins);
        recorder.SetInputs(ins, sampleRate);
        recorder.SetLatency(capture);
    }
    int wantedOutputs = 1, wantedInputs = 2;  // the user-interface thread's (the core asks as it opens)
};

namespace {

std::unique_ptr<PlayList> BuildList(CAudDocument& doc, double ratio, IAudInsertSource* source)
{
    auto InsertOf = [source](CAudDocument& d, int point, int number) -> std::shared_ptr<IAudInsert> {
        return source ? source->GetInsert(d, point, number) : nullptr;
    };
    auto frames = [ratio](int64_t sample) {
        return ratio == 1.0 ? sample : std::llround(static_cast<double>(sample) * ratio);
    };
    auto pl = std::make_unique<PlayList>();
    const CAudMixAutomation* mix = doc.GetMixAutomation();
    const auto& tracks = doc.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const int number = tracks.GetKeyAt(i);
        const CAudTrack* track = tracks.GetValueAt(i);
        if (!track || track->GetArchive() || track->GetLength() == 0)
            continue;
        auto t = std::make_unique<PlayTrack>();
        t->track = track;
        t->output = track->GetOutputChannel();
        t->mute.store(track->GetMute());
        // The song's volume and pan, as every play starts with them; a track without one keeps
        // its current controller value (a live move), as a MIDI instrument would.
        auto stored = [&](int value, int controller, int none) {
            const int current = track->GetCurrentCtrlValue(std::max(t->output, 0), controller);
            return value >= 0 ? value : current >= 0 ? current : none;
        };
        t->volume.Set(mix->GetTrackEnvelope(number, CAudMixAutomation::TrackVolume),
                      static_cast<float>(AudMidiVolToGain(stored(track->GetVolume(), 7, 127))), ratio);
        t->pan.Set(mix->GetTrackEnvelope(number, CAudMixAutomation::TrackPan),
                   stored(track->GetPan(), 10, 64) / 127.0f, ratio);
        for (int bus = 0; bus < doc.GetFxLoopCount(); ++bus) {
            const CAudFxLoop* loop = doc.GetFxLoop(bus);
            if (!track->GetUseAuxBus(bus) && !(loop && (loop->GetFlags() & CAudFxLoop::AlwaysOn)))
                continue;
            auto send = std::make_unique<PlaySend>();
            send->bus = bus;
            const int level = track->GetCurrentCtrlValue(bus, 91), balance = track->GetCurrentCtrlValue(bus, 94);
            send->level.Set(mix->GetSendEnvelope(number, bus, CAudMixAutomation::Level),
                            static_cast<float>(AudMidiVolToGain(level >= 0 ? level : 0)), ratio);
            send->balance.Set(mix->GetSendEnvelope(number, bus, CAudMixAutomation::Balance),
                              (balance >= 0 ? balance : 64) / 127.0f, ratio);
            t->sends.push_back(std::move(send));
        }
        // Every clip plays whole: where clips of a track overlap they sound together, so that a
        // crossfade between them is heard as one.
        for (const CAudTrack::Entry& e : track->GetEntries()) {
            const CAudTrack::Piece p{CAudTrack::AudioStart(e), CAudTrack::AudioStart(e) + e.event->GetDuration(), e.event};
            PlayPiece piece;
            piece.start = frames(std::max<int64_t>(p.start, 0));
            piece.end = frames(p.end);
            piece.clipStart = frames(p.start);
            piece.length = p.event->GetDuration();
            piece.material = p.event->GetMaterial();
            piece.wave = p.event->GetWaveDataSource();
            piece.waveOffset = p.event->GetMaterialOffset();
            piece.gain = static_cast<double>(p.event->GetVolume()) / static_cast<int>(CAudEvent::MaxVolume);
            if (const CAutomationTrack* env = p.event->GetAutomationTrack(CAudEvent::VolumeEnvelope))
                piece.envelope = std::make_shared<const CAutomationTrack>(*env);
            if (piece.end > piece.start)
                t->pieces.push_back(std::move(piece));
        }
        pl->duration = std::max(pl->duration, track->GetDuration());
        t->ring.reset(new float[static_cast<size_t>(kRingFrames) * 2]());
        t->insert = InsertOf(doc, IAudInsertSource::TrackInsert, number);
        pl->tracks.push_back(std::move(t));
    }
    auto value = [&](int channel, int controller, int fallback) {
        const int v = doc.GetCurrentCtrlValue(channel, controller);
        return v >= 0 ? v : fallback;
    };
    for (int b = 0; b < doc.GetFxLoopCount(); ++b) {
        auto bus = std::make_unique<PlayBus>();
        const CAudFxLoop* loop = doc.GetFxLoop(b);
        bus->output = loop->GetOutputChannel();
        bus->post = loop->IsPostFader();
        using M = CAudMixAutomation;
        bus->sendLevel.Set(mix->GetLoopEnvelope(b, M::LoopSend, M::Level), static_cast<float>(AudMidiVolToGain(value(b, 95, 127))), ratio);
        bus->sendBalance.Set(mix->GetLoopEnvelope(b, M::LoopSend, M::Balance), value(b, 96, 64) / 127.0f, ratio);
        bus->returnLevel.Set(mix->GetLoopEnvelope(b, M::LoopReturn, M::Level), static_cast<float>(AudMidiVolToGain(value(b, 92, 0))), ratio);
        bus->returnBalance.Set(mix->GetLoopEnvelope(b, M::LoopReturn, M::Balance), value(b, 93, 64) / 127.0f, ratio);
        bus->insert = InsertOf(doc, IAudInsertSource::LoopInsert, b);
        pl->buses.push_back(std::move(bus));
    }
    for (int side = 0; side < kMaxOutputs * 2; ++side) {
        // Output volumes are velocity-law gains on controllers 40..55, two channels an output.
        const int output = side / 2, controller = 40 + output / 8, channel = 2 * (output % 8) + side % 2;
        pl->outputGain[static_cast<size_t>(side)].Set(mix->GetOutputEnvelope(output, side % 2),
                                                      static_cast<float>(AudMidiVelToGain(value(channel, controller, 103))), ratio);
    }
    for (int o = 0; o < kMaxOutputs; ++o)
        pl->outputInsert[static_cast<size_t>(o)] = InsertOf(doc, IAudInsertSource::MasterInsert, o);
    return pl;
}

}  // namespace

CAudTransport::CAudTransport(CAudChannels& channels) : m_channels(channels), m_s(std::make_unique<State>(channels))
{
    channels.m_transport = this;
}

CAudTransport::~CAudTransport()
{
    if (m_channels.m_transport == this)
        m_channels.m_transport = nullptr;
}

IAudCoreAdvise* CAudTransport::GetCoreAdvise() { return m_s.get(); }

void CAudTransport::SetInsertSource(IAudInsertSource* source) { m_insertSource.store(source); }
IAudInsertSource* CAudTransport::GetInsertSource() const { return m_insertSource.load(); }
void CAudTransport::SetProjectAdvise(IAudProjectAdvise* advise) { m_projectAdvise.store(advise); }
IAudProjectAdvise* CAudTransport::GetProjectAdvise() const { return m_projectAdvise.load(); }

void CAudTransport::SetWantedPorts(int stereoOutputs, int monoInputs)
{
    m_s->wantedOutputs = std::clamp(stereoOutputs, 0, kMaxOutputs);
    m_s->wantedInputs = std::clamp(monoInputs, 0, CAudRecorder::MaxInputs);
}

bool CAudTransport::SetPlayDocument(CAudDocument* doc)
{
    State& s = *m_s;
    if (IsPlaying())
        return false;
    s.Unpublish();
    CMutexLock g(s.lock);
    s.owned.reset();
    s.doc = doc;
    if (s.scrubbing) {
        s.scrub.End();
        if (doc)
            s.scrub.Begin(*doc, s.rate.load(), s.startPos.load());
    }
    if (doc) {
        if (doc->GetLoopFrom() >= 0 && doc->GetLoopThru() > doc->GetLoopFrom())
            EnableLoopPlay(doc->GetLoopFrom(), doc->GetLoopThru());
        else
            DisableLoopPlay();
    }
    return true;
}

CAudDocument* CAudTransport::GetPlayDocument() const { return m_s->doc; }

void CAudTransport::SetTimeMaster(CAudTimeMaster* master, uint32_t param)
{
    m_s->master = master;
    m_s->masterParam = param;
}

void CAudTransport::SetTimeAdvise(CAudTimeAdvise* advise, uint32_t param)
{
    m_s->advise = advise;
    m_s->adviseParam = param;
}

void CAudTransport::EnableLoopPlay(int64_t from, int64_t thru)
{
    State& s = *m_s;
    if (from < 0 || thru <= from) {
        DisableLoopPlay();
        return;
    }
    s.loopFromDoc = from;
    s.loopThruDoc = thru;
    s.loopFrom.store(s.ToList(from));
    s.loopEnd.store(s.ToList(thru));
    s.loopOn.store(true);
}

void CAudTransport::DisableLoopPlay() { m_s->loopOn.store(false); }
bool CAudTransport::IsLoopPlayEnabled() const { return m_s->loopOn.load(); }

bool CAudTransport::SetPosition(int64_t sample)
{
    State& s = *m_s;
    if (IsPlaying())
        return false;
    s.startPos.store(std::max<int64_t>(sample, 0));
    s.position.store(std::max<int64_t>(sample, 0));
    if (s.scrub.IsActive())
        s.scrub.SetPosition(sample);
    if (s.advise)
        s.advise->OnAudioTime(sample, s.adviseParam);
    return true;
}

int64_t CAudTransport::GetPosition() const
{
    State& s = *m_s;
    if (s.playing.load())
        return s.position.load();
    return s.scrub.IsActive() ? s.scrub.GetPosition() : s.startPos.load();
}

bool CAudTransport::PreRoll()
{
    State& s = *m_s;
    if (IsPlaying() || !s.doc)
        return false;
    s.armed.store(false);
    s.Unpublish();
    std::unique_ptr<PlayList> pl;
    const int docRate = s.doc->GetSampleRate(), deviceRate = s.rate.load();
    // Without a device layer, or with a rate libsamplerate cannot take, the document's rate.
    const double ratio = docRate > 0 && deviceRate > 0 && docRate != deviceRate && deviceRate <= 256 * docRate
                                 && docRate <= 256 * deviceRate
                             ? static_cast<double>(deviceRate) / docRate : 1.0;
    try {
        pl = BuildList(*s.doc, ratio, GetInsertSource());
    } catch (...) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    s.EnsureDisk();
    {
        // The disk thread may be filling the old list's rings with the old rates until now.
        CMutexLock g(s.lock);
        s.docRate = docRate;
        s.deviceRate = deviceRate;
        s.ratio = ratio;
        s.recorder.SetFormat(s.doc->GetSampleRate(), s.doc->GetBitDepth());
        s.owned = std::move(pl);
        s.written.store(0);
        s.read.store(0);
        s.skip = 0;
        s.startFrames.store(s.ToList(s.startPos.load()));
        s.loopFrom.store(s.ToList(s.loopFromDoc));
        s.loopEnd.store(s.ToList(s.loopThruDoc));
        s.diskPos = s.startFrames.load();
        s.Fill(*s.owned);
        s.list.store(s.owned.get());
    }
    s.wake.notify_all();
    return true;
}

bool CAudTransport::Start()
{
    State& s = *m_s;
    if (!s.list.load())
        return false;
    s.armed.store(true, std::memory_order_release);
    return true;
}

bool CAudTransport::Stop()
{
    State& s = *m_s;
    s.armed.store(false);
    const bool was = s.playing.exchange(false);
    s.Unpublish();
    // No cycle captures any more: the takes end here, and are written whole before the stop returns.
    s.recorder.OnPlayStop();
    if (was)
        s.startPos.store(s.position.load());
    CMutexLock g(s.lock);
    s.DrainRecorder();
    return true;
}

bool CAudTransport::IsPlaying() const { return m_s->playing.load(); }

bool CAudTransport::EnableScrubbing(bool on)
{
    State& s = *m_s;
    if (on && IsPlaying())
        return false;
    s.scrub.End();
    s.scrubbing = on;
    if (on && s.doc && !s.scrub.Begin(*s.doc, s.rate.load(), s.startPos.load())) {
        s.scrubbing = false;
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    return true;
}

bool CAudTransport::IsScrubbing() const { return m_s->scrubbing; }

void CAudTransport::ScrubTo(int64_t sample)
{
    State& s = *m_s;
    if (s.scrub.IsActive())
        s.scrub.ScrubTo(sample);
}

void CAudTransport::OnTrackScrubAudible(const CAudTrack* track, bool audible)
{
    m_s->scrub.OnTrackScrubAudible(track, audible);
}

bool CAudTransport::StartRecord() { return m_s->recorder.SetRecording(true); }
bool CAudTransport::StopRecord()
{
    State& s = *m_s;
    bool ok = s.recorder.SetRecording(false);
    // The takes end with the next cycle that plays: wait for it, then write them whole, so that
    // they are recorded clips when this returns. A server that runs no cycle leaves them open
    // until the transport stops.
    if (s.playing.load())
        s.recorder.WaitForCycle(2000);
    CMutexLock g(s.lock);
    s.DrainRecorder();
    return ok;
}
bool CAudTransport::IsRecordEnabled() const { return m_s->recorder.IsRecording(); }
void CAudTransport::EnableAutoPunch(int64_t in, int64_t out) { m_s->recorder.SetPunch(true, in, out); }
void CAudTransport::DisableAutoPunch() { m_s->recorder.SetPunch(false, 0, 0); }
bool CAudTransport::BeginStartRecord() { return m_s->recorder.SetRecording(true); }

int CAudTransport::PumpData()
{
    State& s = *m_s;
    s.wake.notify_all();
    const int64_t n = s.underruns.load();
    if (n != s.reportedUnderruns) {
        s.reportedUnderruns = n;
        return 0;
    }
    return 1;
}

int64_t CAudTransport::GetUnderrunCount() const { return m_s->underruns.load(); }
int64_t CAudTransport::GetStartFrame() const { return m_s->startFrame.load(); }

void CAudTransport::FillNow()
{
    State& s = *m_s;
    CMutexLock g(s.lock);
    if (s.owned)
        s.Fill(*s.owned);
    s.DrainRecorder();
}

void CAudTransport::LoopBack(int64_t samples)
{
    State& s = *m_s;
    if (!IsPlaying())
        s.startPos.store(std::max<int64_t>(s.startPos.load() - samples, 0));
}

int64_t CAudTransport::GetAudioDuration() const
{
    State& s = *m_s;
    if (!s.doc)
        return 0;
    int64_t end = 0;
    const auto& tracks = s.doc->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (const CAudTrack* t = tracks.GetValueAt(i))
            end = std::max(end, t->GetDuration());
    return end;
}

bool CAudTransport::IsMoreAudioRemaining() const { return GetPosition() < GetAudioDuration(); }

int CAudTransport::GetTracks() const
{
    State& s = *m_s;
    return s.doc ? s.doc->GetTracks().GetCount() : 0;
}

void CAudTransport::SetSmpteFormat(int) {}
void CAudTransport::SetSmpteOffset(int, int, int, int, int) {}

void CAudTransport::OnTrackController(CAudTrack* track, int channel, int controller, int value)
{
    State& s = *m_s;
    if (controller != 7 && controller != 10 && controller != 91 && controller != 94)
        return;
    CMutexLock g(s.lock);
    PlayList* pl = s.owned.get();
    if (!pl)
        return;
    // The move is heard at once; the automation's next point takes over again (Offer).
    for (auto& t : pl->tracks) {
        if (t->track != track)
            continue;
        if (controller == 7)
            t->volume.Offer(static_cast<float>(AudMidiVolToGain(value)));
        else if (controller == 10)
            t->pan.Offer(std::clamp(value, 0, 127) / 127.0f);
        for (auto& send : t->sends) {
            if (send->bus != channel)
                continue;
            if (controller == 91)
                send->level.Offer(static_cast<float>(AudMidiVolToGain(value)));
            else if (controller == 94)
                send->balance.Offer(std::clamp(value, 0, 127) / 127.0f);
        }
    }
}

void CAudTransport::OnTrackMute(const CAudTrack* track, bool mute)
{
    State& s = *m_s;
    s.scrub.OnTrackMute(track, mute);
    CMutexLock g(s.lock);
    if (PlayList* pl = s.owned.get())
        for (auto& t : pl->tracks)
            if (t->track == track)
                t->mute.store(mute);
}

namespace {
AutoValue* ChannelsValue(PlayList& pl, int channel, int controller)
{
    if (controller >= 40 && controller <= 55) {
        const int side = ((controller - 40) * 8 + channel / 2) * 2 + channel % 2;
        return channel >= 0 && side < kMaxOutputs * 2 ? &pl.outputGain[static_cast<size_t>(side)] : nullptr;
    }
    if (channel < 0 || channel >= static_cast<int>(pl.buses.size()))
        return nullptr;
    PlayBus& bus = *pl.buses[static_cast<size_t>(channel)];
    switch (controller) {
    case 95: return &bus.sendLevel;
    case 96: return &bus.sendBalance;
    case 92: return &bus.returnLevel;
    case 93: return &bus.returnBalance;
    default: return nullptr;
    }
}
} // namespace

void CAudTransport::HoldTrackController(const CAudTrack* track, int channel, int controller, bool hold)
{
    State& s = *m_s;
    CMutexLock g(s.lock);
    PlayList* pl = s.owned.get();
    if (!pl)
        return;
    for (auto& t : pl->tracks) {
        if (t->track != track)
            continue;
        if (controller == 7)
            t->volume.Hold(hold);
        else if (controller == 10)
            t->pan.Hold(hold);
        for (auto& send : t->sends)
            if (send->bus == channel && (controller == 91 || controller == 94))
                (controller == 91 ? send->level : send->balance).Hold(hold);
    }
}

void CAudTransport::HoldChannelsController(int channel, int controller, bool hold)
{
    State& s = *m_s;
    CMutexLock g(s.lock);
    if (PlayList* pl = s.owned.get())
        if (AutoValue* v = ChannelsValue(*pl, channel, controller))
            v->Hold(hold);
}

void CAudTransport::OnChannelsController(int channel, int controller, int value)
{
    State& s = *m_s;
    if (s.doc)
        s.doc->SetCurrentCtrlValue(channel, controller, value);
    CMutexLock g(s.lock);
    PlayList* pl = s.owned.get();
    if (!pl)
        return;
    const float gain = static_cast<float>(AudMidiVolToGain(value)), balance = std::clamp(value, 0, 127) / 127.0f;
    if (controller >= 40 && controller <= 55) {
        const int side = ((controller - 40) * 8 + channel / 2) * 2 + channel % 2;
        if (channel >= 0 && side < kMaxOutputs * 2)
            pl->outputGain[static_cast<size_t>(side)].Offer(static_cast<float>(AudMidiVelToGain(value)));
        return;
    }
    if (channel < 0 || channel >= static_cast<int>(pl->buses.size()))
        return;
    PlayBus& bus = *pl->buses[static_cast<size_t>(channel)];
    switch (controller) {
    case 95: bus.sendLevel.Offer(gain); break;
    case 96: bus.sendBalance.Offer(balance); break;
    case 92: bus.returnLevel.Offer(gain); break;
    case 93: bus.returnBalance.Offer(balance); break;
    default: break;
    }
}

int CAudTransport::GetDeviceRate() const { return m_s->rate.load(); }
int CAudTransport::GetCaptureLatency() const { return m_s->captureLatency.load(); }
void CAudTransport::SetCaptureLatency(int input, int frames) { m_s->recorder.SetLatency(input, frames); }
bool CAudTransport::TakeRecordLoss() { return m_s->recorder.TakeLoss(); }

void CAudTransport::Shutdown()
{
    State& s = *m_s;
    s.armed.store(false);
    s.playing.store(false);
    s.scrub.End();
    s.scrubbing = false;
    s.Unpublish();
    s.StopDisk();
    CMutexLock g(s.lock);
    s.owned.reset();
    s.doc = nullptr;
}

// Meters of the outputs' sides and inputs, in dB since the last call.
double CAudTransport::TakeOutputPeakDb(int side)
{
    if (side < 0 || side >= kMaxOutputs * 2)
        return AudGainToDb(0);
    return AudGainToDb(m_s->peaks[static_cast<size_t>(side)].exchange(0.0f));
}

double CAudTransport::TakeInputPeakDb(int input) { return AudGainToDb(m_s->recorder.TakePeak(input)); }

// ---- mixdown ----

namespace {

constexpr uint32_t kOfflinePeriod = 4096;

bool BadMixOutput(int output, int outputs)
{
    if (output >= -1 && output < std::max(outputs, 1) && output < kMaxOutputs)
        return false;
    AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
    return true;
}

// Takes an output's capture from the cycle; returns once no cycle writes into it.
std::unique_ptr<CAudMixCapture> TakeCapture(CAudTransport::State& s, int output)
{
    const size_t slot = static_cast<size_t>(output + 1);
    s.live[slot].store(nullptr);
    while (s.inCycle.load())
        std::this_thread::yield();
    CMutexLock g(s.lock);
    return std::move(s.captures[slot]);
}

} // namespace

bool CAudChannels::IsMixdownSupported() const { return m_transport && m_transport->m_s->rate.load() > 0 && GetOutputCount() > 0; }
bool CAudChannels::IsOfflineMixdownSupported() const { return true; }

bool CAudChannels::EnableMixdown(int output, bool on)
{
    if (BadMixOutput(output, GetOutputCount()))
        return false;
    if (!m_transport)
        return false;
    CAudTransport::State& s = *m_transport->m_s;
    TakeCapture(s, output).reset();
    if (!on)
        return true;
    auto made = std::make_unique<CAudMixCapture>();
    const int rate = s.rate.load() > 0 ? s.rate.load() : s.doc ? s.doc->GetSampleRate() : 0;
    if (!made->Create(output, rate))
        return false;
    CMutexLock g(s.lock);
    const size_t slot = static_cast<size_t>(output + 1);
    s.captures[slot] = std::move(made);
    s.live[slot].store(s.captures[slot].get());
    return true;
}

bool CAudChannels::IsMixdownAtEnd()
{
    if (!m_transport)
        return false;
    CAudTransport::State& s = *m_transport->m_s;
    bool any = false;
    for (auto& slot : s.live)
        if (CAudMixCapture* capture = slot.load(std::memory_order_acquire)) {
            if (!capture->IsEnded())
                return false;
            any = true;
        }
    return any;
}

bool CAudChannels::GetMixdownEvents(int output, CAudEvent** left, CAudEvent** right)
{
    if (!left || !right || !m_transport || BadMixOutput(output, GetOutputCount()))
        return false;
    std::unique_ptr<CAudMixCapture> capture = TakeCapture(*m_transport->m_s, output);
    if (!capture && output == 0)
        capture = TakeCapture(*m_transport->m_s, -1); // the sum of every output comes as output 0's
    *left = *right = nullptr;
    return !capture || capture->Finish(left, right);
}

bool CAudChannels::EnableOfflineMixdown(int output, bool on)
{
    if (BadMixOutput(output, GetOutputCount()))
        return false;
    if (!m_transport)
        return false;
    CAudTransport::State& s = *m_transport->m_s;
    const size_t slot = static_cast<size_t>(output + 1);
    s.offlineWanted[slot] = on;
    s.offlineDone[slot].reset();
    return true;
}

bool CAudChannels::DoOfflineMixdown(CAudDocument* doc)
{
    if (!m_transport)
        return false;
    CAudTransport::State& s = *m_transport->m_s;
    AudSetLastError(AUD_ERR_NONE);
    if (!doc)
        doc = s.doc;
    if (!doc) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    try {
        std::array<std::unique_ptr<CAudMixCapture>, kMaxOutputs + 1> made;
        bool any = false;
        for (size_t slot = 0; slot < made.size(); ++slot) {
            s.offlineDone[slot].reset();
            if (!s.offlineWanted[slot])
                continue;
            made[slot] = std::make_unique<CAudMixCapture>();
            if (!made[slot]->Create(static_cast<int>(slot) - 1, doc->GetSampleRate()))
                return false;
            any = true;
        }
        if (!any)
            return true; // nothing asked for offline (a real-time mix, say)
        // A transport of its own, never published to a device: the play list, its disk reads
        // and the cycle's mix as they run in real time, one period after another.
        auto render = std::make_unique<CAudTransport::State>(*this);
        render->doc = doc;
        std::unique_ptr<PlayList> built = BuildList(*doc, 1.0, m_transport->GetInsertSource());
        PlayList& list = *built;
        {
            // No disk thread runs for it: its lock is this thread's alone, taken as the fills want.
            CMutexLock g(render->lock);
            render->docRate = render->deviceRate = doc->GetSampleRate();
            render->owned = std::move(built);
        }
        render->list.store(&list);
        render->armed.store(true);
        int outputs = std::max(GetOutputCount(), 1);
        for (const auto& t : list.tracks)
            outputs = std::max(outputs, t->output + 1);
        for (const auto& bus : list.buses)
            outputs = std::max(outputs, bus->output + 1);
        outputs = std::min(outputs, kMaxOutputs);
        std::vector<std::vector<float>> sides(static_cast<size_t>(outputs) * 2, std::vector<float>(kOfflinePeriod));
        std::vector<float*> outs;
        for (auto& side : sides)
            outs.push_back(side.data());
        const int64_t total = list.duration;
        CAudProgressScope progress(total, IDS_AUD_PROCESSING);
        for (int64_t at = 0; at < total; at += kOfflinePeriod) {
            if (!progress.Report(at))
                return false;
            const auto n = static_cast<uint32_t>(std::min<int64_t>(kOfflinePeriod, total - at));
            {
                CMutexLock g(render->lock);
                render->Fill(list);
            }
            for (auto& side : sides)
                std::fill(side.begin(), side.begin() + n, 0.0f);
            SAudCycle c;
            c.frame = at;
            c.nframes = n;
            c.playing = true;
            c.started = at == 0;
            c.outs = outs.data();
            c.outCount = static_cast<int>(outs.size());
            render->OnCycle(c);
            for (auto& capture : made)
                if (capture)
                    capture->Write(outs.data(), c.outCount, n);
        }
        for (size_t slot = 0; slot < made.size(); ++slot)
            s.offlineDone[slot] = std::move(made[slot]);
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    return true;
}

bool CAudChannels::GetOfflineMixdownEvents(int output, CAudEvent** left, CAudEvent** right)
{
    if (!left || !right || BadMixOutput(output, GetOutputCount()))
        return false;
    if (!m_transport)
        return false;
    CAudTransport::State& s = *m_transport->m_s;
    const size_t slot = static_cast<size_t>(output + 1);
    std::unique_ptr<CAudMixCapture> capture = std::move(s.offlineDone[slot]);
    s.offlineWanted[slot] = false;
    if (!capture && output == 0) { // the sum of every output comes as output 0's
        capture = std::move(s.offlineDone[0]);
        s.offlineWanted[0] = false;
    }
    *left = *right = nullptr;
    return !capture || capture->Finish(left, right);
}
