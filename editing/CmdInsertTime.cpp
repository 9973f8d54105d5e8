/*
 * Opens a gap of m_offset ticks at m_at. ProposeFor fills the options from the selection, the
 * dialog or SetOption may change them, and Prepare duplicates the clips and maps that Apply is
 * about to edit. Apply first turns amount and units into m_offset, before it changes a map that
 * the conversion reads, then moves events, tempos, meter/key changes and markers in that order, as
 * far as the options ask for them. The clip and marker walks call back into OnStream and OnMarker,
 * which read m_offset, so it must be set before a walk starts.
 */
#include "editing/CmdInsertTime.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "editing/CmdSlide.h"
#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/EditMessages.h"
#include "editing/OptionArguments.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

namespace {

// Whether every track of the song is selected.
bool AllTracksSelected(CSelection* selection)
{
    const CDict<int, CTrack*>& tracks = selection->GetSong()->GetTracks();
    // A song without tracks passes the loop and counts as fully selected.
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (!selection->IsTrackSelected(tracks.GetValueAt(i)->GetNumber(), false))
            return false;
    return true;
}

} // namespace

void CCmdInsertTime::ProposeFor(CSelection* selection)
{
    CSeq* song = selection->GetSong();
    // An edit that concerns the whole song proposes to move markers, meters and tempos too, so
    // they stay aligned with the events. The three options are only switched on here; a narrower
    // selection leaves them as they were.
    if (selection->IsEmpty() || AllTracksSelected(selection)) {
        m_markers.m_value = m_meters.m_value = m_tempos.m_value = 1;
    }
    const int32_t from = selection->GetFrom(), thru = selection->GetThru();
    // Without a time range the proposal is one measure at the current position.
    if (from == thru) {
        m_at.m_value = song->GetNow();
        m_amount.m_value = 1;
        m_units.SetValue(unitsMeasures);
        return;
    }
    m_at.m_value = from;
    // Thru is inclusive, hence the + 1: a selection from 0 to 1919 gives 1920 ticks.
    m_amount.m_value = thru - from + 1;
    m_units.SetValue(unitsTicks);
    const CMeterKeyMap* meters = song->GetMeterKeyMap();
    const int32_t next = thru + 1;
    int measure, beat, tick;
    meters->TicksToMBT(next, measure, beat, tick);
    // A range that ends right before a bar line is offered in measures. With 1920-tick measures, 0
    // to 1919 makes next 1920, which is 2:1:0, and measure 2 minus measure 1 gives an amount of 1.
    if (beat == 1 && tick == 0) {
        m_amount.m_value = measure - meters->MeasureAt(from);
        m_units.SetValue(unitsMeasures);
    }
}

bool CCmdInsertTime::Execute(CSelection* selection)
{
    ProposeFor(selection);
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    // The question is put only if markers are to move at all; cancelling it drops the whole
    // command before anything is edited.
    if (m_markers.m_value && HasLockedMarkerInRange(selection)) {
        int answer = IEditMessages::Get().AskYesNoCancel(CCmdSlide::kAskLockedMarkers, IEditMessages::answerNo);
        if (answer == IEditMessages::answerCancel)
            return false;
        m_moveLocked = answer == IEditMessages::answerYes;
    }
    return Do(selection);
}

bool CCmdInsertTime::SetOption(const std::string& name, const std::string& value, std::string& error)
{
    // m_moveLocked is a plain bool, so it passes through a temporary property to be parsed like
    // the other options, and is copied back only after the parse succeeded.
    CPropBool locked(m_moveLocked ? 1 : 0);
    const std::pair<const char*, CProperty*> options[] = {
        {"at", &m_at},         {"amount", &m_amount}, {"units", &m_units},   {"events", &m_events},
        {"markers", &m_markers}, {"meters", &m_meters}, {"tempos", &m_tempos}, {"locked", &locked},
    };
    for (auto& [key, option] : options) {
        if (name != key)
            continue;
        if (!BindOptionArguments({value}, {option}, {1}, nullptr, error))
            return false;
        m_moveLocked = locked.m_value != 0;
        return true;
    }
    return CCommand::SetOption(name, value, error);
}

bool CCmdInsertTime::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    if (m_events.m_value) {
        // With nothing selected, the clips of all tracks are candidates, matching Apply, which
        // then selects every track.
        const bool anyTrack = selection->HasAnySelection();
        const CDict<int, CTrack*>& tracks = selection->GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            CTrack* track = tracks.GetValueAt(i);
            if (anyTrack && !selection->IsTrackInSelection(track->GetNumber()))
                continue;
            const CWArray<CStream*>& clips = track->GetStreams();
            // Clips that end at or before the time are not duplicated, since the gap opens behind
            // them. Linked clips are duplicated along with the ones that are.
            for (int c = 0; c < clips.GetCount(); ++c)
                if (clips.GetAt(c)->GetEndTime() > m_at.m_value &&
                    !swapper->DupStreamWithLinked(clips.GetAt(c), nullptr))
                    return false;
        }
    }
    return (!m_tempos.m_value || swapper->DupTempoMap()) && (!m_meters.m_value || swapper->DupMeterKeyMap()) &&
           (!m_markers.m_value || swapper->DupMarkers());
}

