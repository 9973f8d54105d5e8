/*
 * Reads the strings of a chord event to decide whether it has a grid and where that grid starts.
 */
#include "notation/ChordGrid.h"

#include "song/Event.h"

#include <algorithm>

bool ChordHasGrid(const CEvent& chord)
{
    return chord.GetType() == CEvent::Chord && chord.GetChordStringCount() > 0;
}

int ChordBaseFret(const CEvent& chord)
{
    if (chord.GetType() != CEvent::Chord)
        return 0;
    int lowest = 0, highest = -1;
    for (int i = 0; i < chord.GetChordStringCount(); ++i) {
        if (chord.GetChordFinger(i) < 1)
            continue;
        int fret = chord.GetChordFret(i);
        lowest = highest < 0 ? fret : std::min(lowest, fret);
        highest = std::max(highest, fret);
    }
    // Fingered frets 5 to 7 give 4, frets 1 to 4 give 0.
    return highest < 5 ? 0 : lowest - 1;
}
