/*
 * Pastes the clipboard song into the selection's song, once or several times, blending with,
 * replacing or sliding what is there. Options come from the dialog, from script arguments or from
 * fields the caller has set. Do checks the limits, then runs a separate slide or wipe command if
 * existing material must give way, and only then the paste itself. Apply converts the clipboard to
 * the song's timebase and pastes events before tempo, meter/key and marker changes. Undo and Redo
 * treat the paste and the slide or wipe as one step, in opposite orders.
 */
#include "editing/CmdPaste.h"

#include <algorithm>

#include "QRVUtil/ByteMath.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdSlideOrWipe.h"
#include "editing/DuperSwapper.h"
#include "editing/EditWarning.h"
#include "editing/EvtSel.h"
#include "editing/KspBool.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "instruments/PitchStr.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

namespace {

CCmdPaste::DialogHook g_pasteDialog = nullptr;

// The warning for material that would reach past the last tick a song can hold.
constexpr int kPastTimeLimitId = 17921;
// More events than this in one paste are refused as out of memory rather than tried.
constexpr int64_t kMostPastedEvents = 1 << 24;

CSeq* Clipboard()
{
    return CClipboardSong::Get().GetSong();
}

int64_t ToTimebase(int64_t ticks, int to, int from)
{
    // 480 ticks at timebase 480 become 960 at timebase 960. A source timebase of zero or less
    // leaves the ticks unchanged instead of dividing by it.
    return from > 0 && to != from ? ticks * to / from : ticks;
}

// Pasted times stay within what an event can hold, never wrapped.
int32_t ClampTick(int64_t t)
{
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, CEvent::MaxTime));
}

} // namespace

// Both objects are owned here: the saved selection is a clone, and the slide or wipe command is
// kept once it has run.
CCmdPaste::~CCmdPaste()
{
    delete m_slideOrWipe;
    delete m_savedSelection;
}

void CCmdPaste::SetDialogHook(DialogHook hook)
{
    g_pasteDialog = hook;
}

int CCmdPaste::DestinationTrack(int clipboardTrack, int firstClipboardTrack) const
{
    int64_t number;
    if (oneTrack)
        number = firstTrack;
    else if (trackMap) {
        // A clipboard track that the map does not list goes to track 0.
        int mapped = 0;
        number = trackMap->Lookup(clipboardTrack, mapped) ? mapped : 0;
    } else
        number = static_cast<int64_t>(clipboardTrack) + firstTrack - firstClipboardTrack;
    // Without one track or a map, tracks keep their distances: clipboard track 5, with 3 as the
    // first one and firstTrack 10, lands on 12. Numbers outside 0 to 255 give -1, and the callers
    // skip such tracks.
    return number >= 0 && number <= 255 ? static_cast<int>(number) : -1;
}

// Chromatic transposition adds semitones to the key; diatonic transposition converts the key to a
// scale step in keySig, adds steps there and converts back. Events other than notes are left
// alone.
void CCmdPaste::TransposeNote(CEvent& note, bool chromatic, int amount, int keySig)
{
    if (amount == 0 || note.GetType() != CEvent::Note)
        return;
    int key = note.GetKey();
    int64_t moved;
    if (chromatic) {
        moved = static_cast<int64_t>(amount) + key;
    } else {
        uint16_t diatonic = CPitchStr::PitchToDiatonic(
            key, keySig, static_cast<IDiatonicString::EnharmonicSpelling>(note.GetSpelling()));
        int64_t step = static_cast<int64_t>(amount) + static_cast<int8_t>(diatonic & 0xFF);
        // Steps below -1 are brought back by whole groups of seven into -1 to 5, so the scale
        // degree survives: -2 becomes 5 and -9 does too.
        if (step < -1)
            step = 5 - ((-step - 2) % 7);
        step = std::clamp<int64_t>(step, -128, 127);
        // The new step takes the accidentals its key implies (E up a step in D major is F#).
        moved = CPitchStr::DiatonicToPitch(static_cast<uint16_t>(0x8000 | static_cast<uint8_t>(step)), keySig);
    }
    // Outside the keyboard the pitch class stays, in the bottom or top octave.
    if (moved < 0)
        moved = 11 - ((-moved - 1) % 12);
    else if (moved > 127)
        moved = (moved + 4) % 12 + 116;
    // By the folding above, -1 becomes 11 and -13 does too, while 128 becomes 116 and 139 becomes
    // 127.
    note.SetKey(static_cast<int>(moved));
}

