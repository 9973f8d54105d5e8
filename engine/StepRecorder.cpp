/*
 * Turns incoming MIDI messages into events of one clip, all placed at the current step time, and
 * moves that time on when the last held key is released. SetParams supplies the times, length and
 * velocity that OnShortMsg and OnLongMsg use. KeyUp ends the step and tells the window callback
 * with kStepComplete. Append and KeyUp take no lock themselves: they are called with m_lock held,
 * and so is the callback.
 */
#include "engine/StepRecorder.h"

#include "song/Event.h"
#include "song/PatchMessages.h"
#include "song/Stream.h"

#include <limits>
#include <utility>

CStepRecorder::CStepRecorder(CStream* clip, PostFn window) : m_clip(clip), m_window(std::move(window)) {}

void CStepRecorder::SetParams(int32_t stepTime, int32_t duration, int velocityOverride, int32_t stepLength)
{
    CCritSecLock lock(m_lock);
    m_stepTime = stepTime;
    m_duration = duration;
    m_velocityOverride = velocityOverride;
    m_stepLength = stepLength;
}

int32_t CStepRecorder::GetStepTime()
{
    CCritSecLock lock(m_lock);
    return m_stepTime;
}

int CStepRecorder::GetHeldKeys()
{
    CCritSecLock lock(m_lock);
    return m_heldKeys;
}

void CStepRecorder::Append(const CEvent& event)
{
    m_clip->AppendEvent(event);
}

void CStepRecorder::KeyUp()
{
    // A key pressed before recording began is released with nothing held: that ends no step, and
    // the count stays at 0 so that the next chord still completes one.
    if (m_heldKeys <= 0)
        return;
    // A chord ends only with its last key: with three keys held, two releases just count down and
    // the third moves the step on.
    if (--m_heldKeys > 0)
        return;
    if (m_stepLength != 0) {
        // Added in 64 bits and capped at the largest int32_t, since a late step time plus the
        // length could overflow. A step length of 0 leaves the time where it is, yet the step is
        // still reported.
        int64_t next = int64_t(m_stepTime) + m_stepLength;
        m_stepTime = next > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(next);
    }
    if (m_window)
        m_window(kStepComplete);
}

void CStepRecorder::OnShortMsg(uint32_t message)
{
    CCritSecLock lock(m_lock);
    if (!m_clip)
        return;
    const int status = int(message & 0xFF);
    // The status is in the lowest byte, the data bytes above it: 0x643C91 is a note-on for channel
    // index 1, key 60, velocity 100.
    const int channel = status & 0x0F;
    const int d1 = int(message >> 8 & 0x7F);
    const int d2 = int(message >> 16 & 0x7F);
    CEvent e;
    switch (status & 0xF0) {
    case 0x90:
        if (d2 > 0) {
            ++m_heldKeys;
            e.Init(CEvent::Note | channel, m_stepTime);
            e.SetKey(d1);
            e.SetVelocity(m_velocityOverride ? m_velocityOverride : d2);
            e.SetDuration(m_duration);
            Append(e);
            return;
        }
        // In MIDI a note-on with velocity 0 is a release, so it goes on to KeyUp.
        [[fallthrough]];
    case 0x80:
        KeyUp();
        return;
    case 0xA0:
        e.Init(CEvent::KeyAft | channel, m_stepTime);
        e.SetData1(d1);
        e.SetData2(d2);
        Append(e);
        return;
    case 0xB0:
        // Controller 123 is All Notes Off, which is not recorded; it leaves the count of held keys
        // as it is.
        if (d1 == 123)
            return;
        e.Init(CEvent::Control | channel, m_stepTime);
        e.SetData1(d1);
        e.SetValue(d2);
        Append(e);
        return;
    case 0xC0:
        e.Init(CEvent::Patch | channel, m_stepTime);
        e.SetPatch(d1);
        ComposePatch(e, *m_clip, m_clip->GetEventCount(), true);
        return;
    case 0xD0:
        e.Init(CEvent::ChanAft | channel, m_stepTime);
        e.SetValue(d1);
        Append(e);
        return;
    case 0xE0:
        e.Init(CEvent::Wheel | channel, m_stepTime);
        e.SetData1(d1);
        e.SetData2(d2);
        Append(e);
        return;
    default:
        return;
    }
}

void CStepRecorder::OnLongMsg(const uint8_t* bytes, uint32_t length)
{
    CCritSecLock lock(m_lock);
    if (!m_clip || !bytes || length == 0)
        return;
    CEvent e;
    e.Init(CEvent::SysxData, m_stepTime);
    e.SetSysxData(bytes, int(length));
    Append(e);
}
