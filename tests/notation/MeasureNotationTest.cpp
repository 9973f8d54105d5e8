// The writable values of a measure: durations, triplets, splitting at the beat, accidentals.
#include "NotationFixture.h"

#include "notation/MeasureNotation.h"

namespace {

struct LengthCase {
    const char* what;
    int p, n, beats;
    bool compound;
    int beatLength;
    bool note;
    int expected;
};

TEST(NotatableLength, FirstWritablePieceByMeterAndPlace)
{
    const LengthCase cases[] = {
        {"6/8 a note filling the measure is a dotted half", 0, 24, 6, true, 4, true, 24},
        {"6/8 a 20-32nd note at the start begins as a dotted quarter", 0, 20, 6, true, 4, true, 12},
        {"4/4 a two-beat rest from beat 2 is a quarter rest first", 8, 16, 4, false, 8, false, 8},
        {"4/4 a two-beat note from beat 2 stays a half note", 8, 16, 4, false, 8, true, 16},
        {"4/4 a dotted quarter from beat 2 would cross the middle: a quarter", 8, 12, 4, false, 8, true, 8},
        {"4/4 a whole note at the start", 0, 32, 4, false, 8, true, 32},
        {"4/4 a dotted half at the start", 0, 24, 4, false, 8, true, 24},
        {"9/8 a rest of two dotted beats is written a dotted beat at a time", 12, 24, 9, true, 4, false, 12},
        {"9/8 a rest off the dotted beat stops at the next eighth", 4, 32, 9, true, 4, false, 4},
        {"3/4 a rest of the whole measure at the start: a dotted half fits 3/4 only as a note", 0, 24, 3, true, 8, false, 8},
        {"an empty length gives 0", 0, 0, 4, false, 8, true, 0},
        {"a 32nd beat never divides by zero", 3, 5, 5, false, 1, true, 1},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(NotatableLength(c.p, c.n, c.beats, c.compound, c.beatLength, c.note), c.expected) << c.what;
}

using MeasureNotation = NotationFixture;

TEST_F(MeasureNotation, ThreeFortyTickNotesOnABeatAreATripletTwentyTickNotesAreNot)
{
    AddTrack(1, {{0, 60, 40}, {40, 62, 40}, {80, 64, 40}}, 10);
    AddTrack(2, {{0, 60, 20}, {20, 62, 20}, {40, 64, 20}}, 10);
    Layout({1, 2});
    EXPECT_EQ(Voices(1, 0), std::vector<std::string>{"4t:35 4t:36 4t:37 8r 16r"});
    // The second note rounds to nothing and joins the first; the third is a sixteenth.
    EXPECT_EQ(Voices(1, 1), std::vector<std::string>{"2:35,36 2:37 4r 8r 16r"});
}

TEST_F(MeasureNotation, StaccatoTripletSeparatedByRestsStaysATripletWithFill)
{
    AddTrack(1, {{0, 60, 10}, {40, 62, 10}, {80, 64, 10}}, 10);
    Layout({1}, 1, 2, true);
    EXPECT_EQ(Voices(1)[0].substr(0, 16), "4t:35 4t:36 4t:3");
}

TEST_F(MeasureNotation, SixEightMeasureNoteIsOneDottedHalf)
{
    SetMeter(1, 6, 3);
    AddTrack(1, {{0, 60, 360}, {360, 60, 300}}, 10);
    Layout({1});
    EXPECT_EQ(Voices(1), std::vector<std::string>{"24:35"});
    // 20 32nds: a dotted quarter tied on.
    EXPECT_EQ(Voices(2), std::vector<std::string>{"12:35~ 8:^35 4r"});
}

TEST_F(MeasureNotation, RestsAndNotesSplitAtTheBeatsOfTheirMeter)
{
    SetMeter(2, 9, 3);
    AddTrack(1, {{0, 60, 120}, {360, 62, 120},             // 4/4: quarter, two beats rest, quarter
                 {480, 60, 60}},                            // 9/8: an eighth, then rests
             10);
    AddTrack(2, {{120, 60, 240}, {600, 62, 180}}, 10); // a half from beat 2; a dotted quarter from beat 2
    Layout({1, 2});
    EXPECT_EQ(Voices(1, 0), std::vector<std::string>{"8:35 8r 8r 8:36"});
    EXPECT_EQ(Voices(1, 1), std::vector<std::string>{"8r 16:35 8r"});
    EXPECT_EQ(Voices(2, 0), std::vector<std::string>{"4:35 4r 4r 12r 12r"});
}

TEST_F(MeasureNotation, DottedQuarterFromBeatTwoInFourFourIsAQuarterTiedToAnEighth)
{
    AddTrack(1, {{120, 60, 180}}, 10);
    Layout({1});
    EXPECT_EQ(Voices(1)[0].substr(0, 14), "8r 8:35~ 4:^35");
}

TEST_F(MeasureNotation, AccidentalsShownOncePerStepAndMeasure)
{
    // F sharp, F, F, F sharp in C major: shown, natural shown, hidden, shown.
    AddTrack(1, {{0, 66, 120}, {120, 65, 120}, {240, 65, 120}, {360, 66, 120}}, 10);
    Layout({1});
    EXPECT_EQ(Voices(1), std::vector<std::string>{"8:38# 8:38n 8:38 8:38#"});
}

TEST_F(MeasureNotation, NoteSpelledBelowOctaveMinusOneNeverIndexesTheTable)
{
    // In seven sharps pitch 0 is B sharp of octave -2 (implied by the key): step 255.
    SetMeter(1, 4, 2, 7);
    AddTrack(1, {{0, 0, 120}, {120, 0, 120}}, 10);
    Layout({1});
    ASSERT_EQ(Voices(1).size(), 1u);
    EXPECT_EQ(Voices(1)[0].substr(0, 11), "8:255 8:255");
}

TEST_F(MeasureNotation, WholeMeasureRestOfTheFirstVoiceStaysOneGroup)
{
    SetMeter(1, 9, 3);
    AddTrack(1, {{1000, 60, 120}}, 10);
    Layout({1});
    EXPECT_EQ(Voices(1), std::vector<std::string>{"36r"});
}

} // namespace