void CCmdPaste::TakeOptions(const CPasteOptions& o)
{
    start = o.start.m_value;
    // The option counts tracks from 1, the field from 0.
    firstTrack = o.track.m_value - 1;
    oneTrack = o.oneTrack.m_value != 0;
    repetitions = o.repetitions.m_value;
    interval = o.interval.m_value;
    method = o.method.GetValue();
    events = o.events.m_value != 0;
    tempo = o.tempo.m_value != 0;
    meterKey = o.meterKey.m_value != 0;
    markers = o.markers.m_value != 0;
    existing = o.existing.GetValue();
    splitAudio = o.splitAudio.m_value != 0;
    alignToMeasures = o.alignToMeasures.m_value != 0;
    linkRepetitions = o.linkRepetitions.m_value != 0;
}

bool CCmdPaste::Execute(CSelection* selection)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    if (!clipboard.HasData() || !selection)
        return false;
    CSeq* song = selection->GetSong();
    CSeq* source = clipboard.GetSong();
    // Audio is pasted only between songs of the same bit depth and sample rate; otherwise nothing
    // is pasted at all, not even the other material.
    if (clipboard.HasAudio() &&
        (source->GetBitDepth() != song->GetBitDepth() || source->GetSampleRate() != song->GetSampleRate())) {
        ShowEditWarning(16580);
        return false;
    }
    if (showDialog) {
        CPasteOptions& o = GetPasteOptions();
        o.start.m_value = std::max(song->GetNow(), 0);
        const CDict<int, CTrack*>& tracks = source->GetTracks();
        // From the track view the paste goes to its current track; elsewhere the clipboard's
        // tracks keep their numbers.
        ISongDocument* document = ISongDocument::FromSong(song);
        if (document && document->IsTrackViewActive())
            o.track.m_value = std::clamp(document->GetCurrentTrack(), 0, 255) + 1;
        else
            o.track.m_value = (tracks.IsEmpty() ? 0 : tracks.GetKeyAt(0)) + 1;
        // The proposed interval is the clipboard's length in the song's timebase, so repetitions
        // follow one another without a gap. It is kept apart from the interval so that the
        // measure-aligned value can be worked out from it.
        o.unalignedInterval = static_cast<int32_t>(std::min<int64_t>(
            ToTimebase(clipboard.GetLength(), song->GetTimebase(), source->GetTimebase()), 2147483647));
        // Kinds of material the clipboard does not hold are switched off before the dialog sees
        // the options.
        if (tracks.IsEmpty())
            o.events.m_value = 0;
        if (!clipboard.GetTempoIncluded())
            o.tempo.m_value = 0;
        if (!clipboard.GetMeterKeyIncluded())
            o.meterKey.m_value = 0;
        if (source->GetMarkers()->GetCount() == 0)
            o.markers.m_value = 0;
        o.interval.m_value = o.alignToMeasures.m_value
                                 ? MeasureSpanLength(song, o.start.m_value, o.unalignedInterval)
                                 : o.unalignedInterval;
        // Without a hook the prepared options are taken as they stand.
        if (g_pasteDialog && !g_pasteDialog(o, song))
            return false;
        TakeOptions(o);
    }
    // With all four kinds switched off there is nothing to paste, and the command ends before Do.
    if (!events && !tempo && !meterKey && !markers)
        return false;
    return Do(selection);
}

