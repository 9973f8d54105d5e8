// Length, Retrograde, Scale Velocity, Slide and Transpose, run as scripts run them: through the
// document with their arguments, on a song at 480 ticks per quarter note.
#include "EditFixture.h"

#include "editing/CmdTranspose.h"
#include "editing/CommandRegistry.h"
#include "editing/UndoHistory.h"
#include "instruments/PitchStr.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

namespace {

// The four values a note is compared on. The defaulted operator== checks all of them, and vectors
// of Ev can then be compared whole in one EXPECT_EQ.
struct Ev {
    int32_t time;
    int key;
    int velocity;
    int duration;
    bool operator==(const Ev&) const = default;
};

// Lets a failed EXPECT_EQ print events as {time,key,velocity,duration}; without it googletest
// would dump the raw bytes.
std::ostream& operator<<(std::ostream& out, const Ev& e)
{
    return out << "{" << e.time << "," << e.key << "," << e.velocity << "," << e.duration << "}";
}

// Reads the clip in index order, so a comparison with the result checks the order of the events as
// well as their values.
std::vector<Ev> Events(CStream* clip)
{
    std::vector<Ev> out;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        CEvent e;
        clip->GetEvent(e, i);
        out.push_back({e.GetTime(), e.GetKey(), e.GetVelocity(), e.GetDuration()});
    }
    return out;
}

class TransformsTest : public EditFixture {
protected:
    // The base SetUp has to come first, since the timebase is set on the song. At 480 ticks a
    // quarter note, a measure of four quarters is 1920 ticks, which the expected times below are
    // worked out from.
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
    }
    // Appends the events in the order given, so callers list them by time. The track is reused if
    // it exists and made otherwise, which lets a test destroy the track and call this again for a
    // fresh clip.
    CStream* Clip(int track, std::vector<Ev> events)
    {
        CTrack* t = song->GetTrack(track);
        if (!t)
            t = CTrack::Create(song, track);
        CStream* clip = CStream::Create(t, 16, true);
        for (const Ev& e : events)
            clip->AppendEvent(Note(e.time, e.key, e.velocity, e.duration));
        return clip;
    }
    // Selects the track's events in from..thru.
    void Select(int track, int32_t from, int32_t thru)
    {
        // An earlier selection would otherwise add to this one. Both ends of the time range count
        // as selected: from and thru may be the same tick to pick a single note.
        Sel()->SelectNone();
        Sel()->SelectTrack(track, true);
        Sel()->SelectTimeRange(from, thru);
    }
    // Looks the command up by name and runs a new one through the document. Returns whether it
    // ran, and hands over the message text if the caller passed a string for it.
    bool Run(const char* name, std::vector<std::string> args, std::string* error = nullptr)
    {
        std::string message;
        const SCommandMaker* maker = FindCommandMaker(name);
        EXPECT_NE(maker, nullptr) << name;
        // An unknown name ends here as false, after the expectation above has reported it, and the
        // null maker is not called.
        bool ok = maker && doc->RunCommandFromKsp(maker->make(), args, message);
        if (error)
            *error = message;
        return ok;
    }
};

} // namespace

// The arguments are the percentage, whether start times are scaled and whether durations are.
// Starts are scaled by their distance from the start of the selection, 960: at 50 percent 1440
// becomes 960 + 480 / 2 = 1200 and 1500 becomes 960 + 540 / 2 = 1230. The duration 121 gives 60.5,
// which rounds up to 61.
TEST_F(TransformsTest, LengthScalesStartsAroundFromAndRoundsDurations)
{
    CStream* clip = Clip(0, {{960, 60, 100, 480}, {1440, 62, 100, 121}, {1500, 64, 100, 40000}});
    Select(0, 960, 1919);
    ASSERT_TRUE(Run("EditLength40", {"50", "1", "1"}));
    EXPECT_EQ(Events(clip), (std::vector<Ev>{{960, 60, 100, 240}, {1200, 62, 100, 61}, {1230, 64, 100, 20000}}));

    // Back to the original events, so that the 200 percent below applies to 121 and not to the 61
    // of the first run.
    doc->GetUndoHistory().Undo();
    ASSERT_TRUE(Run("EditLength40", {"200", "0", "1"}));
    // Start times off: only the lengths change; 80000 is held at the 16-bit limit.
    EXPECT_EQ(Events(clip), (std::vector<Ev>{{960, 60, 100, 960}, {1440, 62, 100, 242}, {1500, 64, 100, 65535}}));
}

TEST_F(TransformsTest, RetrogradeMirrorsInTheRangeAndHoldsAtZero)
{
    CStream* clip = Clip(0, {{0, 60, 100, 480}, {1800, 62, 100, 480}});
    // 1:1:0 to 1:4:479: the range ends where tick 1920 begins, so the note at 0 goes to 1440.
    Select(0, 0, 1919);
    // A note's new start is the range end minus its old end. The first note ends at 480 and goes
    // to 1920 - 480 = 1440. The second ends at 2280, past the range, which would give -360, so it
    // is held at 0. The notes swap places in the clip because it stays in time order.
    ASSERT_TRUE(Run("EditRetrograde40", {}));
    EXPECT_EQ(Events(clip), (std::vector<Ev>{{0, 62, 100, 480}, {1440, 60, 100, 480}}));
}

