// Recording console movements: segments from touch to release, committed at Stop as one undo step.
#include "ConsoleFixture.h"

#include "editing/UndoHistory.h"

namespace {

using Fader = ConsoleFixture;

// Touch at 480, moves at 480, 500 and 500, release at 960: three events, the two at 500 in reverse
// order of recording; the track's older volume events from 480 to 960 go on every channel, those
// at 479 and 961 and other controllers stay.
TEST_F(Fader, SegmentReplacesTheControllerInItsRangeOnEveryChannel)
{
    Clip(1, {Controller(479, 7, 1), Controller(480, 7, 2), Controller(700, 7, 3, 5), Controller(700, 10, 4),
             Controller(960, 7, 5, 9), Controller(961, 7, 6)});
    PlainStrip* strip = console->Add(1);
    console->SetRecordAutomation(true);
    Play(480);
    console->BeginTouch(strip, 541);
    strip->Move(541, 50);
    At(500);
    strip->Move(541, 60);
    strip->Move(541, 99.2f);
    At(960);
    console->EndTouch(strip, 541);
    Stop();

    CTrack* track = song->GetTrack(1);
    ASSERT_EQ(track->GetStreams().GetCount(), 2);
    EXPECT_EQ(ControllersOf(track->GetStreams().GetAt(1)),
              (CcList{{480, 0, 7, 50}, {500, 0, 7, 100}, {500, 0, 7, 60}}));
    EXPECT_EQ(ControllersOf(track->GetStreams().GetAt(0)), (CcList{{479, 0, 7, 1}, {700, 0, 10, 4}, {961, 0, 7, 6}}));
    EXPECT_EQ(LastUndoName(), "Recording");
    // Touching told the engine to hold the track's own volume events back, releasing let them go.
    EXPECT_EQ(transport.live, (std::vector<std::tuple<int, bool, int, int>>{{1, true, 0, 7}, {1, false, 0, 7}}));

    // Undo gives the song back as it was.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    EXPECT_EQ(ControllersOf(track->GetStreams().GetAt(0)).size(), 6u);
}

TEST_F(Fader, TwoTouchesInOnePassMakeTwoClipsAndOneUndoStep)
{
    Clip(1, {});
    PlainStrip* strip = console->Add(1);
    console->SetRecordAutomation(true);
    Play(0);
    for (int32_t at : {100, 300}) {
        At(at);
        console->BeginTouch(strip, 543);
        strip->Move(543, static_cast<float>(at / 10));
        At(at + 50);
        console->EndTouch(strip, 543);
    }
    int stepsBefore = doc->GetUndoHistory().GetCount();
    Stop();
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), stepsBefore + 1);
    CTrack* track = song->GetTrack(1);
    ASSERT_EQ(track->GetStreams().GetCount(), 3);
    EXPECT_EQ(ControllersOf(track), (CcList{{100, 0, 10, 10}, {300, 0, 10, 30}}));
}

// Nothing is committed and no undo step pushed when automation does not record, when the console
// is not the active one, for a control that records nothing, or when the start failed.
TEST_F(Fader, NothingCommittedWithoutRecording)
{
    Clip(1, {Controller(100, 7, 1)});
    struct Case {
        const char* name;
        bool recordAutomation;
        bool active;
        int control;
        bool discard;
    } const cases[] = {
        {"record automation off", false, true, 541, false},
        {"another console active", true, false, 541, false},
        {"a button records nothing", true, true, 539, false},
        {"the start failed", true, true, 541, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console->strips.clear();
        PlainStrip* strip = console->Add(1);
        console->SetRecordAutomation(c.recordAutomation);
        if (!c.active) {
            CTunemillDoc otherDoc(16);
            PlainConsole otherConsole(&otherDoc);
            CConsoleModel::SetActiveConsole(&otherDoc);
            EXPECT_FALSE(CConsoleModel::SetActiveConsole(doc.get()));
            console->BeginTouch(strip, c.control);
            strip->Move(c.control, 40);
            console->EndTouch(strip, c.control);
            CConsoleModel::EndActiveConsole(false);
        } else {
            Play(0);
            console->BeginTouch(strip, c.control);
            At(200);
            strip->Move(c.control, 40);
            console->EndTouch(strip, c.control);
            transport.playing = false;
            CConsoleModel::EndActiveConsole(c.discard);
        }
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
        EXPECT_EQ(ControllersOf(song->GetTrack(1)), (CcList{{100, 0, 7, 1}}));
        EXPECT_TRUE(strip->volume.GetSegments().empty());
        EXPECT_EQ(CConsoleModel::GetActiveConsole(), nullptr);
    }
}

// Play on a document without a console leaves the slot empty though another song has one.
TEST_F(Fader, PlayWithoutAConsoleLeavesTheSlotEmpty)
{
    CTunemillDoc bare(16);
    EXPECT_TRUE(CConsoleModel::SetActiveConsole(&bare));
    EXPECT_EQ(CConsoleModel::GetActiveConsole(), nullptr);
    EXPECT_TRUE(CConsoleModel::SetActiveConsole(doc.get()));
    EXPECT_EQ(CConsoleModel::GetActiveConsole(), console.get());
    EXPECT_TRUE(CConsoleModel::SetActiveConsole(doc.get()));
    // A console closed while active leaves the slot without committing.
    console.reset();
    EXPECT_EQ(CConsoleModel::GetActiveConsole(), nullptr);
}

// After a recording, tracks without an initial volume or pan take the first controller 7 or 10 of
// their events, any channel.
TEST_F(Fader, RecordingFillsUnsetInitialVolumeAndPan)
{
    Clip(1, {Controller(10, 7, 90, 3), Controller(20, 7, 100), Controller(30, 10, 20)});
    Track(2)->SetVolume(80);
    Clip(2, {Controller(5, 7, 11), Controller(15, 10, 33, 2), Controller(25, 10, 44)});
    Clip(3, {});
    PlainStrip* strip = console->Add(3);
    console->SetRecordAutomation(true);
    Play(0);
    console->BeginTouch(strip, 538);
    strip->Move(538, 1);
    console->EndTouch(strip, 538);
    Stop();
    EXPECT_EQ(song->GetTrack(1)->GetVolume(), 90);
    EXPECT_EQ(song->GetTrack(1)->GetPan(), 20);
    EXPECT_EQ(song->GetTrack(2)->GetVolume(), 80);
    EXPECT_EQ(song->GetTrack(2)->GetPan(), 33);
    EXPECT_EQ(song->GetTrack(3)->GetVolume(), -1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(1)->GetVolume(), -1);
    EXPECT_EQ(song->GetTrack(2)->GetPan(), -1);
}

} // namespace