bool CCmdPaste::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    if (args.size() != 10 && args.size() != 13 && args.size() != 14) {
        error = "wrong number of arguments";
        return false;
    }
    if (!CClipboardSong::Get().HasData()) {
        error = "the clipboard is empty";
        return false;
    }
    // Parsing fills a copy, and the shared options are replaced only at the end, so a bad argument
    // leaves them as they were.
    CPasteOptions bound = GetPasteOptions();
    int64_t time, track, reps, span, how, kind;
    int32_t flag;
    if (!ParseKspInt(args[0], 0, 2147483647, time, error) || !ParseKspInt(args[1], 0, 255, track, error) ||
        !ParseKspBool(args[2], bound.oneTrack.m_value, error) ||
        !ParseKspInt(args[3], 1, 2147483647, reps, error) || !ParseKspInt(args[4], 0, 2147483647, span, error) ||
        !ParseKspInt(args[5], 0, 1, how, error) || !ParseKspBool(args[6], bound.events.m_value, error) ||
        !ParseKspBool(args[7], bound.tempo.m_value, error) || !ParseKspBool(args[8], bound.meterKey.m_value, error) ||
        !ParseKspBool(args[9], bound.markers.m_value, error))
        return false;
    bound.start.m_value = static_cast<int32_t>(time);
    // Scripts count tracks from 0 and the options from 1: argument 0 is stored as 1, and
    // TakeOptions turns it back into 0.
    bound.track.m_value = static_cast<int32_t>(track) + 1;
    bound.repetitions.m_value = static_cast<int32_t>(reps);
    bound.interval.m_value = static_cast<int32_t>(span);
    bound.method.SetValue(static_cast<EPasteMethod>(how));
    // The short forms keep the remembered settings they do not name: align and link with ten
    // arguments, link with thirteen; existing and split audio are blend and off without them.
    bound.existing.SetValue(EPasteExisting::Blend);
    bound.splitAudio.m_value = 0;
    if (args.size() >= 13) {
        if (!ParseKspInt(args[10], 0, 2, kind, error) || !ParseKspBool(args[11], bound.splitAudio.m_value, error) ||
            !ParseKspBool(args[12], bound.alignToMeasures.m_value, error))
            return false;
        bound.existing.SetValue(static_cast<EPasteExisting>(kind));
        // Thirteen arguments switch linking off; the fourteenth sets it explicitly.
        bound.linkRepetitions.m_value = 0;
    }
    if (args.size() == 14) {
        if (!ParseKspBool(args[13], flag, error))
            return false;
        bound.linkRepetitions.m_value = flag;
    }
    GetPasteOptions() = bound;
    TakeOptions(bound);
    return true;
}

bool CCmdPaste::GetKspArguments(std::vector<std::string>& args)
{
    // The order is that of KspBindArguments in its longest form, with the track counted from 0 in
    // both, so the list can be bound again.
    const long long values[14] = {start,
                                  firstTrack,
                                  oneTrack,
                                  repetitions,
                                  interval,
                                  static_cast<int>(method),
                                  events,
                                  tempo,
                                  meterKey,
                                  markers,
                                  static_cast<int>(existing),
                                  splitAudio,
                                  alignToMeasures,
                                  linkRepetitions};
    for (long long v : values)
        args.push_back(std::to_string(v));
    return true;
}

bool CCmdPaste::ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error)
{
    // A script's paste from an empty clipboard succeeds without doing anything, so it never gets
    // as far as the error in KspBindArguments.
    if (!CClipboardSong::Get().HasData())
        return true;
    return CCommand::ExecuteFromKsp(selection, args, error);
}

// Uses the fields as the caller set them and selects the pasted material. The notifies flag is
// handed to the swapper later, in Prepare.
bool CCmdPaste::RunWithoutDialog(CSelection* selection, bool notifies)
{
    if (!CClipboardSong::Get().HasData())
        return false;
    swapperNotifies = notifies;
    selectPasted = true;
    return Do(selection);
}

