// The lyrics text: syllables laid on a track's notes, written back as one undo step, read back by
// python3-mido from the saved MIDI file, and the text and its syllable map rebuilt from the track.
#include "EditFixture.h"
#include "support/TestPaths.h"

#include "document/DocFile.h"
#include "editing/EditWarning.h"
#include "editing/LyricsText.h"
#include "support/CommandLine.h"
#include "support/TrackEvents.h"

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> g_warnings;
void RecordWarning(const char* text) { g_warnings.emplace_back(text); }

CEvent Lyric(int32_t time, const char* text)
{
    CEvent e;
    e.InitText(CEvent::Lyric, text);
    e.SetTime(time);
    return e;
}

using Placed = std::vector<std::pair<int32_t, std::string>>;

Placed LyricsOf(const CTrack* track)
{
    Placed out;
    for (const TrackEvent& e : EventsOnTrack(track))
        if (e.event->GetType() == CEvent::Lyric)
            out.emplace_back(e.time, e.event->GetText());
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

// Times in sixteenths of a quarter note (the song's timebase / 16), so the table reads the same at
// any timebase.
struct LyricsCase {
    const char* name;
    std::vector<int> notes;            // in 64ths
    const char* typed;
    std::vector<std::pair<int, const char*>> lyrics; // time in 64ths, text
    const char* rebuilt;
};

const std::vector<LyricsCase> kCases = {
    {"hyphens", {0, 16, 32, 48}, "hap-py birth-day", {{0, "hap-"}, {16, "py"}, {32, "birth-"}, {48, "day"}},
     "hap-py birth-day"},
    {"skip", {0, 16, 32}, "la - la", {{0, "la"}, {32, "la"}}, "la - la"},
    {"past notes", {16}, "one two three", {{16, "one"}, {32, "two"}, {48, "three"}}, "one two three"},
    {"chord", {0, 0, 0, 16}, "a b", {{0, "a"}, {16, "b"}}, "a b"},
    {"line break", {0, 16, 32, 48}, "one two\r\nthree four",
     {{0, "one"}, {16, "two\n"}, {32, "three"}, {48, "four"}}, "one two\nthree four"},
    {"sentence", {0, 16}, "End. Next", {{0, "End."}, {16, "Next"}}, "End.  Next"},
    {"spaces", {0, 16, 32}, "  a   b  ", {{0, "a"}, {16, "b"}}, "a b -"},
    {"dash first", {0, 16}, "-x", {{16, "x"}}, "- x"},
    {"no notes", {}, "so-lo", {{0, "so-"}, {16, "lo"}}, "so-lo"},
    {"utf8", {0, 16, 32}, "Grü-ße an dich", {{0, "Grü-"}, {16, "ße"}, {32, "an"}, {48, "dich"}},
     "Grü-ße an dich"},
};

// A JSON string's text as UTF-8 (the escapes python's json.dumps writes).
std::string JsonText(const std::string& json)
{
    std::string out;
    for (size_t i = 1; i + 1 < json.size(); ++i) {
        if (json[i] != '\\') {
            out += json[i];
            continue;
        }
        const char c = json[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 'r')
            out += '\r';
        else if (c == 't')
            out += '\t';
        else if (c != 'u')
            out += c;
        else {
            const unsigned u = static_cast<unsigned>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | u >> 6);
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | u >> 12);
                out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
    }
    return out;
}

// What lyrics_mido.py prints of a file: per line a track name, a tick and (for `lyrics` and
// `words`) the text.
struct MidoLine {
    std::string track;
    int32_t tick = 0;
    std::string text;
};

std::vector<MidoLine> ReadMido(const std::string& mode, const std::string& path)
{
    std::vector<MidoLine> out;
    auto [text, status] = RunCommandLine("/usr/bin/python3 " + hd::test::SourcePath("tests/editing/lyrics_mido.py") + " " + mode + " " + path);
    EXPECT_EQ(status, 0) << mode << " " << path;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        MidoLine m;
        std::string tick, json;
        std::getline(fields, m.track, '\t');
        std::getline(fields, tick, '\t');
        std::getline(fields, json);
        m.tick = std::stoi(tick);
        if (!json.empty())
            m.text = JsonText(json);
        out.push_back(std::move(m));
    }
    return out;
}

class LyricsTextTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        g_warnings.clear();
        SetEditWarningHook(RecordWarning);
        song->SetTimebase(480);
        sixtyFourth = song->GetTimebase() / 16;
    }
    void TearDown() override
    {
        SetEditWarningHook(nullptr);
        EditFixture::TearDown();
    }
    CTrack* TrackWithNotes(int number, const std::vector<int>& notes64)
    {
        std::vector<int32_t> times;
        for (int n : notes64)
            times.push_back(n * sixtyFourth);
        AddClip(number, times);
        return song->GetTrack(number);
    }
    int sixtyFourth = 30;
};

} // namespace

TEST(SplitSyllables, CutsAtSpacesDashesAndLineFeeds)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"hap-py birth-day", {"hap-", "py", "birth-", "day"}},
        {"la - la", {"la", "-", "la"}},
        {"  a    b ", {"a", "b"}},
        {"one\r\ntwo", {"one\n", "two"}},
        {"one \n\n two", {"one\n\n", "two"}},
        {"\n\nlead", {"lead"}},
        {"end-\nnext", {"end-\n", "next"}},
        {"--", {"-", "-"}},
        {"Grü-ße", {"Grü-", "ße"}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SplitSyllables(text), expected) << text;
}

TEST(JoinLyricSyllables, DropsDashesAndTheSpacesAfterThem)
{
    EXPECT_EQ(JoinLyricSyllables("hap-py birth-  day to you"), "happy birthday to you");
    EXPECT_EQ(JoinLyricSyllables("la - la"), "la la");
}

TEST(LyricSyllableMap, IndexAtBisects)
{
    CLyricSyllableMap map;
    EXPECT_EQ(map.IndexAt(100), -1);
    map.Entries() = {{0, 0, 4}, {480, 4, 6}, {960, 7, 13}, {960, 14, 16}, {1440, 17, 20}};
    const std::vector<std::pair<int32_t, int>> cases = {
        {-5, 0}, {0, 0}, {479, 0}, {480, 1}, {959, 1}, {960, 3}, {1439, 3}, {1440, 4}, {99999, 4}};
    for (auto [time, index] : cases)
        EXPECT_EQ(map.IndexAt(time), index) << time;
}

// Every case on a track of its own, written back through the undo step, saved as a MIDI file and
// read back by mido; then the text rebuilt from the track.
TEST_F(LyricsTextTest, TableAppliedSavedAndReadBackByMido)
{
    for (size_t k = 0; k < kCases.size(); ++k) {
        const LyricsCase& c = kCases[k];
        CTrack* track = TrackWithNotes(int(k), c.notes);
        ASSERT_TRUE(track->SetName(c.name));
        ASSERT_TRUE(ApplyLyricsText(Sel(), track, c.typed)) << c.name;
        track = song->GetTrack(int(k));
        Placed expected;
        for (auto [t, text] : c.lyrics)
            expected.emplace_back(t * sixtyFourth, text);
        EXPECT_EQ(LyricsOf(track), expected) << c.name;

        std::string text;
        CLyricSyllableMap map;
        ASSERT_TRUE(BuildText(*track, text, map)) << c.name;
        EXPECT_EQ(text, c.rebuilt) << c.name;
    }
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), int(kCases.size()));

    const std::string path = home.File("lyrics.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    auto [out, status] = RunCommandLine("/usr/bin/python3 " + hd::test::SourcePath("tests/editing/lyrics_mido.py") + " lyrics " + path);
    ASSERT_EQ(status, 0);
    std::map<std::string, Placed> byTrack;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, tick, json;
        std::getline(fields, name, '\t');
        std::getline(fields, tick, '\t');
        std::getline(fields, json);
        // The texts are plain enough that JSON's quoting is the only escaping to undo.
        std::string text = json.substr(1, json.size() - 2);
        for (size_t p; (p = text.find("\\n")) != std::string::npos;)
            text.replace(p, 2, "\n");
        for (size_t p; (p = text.find("\\u00fc")) != std::string::npos;)
            text.replace(p, 6, "ü");
        for (size_t p; (p = text.find("\\u00df")) != std::string::npos;)
            text.replace(p, 6, "ß");
        byTrack[name].emplace_back(std::stoi(tick), text);
    }
    for (const LyricsCase& c : kCases) {
        Placed expected;
        for (auto [t, text] : c.lyrics)
            expected.emplace_back(t * sixtyFourth, text);
        EXPECT_EQ(byTrack[c.name], expected) << c.name;
    }
}

