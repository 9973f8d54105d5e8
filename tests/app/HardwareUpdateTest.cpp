// The deferred hardware-state update in the running application, its timers on a manual clock:
// a switch of song windows sends the new song's state 3 s later (never while the transport runs),
// a switch back in time sends nothing, a busy user postpones it in 1 s steps.
#include "VirtualAppFixture.h"

#include "views/base/ChildFrame.h"
#include "app/FrameTimers.h"
#include "app/transport/HardwareUpdate.h"
#include "app/transport/TransportCommands.h"
#include "audio/AudProjectAdvise.h"
#include "audio/AudTransport.h"
#include "engine/Engine.h"
#include "song/Seq.h"

#include <QDialog>
#include <QMdiArea>

namespace {

// Opens two songs side by side and lets the tests switch windows, move the frame's timers by hand
// and read what reached the engine. b is opened last, so it starts out as the last updated
// document and the engine's play song, and a is the one to switch to. Timer 1 notices a switch and
// marks the song as pending; timer 2 (kUpdateTimer) then sends it, postpones it or drops it.
// CHardwareUpdate is reached through static calls, so what a test sets there outlives its fixture
// and has to be put back.
class HardwareUpdateTest : public VirtualAppFixture {
protected:
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        frame = app.GetMainFrame();
        timers = frame->GetTimers();
        // From here on only Advance() moves these timers, so the real time spent in
        // processEvents() cannot fire one in the middle of a test.
        timers->UseManualClock();
        a = app.GetActiveTunemillDoc();
        ASSERT_TRUE(a);
        a->SetModifiedFlag(true);   // kept open beside the next song
        b = app.OpenDocumentFile("");
        ASSERT_TRUE(b);
        b->SetModifiedFlag(true);
        // Opening b must not have replaced a: the tests need two windows to switch between.
        ASSERT_EQ(app.GetDocuments().size(), 2u);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // A probe left behind by one test would go on holding back updates in the next.
        CHardwareUpdate::SetMonitoringProbe(nullptr);
        // Takes back the flags set in SetUp() before the base class shuts the application down, so
        // the songs no longer count as changed.
        for (CTunemillDoc* doc : app.GetDocuments())
            doc->SetModifiedFlag(false);
        VirtualAppFixture::TearDown();
    }
    // Switches through the MDI area and lets the queued events run, so that the application's
    // active document has followed before a test moves the clock.
    void Activate(CTunemillDoc* doc)
    {
        frame->GetMdiArea()->setActiveSubWindow(app.GetFrameOf(doc));
        QApplication::processEvents();
        ASSERT_EQ(app.GetActiveTunemillDoc(), doc);
    }
    CSeq* PlaySong() { return app.GetEngine()->GetPlaySong(); }

    CMainFrame* frame = nullptr;
    CFrameTimers* timers = nullptr;
    CTunemillDoc* a = nullptr;
    CTunemillDoc* b = nullptr;
};

TEST_F(HardwareUpdateTest, AnOpenedSongIsSentAtOnce)
{
    // No Advance() came before this, so b was sent as part of opening it, without waiting for
    // timer 2.
    EXPECT_EQ(CHardwareUpdate::GetLastUpdatedDocument(), b);
    EXPECT_EQ(PlaySong(), b->GetSong());
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
}

TEST_F(HardwareUpdateTest, ASwitchSendsTheNewSongThreeSecondsAfterTimerOneSawIt)
{
    Activate(a);
    timers->Advance(500);   // timer 1 notices the switch
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), a);
    EXPECT_EQ(timers->GetInterval(CHardwareUpdate::kUpdateTimer), 3000);
    // Noticed at 500 ms, a falls due at 500 + 3000 = 3500: at 3499 b is still the play song, and
    // the last millisecond replaces it.
    timers->Advance(2999);
    EXPECT_EQ(PlaySong(), b->GetSong());
    timers->Advance(1);
    EXPECT_EQ(PlaySong(), a->GetSong());
    EXPECT_EQ(CHardwareUpdate::GetLastUpdatedDocument(), a);
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr);
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
    // Nothing more happens while the user stays.
    timers->Advance(10000);
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
}

TEST_F(HardwareUpdateTest, TheActiveProjectIsToldToTheEnginesProjectNotification)
{
    struct Notes : IAudProjectAdvise {
        std::vector<std::string> paths;
        void OnProjectChanged(const char* path) override { paths.push_back(path); }
    } notes;
    CAudTransport& audio = app.GetEngine()->GetAudioTransport();
    // Registered only after SetUp() has sent b, so the list holds nothing but the switch to a.
    audio.SetProjectAdvise(&notes);
    a->SetPathName("/songs/a.sqp");
    Activate(a);
    timers->Advance(3500);
    // notes is a local object, so the transport must let go of its address before the test
    // returns.
    audio.SetProjectAdvise(nullptr);
    EXPECT_EQ(notes.paths, std::vector<std::string>{"/songs/a.sqp"});
}

TEST_F(HardwareUpdateTest, SwitchingBackInTimeSendsNothing)
{
    Activate(a);
    // Timer 1 sees a at 500 ms, so timer 2 has run 500 of its 3000 ms when b comes back. The 500
    // ms after that let timer 1 find the last updated document active again and cancel.
    timers->Advance(1000);
    ASSERT_EQ(CHardwareUpdate::GetPendingDocument(), a);
    Activate(b);
    timers->Advance(500);
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr);
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
    timers->Advance(5000);
    EXPECT_EQ(PlaySong(), b->GetSong());
    EXPECT_EQ(CHardwareUpdate::GetLastUpdatedDocument(), b);
}