// Checks the whole paste before anything is edited: its start, the end of its last repetition, the
// number of events and, for sliding, where the existing events would end up. It shows the warning
// itself, so callers only have to stop.
bool CCmdPaste::FitsTimeLimit(CSeq* song)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    CSeq* source = clipboard.GetSong();
    if (!source)
        return true;
    int to = song->GetTimebase(), from = source->GetTimebase();
    int64_t startTicks = timeUnits == 1 ? song->SamplesToTicks(start) : start;
    // The last repetition starts repetitions - 1 intervals after the first: start 1920, three
    // repetitions and interval 960 give 3840. The sum is 64-bit because both factors can be large.
    int64_t lastStart = static_cast<int64_t>(start) + static_cast<int64_t>(repetitions - 1) * interval;
    int64_t lastTicks = timeUnits == 1 ? song->SamplesToTicks(lastStart) : lastStart;
    // The reach is how far the material extends past the start of a repetition, taken as the
    // largest among the kinds that are switched on.
    int64_t reach = 0;
    if (events && !source->GetTracks().IsEmpty())
        reach = std::max<int64_t>(reach, ToTimebase(source->GetLastEventTime(), to, from));
    if (tempo && clipboard.GetTempoIncluded()) {
        const CTempoMap* map = source->GetTempoMap();
        reach = std::max<int64_t>(reach, ToTimebase(map->GetEntry(map->GetCount() - 1).tick, to, from));
    }
    if (markers && source->GetMarkers()->GetCount() > 0) {
        const CMarkerList* list = source->GetMarkers();
        reach = std::max<int64_t>(reach, ToTimebase(list->GetTime(list->GetEntry(list->GetCount() - 1)), to, from));
    }
    bool fits = startTicks <= CEvent::MaxTime && lastTicks + reach <= CEvent::MaxTime;
    if (fits && events && repetitions > 1) {
        // Repetitions stacked at a short interval could ask for more events than a song can hold.
        int64_t count = 0;
        const CDict<int, CTrack*>& tracks = source->GetTracks();
        for (int t = 0; t < tracks.GetCount(); ++t)
            count += tracks.GetValueAt(t)->GetEventCount();
        // With 1000 events on the clipboard, 20000 repetitions ask for 20000000 events, which is
        // over the limit of 16777216.
        if (count * repetitions > kMostPastedEvents) {
            ShowEditWarning(17146);
            return false;
        }
    }
    // Sliding moves what is there by the whole pasted length.
    if (fits && existing == Existing::Slide && song->GetLastEventTime() >= startTicks) {
        int64_t span = static_cast<int64_t>(repetitions) * interval;
        // The span is converted as the difference of two positions, because the number of ticks in
        // a stretch of samples depends on the tempo where it lies.
        int64_t spanTicks = timeUnits == 1 ? song->SamplesToTicks(start + span) - startTicks : span;
        fits = song->GetLastEventTime() + spanTicks <= CEvent::MaxTime;
    }
    if (!fits)
        ShowEditWarning(kPastTimeLimitId);
    return fits;
}

bool CCmdPaste::Do(CSelection* selection)
{
    if (!selection || !CClipboardSong::Get().HasData())
        return false;
    // Only a new command needs the checks and the slide or wipe; in other states the base class
    // takes over at once.
    if (GetState() != undoStateNew)
        return CCommand::Do(selection);
    // This comes before the slide or wipe, so a refused paste leaves the existing material
    // untouched.
    if (!FitsTimeLimit(selection->GetSong()))
        return false;
    if (existing != Existing::Blend && !m_slidePrepared && !PrepareSlideOrWipe(selection))
        return false;
    if (CCommand::Do(selection))
        return true;
    // The paste failed after the wipe or slide: that goes back too, nothing is left half done.
    if (m_slideOrWipe) {
        m_slideOrWipe->Undo();
        delete m_slideOrWipe;
        m_slideOrWipe = nullptr;
    }
    // Cleared so that another attempt prepares the slide or wipe again.
    m_slidePrepared = false;
    return false;
}

