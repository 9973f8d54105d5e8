/*
 * Finds waveform pictures by event pointer and total width, and asks the installed picture source
 * for those it lacks. A request wider than the screen is computed into entry 0 for the drawn part
 * alone; a narrower one fills a kept entry with the entire event and is answered by an offset into
 * it. The pointer returned leads into the entry's own buffer, so a later request that refills the
 * entry changes what it shows.
 */
#include "views/track/ClipPictureCache.h"

#include "audio/AudEvent.h"
#include "audio/WavePictureSource.h"

#include <algorithm>

CClipPictureCache::CClipPictureCache(int screenWidth) : m_screenWidth(std::max(1, screenWidth))
{
    // A column takes two values, so a screen width of 1920 gives 2 * 1921 = 3842 of them.
    for (Entry& e : m_entries)
        e.columns.assign(2 * static_cast<size_t>(m_screenWidth + 1), 0);
}

void CClipPictureCache::Clear()
{
    for (Entry& e : m_entries) {
        e.event = nullptr;
        e.width = 0;
        e.refCount = 0;
    }
}

int CClipPictureCache::FindEntry(const CAudEvent* event, int width) const
{
    for (int i = 1; i <= kEntries; ++i)
        if (m_entries[i].event == event && m_entries[i].width == width)
            return i;
    return -1;
}

const int32_t* CClipPictureCache::GetPicture(const CAudEvent* event, int totalWidth, int64_t firstSample,
                                             int64_t lastSample, int drawnWidth, bool* notReady)
{
    bool pending = false;
    if (notReady)
        *notReady = false;
    IWavePictureSource* source = IWavePictureSource::GetInstalled();
    if (!event || !source || drawnWidth <= 0 || drawnWidth > m_screenWidth || totalWidth <= 0)
        return nullptr;
    const int64_t length = event->GetDuration();
    if (length <= 0)
        return nullptr;
    if (totalWidth > m_screenWidth) {
        Entry& scratch = m_entries[0];
        scratch.event = nullptr;
        if (!source->GetWavePicture(event, firstSample, lastSample, scratch.columns.data(), drawnWidth, &pending) ||
            pending) {
            if (notReady)
                *notReady = pending;
            return nullptr;
        }
        return scratch.columns.data();
    }
    int index = FindEntry(event, totalWidth);
    if (index < 0) {
        for (int i = 1; i <= kEntries && index < 0; ++i)
            if (!m_entries[i].event)
                index = i;
        // With no free entry, the one with the lowest reference count gives way. The count is the
        // one noted when its picture was made, and a tie goes to the lower index.
        if (index < 0) {
            index = 1;
            for (int i = 2; i <= kEntries; ++i)
                if (m_entries[i].refCount < m_entries[index].refCount)
                    index = i;
        }
        Entry& e = m_entries[index];
        // The entry is free until the new picture is in it: a failed computation leaves no stale one.
        e.event = nullptr;
        if (!source->GetWavePicture(event, 0, length, e.columns.data(), totalWidth, &pending) || pending) {
            if (notReady)
                *notReady = pending;
            return nullptr;
        }
        e.event = event;
        e.width = totalWidth;
        e.refCount = source->GetRefCount(event);
    }
    // Columns past the picture's end are never handed out.
    int64_t column = std::clamp<int64_t>(firstSample, 0, length) * totalWidth / length;
    column = std::clamp<int64_t>(column, 0, std::max(0, totalWidth + 1 - drawnWidth));
    // The offset counts pairs: for 44100 samples over 100 columns, sample 22050 falls on column
    // 50, which is 100 values into the buffer.
    return m_entries[index].columns.data() + 2 * column;
}
