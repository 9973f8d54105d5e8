// Creation, copying and settings of the engine's audio clips.
#include "audio/AudEvent.h"

#include <new>

CAudEvent* CAudEvent::Create()
{
    return new (std::nothrow) CAudEvent;
}

void CAudEvent::Destroy(CAudEvent* event)
{
    delete event;
}

CAudEvent* CAudEvent::CreateClone() const
{
    CAudEvent* copy = new (std::nothrow) CAudEvent(*this);
    return copy;
}

void CAudEvent::SetVolume(int volume)
{
    m_volume = volume < 0 ? 0 : volume > MaxVolume ? MaxVolume : volume;
}

bool CAudEvent::Delete(int64_t first, int64_t end)
{
    if (first < 0 || end > m_duration || end < first)
        return false;
    if (first == end)
        return true;
    if (first == 0) {
        m_offset += end;
        m_duration -= end;
        return true;
    }
    if (end == m_duration) {
        m_duration = first;
        return true;
    }
    return false;
}

bool CAudEvent::GetWaveDataLong(int64_t first, int64_t last, int32_t* buffer) const
{
    if (!m_wave || !buffer || first < 0 || last < first || last >= m_duration)
        return false;
    return m_wave->Read(first + m_offset, last + m_offset, buffer);
}