// Makes room for a replacing or sliding paste. It selects the destination tracks over the affected
// range and runs CCmdSlideOrWipe on them; the command is kept in m_slideOrWipe so that Do, Undo
// and Redo can take it back or repeat it. The flag m_slidePrepared is also set when there was
// nothing to move or wipe.
bool CCmdPaste::PrepareSlideOrWipe(CSelection* selection)
{
    auto* tes = dynamic_cast<CTrkEvtSelection*>(selection);
    CSeq* song = selection->GetSong();
    CSeq* source = Clipboard();
    if (!tes || !source)
        return false;
    int64_t span = static_cast<int64_t>(repetitions) * interval;
    int64_t startTick, lengthTicks, startSample, lengthSamples;
    if (timeUnits == 1) {
        startSample = start;
        lengthSamples = span;
        startTick = song->SamplesToTicks(startSample);
        lengthTicks = song->SamplesToTicks(startSample + lengthSamples) - startTick;
    } else {
        startTick = start;
        lengthTicks = span;
        startSample = song->TicksToSamples(startTick);
        lengthSamples = song->TicksToSamples(startTick + lengthTicks) - startSample;
    }
    // An interval of zero covers no time, so there is nothing to clear or push aside.
    if (lengthTicks <= 0 && lengthSamples <= 0) {
        m_slidePrepared = true;
        return true;
    }
    delete m_savedSelection;
    // The user's selection is about to be replaced by the affected range; Undo restores it from
    // this clone.
    m_savedSelection = selection->Clone(song);
    if (!m_savedSelection)
        return false;
    selection->SelectNone();
    const CDict<int, CTrack*>& tracks = source->GetTracks();
    int firstClipboardTrack = tracks.IsEmpty() ? 0 : tracks.GetKeyAt(0);
    for (int i = 0; i < tracks.GetCount(); ++i) {
        int dest = DestinationTrack(tracks.GetKeyAt(i), firstClipboardTrack);
        // Tracks that do not exist yet hold nothing to move and are created later, in PasteEvents.
        if (dest >= 0 && song->GetTrack(dest))
            selection->SelectTrack(dest, true);
    }
    if (alignToMeasures) {
        const CMeterKeyMap* map = song->GetMeterKeyMap();
        // The start goes back to the first tick of its measure: with 1920-tick measures, 2500
        // becomes 1920.
        startTick = map->MBTToTicks(map->MeasureAt(static_cast<int32_t>(startTick)), 1, 0);
        startSample = song->TicksToSamples(startTick);
    }
    // All existing material ends before the paste begins, so nothing has to give way.
    if (song->GetEndTime() < startTick) {
        m_slidePrepared = true;
        return true;
    }
    int64_t slideSamples = 0;
    int32_t slideTicks = 0;
    // The range includes its last tick: replacing 960 ticks from 1920 selects 1920 to 2879. Slide
    // amounts stay zero here, which leaves the later material in place.
    if (existing == Existing::Replace) {
        // What the paste covers goes: up to the tick before the material after it.
        tes->SelectTimeRange(ClampTick(startTick), ClampTick(startTick + std::max<int64_t>(lengthTicks, 1) - 1));
    } else {
        tes->SelectTimeRange(ClampTick(startTick), ClampTick(static_cast<int64_t>(song->GetEndTime()) + 1));
        slideSamples = lengthSamples;
        slideTicks = ClampTick(lengthTicks);
    }
    auto* command = new CCmdSlideOrWipe(splitAudio, slideSamples, slideTicks);
    // A command that cannot be undone counts as a failure, since Do and Undo rely on taking it
    // back.
    if (!command->Do(selection) || !command->CanUndo()) {
        delete command;
        return false;
    }
    m_slideOrWipe = command;
    m_slidePrepared = true;
    return true;
}

