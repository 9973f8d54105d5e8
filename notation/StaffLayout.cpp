// The layout's records and their lifetime, the staves of the picked tracks, and the front half
// of a rebuild: the measures' meters and keys, and the events of each track collected measure by
// measure into voices of chords and rests measured in ticks.
#include "notation/StaffLayout.h"

#include "instruments/PitchStr.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffMath.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/PercussionBindings.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cstring>

namespace {

// One flag for every layout in the program, not a member: while it is set, RebuildLayout returns
// -2 before touching any record.
bool g_closingAfterOom = false;

// Length of the first line of a text (characters before the first line break).
int FirstLineLength(const char* text)
{
    if (!text)
        return 0;
    const char* end = std::strchr(text, '\n');
    return end ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
}

// An empty first line, or a null text, counts as having no hyphen. "la-\nfoo" does end with one,
// since only the characters before the line break are looked at.
bool FirstLineEndsWithHyphen(const char* text)
{
    int n = FirstLineLength(text);
    return n > 0 && text[n - 1] == '-';
}

} // namespace

int IStaffLayoutHost::TextWidth(EStaffFont, const char*, int length, int staffSpace)
{
    // Without a font: half of a text line (1.5 staff spaces) per character.
    return std::max(length, 0) * StaffMulDiv(staffSpace, 3, 4);
}

// Null means the song or the track is absent, or that its first stream could not be made.
// SetStaffTracks gives up on the whole list in that case, so a track that gets a staff has had at
// least one stream.
CTrack* IStaffLayoutHost::EnsureTrackWithStream(CSeq* song, int trackNumber)
{
    if (!song)
        return nullptr;
    CTrack* track = song->GetTrack(trackNumber);
    if (!track)
        return nullptr;
    if (track->GetStreams().GetCount() == 0 && !CStream::Create(track, 0, true))
        return nullptr;
    return track;
}

void CStaffLayout::SetClosingAfterOutOfMemory(bool closing) { g_closingAfterOom = closing; }
bool CStaffLayout::IsClosingAfterOutOfMemory() { return g_closingAfterOom; }

// With no host given, the layout's own default host stands in, so m_host is never null. Null
// settings are allowed for here only: the tick lengths and the placing of notes read m_doc
// unchecked.
CStaffLayout::CStaffLayout(CSeq* song, CStaffDoc* settings, IStaffLayoutHost* host)
    : m_song(song), m_doc(settings), m_host(host ? host : &m_defaultHost)
{
    m_metrics = StaffMetrics::ForPointSize(settings ? settings->displayPointSize : 26);
}

CStaffLayout::~CStaffLayout()
{
    // The body runs before the members are destroyed, so m_heap is still there to take the records
    // back.
    FreeLayout();
}

// --- records -----------------------------------------------------------------------------

void CStaffLayout::FreeGroup(NoteGroup* group)
{
    // The group is not unlinked from its voice; callers must read its next pointer beforehand, as
    // FreeVoice does.
    if (!group)
        return;
    for (NoteItem* n = group->notes; n;) {
        NoteItem* next = n->next;
        m_heap.Delete(n);
        n = next;
    }
    m_heap.Delete(group);
}

void CStaffLayout::FreeVoice(VoiceNode* voice)
{
    if (!voice)
        return;
    for (NoteGroup* g = voice->groups; g;) {
        NoteGroup* next = g->next;
        FreeGroup(g);
        g = next;
    }
    m_heap.Delete(voice);
}

void CStaffLayout::FreeVoiceList(VoiceNode* voice)
{
    while (voice) {
        VoiceNode* next = voice->next;
        FreeVoice(voice);
        voice = next;
    }
}

void CStaffLayout::FreeSymbolList(SymbolRef* symbol)
{
    while (symbol) {
        SymbolRef* next = symbol->next;
        m_heap.Delete(symbol);
        symbol = next;
    }
}

// Each list head is cleared after freeing, so a second call finds nothing to do. The slots keep
// their measure, meter and key; only voices and symbols go.
void CStaffLayout::FreeLayout()
{
    for (MeasureSlot& slot : m_slots)
        for (int s = 0; s < MaxStaves; ++s) {
            FreeVoiceList(slot.voices[s]);
            slot.voices[s] = nullptr;
            FreeSymbolList(slot.symbols[s]);
            slot.symbols[s] = nullptr;
        }
}

NoteItem* CStaffLayout::CopyNote(const NoteItem& note)
{
    NoteItem* item = m_heap.New<NoteItem>();
    *item = note;
    // The assignment also copied the source's link, which must not tie the copy to another list.
    // PlaceEvent passes the same local note for several pieces, so each piece needs its own
    // record.
    item->next = nullptr;
    return item;
}

