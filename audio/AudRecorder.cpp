// Recording of the armed inputs (see AudRecorder.h).
#include "audio/AudRecorder.h"

#include "audio/AudChannels.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

// Takes the armed inputs' samples from the process cycle to store files and hands each finished
// take to m_channels as an event. Capture and Skip put samples and start and end marks into each
// input's ring; Drain reads both in step, and Finish commits a take when the next mark is reached.
// The written and read counters pass the data without locks, so one thread at a time may fill a
// ring and one may drain it. After SetRecording(false) a take still needs a Capture or OnPlayStop
// to set its end mark, then a Drain to commit it.
CAudRecorder::CAudRecorder() = default;
CAudRecorder::~CAudRecorder() = default;

void CAudRecorder::SetInputs(int count, int rate)
{
    // The loops over m_count index m_inputs directly, so the count must not pass MaxInputs.
    count = std::clamp(count, 0, MaxInputs);
    m_count.store(count);
    if (rate > 0)
        m_rate = rate;
}

void CAudRecorder::SetFormat(int rate, int format)
{
    if (rate > 0)
        m_rate = rate;
    m_format = format;
}

void CAudRecorder::SetLatency(int frames)
{
    for (Input& in : m_inputs)
        in.latency.store(std::max(frames, 0));
}

void CAudRecorder::SetLatency(int input, int frames)
{
    if (input >= 0 && input < MaxInputs)
        m_inputs[static_cast<size_t>(input)].latency.store(std::max(frames, 0));
}

bool CAudRecorder::SetRecording(bool on)
{
    if (on) {
        // An input's ring is made when it first records (2 MB each, its pages touched here so
        // that the cycle never faults one in), not for every input the server offers at start.
        for (int i = 0; i < m_count.load(); ++i) {
            Input& in = m_inputs[static_cast<size_t>(i)];
            const bool armed = m_channels && m_channels->IsArmedForRecord(i);
            if (armed && !in.ring)
                in.ring.reset(new float[static_cast<size_t>(RingFrames)]());
            // Stored after the ring exists, because Capture writes to the ring as soon as it sees
            // this flag.
            in.armed.store(armed);
        }
        m_pass.store(0);
    }
    m_recording.store(on);
    // Counted up after the changes above, so that the number WaitForCycle waits for stands for the
    // new state.
    m_asked.fetch_add(1);
    return true;
}

