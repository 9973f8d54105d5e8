// Scrubbing's render thread and cycle (see AudScrub.h).
#include "audio/AudScrub.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudGain.h"
#include "audio/AudMaterial.h"
#include "audio/AudTrack.h"
#include "audio/AudWaveData.h"
#include "audio/AutomationTrack.h"
#include "platform/sys/SysThread.h"

#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace {

constexpr int kScrubOutputs = 32;
// Frame counts are masked with kScrubRing - 1 to find their slot, so frame 4100 lies in slot 4.
constexpr int64_t kScrubRing = 4096;        // a power of two, far beyond the lead
constexpr int64_t kScrubBlock = 128;              // device frames rendered at a time
constexpr long kScrubFeed = 256;                  // document frames the converter takes at a time
// Speed is the distance left divided by this time, so the position slows as it nears its target.
// At 44100, 2646 frames away gives normal speed and 1323 gives half.
constexpr double kGlideSeconds = 0.06;       // the position closes on its target at this pace
// Below kMinSpeed the position counts as standing still and the sound fades out. At 44100 that is
// nearer than about 132 frames.
constexpr double kMaxSpeed = 4.0, kMinSpeed = 0.05;
constexpr double kGrainSeconds = 0.04;       // heard forwards after a jump or a move to where it is
constexpr double kJumpSeconds = 0.25;        // a target further away is jumped to

} // namespace

// One track as it stood when Begin ran. The render thread reads these clips without a lock, so the
// list must not change while it runs; only the two atomic flags do. The track pointer serves to
// find the entry again and is not followed.
struct CAudScrub::Source {
    struct Clip {
        // Start is clipStart held at 0 or later. A clip of 2000 frames with clipStart -500 plays
        // from 0 to 1500, beginning with its frame 500.
        int64_t start = 0, end = 0;  // where the clip plays, in samples of the document
        int64_t clipStart = 0;       // where its first frame plays
        int64_t length = 0;
        AudMaterialPtr material;
        std::shared_ptr<const IAudWaveData> wave;
        int64_t waveOffset = 0;
        double gain = 1.0;
        std::shared_ptr<const CAutomationTrack> envelope;
    };

    const CAudTrack* track = nullptr;
    int output = 0;
    std::atomic<bool> mute{false}, audible{false};
    std::vector<Clip> clips;

    bool Heard() const { return !mute.load(std::memory_order_relaxed) || audible.load(std::memory_order_relaxed); }
};

// What the render thread works with. Once the thread runs, the ring and its two counts are shared
// with the cycle, and the position, fade and converter state belong to the thread alone.
struct CAudScrub::Render {
    const std::vector<std::unique_ptr<Source>>* sources = nullptr;
    int docRate = 44100, deviceRate = 44100;
    int outputs = 1, channels = 2;
    double centreL = 1.0, centreR = 1.0;
    SRC_STATE* src = nullptr;
    std::vector<float> ring;
    // Counts of frames since Begin that only grow: the render thread advances written and the
    // cycle advances read, so their difference is what is buffered.
    std::atomic<int64_t> written{0}, read{0};

    // ---- the render thread's own ----
    double pos = 0, target = 0;
    int64_t grain = 0;         // device frames of the grain still to play
    double gain = 0;           // the fade's level at the end of the last block
    // Clearing this makes the next sounding block reset the converter and feed it afresh from pos.
    bool running = false;      // the converter holds a stream
    int dir = 1;
    // Runs ahead of pos, since the converter takes its input in whole feeds.
    int64_t srcPos = 0;        // the next document frame the converter is fed, in its direction
    uint32_t targetSeen = 0, jumpSeen = 0;
    std::vector<float> feed;
    std::vector<double> mix, clipFrames;
    std::vector<int32_t> longs;
    std::vector<float> block;

    ~Render()
    {
        if (src)
            src_delete(src);
    }

