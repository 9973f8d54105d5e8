/*
 * Removes the selected events and, on request, the tempo, meter/key and marker entries of a range;
 * a cut copies each item to the clipboard song before it goes. Prepare records the range and
 * duplicates through the swapper what will change, then Apply sends walks over the working
 * selection that call back OnEvent, OnStream, OnTempo and the rest. Each callback answers with a
 * walk code telling whether its item was removed, and reports failure through Abort. The walks
 * share the current source and clipboard clip as well as the flags for copied material, changed
 * clips and failure. Apply's order matters: clips are destroyed after their events were walked,
 * and the hole closes last.
 */
#include "editing/CmdCutOrDelete.h"
#include "props/ScriptArgument.h"

#include "editing/ClipboardFill.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/DuperSwapper.h"
#include "editing/KspBool.h"
#include "editing/SongDocument.h"
#include "editing/SplitAudioEvent.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

namespace {

CCmdCutOrDelete::DialogHook g_cutOrDeleteDialog = nullptr;

bool SelectionHasAudio(CTrkEvtSelection* selection)
{
    for (int i = 0; i < selection->GetStreamCount(); ++i)
        if (selection->GetStreamAt(i)->GetAudioEventCount() > 0)
            return true;
    return false;
}

} // namespace

CCmdCutOrDeleteProps& GetCutOrDeleteOptions()
{
    // One object serves both Cut and Delete, and the reference lets the dialog change it in place,
    // so its choices are there at the next call.
    static CCmdCutOrDeleteProps options;
    return options;
}

void CCmdCutOrDelete::SetDialogHook(DialogHook hook)
{
    g_cutOrDeleteDialog = hook;
}

bool CCmdCutOrDelete::Execute(CSelection* selection)
{
    auto* tes = dynamic_cast<CTrkEvtSelection*>(selection);
    // A null selection, or one of another kind, ends here with nothing done.
    if (!tes)
        return false;
    CCmdCutOrDeleteProps& remembered = GetCutOrDeleteOptions();
    remembered.DropKindsAbsentFrom(tes);
    if (g_cutOrDeleteDialog && !g_cutOrDeleteDialog(remembered, tes, SelectionHasAudio(tes), m_isCut))
        return false;
    // The command takes its own copy of the options, so a later Cut or Delete that changes the
    // remembered ones does not alter this command's arguments.
    static_cast<CCmdCutOrDeleteProps&>(*this) = remembered;
    if (!AnyKind())
        return false;
    return Do(selection);
}

bool CCmdCutOrDelete::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    // Five arguments leave out the last two, split audio and align; seven give all of them.
    if (args.size() != 5 && args.size() != 7) {
        error = "wrong number of arguments";
        return false;
    }
    int32_t* const targets[7] = {&events.m_value,     &tempo.m_value,      &meterKey.m_value,       &markers.m_value,
                                 &deleteHole.m_value, &splitAudio.m_value, &alignToMeasures.m_value};
    // Cleared before parsing, so that a five-argument call gets 0 for both instead of whatever the
    // command held.
    splitAudio.m_value = 0;
    alignToMeasures.m_value = 0;
    return ParseKspBools(args, targets, error);
}

bool CCmdCutOrDelete::GetKspArguments(std::vector<std::string>& args)
{
    // The order must match the targets in KspBindArguments, or a recorded call would be read back
    // into the wrong options.
    return ScriptArguments({&events, &tempo, &meterKey, &markers, &deleteHole, &splitAudio, &alignToMeasures}, args);
}

// Rounds to the nearest measure line by adding half a measure and taking the start of the measure
// hit. With 1920 ticks per measure throughout, tick 900 probes 1860 and gives 0, while tick 1000
// probes 1960 and gives 1920; the exact middle, 960, goes up.
int32_t CCmdCutOrDelete::NearestMeasureStart(CSeq* song, int32_t tick) const
{
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    // The sum is formed in 64 bits and capped before the cast, since a tick near INT32_MAX would
    // overflow.
    int64_t probe = static_cast<int64_t>(tick) + map->TicksPerMeasureAt(tick) / 2;
    int measure = map->MeasureAt(static_cast<int32_t>(std::min<int64_t>(probe, INT32_MAX)));
    return map->MBTToTicks(measure, 1, 0);
}

