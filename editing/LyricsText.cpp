/*
 * Turns a track's notes and lyric events into one text, and such a text back into lyric events.
 * Both directions gather events through CollectItems and measure gaps with SyllableStep, so a
 * chord takes one syllable whether read or written. BuildText walks the items in time order and
 * records where each syllable lands in the text. WriteLyricEvents cuts the text with
 * SplitSyllables, clears the old lyrics, chooses a time and clip for each syllable and only then
 * inserts. ApplyLyricsText runs it on a copy of the track, which absorbs a write that fails
 * halfway.
 */
#include "editing/LyricsText.h"

#include "editing/DuperSwapper.h"
#include "editing/EditWarning.h"
#include "editing/UndoDupeAndSwap.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>

namespace {

constexpr int kLyricsOutOfMemory = 17146;
constexpr int kLyricsName = 17236;

// Notes closer than this to the previous syllable (a chord, a loosely played one too) share it.
int SyllableStep(int timebase)
{
    // A sixteenth of the timebase, rounded: 480 gives 488 / 16 = 30 ticks. The floor of 1 matters
    // for a timebase below 8, where a step of 0 would let two notes at the same time each take a
    // syllable.
    return std::max(1, (timebase + 8) / 16);
}

// The event pointer is borrowed from the clip, so read it before the clip is edited.
// WriteLyricEvents, which edits clips, uses only the time and clip of its items.
struct SItem {
    int32_t time;
    bool lyric;
    const CEvent* event;
    CStream* clip;
};

// The track's note-ons (and lyrics when asked) in time order, clips in their order at equal times.
std::vector<SItem> CollectItems(const CTrack& track, bool lyrics)
{
    std::vector<SItem> items;
    const CWArray<CStream*>& clips = track.GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        const int n = clip->GetEventCount();
        for (int i = 0; i < n; ++i) {
            int32_t time = 0;
            const CEvent* event = clip->GetEventPtr(i, &time);
            const CEvent::Type type = event->GetType();
            if (type == CEvent::Note || (lyrics && type == CEvent::Lyric))
                items.push_back({time, type == CEvent::Lyric, event, clip});
        }
    }
    auto byTime = [](const SItem& a, const SItem& b) { return a.time < b.time; };
    // Clips that follow one another are gathered in order already, and the check then spares the
    // sort.
    if (!std::is_sorted(items.begin(), items.end(), byTime))
        std::stable_sort(items.begin(), items.end(), byTime);
    return items;
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not a valid one.
int Utf8Length(std::string_view text, size_t i)
{
    const auto b = static_cast<unsigned char>(text[i]);
    int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // Refuses a sequence cut off by the end of the text, and the lead bytes 0xC0 and 0xC1, which
    // could only start an overlong form of an ASCII character.
    if (n == 0 || i + n > text.size() || (n == 2 && b < 0xC2))
        return 0;
    for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

// Builds the text a syllable at a time, counting UTF-16 units as the edit will.
class CTextBuilder {
public:
    std::string text;
    // Put and PutCharAt advance this together with text. Appending to text directly would shift
    // the position of every later syllable.
    int units = 0;

    bool EndsWithLineBreak() const { return !text.empty() && text.back() == '\n'; }
    char Last() const { return text.empty() ? '\0' : text.back(); }
    void Put(char c)
    {
        text += c;
        ++units;
    }
    // One character of the syllable; a byte outside UTF-8 is read as Latin-1 (older files).
    size_t PutCharAt(std::string_view s, size_t i)
    {
        const int n = Utf8Length(s, i);
        if (n == 0) {
            const auto b = static_cast<unsigned char>(s[i]);
            // Latin-1 codes equal the Unicode ones, so two bytes are enough: 0xE9 becomes 0xC3
            // 0xA9.
            text += static_cast<char>(0xC0 | b >> 6);
            text += static_cast<char>(0x80 | (b & 0x3F));
            ++units;
            return 1;
        }
        text.append(s.substr(i, n));
        // A four-byte sequence lies above U+FFFF and takes a surrogate pair in UTF-16.
        units += n == 4 ? 2 : 1;
        return n;
    }
};

} // namespace

// "Hel-lo world" gives "Hel-", "lo" and "world". Repeated spaces add nothing, because end() skips
// an empty syllable.
std::vector<std::string> SplitSyllables(std::string_view text)
{
    std::vector<std::string> syllables;
    std::string current;
    auto end = [&] {
        if (!current.empty())
            syllables.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is cleared before it is filled
        // again.
        current.clear();
    };
    for (char c : text) {
        switch (c) {
        case ' ':
            end();
            break;
        case '-':
            current += '-';
            end();
            break;
        case '\n':
            end();
            // A line feed before the first syllable has nothing to join and is dropped; several in
            // a row all go to the same syllable.
            if (!syllables.empty())
                syllables.back() += '\n';
            break;
        case '\r':
            break;
        default:
            // Only ASCII bytes end a syllable, so a UTF-8 character is never cut.
            current += c;
            break;
        }
    }
    end();
    return syllables;
}

int CLyricSyllableMap::IndexAt(int32_t time) const
{
    if (m_entries.empty())
        return -1;
    auto after = std::upper_bound(m_entries.begin(), m_entries.end(), time,
                                  [](int32_t t, const SLyricSyllable& e) { return t < e.time; });
    // With syllables at 0, 480 and 960, time 500 finds the entry at 960 and steps back to index 1.
    // A time before the first syllable would give -1, which is raised to 0.
    return std::max(0, static_cast<int>(after - m_entries.begin()) - 1);
}

// Works on local text and entries and hands them over only at the end, which is what leaves the
// caller's values alone on failure. Since the items come in time order, so do the entries, as the
// bisection in IndexAt needs.
bool BuildText(const CTrack& track, std::string& text, CLyricSyllableMap& map)
{
    const CSeq* song = track.GetSeq();
    const int step = SyllableStep(song ? song->GetTimebase() : 480);
    const std::vector<SItem> items = CollectItems(track, true);

    CTextBuilder out;
    std::vector<SLyricSyllable> entries;
    bool first = true, previousJoins = false;
    auto add = [&](int32_t time, std::string_view s, bool placeholder) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        // An empty lyric holds its note as a placeholder does.
        if (s.empty()) {
            s = "-";
            placeholder = true;
        }
        // No separator after a syllable ending in '-', since SplitSyllables already cuts there,
        // nor after a line break.
        if (!first && !out.EndsWithLineBreak() && !previousJoins) {
            const char last = out.Last();
            out.Put(' ');
            if (last == '!' || last == '.' || last == ':' || last == '?')
                out.Put(' ');
        }
        first = false;
        // A placeholder passes the join on: "Hel-", a bare note and "lo" give "Hel--lo", which
        // splits back into the same three. After a whole word the result is "word - next" instead.
        previousJoins = placeholder ? previousJoins : s.back() == '-';
        // Taken after the separators, so that they belong to no syllable's range.
        const int start = out.units;
        int end = start;
        for (size_t i = 0; i < s.size();) {
            const char c = s[i];
            if (c == '\r') {
                ++i;
            } else if (c == '\n') {
                out.Put('\n');
                // Drops spaces at the end of the syllable or of a line inside it, and all but the
                // last of a run. A single space between two characters stays.
                ++i;
            } else if (c == ' ' && (i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\n' || s[i + 1] == '\r')) {
                ++i;
            } else {
                i += out.PutCharAt(s, i);
                // Moves only on characters put by this branch, so a trailing line break stays
                // outside the range. A lyric of line breaks alone gets no entry.
                end = out.units;
            }
        }
        if (end > start)
            entries.push_back({time, start, end});
    };

    bool any = false;
    int32_t previous = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        const SItem& item = items[k];
        if (item.lyric) {
            const char* t = item.event->GetText();
            add(item.time, t ? t : "", false);
        } else {
            // At timebase 480, a note at 960 is passed over when the last item added was at 940,
            // since 960 is below 940 + 30. Skipped notes don't move previous, so a slow roll can't
            // stretch the gap.
            if (any && item.time < previous + step)
                continue;
            // A lyric within a step after the note is the note's own.
            bool owned = false;
            for (size_t j = k + 1; j < items.size() && items[j].time < item.time + step && !owned; ++j)
                owned = items[j].lyric;
            if (owned)
                continue;
            add(item.time, "-", true);
        }
        any = true;
        previous = item.time;
        // Checked after each item, separators and line breaks included; a text of exactly the
        // limit is still accepted.
        if (out.units > kLyricsTextLimit)
            return false;
    }
    text = std::move(out.text);
    map.Entries() = std::move(entries);
    return true;
}