TEST_F(HardwareUpdateTest, NothingIsSentWhilePlaying)
{
    CTransportCommands& transport = app.GetTransport();
    ASSERT_TRUE(transport.StartPlay(b->GetSong(), nullptr, true));
    ASSERT_TRUE(app.IsTransportRunning());
    Activate(a);
    timers->Advance(500);
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr) << "timer 1 waits while the transport runs";
    // A switch seen before playback started is dropped when timer 2 finds the transport running.
    transport.StopPlay(true);
    timers->Advance(500);
    ASSERT_EQ(CHardwareUpdate::GetPendingDocument(), a);
    // Only the flag is raised and no playback is started, so what follows depends on this state
    // alone. The 5000 ms run well past timer 2's 3000.
    app.GetTransportState().transportRunning = 1;   // as while b plays on
    timers->Advance(5000);
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr);
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
    // This call goes round both timers, so the running transport has to be respected by the update
    // itself as well.
    CHardwareUpdate::UpdateHardwareState(a);
    EXPECT_EQ(PlaySong(), b->GetSong()) << "the play song is never replaced while it plays";
    app.GetTransportState().transportRunning = 0;
}

TEST_F(HardwareUpdateTest, PlayingTheNewSongBeforeTheDelaySendsItAtOnce)
{
    Activate(a);
    timers->Advance(1000);
    ASSERT_EQ(CHardwareUpdate::GetPendingDocument(), a);
    CTransportCommands& transport = app.GetTransport();
    // 2500 ms of the delay are left and the manual clock stands still, so the checks below see
    // what StartPlay() did by itself.
    ASSERT_TRUE(transport.StartPlay(a->GetSong(), nullptr, true));
    EXPECT_EQ(CHardwareUpdate::GetLastUpdatedDocument(), a);
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr);
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
    transport.StopPlay(true);
}

TEST_F(HardwareUpdateTest, AModalDialogPostponesTheUpdateInOneSecondSteps)
{
    Activate(a);
    timers->Advance(500);
    QDialog modal(frame);
    modal.setModal(true);
    // show() returns at once, where exec() would run its own event loop and keep the test from
    // moving the clock.
    modal.show();
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::activeModalWidget());
    timers->Advance(3000);
    EXPECT_EQ(timers->GetInterval(CHardwareUpdate::kUpdateTimer), 1000);
    EXPECT_EQ(PlaySong(), b->GetSong());
    // Three more one-second tries pass while the dialog is up. Once it is hidden the next try,
    // 7500 ms after the switch, sends a.
    timers->Advance(3000);
    EXPECT_EQ(PlaySong(), b->GetSong());
    modal.hide();
    QApplication::processEvents();
    timers->Advance(1000);
    EXPECT_EQ(PlaySong(), a->GetSong());
}

TEST_F(HardwareUpdateTest, ClosingDocumentsForgetsThem)
{
    // Closing the pending document stops timer 2.
    Activate(a);
    timers->Advance(500);
    ASSERT_TRUE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
    a->SetModifiedFlag(false);
    ASSERT_TRUE(app.CloseDocument(a));
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr);
    EXPECT_FALSE(timers->IsActive(CHardwareUpdate::kUpdateTimer));
    // Closing the last updated one: the same document is sent again.
    CHardwareUpdate::ForgetHardwareDocument(b);
    EXPECT_EQ(CHardwareUpdate::GetLastUpdatedDocument(), nullptr);
    CHardwareUpdate::UpdateHardwareState(b);
    EXPECT_EQ(CHardwareUpdate::GetLastUpdatedDocument(), b);
}

TEST_F(HardwareUpdateTest, NothingIsSentWhileAConsoleMonitorsInput)
{
    CHardwareUpdate::SetMonitoringProbe([] { return true; });
    Activate(a);
    // Covers the 500 ms to notice the switch and the 3000 ms delay, so without the probe a would
    // have been sent at 3500.
    timers->Advance(5000);
    EXPECT_EQ(CHardwareUpdate::GetPendingDocument(), nullptr);
    EXPECT_EQ(PlaySong(), b->GetSong());
}

TEST_F(HardwareUpdateTest, TimersAdvanceInTimeOrderAndRestartWithTheirNewPeriod)
{
    std::vector<std::pair<int, int>> fired;
    int64_t now = 0;
    // The callback notes the id with now, which the test moves before each Advance(), so the time
    // recorded is the end of the step in which the timer fired.
    CFrameTimers t(nullptr, [&](int id) { fired.push_back({id, int(now)}); });
    t.UseManualClock();
    t.Start(7, 300);
    t.Start(8, 200);
    for (int i = 0; i < 7; ++i) {
        now += 100;
        t.Advance(100);
    }
    // At 600 both timers are due in the same step, and 7 is expected before 8.
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{8, 200}, {7, 300}, {8, 400}, {7, 600}, {8, 600}}));
    fired.clear();
    t.Start(7, 1000);   // restarted from now (700)
    t.Stop(8);
    now = 1700;
    // Before the restart timer 7 was due at 900. Counted from 700 with its new period it fires
    // once, at 1700, even though the clock moves there in a single step.
    t.Advance(1000);
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{7, 1700}}));
    EXPECT_EQ(t.GetInterval(8), 0);
}

} // namespace
