// Insert Series of Controllers, Insert Time/Measures and Insert Bank/Patch Change, through the
// document.
#include "EditFixture.h"

#include "editing/CmdInsertTime.h"
#include "editing/CommandRegistry.h"
#include "editing/InsertBankPatch.h"
#include "editing/SeriesOfControllersOptions.h"
#include "editing/UndoHistory.h"
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

namespace {

// Runs the insert commands on a small song and compares the events, maps and undo history they
// leave. Controls() flattens a clip into Ctl values, which compare and print easily. Scripted
// commands go through Run(), which finds them by name in the registry, while InsertTime() sets
// options on the command object and pushes it onto the history itself. Many tests then undo and
// check that the earlier state is back.
struct Ctl {
    int32_t time;
    int kind;
    int value;
    bool operator==(const Ctl&) const = default;
};

// Lets a failed comparison print readable events. The kind is in hex, since it holds status and
// channel together (0xB1 is a controller on the second channel), and std::dec is restored because
// the hex setting would stick to the stream.
std::ostream& operator<<(std::ostream& out, const Ctl& c)
{
    return out << "{" << c.time << "," << std::hex << c.kind << std::dec << "," << c.value << "}";
}

std::vector<Ctl> Controls(CStream* clip)
{
    std::vector<Ctl> out;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        CEvent e;
        clip->GetEvent(e, i);
        // The value comes from a different place for each type: the wheel position, the key of a
        // note, or otherwise the parameter value.
        int value = e.GetType() == CEvent::Wheel ? e.GetWheelValue() : e.GetParamValue();
        if (e.GetType() == CEvent::Note)
            value = e.GetKey();
        out.push_back({e.GetTime(), e.GetKind(), value});
    }
    return out;
}

// The channel counts from 0 here, while the script arguments count from 1: channel 1 here is "2"
// in EditControlFill.
CEvent Controller(int32_t time, int number, int value, int channel = 0)
{
    CEvent e;
    e.Init(CEvent::Control, time);
    e.SetChannel(channel);
    e.SetParamNumber(number);
    e.SetParamValue(value, 0);
    return e;
}

class InsertCommandsTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        // The options are shared by the whole program, so they go back to their defaults before
        // each test.
        SeriesOfControllersOptions::Shared() = SeriesOfControllersOptions();
    }
    bool Run(const char* name, std::vector<std::string> args, std::string* error = nullptr)
    {
        std::string message;
        const SCommandMaker* maker = FindCommandMaker(name);
        EXPECT_NE(maker, nullptr) << name;
        // The null check is still needed after EXPECT_NE, which records the failure but does not
        // stop the function.
        bool ok = maker && doc->RunCommandFromKsp(maker->make(), args, message);
        if (error)
            *error = message;
        return ok;
    }
    // Insert Time with settings, as tools run a command without a script form.
    bool InsertTime(std::vector<std::pair<std::string, std::string>> settings)
    {
        auto* command = new CCmdInsertTime;
        std::string error;
        for (auto& [name, value] : settings)
            EXPECT_TRUE(command->SetOption(name, value, error)) << name << ": " << error;
        // Once pushed, the command is left to the history. If Do refuses, the step cannot be
        // undone or Push declines, it is deleted below.
        if (command->Do(Sel()) && command->CanUndo() && doc->GetUndoHistory().Push(command))
            return true;
        delete command;
        return false;
    }
};

} // namespace

TEST_F(InsertCommandsTest, ControllerRampPutsEveryValueOnItsOwnTick)
{
    CStream* clip = AddClip(0, {});
    Sel()->SelectTrack(0, true);
    // The arguments are from, thru, number, channel, first value, last value and an optional kind;
    // without the kind the series is made of controllers.
    ASSERT_TRUE(Run("EditControlFill", {"0", "480", "7", "1", "0", "127"}));
    std::vector<Ctl> got = Controls(clip);
    ASSERT_EQ(got.size(), 128u);
    EXPECT_EQ(got[0], (Ctl{0, 0xB0, 0}));
    // Ticks are rounded down: value 1 belongs at 480 * 1 / 127 = 3.78 and lands on 3, value 2 at
    // 7.56 lands on 7.
    EXPECT_EQ(got[1], (Ctl{3, 0xB0, 1}));
    EXPECT_EQ(got[2], (Ctl{7, 0xB0, 2}));
    EXPECT_EQ(got[3], (Ctl{11, 0xB0, 3}));
    EXPECT_EQ(got[127], (Ctl{480, 0xB0, 127}));
}