bool CCmdPaste::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    CSeq* source = Clipboard();
    if (!source)
        return true;
    CClipboardSong& clipboard = CClipboardSong::Get();
    swapper->SetNotify(swapperNotifies);
    m_selectionClone = swapper->GetClone(selection);
    // The selection's clone is emptied so that in the end it holds only what PasteEvents adds to
    // it.
    if (selectPasted) {
        selection->SetSampleRange(0, 0);
        if (m_selectionClone)
            m_selectionClone->SelectNone();
    }
    CSeq* song = selection->GetSong();
    if (events) {
        const CDict<int, CTrack*>& tracks = source->GetTracks();
        int firstClipboardTrack = tracks.IsEmpty() ? 0 : tracks.GetKeyAt(0);
        for (int i = 0; i < tracks.GetCount(); ++i) {
            int dest = DestinationTrack(tracks.GetKeyAt(i), firstClipboardTrack);
            CTrack* track = dest >= 0 ? song->GetTrack(dest) : nullptr;
            if (!track)
                continue;
            bool any = false;
            // Pasting into existing clips changes those clips, so they are duplicated one by one.
            // A track without clips, or a paste into new clips, changes the track itself, which is
            // then duplicated instead.
            if (method == Method::ExistingClips)
                for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
                    if (!swapper->DupStreamWithLinked(track->GetStreams().GetAt(c), nullptr))
                        return false;
                    any = true;
                }
            if (!any && !swapper->DupTrack(dest, nullptr))
                return false;
        }
    }
    bool slide = existing == Existing::Slide;
    // A slide needs the map even if the clipboard holds no tempos, because PasteMaps still moves
    // the later entries. The same goes for the meter/key map and the markers below.
    if (tempo && (slide || clipboard.GetTempoIncluded()) && !swapper->DupTempoMap())
        return false;
    if (meterKey && (slide || clipboard.GetMeterKeyIncluded()) && !swapper->DupMeterKeyMap())
        return false;
    if (markers && (slide || source->GetMarkers()->GetCount() > 0) && !swapper->DupMarkers())
        return false;
    return true;
}

bool CCmdPaste::Apply(CSelection* working)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    CSeq* source = clipboard.GetSong();
    if (!source)
        return true;
    CSeq* song = working->GetSong();
    int timebase = GetSwapper() ? GetSwapper()->GetSong()->GetTimebase() : song->GetTimebase();
    if (source->GetTimebase() != timebase) {
        // The length is converted first, while the source still reports its old timebase: 960
        // ticks at 480 become 1920 at 960. The clipboard stays converted, so a further paste into
        // the same song skips this step.
        clipboard.SetLength(MulDivTrunc(clipboard.GetLength(), timebase, source->GetTimebase()));
        source->SetTimebase(timebase);
    }
    // Events come first, so transposition reads the song's key changes as they are before
    // PasteMaps edits them.
    if (events && !source->GetTracks().IsEmpty() && !PasteEvents(song))
        return false;
    return PasteMaps(song);
}

void CCmdPaste::TransposeClip(CStream* clip, CSeq* song)
{
    if (transposition == 0)
        return;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        CEvent event;
        clip->GetEvent(event, i);
        if (event.GetType() != CEvent::Note)
            continue;
        const CMeterKeyMap* map = song->GetMeterKeyMap();
        // The key signature is looked up at the note's own time, so the clip must already stand at
        // its destination when this runs.
        TransposeNote(event, chromatic, transposition, map->GetEntry(map->IndexAtTick(event.GetTime())).key);
        clip->SetEvent(i, event);
    }
}