    // libsamplerate calls this whenever it needs input. Backwards, it mixes the frames that end at
    // srcPos and hands them over reversed: from 1000 it mixes 745 to 1000, gives 1000 first and
    // goes on at 744. It always returns a full feed, silent where no clip lies, so the converter
    // sees no end of stream.
    static long Feed(void* data, float** out)
    {
        auto* r = static_cast<Render*>(data);
        r->Mix(r->dir > 0 ? r->srcPos : r->srcPos - kScrubFeed + 1);
        r->feed.resize(static_cast<size_t>(kScrubFeed * r->channels));
        for (long i = 0; i < kScrubFeed; ++i) {
            const long from = r->dir > 0 ? i : kScrubFeed - 1 - i;
            for (int c = 0; c < r->channels; ++c)
                r->feed[static_cast<size_t>(i * r->channels + c)] =
                    static_cast<float>(r->mix[static_cast<size_t>(from * r->channels + c)]);
        }
        r->srcPos += r->dir * kScrubFeed;
        *out = r->feed.data();
        return kScrubFeed;
    }

    // Document frames [first, first + kScrubFeed) of every heard track, summed by output.
    void Mix(int64_t first)
    {
        mix.assign(static_cast<size_t>(kScrubFeed * channels), 0.0);
        const int64_t last = first + kScrubFeed;
        for (const auto& s : *sources) {
            // Read anew for each feed, so a mute changed during the scrub is heard without another
            // Begin.
            if (!s->Heard())
                continue;
            for (const Source::Clip& c : s->clips) {
                // The part of the feed that the clip covers. With first at 1000 and a clip from
                // 1100 to 1200, its frames land at 100 to 199 of the mix.
                const int64_t a = std::max(first, c.start), b = std::min(last, c.end);
                if (a >= b)
                    continue;
                const int clipChannels = ReadClip(c, a - c.clipStart, b - a);
                for (int64_t f = a; f < b; ++f) {
                    const int64_t at = f - c.clipStart;
                    const double g = c.envelope ? c.gain * c.envelope->GetValueAtSample(at) : c.gain;
                    const double* in = clipFrames.data() + (f - a) * clipChannels;
                    // Each output is a pair of channels, so output 1 adds to channels 2 and 3.
                    double* o = mix.data() + (f - first) * channels + 2 * s->output;
                    o[0] += in[0] * g * centreL;
                    // A mono clip feeds both sides; of a clip with more than two channels only the
                    // first two are heard.
                    o[1] += in[clipChannels > 1 ? 1 : 0] * g * centreR;
                }
            }
        }
    }

    // Frames [first, first + count) of a clip into clipFrames; its channels.
    int ReadClip(const Source::Clip& c, int64_t first, int64_t count)
    {
        const int clipChannels = c.material ? std::max(c.material->GetChannels(), 1) : 1;
        // Starts as silence, so frames outside the clip and a wave that cannot be read need no
        // further handling.
        clipFrames.assign(static_cast<size_t>(count * clipChannels), 0.0);
        const int64_t a = std::max<int64_t>(first, 0), b = std::min(first + count, c.length);
        if (a >= b)
            return clipChannels;
        double* at = clipFrames.data() + (a - first) * clipChannels;
        if (c.material) {
            // Cleared again on failure, so that nothing a broken read left behind is heard.
            if (!c.material->Read(a, b - a, at))
                std::fill(at, at + (b - a) * clipChannels, 0.0);
        } else if (c.wave) {
            longs.resize(static_cast<size_t>(b - a));
            // The range is given by its first and last sample, hence b - 1. The 32-bit values are
            // then scaled to a full scale of 1.0.
            if (c.wave->Read(a + c.waveOffset, b - 1 + c.waveOffset, longs.data()))
                for (int64_t i = 0; i < b - a; ++i)
                    at[i] = longs[static_cast<size_t>(i)] / 2147483648.0;
        }
        return clipChannels;
    }

