// Which clef a track is shown with, the drum notation of percussion staves, the staff module's
// pitch spelling, and the pre-scan count of the layout.
#pragma once

#include <cstdint>

class CPercussionBindings;
class CSeq;
class CTrack;
struct NoteItem;

struct TrackClef {
    int clef = 10;
    int split = 0;
};

// The clef code and split pitch of a track. An automatic clef (-127 without a split) is decided
// from the track's notes and instrument and stored back into the track; lineNote gets the pitch
// of a one-note drum track (else -1).
TrackClef GetTrackClef(int trackNumber, int* lineNote, CSeq* song);

// The default drum notation; mode 1 (percussion line) has no bindings of its own. Null when the
// object cannot be made.
CPercussionBindings* MakeDefaultPercussionBindings(int mode);

// The display note of a drum note through the track's bindings; with an item, its percussion
// bits (head, mark, circle) and the ghost-note parentheses are set.
int PercussionDisplayNote(const CTrack* track, int inputNote, NoteItem* item);
// The input note the which-th binding to a display note comes from (the default input note when
// none does), with the same bits set on an item.
int PercussionInputNote(const CTrack* track, int displayNote, int which, NoteItem* item);
// Parentheses around a note played softer than 32.
void MarkGhostNote(NoteItem* item);

// The program-wide spelling, as the staff module calls it.
int StaffPitchToString(int pitch, int keySig, char* text, int spelling = 0);
uint16_t StaffPitchToDiatonic(int pitch, int keySig, int spelling = 0);
int StaffDiatonicToPitch(uint16_t note, int keySig, int* spelling = nullptr);
int StaffStringToPitch(const char* text, bool anyOctave, int keySig, int* spelling = nullptr);

// "StaffViewPreScanMeasures" of the program's INI file, taken as a 16-bit count in 1..1024.
void ReadPreScanSetting();
int GetPreScanCount();
// The count a value gives: 0 gives 1, values above 1024 (and negative ones, read as 16 bits) 1024.
int LimitPreScanCount(int value);
void SetPreScanCount(int count);