// A new voice is a single rest as long as the measure, from which InsertNoteInVoice later cuts
// notes. The length is in ticks with unit 0 while events are being collected, or in 32nds with
// unit 32 for a measure that is not going through NotateMeasure.
VoiceNode* CStaffLayout::NewVoice(int beats, int beatLength, bool tickForm)
{
    VoiceNode* voice = m_heap.New<VoiceNode>();
    NoteGroup* rest = nullptr;
    try {
        rest = m_heap.New<NoteGroup>();
    } catch (...) {
        // The heap reports failure by throwing, and the voice is not yet linked anywhere, so it
        // has to be freed here or it would be lost.
        m_heap.Delete(voice);
        throw;
    }
    if (tickForm) {
        // Must stay the same formula as SlotTicks, with the division done first; otherwise the
        // groups of a voice would not add up to the measure length PlaceEvent works with. At
        // timebase 120, four beats of 8 give 8 * 15 * 4 = 480.
        rest->length = beatLength * (m_doc->timebase / 8) * beats;
        rest->unit = 0;
    } else {
        rest->length = beats * beatLength;
        rest->unit = 32;
    }
    voice->groups = rest;
    return voice;
}

void CStaffLayout::ResetStaffMeasure(int slot, int staff, bool tickForm)
{
    MeasureSlot& s = m_slots[slot];
    FreeVoiceList(s.voices[staff]);
    // Cleared before NewVoice, which can throw: the slot must not be left pointing at freed
    // records that FreeLayout would free again.
    s.voices[staff] = nullptr;
    FreeSymbolList(s.symbols[staff]);
    s.symbols[staff] = nullptr;
    s.voices[staff] = NewVoice(s.beats, s.beatLength, tickForm);
}

// Length of the slot's measure in ticks, 0 when the meter has no usable beats or beat value.
// PlaceEvent drops whatever falls in such a measure.
int32_t CStaffLayout::SlotTicks(int slot) const
{
    const MeasureSlot& s = m_slots[slot];
    return s.beatLength * (m_doc->timebase / 8) * s.beats;
}

void CStaffLayout::SetFirstVisibleStaff(int staff)
{
    m_firstVisibleStaff = std::clamp(staff, 0, std::max(m_staffCount - 1, 0));
    UpdateVerticalOrigin();
}

void CStaffLayout::UpdateVerticalOrigin()
{
    // Distance from the top staff to the first visible one, so it has to be worked out again
    // whenever the y values change; LayoutStavesVertically ends with this call.
    m_originY = m_staffCount > 0 ? m_staves[m_firstVisibleStaff].y - m_staves[0].y : 0;
}

// --- staves ------------------------------------------------------------------------------

int CStaffLayout::SetStaffTracks(std::vector<int>& trackNumbers)
{
    // The records are indexed by staff number, so they go before the staves are renumbered. A
    // result of 0 means a track could not be prepared, and the staves made up to then remain.
    FreeLayout();
    m_trackCount = 0;
    m_staffCount = 0;
    for (size_t i = 0; i < trackNumbers.size(); ++i) {
        CTrack* track = m_host->EnsureTrackWithStream(m_song, trackNumbers[i]);
        if (!track)
            return 0;
        int lineNote = -1;
        TrackClef clef = GetTrackClef(trackNumbers[i], &lineNote, m_song);
        bool split = clef.split != 0;
        // Caps the system at 24 staves: a split track needs two free places, so it is refused from
        // 23 staves on, a single one from 24. The caller's list is cut at the refused track so
        // that it matches m_tracks.
        if (m_staffCount > (split ? 22 : 23) || m_trackCount >= MaxStaffTracks) {
            trackNumbers.resize(i);
            break;
        }
        StaffTrackEntry& e = m_tracks[m_trackCount++];
        e.track = static_cast<int16_t>(trackNumbers[i]);
        e.firstStaff = static_cast<int8_t>(m_staffCount);
        e.splitPitch = static_cast<uint8_t>(std::clamp(clef.split, 0, 255));
        StaffInfo& staff = m_staves[m_staffCount++] = StaffInfo{};
        // The upper staff of a split track is treble whatever clef the track has; the bass staff
        // is added below.
        int code = split ? ClefTreble : clef.clef;
        switch (code) {
        case ClefTenor:
        case ClefOctaveTreble:
        case ClefAlto:
        case ClefTreble:
        case ClefBass: break;
        // Percussion staves look up their display notes through the track's bindings, so a track
        // without them is given a default set. This changes the track itself, not just the layout.
        case ClefPercussionStaff:
            if (!track->GetPercussionBindings())
                track->SetPercussionBindings(MakeDefaultPercussionBindings(0));
            break;
        case ClefPercussionLine:
            if (!track->GetPercussionBindings()) {
                CPercussionBindings* b = MakeDefaultPercussionBindings(1);
                // The note that came with the clef becomes the default only if the new set does
                // not bind it already.
                if (b && lineNote >= 0 && !b->IsBound(lineNote))
                    b->SetDefaultNote(lineNote);
                track->SetPercussionBindings(b);
            }
            break;
        default: code = ClefTreble; break;
        }
        staff.clef = static_cast<int8_t>(code);
        // Clef codes double as the distance in steps from middle C up to the top line, so they can
        // be added directly. The two percussion clefs are exceptions: the full staff is read like
        // treble, and the single line lies 2 steps above middle C.
        staff.topLineStep = static_cast<int8_t>(MiddleCStep + (code == ClefPercussionStaff ? ClefTreble
                                                               : code == ClefPercussionLine ? 2
                                                                                            : code));
        if (split) {
            StaffInfo& lower = m_staves[m_staffCount++] = StaffInfo{};
            lower.clef = ClefBass;
            lower.topLineStep = MiddleCStep + ClefBass;
        }
    }
    return 1;
}