TEST_F(InsertCommandsTest, DescendingRampDropsValuesOnUsedTicks)
{
    CStream* clip = AddClip(0, {});
    Sel()->SelectTrack(0, true);
    ASSERT_TRUE(Run("EditControlFill", {"0", "9", "7", "1", "100", "0"}));
    std::vector<Ctl> got = Controls(clip);
    // There are 101 values for ten ticks, and the first to reach a tick keeps it. Tick 0 therefore
    // holds 100, and 0 is alone in reaching tick 9 (9 * 100 / 100), so both ends survive.
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[i].time, i);
    EXPECT_EQ(got.front().value, 100);
    EXPECT_EQ(got.back().value, 0);
}

TEST_F(InsertCommandsTest, EqualEndsGiveOneEventAndTheWheelIsStoredAroundItsCentre)
{
    CStream* a = AddClip(0, {});
    CStream* b = AddClip(1, {});
    Sel()->SelectTrack(0, true);
    ASSERT_TRUE(Run("EditControlFill", {"100", "400", "7", "1", "64", "64"}));
    EXPECT_EQ(Controls(a), (std::vector<Ctl>{{100, 0xB0, 64}}));

    // Track 0 is still selected from the first part; this adds track 1 to it.
    Sel()->SelectTrack(1, true);
    // Kind 0 is the wheel and channel 3 gives status 0xE2. The range is wide enough for all 16384
    // values to find a tick, and -8192..8191 is stored as 0..16383.
    ASSERT_TRUE(Run("EditControlFill", {"0", "100000", "0", "3", "-8192", "8191", "0"}));
    auto wheel = [](CStream* clip) {
        std::vector<Ctl> out;
        for (const Ctl& c : Controls(clip))
            if (c.kind == 0xE2)
                out.push_back(c);
        return out;
    };
    std::vector<Ctl> wb = wheel(b);
    ASSERT_EQ(wb.size(), 16384u);
    EXPECT_EQ(wb.front(), (Ctl{0, 0xE2, 0}));
    EXPECT_EQ(wb.back(), (Ctl{100000, 0xE2, 16383}));
    EXPECT_EQ(wheel(a), wb); // both selected tracks get the same series
    EXPECT_EQ(Controls(a).size(), 16385u); // the controller at 100 stays beside it
}