bool CAudRecorder::WaitForCycle(int msec) const
{
    const uint32_t asked = m_asked.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    // The signed difference keeps the comparison right when the counters wrap: with asked at 0 and
    // seen at 0xFFFFFFFF it is -1, so the wait goes on.
    while (static_cast<int32_t>(m_seen.load(std::memory_order_acquire) - asked) < 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Reads and clears in one step, so a loss flagged meanwhile by either side is kept for the next
// call.
bool CAudRecorder::TakeLoss() { return m_loss.exchange(false); }

void CAudRecorder::SetPunch(bool on, int64_t in, int64_t out)
{
    m_punchIn.store(in);
    m_punchOut.store(out);
    // An empty or reversed window turns punching off, so recording is then not limited at all.
    m_punch.store(on && out > in);
}

float CAudRecorder::TakePeak(int input)
{
    if (input < 0 || input >= m_count.load())
        return 0;
    return m_inputs[static_cast<size_t>(input)].peak.exchange(0);
}

// ---- the process cycle ----

void CAudRecorder::EndTake(Input& in)
{
    if (!in.inTake)
        return;
    in.inTake = false;
    // The mark counters only count up: their difference is the number of marks waiting, and the
    // remainder by MaxMarks picks the slot.
    const int w = in.markWrite.load(std::memory_order_relaxed);
    if (w - in.markRead.load(std::memory_order_acquire) >= MaxMarks)
        return;  // the disk side is far behind: the take runs on into the next
    // INT64_MIN as the start makes this an end mark; its position is the first ring frame after
    // the take.
    in.marks[static_cast<size_t>(w % MaxMarks)] = {in.written.load(std::memory_order_relaxed), INT64_MIN, 0, 0};
    in.markWrite.store(w + 1, std::memory_order_release);
}

void CAudRecorder::OnPlayStop()
{
    for (int i = 0; i < m_count.load(std::memory_order_relaxed); ++i)
        EndTake(m_inputs[static_cast<size_t>(i)]);
}

void CAudRecorder::OnLoopPass()
{
    // Each pass of a loop is a take of its own.
    OnPlayStop();
    if (m_recording.load(std::memory_order_relaxed))
        m_pass.store(m_pass.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void CAudRecorder::Capture(const float* const* ins, int inCount, uint32_t offset, uint32_t n, int64_t pos, bool late)
{
    const int count = std::min(m_count.load(std::memory_order_relaxed), inCount);
    const bool recording = m_recording.load(std::memory_order_relaxed);
    const bool punch = m_punch.load(std::memory_order_relaxed);
    const int64_t pin = m_punchIn.load(std::memory_order_relaxed), pout = m_punchOut.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        Input& in = m_inputs[static_cast<size_t>(i)];
        // Acquire: an input armed for its first take had its ring made just before.
        if (!recording || !in.armed.load(std::memory_order_acquire)) {
            EndTake(in);
            continue;
        }
        // The frames of [pos, pos + n) inside the punch window.
        int64_t a = pos, b = pos + n;
        // With pos 1000, n 256 and a window of 1100 to 1200, a is 1100 and b is 1200: 100 frames
        // are kept from 100 frames into the input, and the take ends in this cycle because b is
        // below 1256.
        if (punch) {
            a = std::max(a, pin);
            b = std::min(b, pout);
        }
        if (a >= b) {
            EndTake(in);
            continue;
        }
        // A take's frames must follow one another in time; if the window now opens inside this
        // cycle, a new take has to start at a.
        if (in.inTake && a != pos)
            EndTake(in);
        const int64_t w = in.written.load(std::memory_order_relaxed);
        if (!in.inTake) {
            const int mw = in.markWrite.load(std::memory_order_relaxed);
            // Without a start mark the samples would have no place in the song, so this input's
            // cycle is dropped whole.
            if (mw - in.markRead.load(std::memory_order_acquire) >= MaxMarks) {
                m_loss.store(true, std::memory_order_relaxed);
                continue;
            }
            in.marks[static_cast<size_t>(mw % MaxMarks)] = {w, a, m_pass.load(std::memory_order_relaxed),
                                                            in.latency.load(std::memory_order_relaxed)};
            // The start mark is published before the samples it describes; Drain relies on this
            // order.
            in.markWrite.store(mw + 1, std::memory_order_release);
            in.inTake = true;
        }
        // written and read are running totals, masked only when indexing, so their difference is
        // the number of frames still to be drained.
        const int64_t room = RingFrames - (w - in.read.load(std::memory_order_acquire));
        const int64_t k = std::min(b - a, room);
        const float* src = late ? nullptr : ins[i] + offset + (a - pos);
        for (int64_t f = 0; f < k; ++f)
            in.ring[static_cast<size_t>((w + f) & (RingFrames - 1))] = src ? src[f] : 0.0f;
        in.written.store(w + k, std::memory_order_release);
        if (k < b - a) {
            // A full ring drops the rest of the cycle: the take ends there, and the next one
            // begins on its own frame, so that nothing after the loss is misplaced.
            m_loss.store(true, std::memory_order_relaxed);
            EndTake(in);
        } else if (b < pos + n) {
            EndTake(in);
        }
    }
}

void CAudRecorder::Skip(int64_t pos, int64_t n)
{
    const int count = m_count.load(std::memory_order_relaxed);
    const bool punch = m_punch.load(std::memory_order_relaxed);
    int64_t a = pos, b = pos + n;
    if (punch) {
        a = std::max(a, m_punchIn.load(std::memory_order_relaxed));
        b = std::min(b, m_punchOut.load(std::memory_order_relaxed));
    }
    for (int i = 0; i < count; ++i) {
        Input& in = m_inputs[static_cast<size_t>(i)];
        if (!in.inTake)
            continue;
        // The take keeps its place in time: silence stands for the frames that never came. One
        // the ring has no room for ends there; the next take begins on its own frame.
        if (a < b && !FillSilence(in, b - a))
            EndTake(in);
        else if (b < pos + n)
            EndTake(in);
    }
}

// Writes all the frames or none: a gap longer than a quarter of the ring, or than its free room,
// returns false and the caller ends the take.
bool CAudRecorder::FillSilence(Input& in, int64_t frames)
{
    const int64_t w = in.written.load(std::memory_order_relaxed);
    if (frames > RingFrames / 4 || RingFrames - (w - in.read.load(std::memory_order_acquire)) < frames)
        return false;
    for (int64_t f = 0; f < frames; ++f)
        in.ring[static_cast<size_t>((w + f) & (RingFrames - 1))] = 0.0f;
    in.written.store(w + frames, std::memory_order_release);
    return true;
}

void CAudRecorder::Meter(const float* const* ins, int inCount, uint32_t n)
{
    const int count = std::min(m_count.load(std::memory_order_relaxed), inCount);
    for (int i = 0; i < count; ++i) {
        float peak = 0;
        for (uint32_t f = 0; f < n; ++f)
            peak = std::max(peak, std::fabs(ins[i][f]));
        Input& in = m_inputs[static_cast<size_t>(i)];
        if (peak > in.peak.load(std::memory_order_relaxed))
            in.peak.store(peak, std::memory_order_relaxed);
    }
}

// ---- the disk side ----

void CAudRecorder::Finish(int input, Input& in)
{
    if (!in.writer)
        return;
    AudStoreFilePtr file = in.writer->Commit();
    in.writer.reset();
    if (!file) {
        m_loss.store(true);
        return;
    }
    // What an input hands in left the source its capture latency earlier: the take begins that
    // much earlier in the song, and what was heard before the song's start is left out.
    const int64_t start = in.takeStart - in.takeLatency;
    // With takeStart 100 and latency 300, start is -200 and skip 200: a take of 1000 frames
    // becomes an event at 0 that plays 800 frames from file frame 200.
    const int64_t skip = std::max<int64_t>(-start, 0);
    if (in.takeFrames <= skip)
        return;
    CAudEvent* event = CAudEvent::Create();
    if (!event) {
        m_loss.store(true);
        return;
    }
    event->SetMaterial(std::make_shared<CAudMaterial>(1, m_rate, std::vector<SAudSegment>{{file, -1, skip, in.takeFrames - skip}}));
    if (!m_channels) {
        CAudEvent::Destroy(event);
        m_loss.store(true);
    } else if (!m_channels->AddRecordedEvent(input, start + skip, event, in.takePass))
        m_loss.store(true);
}

void CAudRecorder::Drain()
{
    std::vector<double> buffer(4096);
    for (int i = 0; i < m_count.load(); ++i) {
        Input& in = m_inputs[static_cast<size_t>(i)];
        for (;;) {
            // written is read before markWrite. In the other order, a new take's samples could be
            // seen without its start mark and be appended to the take before it.
            const int64_t w = in.written.load(std::memory_order_acquire);
            int64_t r = in.read.load(std::memory_order_relaxed);
            const int mr = in.markRead.load(std::memory_order_relaxed);
            const bool haveMark = mr != in.markWrite.load(std::memory_order_acquire);
            // With no mark waiting, the INT64_MAX position lets the copy below run up to w.
            const Mark mark = haveMark ? in.marks[static_cast<size_t>(mr % MaxMarks)] : Mark{INT64_MAX, 0};
            if (haveMark && mark.at == r) {
                // Any mark closes the open take first, so a start mark also ends a take whose own
                // end mark found no room.
                Finish(i, in);
                if (mark.start != INT64_MIN) {
                    in.writer = std::make_unique<CAudStore::CWriter>();
                    if (!in.writer->Create(1, m_rate, m_format)) {
                        in.writer.reset();
                        m_loss.store(true);
                    }
                    in.takeStart = mark.start;
                    in.takeFrames = 0;
                    in.takePass = mark.pass;
                    in.takeLatency = mark.latency;
                }
                in.markRead.store(mr + 1, std::memory_order_release);
                continue;
            }
            // Stops at the next mark, so that no block written to a file spans two takes.
            const int64_t end = std::min(w, mark.at);
            if (end <= r)
                break;
            const int64_t n = std::min<int64_t>(end - r, static_cast<int64_t>(buffer.size()));
            for (int64_t f = 0; f < n; ++f)
                buffer[static_cast<size_t>(f)] = in.ring[static_cast<size_t>((r + f) & (RingFrames - 1))];
            // Without a writer, or after a failed write, the frames are still consumed but not
            // counted, so the ring keeps emptying for later takes.
            if (in.writer && in.writer->Write(buffer.data(), n))
                in.takeFrames += n;
            else if (in.writer)
                m_loss.store(true);
            // Released only after the copy, since Capture may overwrite these frames as soon as it
            // sees the new value.
            in.read.store(r + n, std::memory_order_release);
        }
    }
}