// The result is an index into m_tracks, not a staff number; the two differ as soon as an earlier
// track is split. It is -1 for a track that has no staff.
int CStaffLayout::StaffOfTrack(int trackNumber) const
{
    for (int i = 0; i < m_trackCount; ++i)
        if (m_tracks[i].track == trackNumber)
            return i;
    return -1;
}

// --- rebuild -----------------------------------------------------------------------------

int CStaffLayout::RebuildLayout(int track, int first, int width)
{
    // Returns the track that was rebuilt, -1 when all were, or -2 when the view is closing. An int
    // thrown on the way is taken as a message id: the host shows it and closes the frame.
    if (g_closingAfterOom)
        return -2;
    first = std::max(first, 1);
    try {
        int32_t changed = 0;
        int result = RebuildOnce(track, first, width, &changed);
        // If one track's rebuild altered spacing or margins, the other tracks' staves no longer
        // fit, so everything is done again. A full rebuild that reports a change is not repeated,
        // which keeps this to two passes at most.
        if (changed && track != -1) {
            changed = 0;
            result = RebuildOnce(-1, first, width, &changed);
        }
        return result;
    } catch (int id) {
        m_host->WarningMessage(id);
        m_host->CloseFrame();
        return -2;
    }
}

int CStaffLayout::RebuildOnce(int track, int first, int width, int32_t* changed)
{
    // A track without a staff turns into a full rebuild; ScanMeasures relies on this, as it uses
    // the found index unchecked.
    if (track != -1 && StaffOfTrack(track) < 0)
        track = -1;
    if (first == 1)
        m_songStartShown = true;
    m_firstMeasure = first;
    ScanMeasures(track, first - 1);
    CMeterKeyMap* map = m_song->GetMeterKeyMap();
    int pre = GetPreScanCount();
    // Reading starts some measures early to catch notes and texts that reach into the window. With
    // a count of 4, first = 10 starts at measure 6, and first = 3 starts at measure 1.
    int firstRead = first > pre ? first - pre : 1;
    // Slot 1 is the first shown measure and slot 0 the one before it. Earlier measures also map to
    // slot 0, where what still sounds is gathered.
    auto slotOf = [first](int m) { return m < first ? 0 : m - first + 1; };
    if (first == 1)
        SpaceMeasure(0, first, width, changed);
    // Start of slot 0's measure. What began earlier is either dropped, cut to this tick or
    // remembered as carried text.
    int32_t windowStart = map->MBTToTicks(first <= 2 ? 1 : first - 1, 1, 0);
    int m = firstRead;
    for (; slotOf(m) < SlotCount; ++m) {
        int32_t start = map->MBTToTicks(m, 1, 0);
        int32_t next = map->MBTToTicks(m + 1, 1, 0);
        for (int i = 0; i < m_trackCount; ++i) {
            const StaffTrackEntry& e = m_tracks[i];
            if (track != -1 && e.track != track)
                continue;
            CollectTrack(e, m, first, start, next, windowStart);
            // Slot 0 is notated once, at measure first - 1, after all earlier measures have added
            // to it. Notation follows collection because it needs the measure's complete voices;
            // pieces tied in from the left are there already, placed when the previous measures
            // were read.
            if (m >= first - 1) {
                NotateMeasure(e.firstStaff, slotOf(m));
                if (e.splitPitch)
                    NotateMeasure(e.firstStaff + 1, slotOf(m));
            }
        }
        // Spacing comes after all tracks of the measure are notated, as the staves share one
        // width. A false result ends the system before this measure.
        if (m >= first - 1 && !SpaceMeasure(slotOf(m), first, width, changed))
            break;
    }
    // After a break, m is the measure that did not fit, so the last shown slot is the one before
    // it. When the slots run out instead, the final one is held back and not counted as shown.
    m_lastSlot = std::min(slotOf(m) - 1, SlotCount - 2);
    LayoutStavesVertically(changed);
    return track;
}

int CStaffLayout::TopLineStepOfClef(int clef)
{
    if (clef == ClefPercussionStaff)
        return MiddleCStep + 10;
    if (clef == ClefPercussionLine)
        return MiddleCStep + 2;
    return MiddleCStep + clef;
}

// Clef and top line step are set together, since note positions depend on both agreeing.
void CStaffLayout::SetStaffClef(int staff, int clef)
{
    m_staves[staff].clef = static_cast<int8_t>(clef);
    m_staves[staff].topLineStep = static_cast<int8_t>(TopLineStepOfClef(clef));
}

// Gives an unsplit entry a second staff. The split pitch must not be 0, because 0 is what marks an
// entry as unsplit. False means there was no free staff, and nothing has changed.
bool CStaffLayout::SplitEntry(int entry, int split)
{
    if (m_staffCount >= MaxStaves)
        return false;
    FreeLayout();
    const int first = m_tracks[entry].firstStaff;
    // Runs from the bottom up so that no staff is overwritten before it is moved. With 4 staves
    // and the entry on staff 1, staff 3 goes to 4 and then 2 to 3, leaving 2 free.
    for (int s = m_staffCount; s > first + 1; --s)
        m_staves[s] = m_staves[s - 1];
    m_staves[first + 1] = StaffInfo{};
    ++m_staffCount;
    for (int i = entry + 1; i < m_trackCount; ++i)
        ++m_tracks[i].firstStaff;
    m_tracks[entry].splitPitch = static_cast<uint8_t>(split);
    SetStaffClef(first, ClefTreble);
    SetStaffClef(first + 1, ClefBass);
    return true;
}

