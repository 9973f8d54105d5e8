/*
 * Carries out a drag as a cut or copy into the clipboard song and a paste from it. PerformDragDrop
 * first settles the options, the destination tracks and the drop position, so that a refused drag
 * ends before the song is touched, and only then runs the steps. The cut and the paste go into one
 * CUndoComposite, which Undo and Redo replay as a whole before the views are told. The command
 * also keeps the touched track numbers, the sample range from before the drag, and the track map
 * the paste uses.
 */
#include "editing/CmdDragDrop.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "QRVUtil/StringDictDict.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdPaste.h"
#include "editing/DragDropOptions.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

constexpr int kDragMoveName = 16547;
constexpr int kDragCopyName = 16548;

CSelection* DocumentSelection(ISongDocument* document)
{
    CSelectionHolder* holder = document ? document->GetSelectionHolder() : nullptr;
    return holder ? holder->GetSelection() : nullptr;
}

bool HasAudioEvents(CSelection* selection)
{
    auto* clips = dynamic_cast<CTrkEvtSelection*>(selection);
    // A selection that is not made of clips counts as having no audio.
    for (int i = 0; clips && i < clips->GetStreamCount(); ++i)
        if (clips->GetStreamAt(i)->GetAudioEventCount() > 0)
            return true;
    return false;
}

} // namespace

CCmdDragDrop::CCmdDragDrop(ISongDocument* document, bool copy)
    : m_document(document), m_steps(new CUndoComposite(copy ? kDragCopyName : kDragMoveName))
{
}

CCmdDragDrop::~CCmdDragDrop()
{
    // The paste reads the track map, so the steps go first.
    delete m_steps;
    delete m_trackMap;
}

const char* CCmdDragDrop::GetName()
{
    return m_steps->GetName();
}

bool CCmdDragDrop::CanUndo()
{
    return m_steps->CanUndo();
}

bool CCmdDragDrop::CanRedo()
{
    return m_steps->CanRedo();
}

bool CCmdDragDrop::Undo()
{
    if (!m_steps->Undo())
        return false;
    // The drop moved the selection to the new place, so undo puts back the range from before the
    // drag. This precedes NotifyViews, so that listeners find the restored range.
    if (CSelection* selection = DocumentSelection(m_document))
        selection->SetSampleRange(m_fromSample, m_thruSample);
    NotifyViews();
    return true;
}

bool CCmdDragDrop::Redo()
{
    if (!m_steps->Redo())
        return false;
    NotifyViews();
    return true;
}

// Goes over the touched tracks twice: first it announces numbers that no longer have a track, such
// as a destination the undone paste had created, then the tracks that exist. The selection change
// is announced last, when the track hints are out.
void CCmdDragDrop::NotifyViews()
{
    if (!m_document)
        return;
    CSeq* song = m_document->GetSong();
    for (int i = 0; i < m_touched.GetCount(); ++i) {
        int number = m_touched.GetAt(i);
        if (!song->GetTrack(number))
            m_document->NotifyViews(nullptr, hintTrackLeaving, number);
    }
    for (int i = 0; i < m_touched.GetCount(); ++i) {
        int number = m_touched.GetAt(i);
        CTrack* track = song->GetTrack(number);
        if (!track)
            continue;
        // Every track keeps a clip for the views to draw into.
        if (track->GetStreams().GetCount() == 0)
            CStream::Create(track, 16, true);
        m_document->NotifyViews(nullptr, hintTrackReplaced, number);
    }
    if (CSelectionHolder* holder = m_document->GetSelectionHolder())
        holder->NotifyChanged(nullptr);
}

