// Format, loop, tracks and controller values of the audio engine's document.
#include "audio/AudDocument.h"

#include <algorithm>
#include <new>
#include <utility>

#include "audio/AudTrack.h"

CAudDocument* CAudDocument::Create()
{
    return new (std::nothrow) CAudDocument;
}

// Controller values, bus settings, automation, effects and the advise are not copied either; the
// copy starts with its own defaults for them.
CAudDocument* CAudDocument::CreateCopy() const
{
    CAudDocument* copy = Create();
    if (!copy)
        return nullptr;
    copy->m_sampleRate = m_sampleRate;
    copy->m_rateSet = m_rateSet;
    copy->m_bitDepth = m_bitDepth;
    copy->m_loopFrom = m_loopFrom;
    copy->m_loopThru = m_loopThru;
    copy->m_loopCount = m_loopCount;
    return copy;
}

void CAudDocument::Destroy(CAudDocument* doc)
{
    delete doc;
}

CAudDocument::~CAudDocument()
{
    // Borrowed tracks must leave the dictionary first, or the loop below would delete tracks that
    // belong to another document.
    ReleaseBorrowedTracks();
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        delete m_tracks.GetValueAt(i);
}

// The track must outlive the loan: its owner may delete it only after ReleaseBorrowedTracks or
// DestroyTrack here.
bool CAudDocument::BorrowTrack(int number, CAudTrack* track)
{
    if (!track || GetTrack(number))
        return false;
    try {
        // Listed before it is added, so the dictionary never holds a borrowed track that the
        // destructor would take for its own. A failed Add takes the entry back.
        m_borrowed.push_back(track);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!m_tracks.Add(number, track)) {
        m_borrowed.pop_back();
        return false;
    }
    return true;
}

void CAudDocument::ReleaseBorrowedTracks()
{
    // Searches by pointer, not number, so a track renumbered since it was borrowed is still found.
    // Counting down keeps the index within range as entries go.
    for (CAudTrack* track : m_borrowed)
        for (int i = m_tracks.GetCount() - 1; i >= 0; --i)
            if (m_tracks.GetValueAt(i) == track)
                m_tracks.RemoveKey(m_tracks.GetKeyAt(i));
    m_borrowed.clear();
}

// Tracks, controller values and the number of aux buses stay with each document.
void CAudDocument::SwapPropsWith(CAudDocument* other)
{
    if (!other || other == this)
        return;
    std::swap(m_sampleRate, other->m_sampleRate);
    std::swap(m_rateSet, other->m_rateSet);
    std::swap(m_bitDepth, other->m_bitDepth);
    std::swap(m_loopFrom, other->m_loopFrom);
    std::swap(m_loopThru, other->m_loopThru);
}

CAudTrack* CAudDocument::GetTrack(int number) const
{
    CAudTrack* track = nullptr;
    m_tracks.Lookup(number, track);
    return track;
}

// Returns the existing track when there is one, so repeated calls are harmless and never replace a
// track.
CAudTrack* CAudDocument::SetTrack(int number)
{
    if (CAudTrack* track = GetTrack(number))
        return track;
    CAudTrack* track = new (std::nothrow) CAudTrack;
    if (!track)
        return nullptr;
    if (!m_tracks.Add(number, track)) {
        delete track;
        return nullptr;
    }
    return track;
}

// A borrowed track is only let go, while an owned one is deleted. The effects are not touched
// here; DestroyFxInsert is a separate call.
bool CAudDocument::DestroyTrack(int number)
{
    CAudTrack* track = GetTrack(number);
    if (!track)
        return false;
    m_tracks.RemoveKey(number);
    const auto borrowed = std::find(m_borrowed.begin(), m_borrowed.end(), track);
    if (borrowed != m_borrowed.end())
        m_borrowed.erase(borrowed);
    else
        delete track;
    return true;
}

bool CAudDocument::RenumberTrack(int oldNumber, int newNumber)
{
    CAudTrack* track = GetTrack(oldNumber);
    if (!track || oldNumber == newNumber || GetTrack(newNumber))
        return false;
    // Added under the new number before the old one is removed, so a failed Add leaves the track
    // where it was. A number already in use is refused above, not overwritten.
    if (!m_tracks.Add(newNumber, track))
        return false;
    m_tracks.RemoveKey(oldNumber);
    return true;
}

bool CAudDocument::SwapTrackDocument(int number, CAudDocument* other)
{
    CAudTrack* track = GetTrack(number);
    if (!track || !other || other == this)
        return false;
    // Looked up before SetAt, which overwrites the slot. If SetAt fails, nothing is deleted and
    // this document still holds its track.
    CAudTrack* old = other->GetTrack(number);
    if (!other->m_tracks.SetAt(number, track))
        return false;
    delete old;
    m_tracks.RemoveKey(number);
    return true;
}

int CAudDocument::GetCurrentCtrlValue(int channel, int controller) const
{
    int value = -1;
    // The key is the channel shifted above the controller byte: channel 2, controller 7 gives 2 *
    // 256 + 7 = 519. Only the low 16 bits of the channel and the low 8 of the controller count,
    // and SetCurrentCtrlValue must build the key the same way.
    m_ctrlValues.Lookup((channel & 0xFFFF) << 8 | (controller & 0xFF), value);
    return value;
}

bool CAudDocument::SetCurrentCtrlValue(int channel, int controller, int value)
{
    return m_ctrlValues.SetAt((channel & 0xFFFF) << 8 | (controller & 0xFF), value);
}

CAudFxLoop* CAudDocument::GetFxLoop(int index)
{
    return index >= 0 && index < GetFxLoopCount() ? &m_loops[static_cast<size_t>(index)] : nullptr;
}

void CAudDocument::SetFxLoopCount(int count)
{
    // The buses live in a fixed array of MaxLoops, so the count only decides how many GetFxLoop
    // gives out. Lowering it hides buses without resetting them, and pointers handed out earlier
    // stay valid.
    m_loopCount = std::clamp(count, 0, static_cast<int>(CAudFxLoop::MaxLoops));
}

const CAudFxLoop* CAudDocument::GetFxLoop(int index) const
{
    return index >= 0 && index < GetFxLoopCount() ? &m_loops[static_cast<size_t>(index)] : nullptr;
}