// The arguments are the velocity at the start of the range, the one at its end, and 1 for
// percentages instead of absolute values. The notes sit at the start, middle and end of 0..960, so
// a ramp from 40 to 100 gives 40, 70 and 100. Every note starts at velocity 100, which makes a
// percentage and an absolute value come out the same.
TEST_F(TransformsTest, ScaleVelocityRampsAbsoluteAndByPercent)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<int> velocities; // of the notes at 0, 480 and 960
    } cases[] = {
        {{"40", "100", "0"}, {40, 70, 100}},
        {{"40", "100", "1"}, {40, 70, 100}},
        {{"0", "0", "0"}, {0, 0, 0}},
        {{"130", "130", "0"}, {127, 127, 127}},
        {{"100", "2147483647", "0"}, {100, 127, 127}}, // a ramp this steep must not wrap
    };
    for (const Case& c : cases) {
        CStream* clip = Clip(0, {{0, 60, 100, 10}, {480, 61, 100, 10}, {960, 62, 100, 10}});
        Select(0, 0, 960);
        ASSERT_TRUE(Run("EditVelocityScale40", c.args));
        std::vector<int> got;
        for (const Ev& e : Events(clip))
            got.push_back(e.velocity);
        EXPECT_EQ(got, c.velocities) << c.args[0] << " " << c.args[1] << " " << c.args[2];
        // Each case needs a clip with the original velocities. The undo steps go before the track
        // does, so none is left that was made for a clip on it.
        doc->GetUndoHistory().Clear();
        CTrack::Destroy(song->GetTrack(0));
    }
}

// The second argument is the unit: 0 slides by measures, 1 by ticks. A slide by measures goes
// through measure, beat and tick, so 3:2:10 plus two measures is 5:2:10. Results before the song
// start are held at 0, as with 600 - 1000 = -400, and the largest and smallest 32-bit amounts must
// not wrap around.
TEST_F(TransformsTest, SlideByMeasuresTicksAndTheFloorAtTheSongStart)
{
    const CMeterKeyMap* meters = song->GetMeterKeyMap();
    const int32_t m2 = meters->MBTToTicks(2, 1, 0), m3b2 = meters->MBTToTicks(3, 2, 10);
    struct Case {
        int32_t at;
        std::vector<std::string> args;
        int32_t expected;
    } cases[] = {
        {m2, {"-3", "0"}, 0},                                     // measure 1 at the earliest
        {m3b2, {"2", "0"}, meters->MBTToTicks(5, 2, 10)},          // same beat and tick
        {600, {"-1000", "1"}, 0},                                  // by -600
        {600, {"2147483647", "1"}, CEvent::MaxTime},               // held at the 24-bit limit
        {600, {"-2147483648", "1"}, 0},
    };
    for (const Case& c : cases) {
        CStream* clip = Clip(0, {{c.at, 60, 100, 10}});
        Select(0, c.at, c.at);
        ASSERT_TRUE(Run("EditSlide40", c.args)) << c.args[0];
        EXPECT_EQ(Events(clip)[0].time, c.expected) << c.args[0] << " units " << c.args[1];
        doc->GetUndoHistory().Clear();
        CTrack::Destroy(song->GetTrack(0));
    }
}

// With four arguments the last two say whether events and markers slide. Here events are off and
// markers on.
TEST_F(TransformsTest, SlideMovesMarkersOnlyWhenAskedAndKeepsLockedOnesInScripts)
{
    CStream* clip = Clip(0, {{960, 60, 100, 10}});
    CMarkerList* markers = song->GetMarkers();
    ASSERT_TRUE(markers->Insert(CMarker(960, false, "A")));
    ASSERT_TRUE(markers->Insert(CMarker(song->GetTempoMap()->TicksToFrames(1000), true, "Locked")));
    // The locked marker is placed by frames, and turning tick 1000 into frames and back may not
    // give 1000 exactly. Its time is therefore read before the slide instead of being written as a
    // number.
    const int32_t locked = markers->GetTime(markers->GetEntry(1));
    Select(0, 900, 1100);
    ASSERT_TRUE(Run("EditSlide40", {"480", "1", "0", "1"}));
    EXPECT_EQ(Events(clip)[0].time, 960); // events off
    // The list is kept in time order. Marker A passes the locked one on its way from 960 to 1440,
    // so the locked marker is now entry 0 and A is entry 1; the undo below swaps them back.
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), locked);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(1)), 1440);
    doc->GetUndoHistory().Undo();
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 960);
}

