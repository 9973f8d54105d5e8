// The staff view while the song records: the take's notes, read through the recorder's locked
// copy (CRecordedNotes, shared with the piano roll), become a clip of the view's own that the
// layout takes as one more clip of the take's track. The take itself is never read here: it
// grows on the input thread and joins its track only at Stop.
#include "views/staff/StaffView.h"

#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

bool SameEvent(const CEvent& a, const CEvent& b)
{
    return a.GetType() == b.GetType() && a.GetTime() == b.GetTime() && a.GetData1() == b.GetData1() &&
           a.GetData2() == b.GetData2() && a.GetChannel() == b.GetChannel() &&
           (a.GetType() != CEvent::Note || a.GetDuration() == b.GetDuration());
}

} // namespace

bool CStaffView::DropRecordingCopy()
{
    if (!m_takeCopy)
        return false;
    m_layout->SetRecordingClip(nullptr);
    m_painter->recordingClip = nullptr;
    CStream::Destroy(m_takeCopy);
    m_takeCopy = nullptr;
    return true;
}

bool CStaffView::FollowRecording()
{
    CSeq* song = m_layout->GetSong();
    m_recorded.KeepSustain(m_settings->showPedalEvents);
    if (!m_showNotesDuringRecording || !song || !m_recorded.Follow(song, -1))
        return DropRecordingCopy();
    CTrack* track = GetTrackBand(m_recorded.GetTrack()) ? song->GetTrack(m_recorded.GetTrack()) : nullptr;
    if (!track)
        return DropRecordingCopy();
    bool changed = false;
    if (m_takeCopy && m_takeCopy->GetTrack() != track)
        changed = DropRecordingCopy();
    if (!m_takeCopy) {
        m_takeCopy = CStream::Create(track, 256, false);
        if (!m_takeCopy)
            return changed;
        m_layout->SetRecordingClip(m_takeCopy);
        m_painter->recordingClip = m_takeCopy;
    }
    // The copy holds the notes in the reader's order: from the first one this read may have
    // changed on, whatever differs is replaced.
    const auto& notes = m_recorded.Notes();
    int first = static_cast<int>(std::min(m_recorded.FirstChanged(), notes.size()));
    const int count = m_takeCopy->GetEventCount();
    if (count < first)
        first = 0; // a new take (a loop pass): the whole copy again
    int same = first;
    while (same < count && same < static_cast<int>(notes.size())) {
        int32_t time = 0;
        const CEvent* e = m_takeCopy->GetEventPtr(same, &time);
        CEvent shown(*e);
        shown.SetTime(time);
        if (!SameEvent(shown, notes[same].event))
            break;
        ++same;
    }
    if (same == count && same == static_cast<int>(notes.size()))
        return changed;
    if (same < count)
        m_takeCopy->DeleteEvents(same, count - same);
    for (size_t i = same; i < notes.size(); ++i)
        m_takeCopy->AppendEvent(notes[i].event);
    return true;
}