TEST_F(LyricsTextTest, SyllableMapCountsEditPositions)
{
    CTrack* track = TrackWithNotes(0, {0, 16, 32, 48, 64});
    ASSERT_TRUE(ApplyLyricsText(Sel(), track, "hap-py\nbirth - d\xF0\x9D\x84\x9E"));
    std::string text;
    CLyricSyllableMap map;
    ASSERT_TRUE(BuildText(*song->GetTrack(0), text, map));
    EXPECT_EQ(text, "hap-py\nbirth - d\xF0\x9D\x84\x9E");
    // The line break counts one and the character outside the basic plane two, as in the edit.
    const std::vector<std::tuple<int32_t, int, int>> expected = {
        {0, 0, 4}, {16, 4, 6}, {32, 7, 12}, {48, 13, 14}, {64, 15, 18}};
    ASSERT_EQ(map.Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(map.Entries()[i].time, std::get<0>(expected[i]) * sixtyFourth) << i;
        EXPECT_EQ(map.Entries()[i].first, std::get<1>(expected[i])) << i;
        EXPECT_EQ(map.Entries()[i].end, std::get<2>(expected[i])) << i;
    }
}

TEST_F(LyricsTextTest, LyricsFromOtherFilesRebuild)
{
    CTrack* track = TrackWithNotes(0, {0, 16, 32, 48});
    CStream* clip = track->GetStreams().GetAt(0);
    // Latin-1 bytes in a lyric just after its note, an empty lyric and a lyric between notes.
    const int32_t late = sixtyFourth / 2;
    clip->InsertEvents(clip->FindTime(late), Lyric(late, "  Gr\xFC\xDF "), 1);
    clip->InsertEvents(clip->FindTime(16 * sixtyFourth), Lyric(16 * sixtyFourth, ""), 1);
    clip->InsertEvents(clip->FindTime(40 * sixtyFourth), Lyric(40 * sixtyFourth, "mid"), 1);
    std::string text;
    CLyricSyllableMap map;
    ASSERT_TRUE(BuildText(*track, text, map));
    EXPECT_EQ(text, "Grüß - - mid -");
}

TEST_F(LyricsTextTest, OverTheLimitFailsAndLeavesTextAndMap)
{
    std::vector<int> notes;
    for (int i = 0; i < 1400; ++i)
        notes.push_back(i * 16);
    CTrack* track = TrackWithNotes(0, notes);
    std::string typed;
    for (int i = 0; i < 1400; ++i)
        typed += "abcde ";
    ASSERT_TRUE(ApplyLyricsText(Sel(), track, typed));
    std::string text = "kept";
    CLyricSyllableMap map;
    map.Entries() = {{0, 0, 4}};
    EXPECT_FALSE(BuildText(*song->GetTrack(0), text, map));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(map.Entries().size(), 1u);

    // A typed text at the limit builds.
    notes.resize(kLyricsTextLimit / 6);
    CTrack* fits = TrackWithNotes(1, notes);
    ASSERT_TRUE(ApplyLyricsText(Sel(), fits, typed.substr(0, kLyricsTextLimit)));
    EXPECT_TRUE(BuildText(*song->GetTrack(1), text, map));
    EXPECT_EQ(int(text.size()), kLyricsTextLimit - 1); // the last space is dropped
}

