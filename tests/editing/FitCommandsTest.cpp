// Fit to Time and Fit Improvisation through the document, at 480 ticks per quarter note.
#include "EditFixture.h"

#include "editing/CommandRegistry.h"
#include "editing/EditMessages.h"
#include "editing/UndoHistory.h"
#include "song/TempoMap.h"

namespace {

class FitCommandsTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        TempoEntry entry;
        // Tempos are in hundredths of a BPM, so this is 120.00.
        entry.tempo = 12000;
        song->GetTempoMap()->ResetTo(entry);
        // The last warning is static and would otherwise carry over from an earlier test.
        IEditMessages::ClearLastWarning();
    }
    // Makes a fresh command from its registered name and runs it as a script would, with string
    // arguments. The maker is used without a check, so the name must be registered. The error text
    // is dropped.
    bool Run(const char* name, std::vector<std::string> args)
    {
        std::string error;
        return doc->RunCommandFromKsp(FindCommandMaker(name)->make(), args, error);
    }
    std::vector<std::pair<int, int>> Tempos()
    {
        std::vector<std::pair<int, int>> out;
        const CTempoMap* map = song->GetTempoMap();
        for (int i = 0; i < map->GetCount(); ++i)
            out.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
        return out;
    }
};

} // namespace

TEST_F(FitCommandsTest, TempoMapModeScalesTheTempoAndResumesAfterTheRange)
{
    AddClip(0, {0, 1440});
    Sel()->SelectTrack(0, true);
    Sel()->SelectTimeRange(0, 1920);
    // The first argument is the new end of the range in ticks, the second the mode, 0 being the
    // tempo map. Playing 1920 ticks in the time of 960 takes 12000 * 1920 / 960 = 24000. The old
    // tempo resumes one tick after the range's end, at 1921.
    ASSERT_TRUE(Run("EditFitToTime40", {"960", "0"}));
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 24000}, {1921, 12000}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}}));
}

TEST_F(FitCommandsTest, ARangeAfterTheStartGetsItsOwnEntry)
{
    AddClip(0, {960});
    Sel()->SelectTrack(0, true);
    Sel()->SelectTimeRange(960, 1920);
    // 1440 is a position, not a length: the 960 ticks from 960 on get the time of 480, which
    // doubles the tempo.
    ASSERT_TRUE(Run("EditFitToTime40", {"1440", "0"}));
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}, {960, 24000}, {1921, 12000}}));
}

TEST_F(FitCommandsTest, TemposOutOfRangeAndEmptySpansAreRefused)
{
    AddClip(0, {0});
    Sel()->SelectTrack(0, true);
    Sel()->SelectTimeRange(0, 1920);
    EXPECT_FALSE(Run("EditFitToTime40", {"480", "0"})); // 480.00 BPM
    EXPECT_EQ(IEditMessages::LastWarning(), 16395);
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}}));
    // A new end equal to the start leaves no span to fit into; this has its own warning.
    EXPECT_FALSE(Run("EditFitToTime40", {"0", "1"}));
    EXPECT_EQ(IEditMessages::LastWarning(), 16394);
    // Refused commands leave no undo step.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

TEST_F(FitCommandsTest, EventTimesModeScalesStartsAndLengths)
{
    CTrack* t = CTrack::Create(song, 0);
    CStream* clip = CStream::Create(t, 4, true);
    clip->AppendEvent(Note(0, 60, 100, 100));
    clip->AppendEvent(Note(1440, 62, 100, 480));
    Sel()->SelectTrack(0, true);
    Sel()->SelectTimeRange(0, 1920);
    // Mode 1 halves the events instead: 1440 goes to 720, the length 480 to 240, and the tempo map
    // stays as it was.
    ASSERT_TRUE(Run("EditFitToTime40", {"960", "1"}));
    CEvent e;
    clip->GetEvent(e, 1);
    EXPECT_EQ(e.GetTime(), 720);
    EXPECT_EQ(e.GetDuration(), 240);
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}}));
}

TEST_F(FitCommandsTest, ImprovisationAlignsBeatsAndKeepsRealTimes)
{
    // The beats land on 0, 480 and 960. The first gap is already 480 ticks and keeps 120.00 BPM;
    // the second is 520, giving 12000 * 480 / 520 = 11077.
    CStream* beats = AddClip(0, {100, 580, 1100});
    CTrack* t = CTrack::Create(song, 1);
    CStream* played = CStream::Create(t, 4, true);
    played->AppendEvent(Note(50, 60));
    played->AppendEvent(Note(340, 61));
    played->AppendEvent(Note(840, 62));
    Sel()->SelectStream(beats);
    ASSERT_TRUE(Run("EditFitImprov40", {}));
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}, {480, 11077}}));
    std::vector<int32_t> times;
    for (int i = 0; i < played->GetEventCount(); ++i) {
        CEvent e;
        played->GetEvent(e, i);
        times.push_back(e.GetTime());
    }
    // 340 lies 240 ticks after the first beat and goes to 240; 840 is halfway through the second
    // gap and goes to 720. 50 comes before the first beat and stays.
    EXPECT_EQ(times, (std::vector<int32_t>{50, 240, 720}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}}));
}

TEST_F(FitCommandsTest, ImprovisationFailsWithoutUsableBeats)
{
    // Two beats on one tick have no distance to take a tempo from, and neither has a single beat.
    CStream* same = AddClip(0, {100, 100});
    CStream* one = AddClip(1, {100});
    AddClip(2, {300});
    EXPECT_FALSE(Run("EditFitImprov40", {})); // nothing selected
    Sel()->SelectStream(same);
    EXPECT_FALSE(Run("EditFitImprov40", {}));
    Sel()->SelectNone();
    Sel()->SelectStream(one);
    EXPECT_FALSE(Run("EditFitImprov40", {}));
    EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{0, 12000}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}
