// A track's lyrics as one flowing text and back: the text cut into syllables, the syllables laid
// one on each note (written into a copy of the track, so that the write-back is one undo step), the
// text rebuilt from the track with a map from each syllable's time to its characters. Positions
// count UTF-16 units as the lyrics edit does, a line break one; texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDuperSwapper;
class CSelection;
class CTrack;

// The most characters the lyrics text holds, for the edit and the write-back alike.
inline constexpr int kLyricsTextLimit = 8190;

// The syllables of a text: a space ends one, a '-' is kept and ends one ("-" alone when nothing
// precedes it), a line feed joins the last syllable made; carriage returns are dropped.
std::vector<std::string> SplitSyllables(std::string_view text);

// One syllable of the rebuilt text: its time and its characters [first, end).
struct SLyricSyllable {
    int32_t time = 0;
    int first = 0;
    int end = 0;
};

// The syllables in time order; IndexAt bisects for the syllable sounding at a time.
class CLyricSyllableMap {
public:
    // The last syllable at or before the time (the first before the second starts); -1 when empty.
    int IndexAt(int32_t time) const;
    const std::vector<SLyricSyllable>& Entries() const { return m_entries; }
    std::vector<SLyricSyllable>& Entries() { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::vector<SLyricSyllable> m_entries;
};

// The track's lyrics as text: syllables joined by "-" endings, one space between words, two after
// '!', '.', ':' and '?', "-" for a note without a syllable, '\n' after a syllable that ends a line.
// False when the text would pass kLyricsTextLimit (text and map are then left as they were).
bool BuildText(const CTrack& track, std::string& text, CLyricSyllableMap& map);

// Replaces the track's lyric events by the text's syllables, one on each note-on a sixteenth or
// more after the previous syllable, later ones a quarter apart; a syllable "-" only takes its
// note. A track with linked clips gets a new clip for them, told to the swapper when there is
// one. False when memory ran out (the track is then half written: the caller drops the copy).
bool WriteLyricEvents(CTrack& track, std::string_view text, CDuperSwapper* swapper = nullptr);

// WriteLyricEvents on a copy of the track, swapped in as one undo step "Lyrics" of the song's
// document. False, with the song untouched and "Out of memory." shown, when anything failed.
bool ApplyLyricsText(CSelection* selection, CTrack* track, std::string_view text);

// The printed form: each '-' and the spaces after it dropped, so that syllables join into words.
std::string JoinLyricSyllables(std::string_view text);