// Reverse of SplitEntry: the lower staff is removed, the staves below move up and the later
// entries follow. The upper staff keeps the clef it had. An unsplit entry returns early, with its
// layout records kept.
void CStaffLayout::UnsplitEntry(int entry)
{
    if (!m_tracks[entry].splitPitch)
        return;
    FreeLayout();
    const int first = m_tracks[entry].firstStaff;
    for (int s = first + 1; s + 1 < m_staffCount; ++s)
        m_staves[s] = m_staves[s + 1];
    m_staves[m_staffCount - 1] = StaffInfo{};
    --m_staffCount;
    for (int i = entry + 1; i < m_trackCount; ++i)
        --m_tracks[i].firstStaff;
    m_tracks[entry].splitPitch = 0;
}

// Stretches or shrinks the measures of slots 1 to m_lastSlot so that the system fills the width,
// apart from rounding. Slot 0 is left as it is.
void CStaffLayout::JustifySystem(int width)
{
    auto span = [this](int k) {
        const MeasureSlot& s = m_slots[k];
        return static_cast<int32_t>((static_cast<int64_t>(s.pixelsPerWhole) * s.beatLength * s.beats + 16) / 32);
    };
    int64_t natural = 0;
    for (int k = 1; k <= m_lastSlot; ++k)
        natural += span(k);
    if (natural <= 0 || m_lastSlot < 1)
        return;
    const int32_t right = m_slots[m_lastSlot].xOrigin + span(m_lastSlot);
    // Only the time-proportional part of the measures scales; the rest of the system stays fixed.
    // If the system is 700 wide with 600 of it natural, 100 is fixed, so a width of 1000 leaves
    // 900 and each measure grows by 900 / 600.
    const int64_t available = width - (right - m_originX) + natural;
    int32_t growth = 0;
    for (int k = 1; k <= m_lastSlot; ++k) {
        MeasureSlot& s = m_slots[k];
        // Each measure first moves by what the earlier ones gained, then adds its own gain for
        // those after it. The gain is taken from the rounded spans, so neighbouring measures stay
        // joined.
        s.xOrigin += growth;
        const int32_t before = span(k);
        s.pixelsPerWhole = static_cast<int32_t>((static_cast<int64_t>(s.pixelsPerWhole) * available + natural / 2) / natural);
        growth += span(k) - before;
    }
}

bool CStaffLayout::EndsWithTie(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    for (int staff = 0; staff < m_staffCount; ++staff)
        for (const VoiceNode* v = m_slots[slot].voices[staff]; v; v = v->next) {
            // Only the last group of a voice can reach over the bar line, so earlier ties within
            // the measure do not count.
            const NoteGroup* last = v->groups;
            while (last && last->next)
                last = last->next;
            if (!last)
                continue;
            for (const NoteItem* n = last->notes; n; n = n->next)
                if (n->flags & TiedToNext)
                    return true;
        }
    return false;
}

