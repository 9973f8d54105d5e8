/*
 * Decides the clef of a track, turns drum notes into display notes and back, and passes pitch
 * spelling on to the shared pitch string code. A clef worked out from the notes is stored in the
 * track, so a later call takes the stored pair instead of scanning the clips again. Both
 * directions of the drum lookup go through the track's percussion bindings and then write the same
 * bits on the note item, ending with the ghost-note test. The pre-scan count is module state that
 * is limited on every write.
 */
#include "notation/StaffAssignment.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/PitchStr.h"
#include "notation/StaffRecords.h"
#include "platform/profile/PrivateProfile.h"
#include "song/PercussionBindings.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <memory>

namespace {

// Holds 16 until a setting is read or set; both writers go through LimitPreScanCount, so readers
// can rely on 1..1024.
int g_preScanCount = 16;

struct DrumDefault {
    int input;
    int display;
    int head;
    int circled;
};
// Inputs may share a display note: 38 and 40 both give 72 with the same head, while 42 and 46 both
// give 79 and differ only in the circle.
constexpr DrumDefault kDrums[] = {
    {35, 64, 0, 0}, {36, 65, 0, 0}, {38, 72, 0, 0}, {40, 72, 0, 0}, {41, 67, 0, 0}, {42, 79, 1, 0},
    {43, 69, 0, 0}, {44, 62, 1, 0}, {45, 71, 0, 0}, {46, 79, 1, 1}, {47, 74, 0, 0}, {48, 76, 0, 0},
    {49, 81, 1, 0}, {50, 77, 0, 0}, {51, 77, 1, 0}, {52, 86, 1, 0}, {53, 74, 1, 0}, {55, 84, 1, 0},
    {56, 76, 2, 0}, {57, 83, 1, 0}, {59, 74, 1, 0},
};

// Rebuilds head, mark and circle from scratch and keeps only the parentheses bit. Head and mark
// are cut to three bits each so neither can spill into its neighbour.
void SetPercussionBits(NoteItem* item, int head, int mark, int circled)
{
    if (!item)
        return;
    item->percussion = static_cast<uint8_t>((item->percussion & PercParenthesized) | (head & 7) |
                                            (mark & 7) << PercMarkShift | (circled ? PercCircled : 0));
    MarkGhostNote(item);
}

} // namespace

TrackClef GetTrackClef(int trackNumber, int* lineNote, CSeq* song)
{
    TrackClef result;
    if (lineNote)
        *lineNote = -1;
    CTrack* track = song ? song->GetTrack(trackNumber) : nullptr;
    if (!track)
        return result;
    int clef = 0, split = 0;
    track->GetStoredPair(&clef, &split);
    // Only the automatic clef with a zero split counts as undecided; any other pair is returned as
    // stored.
    if (split != 0 || clef != ClefAutomatic) {
        result.clef = clef;
        result.split = split;
        return result;
    }
    // Both start values lie outside the range of MIDI pitches, so highest stays -1 when no clip
    // reports a note.
    int lowest = 128, highest = -1;
    for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
        CStream* clip = track->GetStreams().GetAt(c);
        int lo = 0, hi = 0, sum = 0, count = 0;
        if (clip && clip->GetKeyRange(&lo, &hi, &sum, &count) && count > 0) {
            lowest = std::min(lowest, lo);
            highest = std::max(highest, hi);
        }
    }
    CInstrument* instrument = GetAssignedInstrument(track->GetPort(), track->GetChannel());
    if (instrument && instrument->IsDrumPatch(track->GetBank(), track->GetPatch())) {
        if (highest >= 0 && lowest == highest) {
            result.clef = ClefPercussionLine;
            if (lineNote)
                *lineNote = lowest;
        } else {
            // A drum track without notes also comes here, because highest is still -1.
            result.clef = ClefPercussionStaff;
        }
    } else if (highest < 0) {
        result.clef = ClefTreble;
    } else if (lowest <= 48 && highest >= 72) {
        result.clef = ClefAutomatic;
        // The nonzero split is what tells this decided pair from an undecided one on the next
        // call.
        result.split = 60;
    } else {
        // Compares the middle of the range with pitch 60: 50 to 70 sums to 120 and gives treble,
        // 45 to 70 sums to 115 and gives bass.
        result.clef = lowest + highest >= 120 ? ClefTreble : ClefBass;
    }
    track->SetStoredPair(result.clef, result.split);
    return result;
}