TEST_F(LyricsTextTest, WriteBackIsOneUndoStep)
{
    CTrack* track = TrackWithNotes(0, {0, 16, 32});
    ASSERT_TRUE(ApplyLyricsText(Sel(), track, "one two three"));
    views.hints.clear();
    const bool wasModified = doc->IsModified();
    ASSERT_TRUE(ApplyLyricsText(Sel(), song->GetTrack(0), "four five"));
    EXPECT_TRUE(wasModified && doc->IsModified());
    const auto hints = views.HintNumbers();
    EXPECT_NE(std::find(hints.begin(), hints.end(), 13), hints.end());
    EXPECT_EQ(LyricsOf(song->GetTrack(0)), (Placed{{0, "four"}, {16 * sixtyFourth, "five"}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(LyricsOf(song->GetTrack(0)),
              (Placed{{0, "one"}, {16 * sixtyFourth, "two"}, {32 * sixtyFourth, "three"}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_TRUE(LyricsOf(song->GetTrack(0)).empty());
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(LyricsOf(song->GetTrack(0)), (Placed{{0, "four"}, {16 * sixtyFourth, "five"}}));
}

TEST_F(LyricsTextTest, FailedWriteBackChangesNothing)
{
    CTrack* track = CTrack::Create(song, 0); // no clip to take the syllables
    const int before = doc->GetUndoHistory().GetCount();
    EXPECT_FALSE(ApplyLyricsText(Sel(), track, "lost words"));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), before);
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Out of memory."});
    EXPECT_EQ(song->GetTrack(0)->GetStreams().GetCount(), 0);
}

TEST_F(LyricsTextTest, LinkedClipsGetANewClipAndEmptiedClipsGo)
{
    CTrack* track = TrackWithNotes(0, {0, 16});
    CStream* first = track->GetStreams().GetAt(0);
    CStream* link = CStream::Clone(first, track, CStream::CloneLinked);
    ASSERT_TRUE(link && link->SetStartTime(64 * sixtyFourth));
    ASSERT_TRUE(first->HasLinkedClips());
    ASSERT_TRUE(ApplyLyricsText(Sel(), track, "a b c d"));
    track = song->GetTrack(0);
    ASSERT_EQ(track->GetStreams().GetCount(), 3);
    int withLyrics = 0;
    for (int c = 0; c < 3; ++c) {
        const CStream* clip = track->GetStreams().GetAt(c);
        int lyrics = 0;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            lyrics += clip->GetEventPtr(i, nullptr)->GetType() == CEvent::Lyric;
        withLyrics += lyrics > 0;
        EXPECT_TRUE(lyrics == 0 || lyrics == 4) << c;
    }
    EXPECT_EQ(withLyrics, 1);
    EXPECT_EQ(LyricsOf(track), (Placed{{0, "a"}, {16 * sixtyFourth, "b"}, {64 * sixtyFourth, "c"},
                                       {80 * sixtyFourth, "d"}}));

    // A clip of nothing but lyrics goes when the track keeps another.
    CTrack* two = TrackWithNotes(1, {0});
    CStream* words = CStream::Create(two, 4, true);
    words->AppendEvent(Lyric(64 * sixtyFourth, "gone"));
    ASSERT_TRUE(ApplyLyricsText(Sel(), two, "x"));
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 1);
    EXPECT_EQ(LyricsOf(song->GetTrack(1)), (Placed{{0, "x"}}));
}

// abc2midi lays an abc tune's words ("w:" lines) one syllable on each note of the melody, as text
// events; typed into the lyrics text, tune 5 of abcmidi's demo (three verses sung over its
// repeats, with no "*" or "_", abc's own rules for skipping and holding notes) lands on the same
// ticks.
TEST_F(LyricsTextTest, AnAbcTunesWordsLandWhereAbc2midiPutsThem)
{
    const std::string demo = "/usr/share/doc/abcmidi/examples/demo.abc";
    if (!std::filesystem::exists("/usr/bin/abc2midi") || !std::filesystem::exists(demo))
        GTEST_SKIP() << "abcmidi is not installed";
    const std::string tune = home.File("tune5.mid");
    auto [log, status] = RunCommandLine("/usr/bin/abc2midi " + demo + " 5 -o " + tune);
    ASSERT_EQ(status, 0) << log;
    const std::vector<MidoLine> words = ReadMido("words", tune);
    ASSERT_EQ(words.size(), 147u);

    ASSERT_TRUE(OnOpenDocument(*doc, tune));
    CSeq* loaded = doc->GetSong();
    // The melody: the one track with notes (abc2midi's first track holds the tune's header).
    CTrack* melody = nullptr;
    for (int i = 0; i < loaded->GetTracks().GetCount(); ++i) {
        CTrack* t = loaded->GetTracks().GetValueAt(i);
        for (CStream* clip : ClipsOnTrack(t))
            if (!melody && clip->GetEventCount() > 100)
                melody = t;
    }
    ASSERT_TRUE(melody);
    std::string typed;
    for (const MidoLine& w : words) {
        typed += w.text;
        if (w.text.back() != '-' && w.text.back() != '\n')
            typed += ' ';
    }
    ASSERT_TRUE(ApplyLyricsText(Sel(), melody, typed));
    const std::string saved = home.File("placed.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, saved));
    const std::vector<MidoLine> placed = ReadMido("lyrics", saved);
    ASSERT_EQ(placed.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(placed[i].tick, words[i].tick) << i << " " << words[i].text;
        EXPECT_EQ(placed[i].text, words[i].text) << i;
    }
    EXPECT_TRUE(g_warnings.empty());
}

// A karaoke file of another program (150 lyrics on two tracks, some verses sung on the same
// notes), opened and its lyrics written back unedited: the words keep their order, and each lyric
// keeps its tick unless it, or one before it on its track, shares a note with another lyric or
// lies between notes (one syllable to a note pushes the rest on).
TEST_F(LyricsTextTest, AKaraokeFileWrittenBackUneditedMovesOnlySharedAndInBetweenLyrics)
{
    const std::string path = "/usr/share/games/openttd/baseset/openmsx/city_blues_redfarn.mid";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is missing (package openttd-openmsx)";
    const std::vector<MidoLine> before = ReadMido("lyrics", path);
    ASSERT_EQ(before.size(), 150u);
    std::map<std::string, std::set<int32_t>> noteTimes;
    for (const MidoLine& n : ReadMido("notes", path))
        noteTimes[n.track].insert(n.tick);

    ASSERT_TRUE(OnOpenDocument(*doc, path));
    CSeq* loaded = doc->GetSong();
    std::vector<int> numbers;
    for (int i = 0; i < loaded->GetTracks().GetCount(); ++i)
        numbers.push_back(loaded->GetTracks().GetKeyAt(i));
    int written = 0;
    for (int number : numbers) {
        CTrack* track = loaded->GetTrack(number);
        std::string text;
        CLyricSyllableMap map;
        ASSERT_TRUE(BuildText(*track, text, map));
        if (text.find_first_not_of("- ") == std::string::npos)
            continue;   // placeholders only: no lyrics
        ASSERT_TRUE(ApplyLyricsText(Sel(), track, text)) << number;
        ++written;
    }
    EXPECT_EQ(written, 2);
    const std::string saved = home.File("city.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, saved));
    // The song keeps its own timebase: ticks compare in quarter notes.
    const int64_t ppqBefore = std::stoi(RunCommandLine("/usr/bin/python3 " + hd::test::SourcePath("tests/editing/lyrics_mido.py") + " ppq " + path).first);
    const int64_t ppqAfter = std::stoi(RunCommandLine("/usr/bin/python3 " + hd::test::SourcePath("tests/editing/lyrics_mido.py") + " ppq " + saved).first);
    const std::vector<MidoLine> after = ReadMido("lyrics", saved);
    ASSERT_EQ(after.size(), before.size());
    std::map<std::string, std::set<int32_t>> noteTimesAfter;
    for (const MidoLine& n : ReadMido("notes", saved))
        noteTimesAfter[n.track].insert(n.tick);

    std::map<std::string, std::vector<const MidoLine*>> was, is;
    for (const MidoLine& l : before)
        was[l.track].push_back(&l);
    for (const MidoLine& l : after)
        is[l.track].push_back(&l);
    ASSERT_EQ(was.size(), is.size());
    int kept = 0;
    for (auto& [track, lyrics] : was) {
        SCOPED_TRACE(track);
        const std::vector<const MidoLine*>& now = is[track];
        ASSERT_EQ(now.size(), lyrics.size());
        const std::set<int32_t>& notes = noteTimes[track];
        bool pushed = false;
        for (size_t i = 0; i < lyrics.size(); ++i) {
            EXPECT_EQ(now[i]->text, lyrics[i]->text) << i;
            // The first of a shared pair keeps its note; the second moves, and so does the rest.
            pushed = pushed || !notes.count(lyrics[i]->tick) || (i > 0 && lyrics[i - 1]->tick == lyrics[i]->tick);
            if (!pushed) {
                EXPECT_EQ(now[i]->tick * ppqBefore, lyrics[i]->tick * ppqAfter) << i << " " << lyrics[i]->text;
                ++kept;
            }
            EXPECT_TRUE(noteTimesAfter[track].count(now[i]->tick)) << i << " " << now[i]->text << " lies on no note";
        }
    }
    EXPECT_GE(kept, 7);   // the first lyric and the second track's six
    EXPECT_TRUE(g_warnings.empty());
}