void CStaffLayout::ScanMeasures(int track, int m0)
{
    // A single track gets fresh voices and no carried texts, while measures, meters, keys and
    // margins stay from the last full scan. This is therefore only right while the first measure
    // is unchanged.
    if (track != -1) {
        int t = StaffOfTrack(track);
        const StaffTrackEntry& e = m_tracks[t];
        for (int s = e.firstStaff; s < e.firstStaff + (e.splitPitch ? 2 : 1); ++s) {
            m_staves[s].carriedLyric = CarriedText{};
            m_staves[s].carriedExpression = CarriedText{};
            // When the song start is shown, slot 0 has no measure of its own and is never notated,
            // so its rest is made in 32nds straight away. All other slots start in ticks.
            for (int k = 0; k < SlotCount; ++k)
                ResetStaffMeasure(k, s, !(k == 0 && m0 == 0));
        }
        return;
    }
    for (int s = 0; s < m_staffCount; ++s) {
        m_staves[s].carriedLyric = CarriedText{};
        m_staves[s].carriedExpression = CarriedText{};
    }
    CMeterKeyMap* map = m_song->GetMeterKeyMap();
    int w = m_metrics.headWidth;
    for (int k = 0; k < SlotCount; ++k) {
        MeasureSlot& slot = m_slots[k];
        int measure = std::max(m0 + k, 1);
        int32_t start = map->MBTToTicks(measure, 1, 0);
        const MeterKeyEntry& entry = map->GetEntry(map->IndexAtTick(start));
        int beats = entry.beats & 0xFF;
        if (beats & 0x80)
            beats = 0;
        // Beat values of 1/64 and shorter have no length in 32nds: such a measure stays empty.
        int beatLength = entry.beatValue >= 0 && entry.beatValue <= 5 ? 32 >> entry.beatValue : 0;
        slot.measure = measure;
        slot.startTick = start;
        slot.beats = static_cast<uint8_t>(beats);
        slot.beatLength = static_cast<uint8_t>(beatLength);
        slot.flags = static_cast<uint8_t>(beats % 3 == 0 ? SlotCompound : 0);
        for (int i = 0; i < m_trackCount; ++i) {
            const StaffTrackEntry& e = m_tracks[i];
            CTrack* t = m_song->GetTrack(e.track);
            int keyPlus = t ? t->GetKeyPlus() : 0;
            int key = entry.key;
            // Each semitone of transposition moves the key 5 places round the circle of twelve;
            // the constant keeps the sum positive and lands the result in -6..5. Key 0 with
            // keyPlus 2 gives 1216 % 12 - 6 = -2. Whole octaves leave the key alone.
            if (keyPlus % 12 != 0)
                key = ((key + 5 * keyPlus + 1206) % 12 + 12) % 12 - 6;
            for (int s = e.firstStaff; s < e.firstStaff + (e.splitPitch ? 2 : 1); ++s)
                slot.keySig[s] = static_cast<int8_t>(IsPercussionClef(m_staves[s].clef) ? 0 : key);
        }
        // Starting width of two note heads per beat: a beat of 8 thirty-seconds gives 8 * w per
        // whole note.
        slot.pixelsPerWhole = StaffMulDiv(2 * w, 32, std::max(beatLength, 1));
        slot.leadIn = 2 * w;
        // Longer measures are squeezed to the width of 8 beats, so 12 beats get two thirds of the
        // normal width each.
        if (beats > 8) {
            slot.pixelsPerWhole = StaffMulDiv(slot.pixelsPerWhole, 8, beats);
            slot.leadIn = StaffMulDiv(slot.leadIn, 8, beats);
        }
        for (int s = 0; s < m_staffCount; ++s)
            ResetStaffMeasure(k, s, !(k == 0 && m0 == 0));
    }
    // Without a change flag this resets the margins to their base values, from which the later
    // pass can only raise them.
    LayoutStavesVertically(nullptr);
}

void CStaffLayout::CollectTrack(const StaffTrackEntry& entry, int m, int first, int32_t start, int32_t next,
                                int32_t windowStart)
{
    CTrack* track = m_song->GetTrack(entry.track);
    if (!track)
        return;
    const CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c)
        CollectClip(entry, track, clips.GetAt(c), m, first, start, next, windowStart);
    // The clip being recorded may not be among the track's streams yet. It is added here only if
    // it is missing, or its notes would appear twice.
    if (m_recordingClip && m_recordingClip->GetTrack() == track) {
        bool listed = false;
        for (int c = 0; c < clips.GetCount() && !listed; ++c)
            listed = clips.GetAt(c) == m_recordingClip;
        if (!listed)
            CollectClip(entry, track, m_recordingClip, m, first, start, next, windowStart);
    }
}

void CStaffLayout::CollectClip(const StaffTrackEntry& entry, CTrack* track, CStream* clip, int m, int first,
                               int32_t start, int32_t next, int32_t windowStart)
{
    if (!clip)
        return;
    int slot = m < first ? 0 : m - first + 1;
    // Offsets count from the start of the slot's measure. For the early measures that is
    // windowStart, because they all feed slot 0.
    int32_t measureStart = std::max(start, windowStart);
    int count = clip->GetEventCount();
    for (int i = clip->FindTime(start); i < count; ++i) {
        int32_t tick = 0;
        const CEvent* e = clip->GetEventPtr(i, &tick);
        if (!e || tick >= next)
            break;
        int staff = entry.firstStaff;
        switch (e->GetType()) {
        case CEvent::Lyric:
        case CEvent::Expression:
            if (tick < windowStart) {
                StaffInfo& s = m_staves[staff];
                CarriedText& carried = e->GetType() == CEvent::Lyric ? s.carriedLyric : s.carriedExpression;
                int32_t lastTick = -1;
                if (carried.clip)
                    carried.clip->GetEventPtr(carried.event, &lastTick);
                // Of the texts before the window, the latest one with a non-empty first line is
                // kept. Comparing ticks matters with several clips, which are read one after
                // another and not in time order.
                if (tick >= lastTick && FirstLineLength(e->GetText()) >= 1) {
                    carried.clip = clip;
                    carried.event = i;
                    carried.hyphen = FirstLineEndsWithHyphen(e->GetText());
                }
                continue;
            }
            PlaceEvent(*e, tick, track, clip, i, staff, slot, measureStart);
            break;
        case CEvent::Chord:
            if (tick >= windowStart)
                PlaceEvent(*e, tick, track, clip, i, staff, slot, measureStart);
            break;
        case CEvent::Hairpin:
            if (tick + e->GetDuration() < windowStart)
                continue;
            // Only the position is moved into the window; the symbol refers to the event by clip
            // and index, so the event keeps its real start and length.
            PlaceEvent(*e, std::max(tick, windowStart), track, clip, i, staff, slot, measureStart);
            break;
        case CEvent::Note: {
            int duration = e->GetDuration();
            // A note still held in the recording has 0xFFFF as its duration. It is shown one grid
            // step long until it ends, instead of filling the following measures with ties.
            if (clip == m_recordingClip && duration == 0xFFFF)
                duration = m_doc->gridTicks;
            if (tick + duration < windowStart)
                continue;
            // The split pitch itself belongs to the upper staff: with 60, key 60 stays above and
            // 59 goes below.
            if (entry.splitPitch && e->GetKey() < entry.splitPitch)
                ++staff;
            // A held note keeps only its part inside the window: tick 1900 with duration 200 and a
            // window from 1920 becomes tick 1920 with duration 180. The change is made on a copy,
            // so the clip's event stays untouched.
            if (tick < windowStart) {
                duration -= windowStart - tick;
                tick = windowStart;
            }
            CEvent note(*e);
            note.SetDuration(duration);
            PlaceEvent(note, tick, track, clip, i, staff, slot, measureStart);
            break;
        }
        case CEvent::Control:
            if (m_doc->showPedalEvents && e->GetData1() == 64 && tick >= windowStart) {
                // Pedal marks (MIDI controller 64) of a split track go under its lower staff.
                if (entry.splitPitch)
                    ++staff;
                PlaceEvent(*e, tick, track, clip, i, staff, slot, measureStart);
            }
            break;
        default: break;
        }
    }
}