bool CCmdCutOrDelete::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    m_swapper = swapper;
    // In a drag, CCmdDragDrop::NotifyViews tells the views about the touched tracks once the paste
    // is done too.
    if (m_dragMode)
        swapper->SetNotify(false);
    // Only the maps whose kind is chosen are duplicated; one failed copy refuses the command
    // before anything is removed.
    if ((meterKey.m_value && !swapper->DupMeterKeyMap()) || (tempo.m_value && !swapper->DupTempoMap()) ||
        (markers.m_value && !swapper->DupMarkers()))
        return false;
    // The callbacks and CloseHole work from these stored bounds. Tick and sample ranges are both
    // kept, because audio is split by sample and everything else is placed by tick.
    m_from = selection->GetFrom();
    m_thru = selection->GetThru();
    m_sampleFrom = selection->GetSampleFrom();
    m_sampleThru = selection->GetSampleThru();
    if (deleteHole.m_value) {
        CSeq* song = selection->GetSong();
        // CloseHole computes its start the same way. The two must agree, since it shifts only
        // clips found among the copies made here.
        int32_t holeStart = alignToMeasures.m_value ? NearestMeasureStart(song, m_from) : m_from;
        // Every clip that ends at or after the hole moves, selected or not.
        for (int number = 0; number < 256; ++number) {
            // Clips on unselected tracks get no copy here and so stay in place when the hole
            // closes.
            if (!selection->IsTrackSelected(number, false))
                continue;
            CTrack* track = song->GetTrack(number);
            if (!track)
                return false;
            for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
                CStream* clip = track->GetStreams().GetAt(c);
                if (clip->GetEndTime() >= holeStart && !swapper->DupStreamWithLinked(clip, nullptr))
                    return false;
            }
        }
    }
    return true;
}

// Apply tests m_failed beside the walk's own result, so a failure counts however the walk reports
// being stopped.
int CCmdCutOrDelete::Abort()
{
    m_failed = true;
    return walkStop;
}

// Sorts the clipboard clip once, after its last event, instead of after each append. OnEvent calls
// this when the clip changes, and Apply once more for the final clip, which no other follows. A
// clip's events must therefore arrive in one run.
void CCmdCutOrDelete::FinishClip()
{
    if (m_clipboardClip)
        m_clipboardClip->Sort();
    m_clipboardClip = nullptr;
    m_sourceClip = nullptr;
}

bool CCmdCutOrDelete::Apply(CSelection* working)
{
    m_copiedSomething = false;
    m_clipsChanged = false;
    m_failed = false;
    m_sourceClip = m_clipboardClip = nullptr;
    CSeq* song = working->GetSong();
    CClipboardSong& clipboard = CClipboardSong::Get();
    // A cut that breaks off must not leave half its material for a later paste, so the clipboard
    // is emptied. Changes already made to the song are not taken back here.
    auto fail = [&] {
        if (m_isCut)
            clipboard.Clear();
        m_sourceClip = m_clipboardClip = nullptr;
        return false;
    };
    if (m_isCut) {
        CSeq* source = m_swapper ? m_swapper->GetSong() : song;
        if (!ClipboardFill::Begin(source, m_from, m_thru, meterKey.m_value != 0, &m_firstMeasure))
            return false;
        // A cut copies the tempos first, even when the tempo option is off; only the option marks
        // them as included and removes them, in pass 1 below.
        m_tempoPass = 0;
        if (!working->ForEachTempo(this) || m_failed)
            return fail();
    } else if (meterKey.m_value) {
        m_firstMeasure = song->GetMeterKeyMap()->MeasureAt(m_from);
    }
    if (events.m_value) {
        if (!working->ForEachEvent(this, false) || m_failed)
            return fail();
        FinishClip();
        // Gives each walked track its clipboard track, also when none of its events was copied.
        if (m_isCut && (!working->ForEachTrack(this) || m_failed))
            return fail();
        // Must follow the event walk: it destroys emptied and wholly selected clips, which that
        // walk may still be standing on.
        if (!working->ForEachStream(this, false) || m_failed)
            return fail();
    }
    if (tempo.m_value) {
        m_tempoPass = 1;
        if (!working->ForEachTempo(this) || m_failed)
            return fail();
        if (m_isCut)
            clipboard.SetTempoIncluded(true);
    }
    if (meterKey.m_value && (!working->ForEachMeter(this) || m_failed))
        return fail();
    if (markers.m_value && (!working->ForEachMarker(this) || m_failed))
        return fail();
    // Runs after the removals, because closing the hole moves later material into the range, where
    // the walks would take it for selected.
    if (deleteHole.m_value && !CloseHole(song))
        return fail();
    if (m_isCut)
        ClipboardFill::End(m_copiedSomething);
    return true;
}