    // The next kScrubBlock frames at the device's rate into block.
    void RenderBlock(CAudScrub& owner)
    {
        // Silence first: when the position stands still, the early return below leaves this block
        // to go into the ring as it is.
        block.assign(static_cast<size_t>(kScrubBlock * channels), 0.0f);
        const double docPerDevice = static_cast<double>(docRate) / deviceRate;
        // The acquire pairs with the release in SetPosition, which stores the position before it
        // raises the count. Several jumps between two blocks come down to the latest. Jumps are
        // taken before targets, so a target seen in the same block is measured from the new
        // position.
        const uint32_t jumps = owner.m_jumpCount.load(std::memory_order_acquire);
        if (jumps != jumpSeen) {
            jumpSeen = jumps;
            // With no distance left the jump itself starts no sound; whatever was sounding fades
            // out over this block.
            pos = target = static_cast<double>(owner.m_jump.load(std::memory_order_relaxed));
            grain = 0;
            running = false;
        }
        const uint32_t targets = owner.m_targetCount.load(std::memory_order_acquire);
        if (targets != targetSeen) {
            targetSeen = targets;
            const double asked = static_cast<double>(owner.m_target.load(std::memory_order_relaxed));
            // Far away, the audio there is heard at once rather than after a rush through
            // everything between; asked where it already is (a click), a grain forwards. A move
            // cancels the grain: the glide plays it.
            const bool far = std::fabs(asked - pos) > kJumpSeconds * docRate;
            // Compared with the last target and not with pos, so asking again for the same sample
            // during a glide also starts a grain.
            const bool same = std::fabs(asked - target) < 1.0;
            target = asked;
            if (far) {
                pos = target;
                running = false;
            }
            // At 48000 a grain is 1920 device frames, or 15 blocks.
            grain = far || same ? std::llround(kGrainSeconds * deviceRate) : 0;
        }
        const double distance = target - pos;
        double speed = distance / (kGlideSeconds * docRate);
        // A grain plays at normal speed only where the glide would be slower; a faster glide keeps
        // its own speed.
        const bool follow = grain > 0 && std::fabs(speed) < 1.0;
        if (follow)
            speed = 1.0;
        speed = std::clamp(speed, -kMaxSpeed, kMaxSpeed);
        const bool audible = std::fabs(speed) >= kMinSpeed;
        // At rest with the fade finished, the converter is left alone, and the next move starts it
        // afresh from pos.
        if (!audible && gain == 0.0) {
            running = false;
            owner.m_heard.store(std::llround(pos), std::memory_order_release);
            return;
        }
        // The ratio below divides by the speed, so it must not be 0. Keeping the direction avoids
        // a converter reset in the middle of the fade.
        if (!audible) // fading out, on in the last direction
            speed = dir * kMinSpeed;
        const int newDir = speed < 0 ? -1 : 1;
        // The converter still holds frames in the old order, so a turn drops them and feeding
        // restarts at pos.
        if (!running || newDir != dir) {
            dir = newDir;
            srcPos = std::llround(pos);
            src_reset(src);
            running = true;
        }
        // Output frames per document frame: 44100 to 48000 at half speed gives about 2.18. The
        // bounds are the ratios libsamplerate accepts.
        const double ratio = std::clamp(1.0 / (docPerDevice * std::fabs(speed)), 1.0 / 256, 256.0);
        const long made = src_callback_read(src, ratio, kScrubBlock, block.data());
        if (made < kScrubBlock)
            std::fill(block.begin() + made * channels, block.end(), 0.0f);
        // A straight ramp across the block that avoids clicks. Its last frame reaches g1 exactly,
        // so one block completes a fade and the test for a gain of 0.0 above holds.
        const double g0 = gain, g1 = audible ? 1.0 : 0.0;
        for (int64_t i = 0; i < kScrubBlock; ++i) {
            const auto g = static_cast<float>(g0 + (g1 - g0) * static_cast<double>(i + 1) / kScrubBlock);
            for (int c = 0; c < channels; ++c)
                block[static_cast<size_t>(i * channels + c)] *= g;
        }
        gain = g1;
        // Moves by the document time the block covers: at normal speed from 44100 to 48000, 117.6
        // frames.
        pos += speed * kScrubBlock * docPerDevice;
        // A grain that runs past the target takes the target along; otherwise the glide would play
        // backwards to it once the grain ended.
        if (follow && pos > target)
            target = pos;
        grain = std::max<int64_t>(grain - kScrubBlock, 0);
        owner.m_heard.store(std::llround(pos), std::memory_order_release);
    }
};

CAudScrub::CAudScrub() = default;

CAudScrub::~CAudScrub() { End(); }