void CStaffLayout::SpellNote(NoteItem& note, int pitch, int key, int spelling)
{
    // The packed result holds the diatonic step in the low byte and the accidental in the high
    // byte.
    uint16_t d = CPitchStr::PitchToDiatonic(pitch, key, static_cast<IDiatonicString::EnharmonicSpelling>(spelling & 3));
    note.step = static_cast<uint8_t>(d & 0xFF);
    note.accidental = static_cast<uint8_t>(d >> 8);
}

// Snaps the start and end of an event to the bar lines and cuts notes into tied pieces, one per
// measure. Events other than notes become symbols with just an offset.
void CStaffLayout::PlaceEvent(const CEvent& event, int32_t eventTick, CTrack* track, CStream* clip, int index,
                              int staff, int slot, int32_t measureStart)
{
    const int32_t h = m_doc->halfGridTicks;
    const int32_t g = m_doc->gridTicks;
    int32_t M = SlotTicks(slot);
    if (M <= 0)
        return; // a measure without length takes nothing
    int32_t offset = eventTick - measureStart;
    // Within half a grid step of a bar line the event moves onto it. With a measure of 480 and h =
    // 15, offset 14 becomes 0, 464 stays, and 465 starts the next measure.
    if (offset < h) {
        offset = 0;
    } else if (offset + h >= M) {
        if (++slot >= SlotCount)
            return;
        offset = 0;
        M = SlotTicks(slot);
        if (M <= 0)
            return;
    }
    if (event.GetType() != CEvent::Note) {
        AddSymbol(staff, slot, offset, clip, index);
        return;
    }
    int32_t length = std::max<int32_t>(event.GetDuration(), g);
    NoteItem note{};
    note.clip = clip;
    note.event = index;
    note.channel = static_cast<int8_t>(event.GetChannel());
    bool percussion = IsPercussionClef(m_staves[staff].clef);
    int pitch = event.GetKey();
    int spelling = event.GetSpelling();
    if (percussion) {
        int display = PercussionDisplayNote(track, pitch, &note);
        SpellNote(note, std::clamp(display, 0, 127), 0, 0);
    } else {
        SpellNote(note, pitch, m_slots[slot].keySig[staff], spelling);
    }
    // One round per bar line crossed. A note at 450 of length 120 in a 480 measure leaves a tied
    // piece of 30, then continues at 0 of the next slot with 90. An overhang of less than h makes
    // no new piece.
    for (;;) {
        int32_t end = std::min<int32_t>(offset + length, 0xFFFF);
        if (end < M + h)
            break;
        int32_t piece = M - offset;
        note.flags |= TiedToNext;
        AddNoteToVoices(staff, slot, offset, piece, note);
        if (++slot >= SlotCount)
            return;
        M = SlotTicks(slot);
        if (M <= 0)
            return;
        // The next measure may have another key, so the note is spelled afresh. Percussion steps
        // do not depend on the key.
        if (!percussion)
            SpellNote(note, pitch, m_slots[slot].keySig[staff], spelling);
        note.flags = static_cast<uint8_t>((note.flags & ~TiedToNext) | TiedFromPrevious);
        length = std::max(length - piece, g);
        offset = 0;
    }
    int32_t end = offset + length;
    // An end within half a grid step of the bar line, on either side, is drawn to it: offset 400
    // with length 70 is lengthened to 80.
    if (end + h >= M)
        length = M - offset;
    note.flags &= static_cast<uint8_t>(~TiedToNext);
    AddNoteToVoices(staff, slot, offset, length, note);
}

// Tries the voices in order and takes the first that accepts the note. If all refuse, a new voice
// holding only a rest is appended and the note goes into that.
void CStaffLayout::AddNoteToVoices(int staff, int slot, int32_t offset, int32_t length, const NoteItem& note)
{
    MeasureSlot& s = m_slots[slot];
    VoiceNode* last = nullptr;
    for (VoiceNode* v = s.voices[staff]; v; v = v->next) {
        if (InsertNoteInVoice(v, offset, length, note))
            return;
        last = v;
    }
    VoiceNode* voice = NewVoice(s.beats, s.beatLength, true);
    if (last)
        last->next = voice;
    else
        s.voices[staff] = voice;
    InsertNoteInVoice(voice, offset, length, note);
}