bool CCmdInsertTime::Apply(CSelection* working)
{
    CSeq* song = working->GetSong();
    const int32_t at = m_at.m_value;
    const int units = m_units.m_int.m_value;
    if (units == unitsFrames) {
        // Frames count from the time itself: no SMPTE offset.
        const int64_t magnitude = std::min<int64_t>(std::llabs(static_cast<int64_t>(m_amount.m_value)), INT32_MAX);
        // The magnitude is taken in 64 bits and capped because the absolute value of INT32_MIN
        // does not fit 32 bits. The sign is put back after the conversion.
        m_offset = song->GetTempoMap()->FramesToTicks(static_cast<int>(magnitude), CTempoMap::roundNearest);
        if (m_amount.m_value < 0)
            m_offset = -m_offset;
    } else if (!TimeOffsetTicks(song, at, m_amount.m_value, units, m_offset)) {
        return false;
    }
    // Only a gap can be inserted: a negative amount would pull later material over earlier.
    if (m_offset < 0)
        return false;
    if (m_offset == 0)
        return true;
    // The cap also keeps the casts of m_offset to int below within range.
    m_offset = std::min<int64_t>(m_offset, CEvent::MaxTime);

    if (m_events.m_value) {
        if (!working->HasAnySelection()) {
            const CDict<int, CTrack*>& tracks = song->GetTracks();
            for (int i = 0; i < tracks.GetCount(); ++i)
                working->SelectTrack(tracks.GetValueAt(i)->GetNumber(), true);
        }
        // The range is open-ended, so the walk covers what lies from the time to the end of the
        // song.
        working->SelectTimeRange(at, INT32_MAX);
        if (!working->ForEachStream(this, true))
            return false;
    }
    if (m_tempos.m_value) {
        CTempoMap* tempo = song->GetTempoMap();
        std::unique_ptr<CTempoMap, void (*)(CTempoMap*)> gap(CTempoMap::Create(song), CTempoMap::Destroy);
        if (!gap)
            return false;
        // The gap is filled from a one-entry map that holds the tempo in force at the time, so the
        // inserted stretch plays at that tempo.
        TempoEntry entry;
        entry.tick = 0;
        entry.tempo = tempo->GetEntry(tempo->IndexAtTick(at)).tempo;
        gap->ResetTo(entry);
        if (!tempo->PasteRange(*gap, at, 1, static_cast<int>(m_offset), true))
            return false;
    }
    if (m_meters.m_value) {
        CMeterKeyMap* meters = song->GetMeterKeyMap();
        int measures = meters->MeasureAt(static_cast<int>(m_offset));
        int measure, beat, tick;
        meters->TicksToMBT(static_cast<int>(m_offset), measure, beat, tick);
        // An offset that ends exactly on a bar line does not reach into the next measure: with
        // 1920-tick measures, 1920 is 2:1:0 and gives 1 measure, while 2000 lies inside measure 2
        // and gives 2.
        if (beat == 1 && tick == 0)
            --measures;
        measures = std::max(measures, 1);
        std::unique_ptr<CMeterKeyMap, void (*)(CMeterKeyMap*)> gap(CMeterKeyMap::Create(song), CMeterKeyMap::Destroy);
        if (!gap)
            return false;
        const int atMeasure = meters->MeasureAt(at);
        MeterKeyEntry entry = meters->GetEntry(meters->IndexAtMeasure(atMeasure));
        // The entry is renumbered to measure 1 because it becomes the first one of the gap map.
        entry.measure = 1;
        if (!gap->SetEntry(0, entry, true) || !meters->PasteRange(*gap, atMeasure, 1, measures, true))
            return false;
    }
    if (m_markers.m_value)
        return working->ForEachMarker(this);
    return true;
}

bool CCmdInsertTime::MoveClip(CStream* clip)
{
    return clip->SetStartTime(static_cast<int64_t>(clip->GetStartTime()) + m_offset);
}

int CCmdInsertTime::OnStream(CSelection* selection, CStream* clip)
{
    const int32_t at = m_at.m_value;
    const int count = clip->GetEventCount();
    // An empty clip has no event to search for, so its start time decides.
    if (count == 0) {
        if (clip->GetStartTime() >= at)
            MoveClip(clip);
        return walkNext;
    }
    auto* trackSelection = dynamic_cast<CTrkEvtSelection*>(selection);
    if (trackSelection && trackSelection->IsWholeStreamSelected(clip, true)) {
        MoveClip(clip);
        return walkNext;
    }
    // b splits the events at the time: 0 means all of them follow it and the clip moves whole,
    // count means none do and it stays. With events at 0, 480, 960 and 1440 and a time of 960, b
    // is 2, so the copy keeps the first two and the clip moves with the last two.
    const int b = clip->FindTime(at);
    if (b > 0 && b < count) {
        // Split: the copy keeps what lies before the time, the clip what follows.
        CStream* before = CStream::Clone(clip, clip->GetTrack(), CStream::CloneCopy);
        if (!before)
            return walkStop;
        NoteStreamInserted(before);
        // The clip is unlinked before events are deleted, so that clips linked to it keep theirs.
        if (!clip->Unlink() || !before->DeleteEvents(b, count - b) || !clip->DeleteEvents(0, b))
            return walkStop;
    }
    if (b < count)
        MoveClip(clip);
    return walkNext;
}

int CCmdInsertTime::OnMarker(CSelection* selection, int index)
{
    return MoveMarkerBy(selection->GetSong()->GetMarkers(), index, m_offset, m_moveLocked) ? walkNext : walkStop;
}
