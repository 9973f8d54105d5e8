// Meters the staff view cannot show: a measure of 16 quarter notes or more, and a beat value so
// short that the beat has no length in thirty-seconds.
#pragma once

struct MeterKeyEntry;
class CSeq;

bool IsOverlongMeter(const MeterKeyEntry& entry);
// Asks every entry of the song's meter/key map; warn shows 16538 for the first overlong one.
bool HasOverlongMeter(const CSeq* song, bool warn);
