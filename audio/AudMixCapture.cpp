/*
 * Moves an output's samples through a ring from one producing thread to one consuming thread, and
 * turns the result into two clips. Take advances m_written and Drain advances m_read; both are
 * frame counts that only grow, and their difference is what waits in the ring. Create must succeed
 * first, as it makes the ring and opens the writers. Drain, Write and Finish share the side
 * buffers and the writers without a lock, so they must not run at the same time.
 */
#include "audio/AudMixCapture.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudWaveFile.h"

#include <algorithm>
#include <new>

bool CAudMixCapture::Create(int output, int rate)
{
    m_output = output;
    m_rate = rate > 0 ? rate : 48000;
    try {
        m_ring.reset(new float[static_cast<size_t>(kFrames) * 2]());
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    return m_left.Create(1, m_rate, audFmtFloat) && m_right.Create(1, m_rate, audFmtFloat);
}

void CAudMixCapture::Sides(const float* const* outs, int count, uint32_t f, float& l, float& r) const
{
    l = r = 0.0f;
    if (m_output < 0) {
        // Buffers go in pairs; an odd one at the end is left out.
        for (int side = 0; side + 1 < count; side += 2) {
            l += outs[side][f];
            r += outs[side + 1][f];
        }
    } else if (2 * m_output + 1 < count) {
        // Output 1 plays on buffers 2 and 3. An output beyond the buffers given stays at the zeros
        // set above.
        l = outs[2 * m_output][f];
        r = outs[2 * m_output + 1][f];
    }
}

void CAudMixCapture::Take(const float* const* outs, int count, uint32_t n)
{
    const int64_t w = m_written.load(std::memory_order_relaxed);
    // A block that does not fit is dropped whole: with 131000 frames waiting, 72 are free and a
    // block of 128 is refused. The acquire makes sure Drain has finished copying the slots about
    // to be reused.
    if (kFrames - (w - m_read.load(std::memory_order_acquire)) < n) {
        m_overrun.store(true, std::memory_order_relaxed);
        return;
    }
    for (uint32_t f = 0; f < n; ++f) {
        // kFrames is a power of two, so the mask wraps the count: frame 131073 lands in slot 1.
        const size_t at = static_cast<size_t>(((w + f) & (kFrames - 1)) * 2);
        Sides(outs, count, f, m_ring[at], m_ring[at + 1]);
    }
    // Published only after the samples are in place, so Drain never reads a slot half filled.
    m_written.store(w + n, std::memory_order_release);
}

void CAudMixCapture::Drain()
{
    const int64_t r = m_read.load(std::memory_order_relaxed);
    const int64_t n = m_written.load(std::memory_order_acquire) - r;
    if (n <= 0)
        return;
    try {
        m_l.resize(static_cast<size_t>(n));
        m_r.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        Fail();
        // The frames are given up so the ring has room again; the failure is already recorded.
        m_read.store(r + n, std::memory_order_release);
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(((r + i) & (kFrames - 1)) * 2);
        m_l[static_cast<size_t>(i)] = m_ring[at];
        m_r[static_cast<size_t>(i)] = m_ring[at + 1];
    }
    // The samples are copied out by now, so the room is returned before the slower file writes.
    m_read.store(r + n, std::memory_order_release);
    if (!m_failed && !(m_left.Write(m_l.data(), n) && m_right.Write(m_r.data(), n)))
        Fail();
    m_frames += n;
}

void CAudMixCapture::Fail()
{
    // Only the first failure is kept; later ones would hide its cause.
    if (!m_failed)
        m_error.error = AudGetLastError(&m_error.code, &m_error.result);
    m_failed = true;
}

void CAudMixCapture::Write(const float* const* outs, int count, uint32_t n)
{
    m_l.resize(n);
    m_r.resize(n);
    for (uint32_t f = 0; f < n; ++f) {
        float l, r;
        Sides(outs, count, f, l, r);
        m_l[f] = l;
        m_r[f] = r;
    }
    if (!m_failed && !(m_left.Write(m_l.data(), n) && m_right.Write(m_r.data(), n)))
        Fail();
    m_frames += n;
}

bool CAudMixCapture::Finish(CAudEvent** left, CAudEvent** right)
{
    *left = *right = nullptr;
    // Fetches what is still in the ring. The checks follow it because this last write can fail
    // too.
    Drain();
    if (m_overrun.load()) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    if (m_failed) {
        AudSetLastError(m_error.error, m_error.code, m_error.result);
        return false;
    }
    CAudEvent* sides[2] = {CAudEvent::Create(), CAudEvent::Create()};
    if (!sides[0] || !sides[1]) {
        CAudEvent::Destroy(sides[0]);
        CAudEvent::Destroy(sides[1]);
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    // Nothing captured: two empty clips and no files (the writers remove theirs).
    if (m_frames > 0) {
        CAudStore::CWriter* writers[2] = {&m_left, &m_right};
        for (int j = 0; j < 2; ++j) {
            AudStoreFilePtr file = writers[j]->Commit();
            if (!file) {
                // The left side already in place belongs to nothing now.
                CAudEvent::DestroyWithStoreFiles(sides[0]);
                CAudEvent::Destroy(sides[1]);
                return false;
            }
            sides[j]->SetMaterial(
                std::make_shared<const CAudMaterial>(1, m_rate, std::vector<SAudSegment>{{file, -1, 0, m_frames}}));
        }
    }
    *left = sides[0];
    *right = sides[1];
    return true;
}