CPercussionBindings* MakeDefaultPercussionBindings(int mode)
{
    CPercussionBindings* bindings = CPercussionBindings::Create();
    if (!bindings)
        return nullptr;
    if (mode == 1) {
        bindings->SetDefault(58, 64, 0, 0, 0);
        return bindings;
    }
    bindings->SetDefault(58, 60, CPercussionBindings::Triangle, 0, 0);
    for (const DrumDefault& d : kDrums)
        if (!bindings->Bind(d.input, d.display, d.head, 0, d.circled)) {
            // A partly filled table is never handed out; one failed Bind gives up the whole
            // object.
            CPercussionBindings::Destroy(bindings);
            return nullptr;
        }
    return bindings;
}

int PercussionDisplayNote(const CTrack* track, int inputNote, NoteItem* item)
{
    CPercussionBindings* b = track ? track->GetPercussionBindings() : nullptr;
    // Without bindings the note passes through unchanged and the item is not touched, so no
    // ghost-note test happens either.
    if (!b)
        return inputNote;
    int head = 0, mark = 0, circled = 0;
    int display = b->Lookup(inputNote, &head, &mark, &circled);
    SetPercussionBits(item, head, mark, circled);
    return display;
}

int PercussionInputNote(const CTrack* track, int displayNote, int which, NoteItem* item)
{
    CPercussionBindings* b = track ? track->GetPercussionBindings() : nullptr;
    if (!b)
        return displayNote;
    int head = 0, mark = 0, circled = 0;
    // The which argument picks among inputs that share a display note, such as 38 and 40 at 72.
    int input = b->GetSource(displayNote, which, &head, &mark, &circled);
    SetPercussionBits(item, head, mark, circled);
    return input;
}

void MarkGhostNote(NoteItem* item)
{
    if (!item || !item->clip)
        return;
    const CEvent* e = item->clip->GetEventPtr(item->event, nullptr);
    if (!e)
        return;
    int velocity = e->GetType() == CEvent::Audio ? e->GetAudioVelocity() : (e->GetData2() & 0x7F);
    // Velocity 31 gets parentheses and 32 does not. The bit is only ever added here, never
    // cleared.
    if (velocity < 32)
        item->percussion |= PercParenthesized;
}

int StaffPitchToString(int pitch, int keySig, char* text, int spelling)
{
    return GetPitchStr().PitchToString(pitch, keySig, text, static_cast<IDiatonicString::EnharmonicSpelling>(spelling & 3));
}

uint16_t StaffPitchToDiatonic(int pitch, int keySig, int spelling)
{
    return CPitchStr::PitchToDiatonic(pitch, keySig, static_cast<IDiatonicString::EnharmonicSpelling>(spelling & 3));
}

int StaffDiatonicToPitch(uint16_t note, int keySig, int* spelling)
{
    // The conversion receives this by pointer, so the caller gets spellByKey back unless the
    // conversion writes another spelling.
    IDiatonicString::EnharmonicSpelling s = IDiatonicString::spellByKey;
    int pitch = CPitchStr::DiatonicToPitch(note, keySig, &s);
    if (spelling)
        *spelling = s;
    return pitch;
}

int StaffStringToPitch(const char* text, bool anyOctave, int keySig, int* spelling)
{
    IDiatonicString::EnharmonicSpelling s = IDiatonicString::spellByKey;
    int pitch = GetPitchStr().StringToPitch(text, anyOctave, keySig, &s);
    if (spelling)
        *spelling = s;
    return pitch;
}

int LimitPreScanCount(int value)
{
    // The cast wraps before the clamp: -1 becomes 65535 and ends as 1024, while 65536 becomes 0
    // and ends as 1.
    int count = static_cast<uint16_t>(value);
    return std::clamp(count, 1, 1024);
}

void ReadPreScanSetting()
{
    g_preScanCount = LimitPreScanCount(GetPrivateProfileInt("WINTUNE", "StaffViewPreScanMeasures", 16, "TUNEMILL.INI"));
}

int GetPreScanCount() { return g_preScanCount; }
void SetPreScanCount(int count) { g_preScanCount = LimitPreScanCount(count); }