bool CCmdCutOrDelete::CloseHole(CSeq* song)
{
    const CMeterKeyMap* meter = song->GetMeterKeyMap();
    // Both bounds are inclusive, hence the + 1 in the shift below and the - 1 for an aligned end.
    int32_t start = m_from, end = m_thru;
    if (alignToMeasures.m_value) {
        start = NearestMeasureStart(song, m_from);
        int startMeasure = meter->MeasureAt(start);
        int64_t probe = static_cast<int64_t>(m_thru) + meter->TicksPerMeasureAt(m_thru) / 2;
        int endMeasure = meter->MeasureAt(static_cast<int32_t>(std::min<int64_t>(probe, INT32_MAX)));
        // A range that rounds to nothing still takes one measure. With 1920 ticks per measure,
        // 1920 to 2400 rounds to the second measure at both ends; the end moves on to the third,
        // giving a hole of 1920 to 3839.
        if (endMeasure == startMeasure)
            ++endMeasure;
        end = meter->MBTToTicks(endMeasure, 1, 0) - 1;
    }
    if (end < start)
        return true;
    if (tempo.m_value && !song->GetTempoMap()->CutRange(nullptr, start, end, true, nullptr))
        return false;
    if (meterKey.m_value) {
        int measure, beat, tick;
        // Meter changes go by whole measures and use the unaligned range: a range starting inside
        // measure 2 cuts from measure 3, one starting exactly on its first tick cuts from measure
        // 2.
        meter->TicksToMBT(m_from, measure, beat, tick);
        int firstMeasure = measure + (beat == 1 && tick == 0 ? 0 : 1);
        int lastMeasure = meter->MeasureAt(m_thru);
        if (!song->GetMeterKeyMap()->CutRange(nullptr, firstMeasure, lastMeasure, true, nullptr))
            return false;
    }
    if (markers.m_value && !song->GetMarkers()->CutRange(nullptr, start, end, true, nullptr))
        return false;
    // Clips move only when events are being removed, and the list of clips to move comes from the
    // swapper.
    if (!events.m_value || !m_swapper)
        return true;
    const CDict<CStream*, CStream*>& copies = m_swapper->GetStreamCopies();
    for (int i = 0; i < copies.GetCount(); ++i) {
        CStream* clip = copies.GetValueAt(i);
        if (!clip || clip->GetEndTime() < start)
            continue;
        // Splitting appends pieces at the end of a clip, out of time order, and the time search
        // below needs sorted events.
        if (m_clipsChanged)
            clip->Sort();
        int index = clip->FindTime(end);
        int32_t t = 0;
        // t receives the time of the first event to move; a clip with no event there has nothing
        // to shift.
        if (index >= clip->GetEventCount() || !clip->GetEventPtr(index, &t))
            continue;
        // Nothing may move before tick 0: the hole shrinks by whole measures until it fits.
        while (static_cast<int64_t>(end) - start + 1 > t && start < end)
            start = meter->NextMeasureStart(start);
        // The distance is the inclusive length: a hole of 1920 to 3839 moves an event at 3840 back
        // by 1920 ticks to 1920.
        if (start < end && !clip->ShiftFrom(t, -(end - start + 1)))
            return false;
    }
    return true;
}