// Starts a scrub from a snapshot of the document's tracks. Everything is built in locals and moved
// into the members only once the converter exists, so a failure returns false with no scrub
// running. The End at the top stops an earlier scrub before its data is replaced.
bool CAudScrub::Begin(const CAudDocument& doc, int deviceRate, int64_t position)
{
    End();
    try {
        auto render = std::make_unique<Render>();
        std::vector<std::unique_ptr<Source>> sources;
        int outputs = 1;
        const auto& tracks = doc.GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            const CAudTrack* track = tracks.GetValueAt(i);
            if (!track || track->GetArchive() || track->GetLength() == 0)
                continue;
            auto s = std::make_unique<Source>();
            s->track = track;
            s->output = std::clamp(track->GetOutputChannel(), 0, kScrubOutputs - 1);
            s->mute.store(track->GetMute());
            s->audible.store(track->GetScrubAudible());
            // Every clip sounds over its whole length, overlapping ones together, as in playback.
            for (const CAudTrack::Entry& e : track->GetEntries()) {
                if (!e.event)
                    continue;
                Source::Clip c;
                c.clipStart = CAudTrack::AudioStart(e);
                c.start = std::max<int64_t>(c.clipStart, 0);
                c.end = c.clipStart + e.event->GetDuration();
                c.length = e.event->GetDuration();
                c.material = e.event->GetMaterial();
                c.wave = e.event->GetWaveDataSource();
                c.waveOffset = e.event->GetMaterialOffset();
                c.gain = static_cast<double>(e.event->GetVolume()) / static_cast<int>(CAudEvent::MaxVolume);
                // A copy of its own, so the render thread does not read an envelope that the
                // document may be changing.
                if (const CAutomationTrack* env = e.event->GetAutomationTrack(CAudEvent::VolumeEnvelope))
                    c.envelope = std::make_shared<const CAutomationTrack>(*env);
                // Drops empty clips and those that end before the song starts: 2000 frames from
                // -3000 give start 0 and end -1000.
                if (c.end > c.start)
                    s->clips.push_back(std::move(c));
            }
            outputs = std::max(outputs, s->output + 1);
            sources.push_back(std::move(s));
        }
        render->docRate = doc.GetSampleRate() > 0 ? doc.GetSampleRate() : CAudDocument::DefaultSampleRate;
        render->deviceRate = deviceRate > 0 ? deviceRate : render->docRate;
        render->outputs = outputs;
        render->channels = 2 * outputs;
        // Every track gets these same gains; its own pan plays no part in scrubbing.
        AudPanToGains(64, &render->centreL, &render->centreR);
        render->ring.assign(static_cast<size_t>(kScrubRing * render->channels), 0.0f);
        int error = 0;
        // The converter keeps this raw pointer. Moving the unique_ptr into m_render later leaves
        // the object where it is, so the pointer stays good.
        render->src = src_callback_new(&Render::Feed, SRC_SINC_FASTEST, render->channels, &error, render.get());
        if (!render->src)
            return false;
        render->pos = render->target = static_cast<double>(std::max<int64_t>(position, 0));
        // Requests made before this Begin count as seen, so the new scrub does not act on them.
        render->targetSeen = m_targetCount.load();
        render->jumpSeen = m_jumpCount.load();
        m_sources = std::move(sources);
        render->sources = &m_sources;
        m_render = std::move(render);
    } catch (const std::bad_alloc&) {
        m_sources.clear();
        m_render.reset();
        return false;
    }
    m_heard.store(std::max<int64_t>(position, 0));
    {
        CMutexLock g(m_lock);
        m_stop = false;
    }
    m_thread = std::thread([this] { RenderLoop(); });
    // Set last, so a cycle that sees it finds the render state and sources complete.
    m_active.store(true, std::memory_order_release);
    return true;
}