TEST_F(InsertCommandsTest, ExistingSeriesInTheRangeIsReplacedOthersStay)
{
    CTrack* t = CTrack::Create(song, 0);
    CStream* clip = CStream::Create(t, 16, true);
    clip->AppendEvent(Controller(10, 7, 90));
    clip->AppendEvent(Controller(20, 10, 30));
    clip->AppendEvent(Controller(30, 7, 91, 1)); // another channel
    clip->AppendEvent(Controller(600, 7, 92));   // after the range
    Sel()->SelectTrack(0, true);
    ASSERT_TRUE(Run("EditControlFill", {"0", "100", "7", "1", "5", "5"}));
    // Only controller 7 on the first channel at tick 10 is replaced. The same number on another
    // channel, another number in the range and the event past tick 100 remain.
    EXPECT_EQ(Controls(clip), (std::vector<Ctl>{{0, 0xB0, 5}, {20, 0xB0, 30}, {30, 0xB1, 91}, {600, 0xB0, 92}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Controls(clip).size(), 4u);
    // The clip has four events both before and after the undo, so the count proves nothing alone;
    // the old event at tick 10 does.
    EXPECT_EQ(Controls(clip)[0], (Ctl{10, 0xB0, 90}));
}

TEST_F(InsertCommandsTest, WithoutASelectionTheCurrentTrackIsMadeAndUndoRemovesIt)
{
    doc->SetCurrentTrack(6);
    ASSERT_TRUE(Run("EditControlFill", {"0", "10", "1", "2", "0", "10"}));
    ASSERT_NE(song->GetTrack(6), nullptr);
    ASSERT_EQ(song->GetTrack(6)->GetStreams().GetCount(), 1);
    // Values 0 to 10 over ticks 0 to 10 give one event a tick, with both ends included.
    EXPECT_EQ(song->GetTrack(6)->GetStreams().GetAt(0)->GetEventCount(), 11);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(6), nullptr);
}

TEST_F(InsertCommandsTest, ScriptValuesMustFitTheKind)
{
    AddClip(0, {});
    Sel()->SelectTrack(0, true);
    const std::vector<std::string> refused[] = {
        {"0", "10", "7", "1", "0", "128"},            // controller values 0..127
        {"0", "10", "128", "1", "0", "1"},            // controller numbers 0..127
        {"0", "10", "7", "17", "0", "1"},             // channels 1..16
        {"0", "10", "7", "1", "-1", "1", "2"},        // RPN values 0..16383
        {"0", "10", "7", "1", "0", "8192", "0"},      // wheel -8192..8191
        {"0", "10", "7", "1", "0", "1", "4"},         // kinds 0..3
        {"10", "0", "7", "1", "0", "1"},              // thru before from
        {"0", "10", "7", "1", "0"},                   // count
    };
    for (const auto& args : refused) {
        std::string error;
        // Each row breaks one rule and must be refused with a message, before anything reaches the
        // undo history.
        EXPECT_FALSE(Run("EditControlFill", args, &error)) << args.size();
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

TEST_F(InsertCommandsTest, InsertTwoMeasuresOfThreeFourSplitsTheStraddlingClip)
{
    MeterKeyEntry meter = song->GetMeterKeyMap()->GetEntry(0);
    meter.beats = 3;
    song->GetMeterKeyMap()->SetEntry(0, meter, true);
    const CMeterKeyMap* meters = song->GetMeterKeyMap();
    // Both positions are taken before the insertion, while measure 5 is still where the clip is to
    // be split.
    const int32_t m5 = meters->MBTToTicks(5, 1, 0), m4 = meters->MBTToTicks(4, 1, 0);
    CStream* clip = AddClip(0, {m4, m5, m5 + 100});
    // Units 0 counts measures, so what stood at measure 5 moves to measure 7. The note at measure
    // 4 lies before the insertion point and stays.
    ASSERT_TRUE(InsertTime({{"at", std::to_string(m5)}, {"amount", "2"}, {"units", "0"}, {"meters", "1"}}));
    CTrack* track = song->GetTrack(0);
    ASSERT_EQ(track->GetStreams().GetCount(), 2);
    std::vector<int32_t> times;
    for (int c = 0; c < 2; ++c) {
        CStream* s = track->GetStreams().GetAt(c);
        for (int i = 0; i < s->GetEventCount(); ++i) {
            CEvent e;
            s->GetEvent(e, i);
            times.push_back(e.GetTime());
        }
    }
    // The order of the two clips on the track is not part of the test, so the times are sorted
    // before comparing.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<int32_t>{m4, meters->MBTToTicks(7, 1, 0), meters->MBTToTicks(7, 1, 100)}));
    EXPECT_EQ(meters->GetEntry(meters->IndexAtTick(meters->MBTToTicks(8, 1, 0))).beats, 3);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    // Undo has to bring back the same clip object, not an equal copy, because the pointer is
    // compared.
    EXPECT_EQ(track->GetStreams().GetAt(0), clip);
    EXPECT_EQ(clip->GetEventCount(), 3);
}

TEST_F(InsertCommandsTest, InsertTimeMovesLaterTemposAndFillsTheGapWithTheTempoInForce)
{
    TempoEntry later;
    later.tick = 1920;
    later.tempo = 9000;
    song->GetTempoMap()->InsertEntry(later);
    AddClip(0, {0, 2000});
    ASSERT_TRUE(InsertTime({{"at", "960"}, {"amount", "480"}, {"units", "1"}, {"tempos", "1"}}));
    const CTempoMap* map = song->GetTempoMap();
    // Units 1 counts ticks, so the change at 1920 moves by 480 to 2400. Tick 1000 below lies
    // inside the gap of 960 to 1440.
    EXPECT_EQ(map->GetEntry(map->GetCount() - 1).tick, 2400);
    EXPECT_EQ(map->GetEntry(map->IndexAtTick(1000)).tempo, map->GetEntry(0).tempo);
}

TEST_F(InsertCommandsTest, ProposedAmountForASelectionOfWholeMeasures)
{
    AddClip(0, {0});
    const CMeterKeyMap* meters = song->GetMeterKeyMap();
    Sel()->SelectTrack(0, true);
    // The end of the selection is inclusive, so one tick is taken off the start of measure 5.
    // Measures 3 and 4 are then exactly covered, and the proposal is 2 measures at measure 3.
    Sel()->SelectTimeRange(meters->MBTToTicks(3, 1, 0), meters->MBTToTicks(5, 1, 0) - 1);
    CCmdInsertTime command;
    command.ProposeFor(Sel());
    EXPECT_EQ(command.m_at.m_value, meters->MBTToTicks(3, 1, 0));
    EXPECT_EQ(command.m_amount.m_value, 2);
    EXPECT_EQ(command.m_units.GetValue(), unitsMeasures);
}

TEST_F(InsertCommandsTest, BankPatchAtNowInsertsAnEventAndAtZeroSetsTheTrack)
{
    CStream* clip = AddClip(2, {0, 960});
    doc->SetCurrentTrack(2);
    // Takes the place of the dialog: it fills in the patch event and returns true to accept.
    auto choose = [](CSeq*, int, CEvent& patch, int) {
        patch.SetBank(300);
        patch.SetPatch(12);
        return true;
    };
    song->SetNow(480);
    ASSERT_TRUE(InsertBankPatchChange(Sel(), choose));
    ASSERT_EQ(clip->GetEventCount(), 3);
    CEvent e;
    // The new event at 480 falls between the notes at 0 and 960, so it is found at index 1.
    clip->GetEvent(e, 1);
    EXPECT_EQ(e.GetType(), CEvent::Patch);
    EXPECT_EQ(e.GetTime(), 480);
    EXPECT_EQ(e.GetPatch(), 12);
    EXPECT_EQ(e.GetBank(), 300);

    song->SetNow(0);
    ASSERT_TRUE(InsertBankPatchChange(Sel(), choose));
    // At time 0 the choice becomes the track's own bank and patch, so the clip still has the three
    // events from before.
    EXPECT_EQ(clip->GetEventCount(), 3);
    EXPECT_EQ(song->GetTrack(2)->GetPatch(), 12);
    EXPECT_EQ(song->GetTrack(2)->GetBank(), 300);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_NE(song->GetTrack(2)->GetPatch(), 12);
    // Without a chooser (the dialog not installed) nothing happens.
    EXPECT_FALSE(InsertBankPatchChange(Sel()));
}

TEST_F(InsertCommandsTest, ANegativeAmountIsNoGapAndIsRefused)
{
    CStream* clip = AddClip(0, {0, 960, 1920});
    // Taken as a shift, -480 would pull the note at 960 back to 480; the checks below show that it
    // has not moved and that no undo step was made.
    EXPECT_FALSE(InsertTime({{"at", "960"}, {"amount", "-480"}, {"units", "1"}}));
    CEvent e;
    clip->GetEvent(e, 1);
    EXPECT_EQ(e.GetTime(), 960);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}