// On the first event of a clip it settles how the whole clip is treated: skipped by the track
// filter, handed over whole, or taken event by event with an empty clone opened on the clipboard.
// The following events of that clip go straight to the copy and delete part.
int CCmdCutOrDelete::OnEvent(CSelection* selection, CStream* clip, int index)
{
    if (clip != m_sourceClip) {
        FinishClip();
        CTrack* track = nullptr;
        if (m_trackFilter && !m_trackFilter->Contains(clip->GetTrack()->GetNumber()))
            return walkSkipClip;
        if (m_isCut && !(track = ClipboardFill::TrackFor(clip->GetTrack())))
            return Abort();
        auto* tes = static_cast<CTrkEvtSelection*>(selection);
        // OnStream repeats this test to find the clip and destroy it, so the two calls must stay
        // alike.
        if (tes->IsWholeStreamSelected(clip, true)) {
            // The clip leaves the song whole in the clip walk; the clipboard shares its events.
            if (m_isCut) {
                if (!ClipboardFill::WholeClip(clip, track, true, m_dragMode && m_audioBySamples, m_from, m_sampleFrom,
                                              m_dragMode))
                    return Abort();
                m_copiedSomething = true;
            }
            return walkSkipClip;
        }
        if (m_isCut && !(m_clipboardClip = CStream::Clone(clip, track, CStream::CloneEmpty)))
            return Abort();
        m_sourceClip = clip;
    }
    CEvent event;
    clip->GetEvent(event, index);
    if (event.GetType() == CEvent::Audio && splitAudio.m_value)
        return CutAudioPiece(selection, clip, index);
    if (event.GetType() == CEvent::Audio && !splitAudio.m_value && m_isCut) {
        int64_t start = 0;
        clip->GetEventSamples(index, &start, nullptr);
        // With splitting off, a cut passes over an audio event whose first sample lies outside the
        // range, neither copying nor removing it; both bounds count as inside.
        if (start < m_sampleFrom || start > m_sampleThru)
            return walkNext;
    }
    if (m_isCut) {
        // Copying comes before deleting, as the index names another event afterwards.
        if (!ClipboardFill::AppendEvent(clip, index, m_clipboardClip, m_from))
            return Abort();
        m_copiedSomething = true;
    }
    if (!clip->DeleteEvents(index, 1))
        return Abort();
    return walkRemoved;
}

// For audio covering samples 0 to 1000 and a range of 300 to 700, the first split leaves 0 to 300
// at index and appends 300 to 1000. The second shortens that piece to 300 to 700 and appends the
// rest, and then the piece is copied and deleted.
int CCmdCutOrDelete::CutAudioPiece(CSelection* selection, CStream* clip, int index)
{
    // The piece before the range stays where it is, no longer selected; the piece from the range
    // on is appended at the end of the clip and split again where the range ends, so that only
    // the audio inside the range goes.
    int piece = index;
    const ESplitAudio head = SplitAudioEvent(clip, index, m_sampleFrom);
    if (head == splitAudioFailed)
        return Abort();
    if (head == splitAudioDone) {
        m_clipsChanged = true;
        static_cast<CTrkEvtSelection*>(selection)->DeselectEvent(clip, index);
        // The split-off piece was appended, so it is the last event of the clip.
        piece = clip->GetEventCount() - 1;
    }
    const ESplitAudio tail = SplitAudioEvent(clip, piece, m_sampleThru);
    if (tail == splitAudioFailed)
        return Abort();
    if (tail == splitAudioDone)
        m_clipsChanged = true;
    if (m_isCut) {
        if (!ClipboardFill::AppendEvent(clip, piece, m_clipboardClip, m_from))
            return Abort();
        m_copiedSomething = true;
    }
    if (!clip->DeleteEvents(piece, 1))
        return Abort();
    // After a split at the start, index still holds the head piece, so the walk has to step past
    // it; otherwise the event at index itself is gone.
    return piece == index ? walkRemoved : walkNext;
}