// A key outside 0..127 moves by whole octaves until it fits: 128 - 12 = 116 and -1 + 12 = 11. The
// same folding shows in the command, where 116 up twelve would be 128 and comes back to 116, while
// 64 simply becomes 76.
TEST_F(TransformsTest, TransposeFoldsIntoRangeKeepingThePitchClass)
{
    EXPECT_EQ(CCmdTranspose::FoldKey(128), 116);
    EXPECT_EQ(CCmdTranspose::FoldKey(-1), 11);
    EXPECT_EQ(CCmdTranspose::FoldKey(-12), 0);
    EXPECT_EQ(CCmdTranspose::FoldKey(139), 127);
    CStream* clip = Clip(0, {{0, 116, 100, 10}, {10, 0, 100, 10}, {20, 64, 100, 10}});
    Select(0, 0, 20);
    ASSERT_TRUE(Run("EditTranspose40", {"12", "0"}));
    EXPECT_EQ(Events(clip)[0].key, 116);
    EXPECT_EQ(Events(clip)[2].key, 76);
    doc->GetUndoHistory().Undo();
    ASSERT_TRUE(Run("EditTranspose40", {"-1", "0"}));
    EXPECT_EQ(Events(clip)[1].key, 11);
}

// With 1 as the second argument the amount counts scale steps instead of semitones, so the same
// two steps can be three or four semitones, depending on the key signature and the note.
TEST_F(TransformsTest, DiatonicTransposeFollowsTheKeySignature)
{
    CStream* clip = Clip(0, {{0, 64, 100, 10}, {10, 60, 100, 10}, {20, 120, 100, 10}, {30, 62, 100, 10}});
    Select(0, 0, 30);
    ASSERT_TRUE(Run("EditTranspose40", {"2", "1"}));
    // C major: E to G, C to E.
    EXPECT_EQ(Events(clip)[0].key, 67);
    EXPECT_EQ(Events(clip)[1].key, 64);
    EXPECT_EQ(Events(clip)[3].key, 65); // D to F
    doc->GetUndoHistory().Undo();

    // GetEntry's result is changed and then written back with SetEntry. Entry 0 is the first of
    // the map, so the new key signature covers the notes at the start of the song.
    MeterKeyEntry d = song->GetMeterKeyMap()->GetEntry(0);
    d.key = 2; // D major: F sharp and C sharp
    song->GetMeterKeyMap()->SetEntry(0, d, true);
    ASSERT_TRUE(Run("EditTranspose40", {"2", "1"}));
    EXPECT_EQ(Events(clip)[3].key, 66); // D to F sharp
    doc->GetUndoHistory().Undo();

    // Key 0 spelled B# is the step below the lowest C: in E major one step up is C#, not a key
    // near the top.
    d.key = 4;
    song->GetMeterKeyMap()->SetEntry(0, d, true);
    // Which spelling number means B# is found by trying all four: it is the one that puts key 0 at
    // diatonic step -1. The cast reads the step as a signed byte, so 255 counts as -1 too.
    int bSharp = -1;
    for (int s = 0; s < 4; ++s)
        if (static_cast<int8_t>(CPitchStr::PitchToDiatonic(0, 4, static_cast<IDiatonicString::EnharmonicSpelling>(s))) == -1)
            bSharp = s;
    ASSERT_GE(bSharp, 0);
    CEvent low;
    clip->GetEvent(low, 0);
    low.SetKey(0);
    low.SetSpelling(bSharp);
    clip->SetEvent(0, low);
    // Only the rewritten note is transposed here; the full range is selected again after the undo.
    Select(0, 0, 0);
    ASSERT_TRUE(Run("EditTranspose40", {"1", "1"}));
    EXPECT_EQ(Events(clip)[0].key, 1);
    doc->GetUndoHistory().Undo();
    Select(0, 0, 30);

    // A step count past the signed byte the diatonic value carries folds into the top octave.
    ASSERT_TRUE(Run("EditTranspose40", {"127", "1"}));
    // Spelled as C, with seven steps an octave, key 120 is step 70, and 70 + 127 = 197 would read
    // as -59 in a signed byte. Folding down by octaves ends in 116..127, so anything lower means
    // the sum wrapped.
    EXPECT_GE(Events(clip)[2].key, 116);
}

// There is a clip and a selection, so a refusal comes from the arguments and not from having
// nothing to edit. Each case must fail with a message.
TEST_F(TransformsTest, ScriptArgumentsAreCountedAndRangeChecked)
{
    Clip(0, {{0, 60, 100, 10}});
    Select(0, 0, 10);
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } refused[] = {
        {"EditLength40", {"50", "1"}},            // wrong count
        {"EditLength40", {"0", "1", "1"}},        // percent below 1
        {"EditLength40", {"abc", "1", "1"}},      // not a number
        {"EditVelocityScale40", {"1", "2", "0", "1"}},
        {"EditVelocityScale40", {"-1", "2", "0"}},
        {"EditSlide40", {"1", "4"}},              // units 0..3
        {"EditSlide40", {"1", "0", "1"}},         // 2 or 4 arguments
        {"EditTranspose40", {"128", "0"}},
        {"EditRetrograde40", {"1"}},
    };
    for (const Case& c : refused) {
        std::string error;
        EXPECT_FALSE(Run(c.name, c.args, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A refused command must not leave an undo step behind, not even an empty one.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}
