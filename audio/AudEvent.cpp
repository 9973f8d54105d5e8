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