int CCmdCutOrDelete::OnStream(CSelection* selection, CStream* clip)
{
    auto* tes = static_cast<CTrkEvtSelection*>(selection);
    if (m_trackFilter && !m_trackFilter->Contains(clip->GetTrack()->GetNumber()))
        return walkNext;
    // Catches the clips the event walk emptied as well as those it left whole for removal here.
    if (clip->GetEventCount() == 0 || tes->IsWholeStreamSelected(clip, true)) {
        // Must come before Destroy, while the pointer is valid: CloseHole later goes through the
        // swapper's copies and must not meet a destroyed clip.
        DropStreamCopy(clip);
        CStream::Destroy(clip);
        return walkRemoved;
    }
    if (m_clipsChanged)
        clip->Sort();
    return walkNext;
}

int CCmdCutOrDelete::OnTrack(CSelection* /*selection*/, CTrack* track)
{
    if (m_trackFilter && !m_trackFilter->Contains(track->GetNumber()))
        return walkNext;
    return ClipboardFill::TrackFor(track) ? walkNext : Abort();
}

// Called in two passes: pass 0 copies the entry for a cut, pass 1 removes it.
int CCmdCutOrDelete::OnTempo(CSelection* selection, int index)
{
    CSeq* song = selection->GetSong();
    if (m_tempoPass == 0) {
        if (!ClipboardFill::CopyTempo(song, index, m_from))
            return Abort();
        m_copiedSomething = true;
        return walkNext;
    }
    // The first entry is the song's base tempo and stays, though pass 0 has copied it.
    if (index == 0)
        return walkNext;
    return song->GetTempoMap()->RemoveEntry(index) ? walkRemoved : Abort();
}

int CCmdCutOrDelete::OnMeter(CSelection* selection, int index)
{
    CSeq* song = selection->GetSong();
    if (m_isCut) {
        if (!ClipboardFill::CopyMeter(song, index, m_firstMeasure))
            return Abort();
        CClipboardSong::Get().SetMeterKeyIncluded(true);
        m_copiedSomething = true;
    }
    // As with tempo, the first meter/key entry is copied but not removed; other code reads entry 0
    // without asking whether it exists.
    if (index == 0)
        return walkNext;
    return song->GetMeterKeyMap()->RemoveEntry(index) ? walkRemoved : Abort();
}

int CCmdCutOrDelete::OnMarker(CSelection* selection, int index)
{
    CSeq* song = selection->GetSong();
    if (m_isCut) {
        if (!ClipboardFill::CopyMarker(song, index, m_from))
            return Abort();
        m_copiedSomething = true;
    }
    song->GetMarkers()->RemoveAt(index);
    return walkRemoved;
}

bool DeleteSelection(CSelection* selection)
{
    if (!selection)
        return false;
    auto* command = new CCmdDelete;
    // Each option is set here, so the remembered Cut and Delete choices play no part and no dialog
    // appears.
    command->events.m_value = 1;
    command->tempo.m_value = 0;
    command->meterKey.m_value = 0;
    command->markers.m_value = 0;
    command->splitAudio.m_value = 1;
    command->deleteHole.m_value = 0;
    command->alignToMeasures.m_value = 0;
    ISongDocument* document = ISongDocument::FromSong(selection->GetSong());
    // The command belongs to the undo history only once Push succeeds; until then it is deleted
    // here.
    if (!document || !command->Do(selection) || !document->GetUndoHistory().Push(command)) {
        delete command;
        return false;
    }
    return true;
}