bool PerformDragDrop(CSelection* selection, const std::vector<int>* trackList, int64_t timeOffset, int trackOffset,
                     int transposition, unsigned flags)
{
    if (!selection || !selection->GetSong())
        return false;
    CSeq* song = selection->GetSong();
    // The selection's own document is preferred; looking it up by song is the fallback.
    ISongDocument* document = selection->GetOwner() ? selection->GetOwner() : ISongDocument::FromSong(song);
    if (!document)
        return false;
    const bool copy = (flags & dragCopy) != 0;
    const bool transposing = transposition != 0;

    CDragDropOptions& options = GetDragDropOptions();
    if (!options.loaded)
        LoadDragDropOptions();
    // Asked before any option is used, since the split, align and drop settings below are read
    // from the same object.
    if (options.askEveryTime.m_value && !AskDragDropOptions(copy, transposing, HasAudioEvents(selection)))
        return false;

    auto drag = std::make_unique<CCmdDragDrop>(document, copy);
    // A view may show tracks in any order, so one offset between track numbers cannot describe the
    // move; the map gives a destination for each source track.
    if (trackList)
        drag->m_trackMap = new CDict<int, int>;
    // Saved now, because the drop sets a new range on the document's selection and Undo needs the
    // old one.
    drag->m_fromSample = selection->GetSampleFrom();
    drag->m_thruSample = selection->GetSampleThru();
    const int32_t from = selection->GetFrom();
    const int32_t thru = selection->GetThru();

    // Destinations: each selected track's row moved by the track offset.
    std::vector<int> rows;
    if (trackList) {
        rows = *trackList;
    } else {
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            rows.push_back(tracks.GetKeyAt(i));
    }
    CSet<int> filter;
    int firstDestination = -1;
    // With a trackList of 5, 2, 9 and an offset of 1, track 5 goes to 2 and track 2 to 9, while a
    // selected track 9 would leave the list and refuses the whole drag. Without a list the offset
    // is added to the number, so 5 goes to 6.
    for (size_t pos = 0; pos < rows.size(); ++pos) {
        const int number = rows[pos];
        if (!selection->IsTrackSelected(number, false))
            continue;
        int64_t destination;
        if (trackList) {
            const int64_t row = static_cast<int64_t>(pos) + trackOffset;
            if (row < 0 || row >= static_cast<int64_t>(rows.size()))
                return false;
            destination = rows[static_cast<size_t>(row)];
        } else {
            destination = static_cast<int64_t>(number) + trackOffset;
        }
        // Every destination, not only the first, must be a track number: material bound for a
        // track past 255 would be cut and never pasted.
        if (destination < 0 || destination > 255)
            return false;
        // This is the destination of the first selected row, not the lowest number.
        if (firstDestination < 0)
            firstDestination = static_cast<int>(destination);
        // Source and destination are both redrawn, since one loses material and the other gains
        // it.
        drag->m_touched.Add(number, false);
        drag->m_touched.Add(static_cast<int>(destination), false);
        if (drag->m_trackMap)
            drag->m_trackMap->SetAt(number, static_cast<int>(destination));
        filter.Add(number, false);
    }
    // Still -1 when no row is selected, so there is nothing to drag.
    if (firstDestination < 0)
        return false;

    // Time: musically aligned for replace and slide when asked, else the plain offset.
    const EPasteExisting behavior = options.dropBehavior.GetValue();
    bool samples = (flags & dragSamples) != 0;
    // Blend ignores the align option; the other behaviors use it.
    const bool align = behavior != EPasteExisting::Blend && options.measureAlign.m_value;
    int64_t start, length;
    if (align) {
        if (samples) {
            // Alignment works in ticks, so a sample offset is turned into a tick offset: if the
            // drop position falls on tick 3840 and the range starts at 1920, the offset becomes
            // 1920. Clearing samples makes the cut, the paste and the new selection range below
            // use ticks as well.
            timeOffset = static_cast<int64_t>(song->SamplesToTicks(drag->m_fromSample + timeOffset)) - from;
            samples = false;
        }
        start = static_cast<int64_t>(from) + timeOffset;
        // Checked before the cast in the next call, which would otherwise mangle a start outside
        // 32 bits.
        if (start < 0 || start > INT32_MAX)
            return false;
        length = MeasureSpanLength(song, static_cast<int32_t>(start), thru - from + 1);
    } else if (samples) {
        start = drag->m_fromSample + timeOffset;
        // Splitting happens at the thru sample itself, so no 1 is added here: samples 1000 to 5000
        // are 4000 long.
        length = drag->m_thruSample - drag->m_fromSample;
    } else {
        start = static_cast<int64_t>(from) + timeOffset;
        // The range holds its thru tick: a slide by thru - from would overlap the dropped
        // material's last tick.
        length = static_cast<int64_t>(thru) - from + 1;
    }
    // Both values are narrowed to 32 bits for the paste.
    if (start < 0 || start > INT32_MAX || length > INT32_MAX)
        return false;

    // With a list, a selected track the view does not show has no row and no destination, so the
    // filter keeps it out of the cut or copy. Without a list the rows cover all tracks and no
    // filter is needed.
    const CSet<int>* trackFilter = trackList ? &filter : nullptr;
    // Takes back the cut of a move when the paste fails; a copy has no step to roll back at that
    // point.
    auto fail = [&drag] {
        drag->m_steps->Rollback();
        return false;
    };
    if (copy) {
        // A local object is enough: copying changes only the clipboard song, so it leaves no undo
        // step.
        CCmdCopy command;
        command.events.m_value = 1;
        command.tempo.m_value = command.meterKey.m_value = command.markers.m_value = 0;
        command.splitAudio.m_value = options.splitAudio.m_value;
        // Linked clips share their events, so transposing the dropped one would change the source
        // too.
        command.linkedClips.m_value = transposing ? 0 : options.linkedClips.m_value;
        if (!command.DoForDrag(selection, trackFilter, samples))
            return false;
    } else {
        // Allocated on the heap because the steps take it over; until Add it must be deleted here
        // on failure.
        auto* cut = new CCmdCut;
        cut->events.m_value = 1;
        cut->tempo.m_value = cut->meterKey.m_value = cut->markers.m_value = 0;
        cut->splitAudio.m_value = options.splitAudio.m_value;
        cut->deleteHole.m_value = 0;
        if (!cut->DoForDrag(selection, trackFilter, samples)) {
            delete cut;
            return false;
        }
        drag->m_steps->Add(cut);
    }

    if (CClipboardSong::Get().HasData()) {
        auto* paste = new CCmdPaste;
        paste->timeUnits = samples ? 1 : 0;
        paste->start = static_cast<int32_t>(start);
        paste->interval = static_cast<int32_t>(length);
        paste->alignToMeasures = align;
        paste->firstTrack = firstDestination;
        paste->existing = behavior;
        paste->splitAudio = options.splitAudio.m_value != 0;
        paste->oneTrack = false;
        paste->repetitions = 1;
        paste->method = (flags & dragNewClips) ? EPasteMethod::NewClips : EPasteMethod::ExistingClips;
        paste->events = true;
        paste->tempo = paste->meterKey = paste->markers = false;
        paste->linkRepetitions = true;
        paste->chromatic = (flags & dragChromatic) != 0;
        paste->transposition = transposition;
        // Null without a trackList, when firstTrack alone says where the material goes.
        paste->trackMap = drag->m_trackMap;
        paste->showDialog = false;
        if (!paste->RunWithoutDialog(selection, false)) {
            delete paste;
            return fail();
        }
        drag->m_steps->Add(paste);
        if (CSelection* target = DocumentSelection(document)) {
            if (flags & dragSamples && samples) {
                target->SetSampleRange(drag->m_fromSample + timeOffset, drag->m_thruSample + timeOffset);
            } else {
                // The tick range includes its last tick, so the new end is taken from the tick
                // after it.
                const int64_t newFrom = song->TicksToSamples(static_cast<int64_t>(from) + timeOffset);
                int64_t newThru = song->TicksToSamples(static_cast<int64_t>(thru) + timeOffset + 1);
                // Adds back what the thru sample had beyond its tick. If 4805 converts to a tick
                // that lies at 4800, the new end gets the 5 samples again. The difference can be
                // negative, hence the max on the next line.
                newThru += drag->m_thruSample - song->TicksToSamples(song->SamplesToTicks(drag->m_thruSample));
                target->SetSampleRange(newFrom, std::max(newFrom, newThru));
            }
        }
    }

    CCmdDragDrop* done = drag.release();
    document->GetUndoHistory().Push(done);
    // Both steps have run by now, so the views hear of each touched track once, in its final
    // state.
    done->NotifyViews();
    return true;
}
