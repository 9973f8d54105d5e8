// Clip list and mixer settings of an audio track.
#include "audio/AudTrack.h"

#include "audio/AudEvent.h"

#include <algorithm>

namespace {
// Keeps a track's clips in a plain list, in the order they were added until Sort is called, next
// to its mixer settings. What depends on time goes through AudioStart, so sorting, duration and
// flattening agree on where a clip begins. Entries hold borrowed event pointers that are
// dereferenced there, so an event has to leave the list before it dies. Controller values sit in
// one dictionary under a packed key, and only the scrub mark and OnController are passed on to the
// advise.
int CtrlKey(int channel, int controller)
{
    // Channel 1, controller 7 gives 1 * 256 + 7 = 263. The masks keep the two fields from running
    // into each other.
    return (channel & 0xFFFF) << 8 | (controller & 0xFF);
}
} // namespace

bool CAudTrack::Add(int64_t position, CAudEvent* event)
{
    if (!event)
        return false;
    try {
        // The vector may throw as it grows; the list is then unchanged and the caller just gets
        // false.
        m_entries.push_back({position, event});
    } catch (...) {
        return false;
    }
    return true;
}

bool CAudTrack::Remove(CAudEvent* event)
{
    // Takes out the first match only; an event added twice stays once.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.event == event; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

bool CAudTrack::Remove(int64_t position, CAudEvent* event)
{
    // The exact position picks the right one of several entries of the same event; without such a
    // match the first entry of the event goes.
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.event == event && e.position == position; });
    if (it == m_entries.end())
        return Remove(event);
    m_entries.erase(it);
    return true;
}

bool CAudTrack::RemoveAt(int i)
{
    if (i < 0 || i >= GetLength())
        return false;
    m_entries.erase(m_entries.begin() + i);
    return true;
}

int64_t CAudTrack::AudioStart(const Entry& e)
{
    // Position 1000, hot spot 200 and anchor 50 begin at 750. The result can be negative near the
    // song's start.
    return e.position - e.event->GetHotSpot() - e.event->GetAnchorPoint();
}

int64_t CAudTrack::GetDuration() const
{
    // Starting from 0 keeps a clip that ends before the song's start from giving a negative
    // duration.
    int64_t end = 0;
    for (const Entry& e : m_entries)
        end = std::max(end, AudioStart(e) + e.event->GetDuration());
    return end;
}

void CAudTrack::Sort()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return AudioStart(a) < AudioStart(b); });
}

std::vector<CAudTrack::Piece> CAudTrack::Flatten(int64_t from, int64_t to) const
{
    // Sorts a copy, so the indices callers use with GetAt and RemoveAt stay valid.
    std::vector<Entry> sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return AudioStart(a) < AudioStart(b); });
    std::vector<Piece> pieces;
    for (size_t i = 0; i < sorted.size(); ++i) {
        int64_t start = std::max(AudioStart(sorted[i]), from);
        int64_t end = std::min(AudioStart(sorted[i]) + sorted[i].event->GetDuration(), to);
        // A clip ends for good where the next one begins: with A over 0..100 and B over 40..60, A
        // gets 0..40, B gets 40..60, and A does not come back at 60.
        if (i + 1 < sorted.size())
            end = std::min(end, AudioStart(sorted[i + 1]));
        // Drops clips outside the range and, of two that begin together, the one listed first.
        if (end > start)
            pieces.push_back({start, end, sorted[i].event});
    }
    return pieces;
}

void CAudTrack::SetScrubAudible(bool audible)
{
    m_scrubAudible = audible;
    if (m_advise)
        m_advise->OnTrackScrubAudible(this, audible);
}

void CAudTrack::OnController(int channel, int controller, int value)
{
    // Stored before the advise is told, so a listener that reads the value back gets the new one.
    SetCurrentCtrlValue(channel, controller, value);
    if (m_advise)
        m_advise->OnTrackController(this, channel, controller, value);
}

void CAudTrack::CopyPropsTo(CAudTrack* other) const
{
    // Copying onto itself would empty the dictionary before it is read.
    if (!other || other == this)
        return;
    other->m_mute = m_mute;
    other->m_archive = m_archive;
    other->m_volume = m_volume;
    other->m_pan = m_pan;
    other->m_velPlus = m_velPlus;
    other->m_output = m_output;
    other->m_auxBuses = m_auxBuses;
    other->m_ctrlValues.RemoveAll();
    for (int i = 0; i < m_ctrlValues.GetCount(); ++i)
        other->m_ctrlValues.SetAt(m_ctrlValues.GetKeyAt(i), m_ctrlValues.GetValueAt(i));
}

bool CAudTrack::GetUseAuxBus(int bus) const
{
    // The range is tested first, since shifting a 32-bit value by 32 or more is undefined.
    return bus >= 0 && bus < 32 && (m_auxBuses >> bus & 1u);
}

void CAudTrack::SetUseAuxBus(int bus, bool use)
{
    if (bus < 0 || bus >= 32)
        return;
    if (use)
        m_auxBuses |= 1u << bus;
    else
        m_auxBuses &= ~(1u << bus);
}

int CAudTrack::GetCurrentCtrlValue(int channel, int controller) const
{
    // Stands as the answer for a pair that was never set.
    int value = -1;
    m_ctrlValues.Lookup(CtrlKey(channel, controller), value);
    return value;
}

bool CAudTrack::SetCurrentCtrlValue(int channel, int controller, int value)
{
    return m_ctrlValues.SetAt(CtrlKey(channel, controller), value);
}
