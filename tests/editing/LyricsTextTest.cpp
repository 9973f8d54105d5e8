// The lyrics text: syllables laid on a track's notes, written back as one undo step, read back by
// python3-mido from the saved MIDI file, and the text and its syllable map rebuilt from the track.
#include "EditFixture.h"

#include "document/DocFile.h"
#include "editing/EditWarning.h"
#include "editing/LyricsText.h"
#include "support/CommandLine.h"

#include <map>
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
    for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
        const CStream* clip = track->GetStreams().GetAt(c);
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int32_t t = 0;
            const CEvent* e = clip->GetEventPtr(i, &t);
            if (e->GetType() == CEvent::Lyric)
                out.emplace_back(t, e->GetText());
        }
    }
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
    auto [out, status] = RunCommandLine("/usr/bin/python3 " HD_LYRICS_MIDO " lyrics " + path);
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