bool WriteLyricEvents(CTrack& track, std::string_view text, CDuperSwapper* swapper)
{
    CSeq* song = track.GetSeq();
    if (!song)
        return false;
    CWArray<CStream*>& clips = track.GetStreams();
    bool linked = false;
    for (int c = 0; c < clips.GetCount() && !linked; ++c)
        linked = clips.GetAt(c)->HasLinkedClips();

    // Linked clips would repeat every syllable at each link: the new lyrics get a clip of their own.
    CStream* ownClip = nullptr;
    if (linked) {
        ownClip = CStream::Create(&track, 16, true);
        if (!ownClip)
            return false;
        if (swapper)
            swapper->NoteStreamInserted(ownClip);
    }
    const std::vector<std::string> syllables = SplitSyllables(text);

    // Every lyric event goes, in runs from the end so that each deletion moves the least.
    for (int c = clips.GetCount() - 1; c >= 0; --c) {
        CStream* clip = clips.GetAt(c);
        if (clip == ownClip)
            continue;
        const int had = clip->GetEventCount();
        for (int i = had - 1; i >= 0;) {
            if (clip->GetEventPtr(i, nullptr)->GetType() != CEvent::Lyric) {
                --i;
                continue;
            }
            int from = i;
            while (from > 0 && clip->GetEventPtr(from - 1, nullptr)->GetType() == CEvent::Lyric)
                --from;
            // With lyrics at 5, 6 and 7, i is 7 and from is 5: three events go in one call, and
            // the scan resumes at 4.
            if (!clip->DeleteEvents(from, i - from + 1))
                return false;
            i = from - 1;
        }
        // Only a clip emptied by this deletion goes; one that was empty before stays, and so does
        // the last clip of the track. The swapper is told before the pointer dies.
        if (had > 0 && clip->GetEventCount() == 0 && clips.GetCount() > 1) {
            if (swapper)
                swapper->DropStreamCopy(clip);
            CStream::Destroy(clip);
        }
    }

    // Each syllable's note: the next note-on a step or more after the previous syllable.
    const int timebase = song->GetTimebase();
    const int step = SyllableStep(timebase);
    // Collected after the deletions, so that no item refers to a destroyed clip.
    const std::vector<SItem> notes = CollectItems(track, false);
    struct SPlaced {
        int32_t time;
        CStream* clip;
        const std::string* text;
    };
    std::vector<SPlaced> placed;
    size_t next = 0;
    int32_t time = 0;
    for (size_t s = 0; s < syllables.size(); ++s) {
        // The first syllable may take a note at 0; each later one needs a full step after the one
        // before, which skips the rest of a chord.
        const int32_t wanted = s == 0 ? 0 : time + step;
        while (next < notes.size() && notes[next].time < wanted)
            ++next;
        CStream* target = nullptr;
        if (next < notes.size()) {
            time = notes[next].time;
            target = notes[next].clip;
            ++next;
        } else {
            // Past the last note, syllables go on a timebase apart: after 1920 come 2400 and 2880
            // at 480. The sum is made in 64 bits and capped, so it can't overflow near MaxTime.
            time = s == 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(int64_t(time) + timebase, CEvent::MaxTime));
            target = track.FindNearestClip(time);
        }
        if (ownClip)
            target = ownClip;
        // "-" has used up its note by now and needs no event. "-" with a line feed isn't equal to
        // it and is stored, which keeps the line break.
        if (syllables[s] != "-")
            placed.push_back({time, target, &syllables[s]});
    }
    for (const SPlaced& p : placed) {
        if (!p.clip)
            return false;
        CEvent lyric;
        lyric.InitText(CEvent::Lyric, p.text->c_str());
        lyric.SetTime(p.time);
        // The index is looked up for each insertion, because the ones before have shifted the
        // clip's events.
        if (!lyric.GetText() || !p.clip->InsertEvents(p.clip->FindTime(p.time), lyric, 1))
            return false;
    }
    return true;
}

bool ApplyLyricsText(CSelection* selection, CTrack* track, std::string_view text)
{
    CTrack* copy = nullptr;
    CUndoDupeAndSwap* step = CUndoDupeAndSwap::CreateForTrack(kLyricsName, selection, track, &copy);
    if (step && copy && WriteLyricEvents(*copy, text, step->GetSwapper()) && step->CommitAndPush())
        return true;
    // Reached with a null step too, where delete does nothing. After a successful CommitAndPush
    // the step must not be deleted here.
    delete step;
    ShowEditWarning(kLyricsOutOfMemory);
    return false;
}

// "Hel- lo" and "Hel--lo" both give "Hello", and "word - next" gives "word next", because the
// space before the '-' stays. A hyphen that belongs to the spelling is dropped as well.
std::string JoinLyricSyllables(std::string_view text)
{
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-') {
            joined += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
    }
    return joined;
}