// Handles the pasted events in one of three ways: added to the nearest existing clips, merged into
// a single new clip, or cloned as clips of their own. Apply calls it only with at least one
// clipboard track, which the first key lookup needs.
bool CCmdPaste::PasteEvents(CSeq* song)
{
    CSeq* source = Clipboard();
    auto* selected = selectPasted ? dynamic_cast<CTrkEvtSelection*>(m_selectionClone) : nullptr;
    const CDict<int, CTrack*>& tracks = source->GetTracks();
    int firstClipboardTrack = tracks.GetKeyAt(0);
    // Finds the destination track or creates it, in which case it takes its properties from the
    // clipboard track being pasted.
    auto trackFor = [&](int number, CTrack* model) -> CTrack* {
        if (CTrack* track = song->GetTrack(number))
            return track;
        CTrack* track = CTrack::Create(song, number);
        if (!track)
            return nullptr;
        NoteTrackInserted(track);
        model->CopyProperties(track);
        return track;
    };
    // A repetition's position may be in samples or ticks; from here on only ticks are used, held
    // within the event range.
    auto tickOffset = [&](int64_t p) -> int32_t {
        return ClampTick(timeUnits == 1 ? song->SamplesToTicks(p) : p);
    };
    CStream* single = nullptr;
    // One shared clip is made only if new clips are wanted and several clipboard tracks go to one
    // track. A lone clipboard track keeps its division into clips.
    if (method == Method::NewClips && oneTrack && tracks.GetCount() >= 2) {
        CTrack* track = trackFor(firstTrack, tracks.GetValueAt(0));
        if (!track || !(single = CStream::Create(track, 16, true)))
            return false;
        NoteStreamInserted(single);
    }
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* model = tracks.GetValueAt(i);
        int dest = DestinationTrack(tracks.GetKeyAt(i), firstClipboardTrack);
        if (dest < 0)
            continue;
        CTrack* track = trackFor(dest, model);
        if (!track)
            return false;
        for (int c = 0; c < model->GetStreams().GetCount(); ++c) {
            CStream* clip = model->GetStreams().GetAt(c);
            int count = clip->GetEventCount();
            if (count == 0)
                continue;
            // Dragged clips stay clips of their own even if the method asks for existing ones.
            if (method == Method::ExistingClips && !(selectPasted && GetDraggedClips().Contains(clip))) {
                // The nearest-clip search below needs a clip to find, so an empty track gets one
                // first.
                if (track->GetStreams().IsEmpty()) {
                    CStream* made = CStream::Create(track, 16, true);
                    if (!made)
                        return false;
                    NoteStreamInserted(made);
                }
                int32_t firstTime = 0;
                clip->GetEventPtr(0, &firstTime);
                for (int k = 0; k < repetitions; ++k) {
                    int32_t offset = tickOffset(static_cast<int64_t>(start) + static_cast<int64_t>(k) * interval);
                    // The target is chosen anew for each repetition by where its first event
                    // lands, so repetitions may end up in different clips.
                    CStream* target = track->FindNearestClip(
                        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(offset) + firstTime, CEvent::MaxTime)));
                    if (!target)
                        return false;
                    for (int e = 0; e < count; ++e) {
                        CEvent event;
                        clip->GetEvent(event, e);
                        event.SetTime(static_cast<int64_t>(event.GetTime()) + offset);
                        if (event.GetType() == CEvent::Note && transposition != 0) {
                            const CMeterKeyMap* map = song->GetMeterKeyMap();
                            TransposeNote(event, chromatic, transposition,
                                          map->GetEntry(map->IndexAtTick(event.GetTime())).key);
                        }
                        // Events are appended at the end, and the clip is sorted once after the
                        // whole repetition rather than after each event.
                        int at = target->GetEventCount();
                        if (!target->InsertEvents(at, event, 1))
                            return false;
                        if (selected)
                            selected->SelectEvent(target, at);
                    }
                    target->Sort();
                }
            } else if (single) {
                for (int k = 0; k < repetitions; ++k)
                    if (!single->MergeEvents(clip, count,
                                             tickOffset(static_cast<int64_t>(start) + static_cast<int64_t>(k) * interval)))
                        return false;
            } else {
                for (int l = 0; l < repetitions; ++l) {
                    // The first repetition is linked to the clipboard's clip in either case; later
                    // ones are independent copies unless linking is on.
                    bool linked = l == 0 || linkRepetitions;
                    CStream* copy = CStream::Clone(clip, track, linked ? CStream::CloneLinked : CStream::CloneCopy);
                    if (!copy)
                        return false;
                    NoteStreamInserted(copy);
                    int64_t p = static_cast<int64_t>(start) + static_cast<int64_t>(l) * interval;
                    // The clip's own start on the clipboard is kept as a distance from the
                    // repetition's position: a clip at 480 pasted at 1920 starts at 2400.
                    copy->SetStartTime(static_cast<int64_t>(tickOffset(p)) + clip->GetStartTime());
                    TransposeClip(copy, song);
                    if (selected)
                        selected->SelectStream(copy);
                }
            }
        }
    }
    if (single) {
        // Transposed only after all merging, so each note is handled once, at its final time.
        TransposeClip(single, song);
        if (selected)
            selected->SelectStream(single);
    }
    return true;
}