void CAudScrub::End()
{
    m_active.store(false, std::memory_order_release);
    while (m_inCycle.load(std::memory_order_acquire))
        std::this_thread::yield();
    {
        // The render thread holds this lock except while it waits, so the flag changes between its
        // passes.
        CMutexLock g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread uses the render state and, through it, the sources, so it must have ended before
    // either is freed.
    if (m_thread.joinable())
        m_thread.join();
    m_render.reset();
    m_sources.clear();
}

// Moves the position without playing what lies between. The value goes in before the count, so
// whoever sees the new count also sees the value. The heard position is stored here too, so it
// moves even when no scrub is running.
void CAudScrub::SetPosition(int64_t sample)
{
    m_jump.store(std::max<int64_t>(sample, 0), std::memory_order_relaxed);
    m_jumpCount.fetch_add(1, std::memory_order_release);
    m_heard.store(std::max<int64_t>(sample, 0), std::memory_order_release);
    m_wake.notify_all();
}

// Leaves the heard position alone: the render thread moves it as it glides or jumps to the target.
// Samples before the start become 0.
void CAudScrub::ScrubTo(int64_t sample)
{
    m_target.store(std::max<int64_t>(sample, 0), std::memory_order_relaxed);
    m_targetCount.fetch_add(1, std::memory_order_release);
    m_wake.notify_all();
}

// Changes what is mixed from the next feed on; frames already converted or in the ring play as
// they were.
void CAudScrub::OnTrackMute(const CAudTrack* track, bool mute)
{
    for (auto& s : m_sources)
        if (s->track == track)
            s->mute.store(mute, std::memory_order_relaxed);
}

void CAudScrub::OnTrackScrubAudible(const CAudTrack* track, bool audible)
{
    for (auto& s : m_sources)
        if (s->track == track)
            s->audible.store(audible, std::memory_order_relaxed);
}

void CAudScrub::RenderLoop()
{
    SetCurrentThreadName("scrub");
    CMutexUniqueLock g(m_lock);
    Render& r = *m_render;
    while (!m_stop) {
        // A couple of periods ahead of the cycle: enough to ride out a late wake, little enough
        // that a move is heard soon.
        const int64_t lead = std::max<int64_t>(2 * m_period.load(std::memory_order_relaxed), 2 * kScrubBlock);
        // With a period of 1024 the lead is 2048 frames, which an empty ring reaches in 16 blocks.
        while (r.written.load(std::memory_order_relaxed) - r.read.load(std::memory_order_acquire) < lead) {
            r.RenderBlock(*this);
            const int64_t w = r.written.load(std::memory_order_relaxed);
            for (int64_t i = 0; i < kScrubBlock; ++i)
                std::copy_n(r.block.data() + i * r.channels, r.channels,
                            r.ring.data() + ((w + i) & (kScrubRing - 1)) * r.channels);
            // Published only after the frames are copied, so the cycle does not read slots still
            // being filled.
            r.written.store(w + kScrubBlock, std::memory_order_release);
        }
        // The cycle takes frames without waking this thread, so the timeout is what keeps the ring
        // filled. Waiting also lets go of the lock, which gives End its chance to set m_stop.
        m_wake.wait_for(g.Std(), std::chrono::milliseconds(1));
    }
}

int64_t CAudScrub::GetBuffered() const
{
    if (!IsActive() || !m_render)
        return 0;
    // The heard position is stored as a block is rendered, so it runs ahead of the cycle's output
    // by about this many device frames.
    return m_render->written.load(std::memory_order_acquire) - m_render->read.load(std::memory_order_acquire);
}

// Adds the buffered frames to what the outputs already hold. When the ring is short the rest of
// the cycle gets nothing from the scrub: with 300 frames buffered and 512 asked, 300 are added.
void CAudScrub::OnCycle(float* const* outs, int outCount, uint32_t nframes)
{
    m_inCycle.store(true, std::memory_order_seq_cst);
    if (!m_active.load(std::memory_order_seq_cst)) {
        m_inCycle.store(false, std::memory_order_release);
        return;
    }
    Render& r = *m_render;
    // Tells the render thread how far ahead it has to keep.
    m_period.store(nframes, std::memory_order_relaxed);
    const int64_t at = r.read.load(std::memory_order_relaxed);
    const int64_t n = std::min<int64_t>(r.written.load(std::memory_order_acquire) - at, nframes);
    // Outputs without a full pair of device channels are left out, yet their frames are used up
    // with the others, as a ring frame holds all outputs.
    for (int o = 0; o < r.outputs && 2 * o + 1 < outCount; ++o) {
        float* L = outs[2 * o];
        float* R = outs[2 * o + 1];
        for (int64_t i = 0; i < n; ++i) {
            const float* frame = r.ring.data() + ((at + i) & (kScrubRing - 1)) * r.channels + 2 * o;
            L[i] += frame[0];
            R[i] += frame[1];
        }
    }
    // Released after the last sample is read, because the render thread may then overwrite those
    // slots.
    r.read.store(at + n, std::memory_order_release);
    m_inCycle.store(false, std::memory_order_release);
}
