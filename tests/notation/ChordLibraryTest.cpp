// The chord library: name order, where a chord is stored, the file read and written through the
// song loader and saver (a missing file, a damaged one never written over, equal bytes after a
// round trip), and imports that merge and leave the file alone when they do not finish.
#include "notation/ChordLibrary.h"
#include "platform/sys/File.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A chord with a six-string grid whose first string has the fret.
CEvent GridChord(const char* name, int fret = 3, int finger = 1)
{
    // Only the first string carries the given fret and finger, the other five get 0. Two chords of
    // one name therefore have equal grids exactly when their frets are equal.
    CEvent e;
    e.InitText(CEvent::Chord, name);
    e.SetChordStringCount(6);
    for (int s = 0; s < 6; ++s) {
        e.SetChordFret(s, s == 0 ? fret : 0);
        e.SetChordFinger(s, s == 0 ? finger : 0);
    }
    return e;
}

// Lists the names in stored order without sorting, so a comparison with its result checks the
// order of the clip too. Every event needs a text, since a std::string cannot be made from null.
std::vector<std::string> Names(const CStream* clip)
{
    std::vector<std::string> names;
    for (int i = 0; i < clip->GetEventCount(); ++i)
        names.push_back(clip->GetEventPtr(i, nullptr)->GetText());
    return names;
}

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

TEST(ChordLibrary, NamesSortFlatPlainSuffixSharpAndLowerCaseAfterUpperButLeadingFlatFirst)
{
    // The list is in the expected order and each neighbouring pair is compared both ways, so a
    // comparison that ignores the order of its arguments fails. The flat comes before the plain
    // name, suffixes follow it, and the sharp comes last: Bb, B, B7, Bm7, B#.
    const std::vector<std::string> sorted = {"bb", "Bb", "B", "B7", "Bm7", "B#", "C", "a"};
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_LT(CompareChordNames(sorted[i].c_str(), sorted[i + 1].c_str()), 0) << sorted[i] << " < " << sorted[i + 1];
        EXPECT_GT(CompareChordNames(sorted[i + 1].c_str(), sorted[i].c_str()), 0);
    }
    EXPECT_EQ(CompareChordNames("Dm7", "Dm7"), 0);
    EXPECT_LT(CompareChordNames("D", "D7"), 0) << "a name that ends first comes first";
    EXPECT_LT(CompareChordNames("Db", "D"), 0) << "but not before its flat";
}

TEST(ChordLibrary, StoringReplacesAnEqualGridAndPutsAnotherAfterItsNameKeepingOrder)
{
    TestHome home;
    // No such file exists yet; Load still gives a usable library to fill.
    auto library = CChordLibrary::Load(home.Path() + "/lib.liw");
    ASSERT_TRUE(library);
    CTrack* group = library->AddGroup("Guitar");
    ASSERT_NE(group, nullptr);
    CStream* clip = CChordLibrary::GroupClip(group);
    ASSERT_NE(clip, nullptr);
    // Stored out of order on purpose: each chord has to find its own place, since nothing sorts
    // the clip afterwards.
    for (const char* name : {"B#", "B", "Bm7", "Bb", "B7"})
        EXPECT_GE(CChordLibrary::StoreChord(clip, GridChord(name)), 0);
    EXPECT_EQ(Names(clip), (std::vector<std::string>{"Bb", "B", "B7", "Bm7", "B#"}));

    // The same grid with other fingers of the fretted string replaces; another fret goes after.
    CEvent same = GridChord("B7", 3, 2);
    // A time other than 0 shows that storing resets it.
    same.SetTime(480);
    // The result is the index of the chord, here the place of the old B7 in Bb, B, B7, and the
    // count stays at 5 because the chord was replaced.
    EXPECT_EQ(CChordLibrary::StoreChord(clip, same), 2);
    EXPECT_EQ(clip->GetEventCount(), 5);
    EXPECT_EQ(clip->GetEventPtr(2, nullptr)->GetChordFinger(0), 2);
    EXPECT_EQ(clip->GetEventPtr(2, nullptr)->GetTime(), 0) << "library chords lie at time 0";
    // Fret 5 makes another grid, so the name appears twice and the new chord goes right after the
    // old one, at 3.
    EXPECT_EQ(CChordLibrary::StoreChord(clip, GridChord("B7", 5)), 3);
    EXPECT_EQ(Names(clip), (std::vector<std::string>{"Bb", "B", "B7", "B7", "Bm7", "B#"}));
    // The position can equal the number of events, which means after the last one.
    EXPECT_EQ(FindChordInsertPos(clip, "C"), 6);
    EXPECT_EQ(FindChordInsertPos(clip, "A"), 0);

    // A chord without a grid is not stored.
    CEvent bare;
    bare.InitText(CEvent::Chord, "E");
    // Without a string count there is no grid to store, and -1 tells this apart from an index.
    EXPECT_EQ(CChordLibrary::StoreChord(clip, bare), -1);
    EXPECT_NE(library->FindGroup("GUITAR"), nullptr) << "groups match without regard to case";
}