bool CCmdPaste::PasteMaps(CSeq* song)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    CSeq* source = clipboard.GetSong();
    bool slide = existing == Existing::Slide;
    int32_t startTicks = timeUnits == 1 ? song->SamplesToTicks(start) : start;
    // A sample interval is converted as the difference of two positions, because its length in
    // ticks depends on the tempo at the start. This happens before the tempo map is edited.
    int32_t intervalTicks =
        timeUnits == 1 ? song->SamplesToTicks(static_cast<int64_t>(start) + interval) - startTicks : interval;
    if (tempo && (slide || clipboard.GetTempoIncluded())) {
        CTempoMap* map = song->GetTempoMap();
        if (!clipboard.GetTempoIncluded()) {
            CTempoMap* only = map->Clone(song);
            if (!only)
                return false;
            // A slide without clipboard tempos still has to fill the opened stretch. It is pasted
            // from a map with a single entry, the tempo in force at the start.
            TempoEntry entry = map->GetEntry(map->IndexAtTick(startTicks));
            entry.tick = 0;
            only->ResetTo(entry);
            bool ok = map->PasteRange(*only, startTicks, repetitions, intervalTicks, slide);
            CTempoMap::Destroy(only);
            if (!ok)
                return false;
        } else if (!map->PasteRange(*source->GetTempoMap(), startTicks, repetitions, intervalTicks, slide)) {
            return false;
        }
    }
    if (meterKey && (slide || clipboard.GetMeterKeyIncluded())) {
        CMeterKeyMap* map = song->GetMeterKeyMap();
        int startMeasure = map->MeasureAt(startTicks);
        int measure, beat, tick;
        source->GetMeterKeyMap()->TicksToMBT(intervalTicks, measure, beat, tick);
        // Meter changes are pasted by whole measures, and a started one counts in full. With
        // 1920-tick measures, 1920 is 2:1:0 and gives 1, 2000 gives 2, and an interval of 0 is
        // raised to 1.
        int measures = std::max(beat == 1 && tick == 0 ? measure - 1 : measure, 1);
        if (!map->PasteRange(*source->GetMeterKeyMap(), startMeasure, repetitions, measures, slide))
            return false;
    }
    const CMarkerList* pasted = source->GetMarkers();
    if (markers && (slide || pasted->GetCount() > 0)) {
        CMarkerList* list = song->GetMarkers();
        // Blending inserts the markers one by one among the existing ones; replacing and sliding
        // work on the whole range at once.
        if (existing == Existing::Blend) {
            for (int i = 0; i < repetitions; ++i)
                for (int k = 0; k < pasted->GetCount(); ++k) {
                    CMarker copy(pasted->GetEntry(k));
                    // Summed in 64 bits and capped afterwards, so that many repetitions cannot
                    // wrap the time.
                    int64_t at = static_cast<int64_t>(startTicks) + static_cast<int64_t>(i) * intervalTicks +
                                 pasted->GetTime(pasted->GetEntry(k));
                    list->SetTime(copy, static_cast<int32_t>(std::min<int64_t>(at, CEvent::MaxTime)));
                    if (!list->Insert(copy))
                        return false;
                }
        } else if (!list->PasteRange(*pasted, startTicks, repetitions, intervalTicks, slide)) {
            return false;
        }
    }
    return true;
}

bool CCmdPaste::Undo()
{
    // The paste goes first and the slide or wipe after it, the reverse of the order in which they
    // were done.
    if (!CCommand::Undo())
        return false;
    if (m_slideOrWipe && !m_slideOrWipe->Undo())
        return false;
    auto* saved = dynamic_cast<CTrkEvtSelection*>(m_savedSelection);
    ISongDocument* document = saved ? ISongDocument::FromSong(saved->GetSong()) : nullptr;
    if (document && document->GetSelectionHolder()) {
        CTrkEvtSelection* current = document->GetSelectionHolder()->GetSelection();
        for (int i = 0; i < saved->GetStreamCount(); ++i) {
            CStream* clip = saved->GetStreamAt(i);
            // A clip's present selection is removed before the saved one is added, so the two do
            // not mix. This needs the document's selection holder; without it the selection stays
            // as it is.
            current->RemoveStreamSel(clip);
            current->AddStreamSel(clip, &saved->GetStreamSelAt(i)->GetSet());
        }
    }
    return true;
}

bool CCmdPaste::Redo()
{
    // The room is made again before the paste returns to it, as in Do.
    if (m_slideOrWipe && !m_slideOrWipe->Redo())
        return false;
    return CCommand::Redo();
}
