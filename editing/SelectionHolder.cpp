/*
 * Owns the selection of one document and keeps two summaries of it, before and after the latest
 * change. NotifyChanged rebuilds them from the live selection, so it must be called after the
 * selection was altered. OnUpdate runs the other way: it adapts the selection's times and track
 * numbers to a change in the document and sends no hint itself.
 */
#include "editing/SelectionHolder.h"

#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"

namespace {

void CopySummary(SSelectionSummary& to, const SSelectionSummary& from)
{
    to.tracks.RemoveAll();
    for (int i = 0; i < from.tracks.GetCount(); ++i)
        to.tracks.Add(from.tracks.GetAt(i), false);
    to.from = from.from;
    to.thru = from.thru;
}

} // namespace

CSelectionHolder::CSelectionHolder(ISongDocument* document)
    : m_document(document), m_selection(new CTrkEvtSelection(document->GetSong(), document))
{
}

CSelectionHolder::~CSelectionHolder()
{
    delete m_selection;
}

void CSelectionHolder::NotifyChanged(CView* sender)
{
    // Must come before current is cleared below. Both summaries are members reused by the next
    // call, and the views get their address, not a copy.
    CopySummary(m_summaries.previous, m_summaries.current);
    SSelectionSummary& current = m_summaries.current;
    current.tracks.RemoveAll();
    current.from = m_selection->GetFrom();
    current.thru = m_selection->GetThru();
    const CDict<int, CTrack*>& tracks = m_selection->GetSong()->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (m_selection->IsTrackSelected(tracks.GetKeyAt(i), false))
            current.tracks.Add(tracks.GetKeyAt(i), false);
    m_document->NotifyViews(sender, hintSelection, reinterpret_cast<intptr_t>(&m_summaries));
}

void CSelectionHolder::OnUpdate(int hint, intptr_t arg)
{
    switch (hint) {
    case hintTimebase:
        // Two signed 16-bit values share the argument, low half first: 0x00F00078 passes 120, then
        // 240.
        m_selection->RescaleTimes(static_cast<int16_t>(arg & 0xFFFF), static_cast<int16_t>((arg >> 16) & 0xFFFF));
        break;
    case hintTrackLeaving:
        m_selection->DropTrack(static_cast<int>(arg));
        break;
    case hintTracksShifted:
        m_selection->ShiftTrackNumbers(static_cast<int16_t>(arg & 0xFFFF), static_cast<int16_t>((arg >> 16) & 0xFFFF));
        break;
    case hintTracksRemapped:
        if (arg)
            m_selection->RemapTrackNumbers(reinterpret_cast<const int16_t*>(arg));
        break;
    default:
        break;
    }
}