TEST(ChordLibrary, MissingFileGivesEmptyLibraryAndSaveReloadSaveGivesEqualBytes)
{
    TestHome home;
    const std::string path = home.Path() + "/CHORDS.LIW";
    auto library = CChordLibrary::Load(path);
    ASSERT_TRUE(library);
    // A missing file counts as complete, unlike a damaged one, and so the library may be saved
    // there.
    EXPECT_TRUE(library->IsComplete());
    EXPECT_EQ(library->GetSong()->GetTracks().GetCount(), 0);
    CStream* clip = CChordLibrary::GroupClip(library->AddGroup("Jazz"));
    CEvent barre = GridChord("F", 1, 1);
    // A fret on the last string as well, so that reading back shows more than the first string
    // surviving.
    barre.SetChordFret(5, 1);
    barre.SetChordFinger(5, 1);
    ASSERT_GE(CChordLibrary::StoreChord(clip, barre), 0);
    // The sharp and the brackets in this name have to come through the file unchanged.
    ASSERT_GE(CChordLibrary::StoreChord(clip, GridChord("G#m7[b5]", 4, 3)), 0);
    ASSERT_TRUE(library->Save());
    const std::vector<uint8_t> first = Bytes(path);
    ASSERT_FALSE(first.empty());

    auto again = CChordLibrary::Load(path);
    ASSERT_TRUE(again && again->IsComplete());
    CStream* read = CChordLibrary::GroupClip(again->FindGroup("jazz"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(Names(read), (std::vector<std::string>{"F", "G#m7[b5]"}));
    EXPECT_EQ(read->GetEventPtr(0, nullptr)->GetChordFret(5), 1);
    EXPECT_EQ(read->GetEventPtr(1, nullptr)->GetChordFinger(0), 3);
    ASSERT_TRUE(again->Save());
    // Saving what was just loaded must not alter the file, or it would change a little with every
    // start and save.
    EXPECT_EQ(Bytes(path), first);
}

TEST(ChordLibrary, DamagedFileIsNeverWrittenOverAndTheUserIsToldOnce)
{
    TestHome home;
    const std::string path = home.Path() + "/CHORDS.LIW";
    {
        auto library = CChordLibrary::Load(path);
        CStream* clip = CChordLibrary::GroupClip(library->AddGroup("Guitar"));
        // Seven chords make the file long enough to lose its end and still have something before
        // it.
        for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
            CChordLibrary::StoreChord(clip, GridChord(name));
        ASSERT_TRUE(library->Save());
    }
    std::vector<uint8_t> damaged = Bytes(path);
    // Cutting 20 bytes off the end leaves a file that Load still opens, but with IsComplete false;
    // that flag is what must block the later saves.
    damaged.resize(damaged.size() - 20);
    ASSERT_TRUE(WriteWholeFileSafely(path, damaged.data(), damaged.size()));

    auto library = CChordLibrary::Load(path);
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->IsComplete());
    std::vector<std::string> told;
    auto warn = [&](const std::string& text) { told.push_back(text); };
    // How much of the group survives the cut is not fixed, so the chord is stored only if the
    // group was found. Saving has to be refused either way.
    if (CTrack* group = library->FindGroup("Guitar"))
        CChordLibrary::StoreChord(CChordLibrary::GroupClip(group), GridChord("Am"));
    // Both saves fail, but only the first calls warn, which is why one text is expected after two
    // attempts.
    EXPECT_FALSE(library->Save(warn));
    EXPECT_FALSE(library->Save(warn));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(Bytes(path), damaged);
    // An import into it is not saved either.
    const std::string other = home.Path() + "/other.liw";
    {
        auto source = CChordLibrary::Load(other);
        CChordLibrary::StoreChord(CChordLibrary::GroupClip(source->AddGroup("Ukulele")), GridChord("C"));
        ASSERT_TRUE(source->Save());
    }
    // The import has a result of its own for chords that were merged but could not be written, so
    // a caller cannot take it for done.
    EXPECT_EQ(library->Import(other, {}, warn), CChordLibrary::ImportNotSaved);
    EXPECT_EQ(Bytes(path), damaged);
}

TEST(ChordLibraryImport, MergesGroupsOnceSavedAndACancelledImportLeavesTheFile)
{
    TestHome home;
    const std::string path = home.Path() + "/CHORDS.LIW";
    const std::string other = home.Path() + "/other.liw";
    auto library = CChordLibrary::Load(path);
    CStream* guitar = CChordLibrary::GroupClip(library->AddGroup("Guitar"));
    CChordLibrary::StoreChord(guitar, GridChord("C"));
    CChordLibrary::StoreChord(guitar, GridChord("E7"));
    ASSERT_TRUE(library->Save());
    const std::vector<uint8_t> before = Bytes(path);
    {
        auto source = CChordLibrary::Load(other);
        // Spelled in lower case so that the merge has to match it with "Guitar" and not add a
        // second group.
        CStream* g = CChordLibrary::GroupClip(source->AddGroup("guitar"));
        CChordLibrary::StoreChord(g, GridChord("C"));     // equal: replaces
        CChordLibrary::StoreChord(g, GridChord("C", 8));  // another grid: after C
        CChordLibrary::StoreChord(g, GridChord("Am"));
        // The names U0 to U299 differ, so no chord replaces another although their grids are
        // equal. The group is added on the first pass and found on the later ones. So many chords
        // give the import enough steps to report progress and to be stopped between them.
        for (int i = 0; i < 300; ++i)
            CChordLibrary::StoreChord(CChordLibrary::GroupClip(source->FindGroup("Ukulele") ? source->FindGroup("Ukulele")
                                                                                            : source->AddGroup("Ukulele")),
                                      GridChord(("U" + std::to_string(i)).c_str()));
        ASSERT_TRUE(source->Save());
    }

    // Cancelled half way: the file is as it was.
    int calls = 0;
    // The callback returns true twice and false on its third call, and false is what cancels the
    // import.
    EXPECT_EQ(library->Import(other, [&](int percent) { return ++calls < 3 && percent < 100; }),
              CChordLibrary::ImportCancelled);
    EXPECT_EQ(Bytes(path), before);

    // Loaded again so that the second import starts from the file and not from whatever the
    // cancelled one left in memory.
    library = CChordLibrary::Load(path);
    std::vector<int> percents;
    ASSERT_EQ(library->Import(other, [&](int percent) { percents.push_back(percent); return true; }),
              CChordLibrary::ImportDone);
    // The reported percentages may repeat but must not go back.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(percents.size(), 100u);
    // Read from the file, which shows that the import saved its result without a call to Save.
    auto merged = CChordLibrary::Load(path);
    // The equal C replaced its counterpart, the one at fret 8 was added after it, and Am took its
    // place in front.
    EXPECT_EQ(Names(CChordLibrary::GroupClip(merged->FindGroup("Guitar"))),
              (std::vector<std::string>{"Am", "C", "C", "E7"}));
    EXPECT_EQ(CChordLibrary::GroupClip(merged->FindGroup("Ukulele"))->GetEventCount(), 300);
    EXPECT_EQ(merged->GetSong()->GetTracks().GetCount(), 2);
}

} // namespace