namespace {

bool HasTieToNext(const NoteGroup* group)
{
    for (const NoteItem* n = group->notes; n; n = n->next)
        if (n->flags & TiedToNext)
            return true;
    return false;
}

} // namespace

// Adds a note at offset d with length n, either to a chord of matching start and end or into a
// rest, which is split around it. The group lengths must keep adding up to the measure. False
// means the voice cannot take the note, and then nothing has been altered.
bool CStaffLayout::InsertNoteInVoice(VoiceNode* voice, int32_t d, int32_t n, const NoteItem& note)
{
    const int32_t h = m_doc->halfGridTicks;
    const int32_t g = m_doc->gridTicks;
    // A voice that is still a single rest takes any channel and adopts that of its first note;
    // afterwards, with separate voices on, other channels are refused.
    bool emptyVoice = voice->groups && !voice->groups->next && !voice->groups->notes;
    if (m_doc->chanSeparateVoices && !emptyVoice && voice->channel != note.channel)
        return false;
    NoteGroup* prev = nullptr;
    NoteGroup* grp = voice->groups;
    int32_t sum = 0;
    // Finds the group holding d. A start within h of a group's end counts as belonging to the next
    // group.
    while (grp && d + h >= sum + grp->length) {
        sum += grp->length;
        prev = grp;
        grp = grp->next;
    }
    if (!grp)
        return false;
    bool startAligned = d < sum + h;
    int32_t groupEnd = sum + grp->length;
    int32_t end = d + n;
    bool reachesEnd = end + h >= groupEnd;
    NoteGroup* target = grp;
    NoteGroup* before = prev; // the group before the target
    int32_t targetStart = sum;
    // Small overlaps shorten the earlier chord instead of opening another voice. It must be
    // followed by a rest or by nothing, and must not be tied on, as it would then no longer reach
    // the bar line.
    if (m_doc->trim && grp->notes && reachesEnd && !HasTieToNext(grp) && (!grp->next || !grp->next->notes)) {
        int32_t b = std::min(2 * g, grp->length);
        // The overlap must stay below a quarter of b plus the group's length. With g = 30 and a
        // group of 120, b is 60 and the limit is 45 ticks: an overlap of 30 is trimmed, one of 60
        // is not.
        if (4 * (groupEnd - d) < b + grp->length) {
            if (!grp->next) {
                // The group ends the measure, so its tail becomes the rest that takes the note.
                // Clamping the end makes sure the tests below cannot refuse it after the voice has
                // been changed.
                end = std::min(end, groupEnd);
                NoteGroup* rest = m_heap.New<NoteGroup>();
                rest->length = groupEnd - d;
                grp->length = d - sum;
                grp->next = rest;
            }
            before = grp;
            target = grp->next;
            targetStart = sum + grp->length;
            startAligned = true;
            reachesEnd = end + h >= targetStart + target->length;
        }
    }
    int32_t targetEnd = targetStart + target->length;
    if (end >= targetEnd + h)
        return false;
    // Notes of a chord share one start and one length, so a note that differs in either needs
    // another voice.
    if (target->notes && !(startAligned && reachesEnd))
        return false;
    if (!target->notes) {
        if (startAligned) {
            // The note starts exactly at d: the group before takes up the difference.
            int32_t shift = d - targetStart;
            // After a trim the shift is negative: a chord of 120 with a note at 90 gives -30, so
            // the chord shrinks to 90 and the rest after it grows by 30. The sum is unchanged.
            if (before) {
                before->length += shift;
                target->length -= shift;
            }
            if (!reachesEnd) {
                NoteGroup* rest = m_heap.New<NoteGroup>();
                rest->length = target->length - n;
                rest->next = target->next;
                target->length = n;
                target->next = rest;
            }
        } else if (reachesEnd) {
            NoteGroup* rest = m_heap.New<NoteGroup>();
            rest->length = d - targetStart;
            target->length -= rest->length;
            rest->next = target;
            if (before)
                before->next = rest;
            else
                voice->groups = rest;
        } else {
            // The note lies inside the rest, which becomes three groups: a note at 120 of length
            // 120 in a rest of 480 gives 120, 120 and 240. Both new groups are allocated before
            // any link changes, so a failure leaves the voice whole.
            NoteGroup* lead = m_heap.New<NoteGroup>();
            NoteGroup* tail = nullptr;
            try {
                tail = m_heap.New<NoteGroup>();
            } catch (...) {
                m_heap.Delete(lead);
                throw;
            }
            lead->length = d - targetStart;
            tail->length = target->length - lead->length - n;
            target->length = n;
            tail->next = target->next;
            target->next = tail;
            lead->next = target;
            if (before)
                before->next = lead;
            else
                voice->groups = lead;
        }
    }
    NoteItem* item = CopyNote(note);
    NoteItem** link = &target->notes;
    // Notes are kept from the lowest step up; one with an equal step goes after those already
    // there.
    while (*link && (*link)->step <= item->step)
        link = &(*link)->next;
    item->next = *link;
    *link = item;
    if (emptyVoice)
        voice->channel = note.channel;
    return true;
}

