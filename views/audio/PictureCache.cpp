#include "views/audio/PictureCache.h"

#include "audio/AudEvent.h"
#include "audio/WavePictureSource.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

namespace {

std::set<CPictureCache*>& AllCaches()
{
    static std::set<CPictureCache*> caches;
    return caches;
}

} // namespace

CPictureCache::CPictureCache(int screenWidth) : m_screenWidth(std::max(1, screenWidth))
{
    AllCaches().insert(this);
}

CPictureCache::~CPictureCache()
{
    AllCaches().erase(this);
}

bool CPictureCache::Allocate()
{
    if (!m_slots.empty())
        return false;
    try {
        std::vector<Slot> fresh(kSlots + 1);
        for (Slot& s : fresh)
            s.columns.assign(2 * static_cast<size_t>(m_screenWidth + 1), 0);
        m_slots = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CPictureCache::Free()
{
    m_slots.clear();
}

void CPictureCache::Clear()
{
    for (Slot& s : m_slots) {
        s.id = 0;
        s.refCount = 0;
        s.material.reset();
    }
}

void CPictureCache::ClearAll()
{
    for (CPictureCache* cache : AllCaches())
        cache->Clear();
}

bool CPictureCache::Shows(const Slot& slot, const CAudEvent* event)
{
    if (slot.id != event->GetId() || slot.wave != event->GetWaveDataSource().get() ||
        slot.offset != event->GetMaterialOffset() || slot.duration != event->GetDuration())
        return false;
    const AudMaterialPtr& now = event->GetMaterial();
    // A picture of audio since freed is never taken for audio made at the same address.
    return now ? slot.material.lock() == now : !slot.hadMaterial;
}

void CPictureCache::Remember(Slot& slot, const CAudEvent* event)
{
    slot.id = event->GetId();
    slot.material = event->GetMaterial();
    slot.hadMaterial = event->GetMaterial() != nullptr;
    slot.wave = event->GetWaveDataSource().get();
    slot.offset = event->GetMaterialOffset();
    slot.duration = event->GetDuration();
}

int CPictureCache::FindSlot(const CAudEvent* event) const
{
    if (!event || m_slots.empty())
        return -1;
    for (int i = 1; i <= kSlots; ++i)
        if (Shows(m_slots[static_cast<size_t>(i)], event))
            return i;
    return -1;
}

const int32_t* CPictureCache::GetPicture(const CAudEvent* event, int64_t from, int64_t to, int columns, bool* pending)
{
    bool notReady = false;
    if (pending)
        *pending = false;
    IWavePictureSource* source = IWavePictureSource::GetInstalled();
    if (!event || m_slots.empty() || columns <= 0 || to <= from)
        return nullptr;
    const int64_t duration = event->GetDuration();
    if (duration <= 0)
        return nullptr;
    Slot& scratch = m_slots[0];
    // A pixel or more per sample: the raw samples, at most a screen of them.
    if (to - from <= columns) {
        if (to - from > m_screenWidth)
            return nullptr;
        // Both ends are read; the clip's end itself holds its last sample.
        const int64_t last = std::min(to, duration - 1);
        if (from > last || !event->GetWaveDataLong(from, last, scratch.columns.data()))
            return nullptr;
        for (int64_t i = last + 1; i <= to; ++i)
            scratch.columns[static_cast<size_t>(i - from)] = scratch.columns[static_cast<size_t>(last - from)];
        return scratch.columns.data();
    }
    if (!source)
        return nullptr;
    const double wide = static_cast<double>(duration) / m_zoom;
    // A clip wider than a screen at this zoom is never cached: the visible columns only.
    if (m_screenWidth < wide) {
        if (columns > m_screenWidth)
            return nullptr;
        if (!source->GetWavePicture(event, from, to, scratch.columns.data(), columns, &notReady) || notReady) {
            if (pending)
                *pending = notReady;
            return nullptr;
        }
        return scratch.columns.data();
    }
    int index = FindSlot(event);
    if (index < 0) {
        // The clip's own slot first when its audio changed; else an empty one.
        for (int i = 1; i <= kSlots && index < 0; ++i)
            if (m_slots[static_cast<size_t>(i)].id == event->GetId())
                index = i;
        for (int i = 1; i <= kSlots && index < 0; ++i)
            if (m_slots[static_cast<size_t>(i)].id == 0)
                index = i;
        // Full: the picture whose audio the fewest clips share gives way.
        if (index < 0) {
            index = 1;
            for (int i = 2; i <= kSlots; ++i)
                if (m_slots[static_cast<size_t>(i)].refCount < m_slots[static_cast<size_t>(index)].refCount)
                    index = i;
        }
        Slot& slot = m_slots[static_cast<size_t>(index)];
        const int n = std::clamp(static_cast<int>(wide + 1), 1, m_screenWidth);
        // The slot is empty until the new picture is in it: a failed computation leaves no stale one.
        slot.id = 0;
        if (!source->GetWavePicture(event, 0, duration, slot.columns.data(), n, &notReady) || notReady) {
            if (pending)
                *pending = notReady;
            return nullptr;
        }
        Remember(slot, event);
        slot.refCount = source->GetRefCount(event);
    }
    // From a whole column, so that the pairs are read in phase (minimum, maximum).
    const int64_t last = static_cast<int64_t>(m_slots[static_cast<size_t>(index)].columns.size() / 2) - 1;
    const int64_t column = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(from) / m_zoom), 0, last);
    return m_slots[static_cast<size_t>(index)].columns.data() + 2 * column;
}