void CStaffLayout::AddSymbol(int staff, int slot, int32_t offset, CStream* clip, int index)
{
    SymbolRef* symbol = m_heap.New<SymbolRef>();
    symbol->clip = clip;
    symbol->event = index;
    symbol->offset = offset;
    SymbolRef** link = &m_slots[slot].symbols[staff];
    // Symbols stay sorted by offset, and those at the same offset keep the order in which they
    // were collected.
    while (*link && (*link)->offset <= offset)
        link = &(*link)->next;
    symbol->next = *link;
    *link = symbol;
}

// --- vertical layout ---------------------------------------------------------------------

void CStaffLayout::ScanStaffContent(int staff, bool flags[5])
{
    // The flags mean, in order: chord names, chord grids, lyrics, expressions or hairpins, and
    // pedal marks. LayoutStavesVertically turns them into margins.
    for (int i = 0; i < 5; ++i)
        flags[i] = false;
    const StaffInfo& s = m_staves[staff];
    if (s.carriedLyric.event >= 0)
        flags[2] = true;
    // A carried lyric takes room in any case, a carried expression only if its first line ended
    // with a hyphen.
    if (s.carriedExpression.event >= 0 && s.carriedExpression.hyphen)
        flags[3] = true;
    for (int k = 0; k <= m_lastSlot && k < SlotCount; ++k)
        for (const SymbolRef* r = m_slots[k].symbols[staff]; r; r = r->next) {
            const CEvent* e = r->clip ? r->clip->GetEventPtr(r->event, nullptr) : nullptr;
            if (!e)
                continue;
            switch (e->GetType()) {
            case CEvent::Chord:
                flags[0] = true;
                if (e->GetChordStringCount() > 0 && m_doc->showChordGrids)
                    flags[1] = true;
                break;
            case CEvent::Lyric: flags[2] = true; break;
            case CEvent::Expression:
            case CEvent::Hairpin: flags[3] = true; break;
            case CEvent::Control: flags[4] = true; break;
            default: break;
            }
        }
}

// Sets the margins and the y of each staff from top to bottom. Null resets the margins to their
// base; otherwise they only grow to fit the content found, and growth is reported through the flag
// so that RebuildLayout can redo the other tracks.
void CStaffLayout::LayoutStavesVertically(int32_t* changed)
{
    const int s = m_metrics.staffSpace;
    int32_t y = 0;
    int prevStaff = -1;
    for (int i = 0; i < m_trackCount; ++i) {
        const StaffTrackEntry& e = m_tracks[i];
        int staves = e.splitPitch ? 2 : 1;
        for (int k = 0; k < staves; ++k) {
            int staff = e.firstStaff + k;
            StaffInfo& info = m_staves[staff];
            // The two staves of a split track sit closer together: 3.5 + 3.5 spaces between them
            // instead of 4 + 4.
            int32_t baseTop = (e.splitPitch && k == 1) ? StaffMulDiv(s, 7, 2) : 4 * s;
            int32_t baseBottom = (e.splitPitch && k == 0) ? StaffMulDiv(s, 7, 2) : 4 * s;
            if (!changed) {
                info.topMargin = baseTop;
                info.bottomMargin = baseBottom;
            } else {
                bool f[5];
                ScanStaffContent(staff, f);
                int32_t top = baseTop;
                // Font sizes are in 128ths of a space, and a line of text takes 4/3 of its size:
                // size 192 gives 256, which is 16 pixels at 8 per space.
                if (f[0])
                    top += StaffMulDiv(StaffMulDiv(m_doc->fonts[StaffFontChordText].size, 4, 3), s, 128);
                if (f[1])
                    top += 3 * s;
                if (top > info.topMargin) {
                    info.topMargin = top;
                    *changed = 1;
                }
                int32_t text = f[2] ? StaffMulDiv(StaffMulDiv(m_doc->fonts[StaffFontLyric].size, 4, 3), s, 128) : 0;
                // Pedal marks and lyrics share the same strip, so the taller one decides.
                if (f[4])
                    text = std::max(text, 2 * s);
                int32_t bottom = baseBottom + text +
                                 (f[3] ? StaffMulDiv(m_doc->fonts[StaffFontExpr].size, s, 128) : m_metrics.headWidth);
                if (bottom > info.bottomMargin) {
                    info.bottomMargin = bottom;
                    *changed = 1;
                }
            }
            if (prevStaff < 0) {
                y = 2 * s + info.topMargin;
            } else {
                const StaffInfo& p = m_staves[prevStaff];
                // The y is that of a staff's top line, so the height of the staff above is added,
                // which is nothing for a single percussion line. With 8 pixels per space and base
                // margins, the first staff is at 48 and the next at 48 + 32 + 32 + 32 = 144.
                y += (p.clef == ClefPercussionLine ? 0 : 4 * s) + p.bottomMargin + info.topMargin;
            }
            info.y = y;
            prevStaff = staff;
        }
    }
    UpdateVerticalOrigin();
}
