// The console's live sends on a private JACK server: a volume move at a Now past 0 goes out at once
// as controller 7 on the track's channel; stopped at 0 nothing goes out and the track's initial
// volume (saved with the song) changes instead; chorus goes out at once even at 0.
#include "JackTestServer.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "engine/MidiPorts.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/base/AppViews.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MidiTrackStrip.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

class ConsoleLiveJack : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
    }
    void PrepareHome() override
    {
        std::string why;
        if (!jacktest::EnsureServer(&why))
            GTEST_SKIP() << why;
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdconsolecap"));
        ASSERT_TRUE(capture->IsOpen());
        std::ofstream(home.File("RODOVI.INI"))
            << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" << capture->CaptureName() << "\n";
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        capture.reset();
    }
    // Waits until nothing more arrives for a while; the count then.
    size_t Settle()
    {
        size_t count = capture->CapturedCount();
        for (;;) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            size_t now = capture->CapturedCount();
            if (now == count)
                return now;
            count = now;
        }
    }
    // The three-byte messages captured since index from.
    std::vector<std::vector<int>> MessagesSince(size_t from)
    {
        std::vector<std::vector<int>> out;
        auto events = capture->Captured();
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].size == 3)
                out.push_back({events[i].bytes[0], events[i].bytes[1], events[i].bytes[2]});
        return out;
    }
    // A press on a control's window at a point, as the user's mouse gives it.
    static void Press(QWidget* w, QPoint at)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    std::unique_ptr<jacktest::PeerClient> capture;
};

TEST_F(ConsoleLiveJack, VolumeLiveAfterZeroStoredAtZeroChorusAlwaysLive)
{
    ASSERT_EQ(GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    track->SetPort(0);
    track->SetChannel(3);
    ASSERT_TRUE(OpenView(doc, CConsoleViewFactory::kCommand));
    QApplication::processEvents();
    CConsoleView* console = CConsoleView::FromDocument(doc);
    ASSERT_NE(console, nullptr);
    auto* strip = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    CConsoleFader& fader = strip->VolumeFader();

    // Past 0: controller 7 on channel 4 at once, carrying the fader's value; the track keeps none.
    song->SetNow(480);
    doc->NotifyViews(nullptr, hintNow, 480);
    size_t before = Settle();
    Press(&fader, QPoint(fader.width() / 2, fader.height() / 2));
    Settle();
    int shown = ConsoleEventValue(fader.GetValue());
    EXPECT_EQ(MessagesSince(before), (std::vector<std::vector<int>>{{0xB3, 7, shown}}));
    EXPECT_EQ(track->GetVolume(), -1);

    // Stopped at 0: nothing goes out; the track's volume is the fader's and is saved with the song.
    song->SetNow(0);
    doc->NotifyViews(nullptr, hintNow, 0);
    before = Settle();
    Press(&fader, QPoint(fader.width() / 2, fader.height() / 4));
    Settle();
    int stored = ConsoleEventValue(fader.GetValue());
    // The console sends nothing itself; the song's own setter echoes the new stored volume of the
    // play song (as it does for every volume edit), and that alone is heard.
    EXPECT_EQ(MessagesSince(before), (std::vector<std::vector<int>>{{0xB3, 7, stored}}));
    EXPECT_EQ(track->GetVolume(), stored);
    EXPECT_NE(stored, shown);
    const std::string path = home.File("stored.sqp");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    {
        CTunemillDoc reread(16);
        ASSERT_TRUE(OnOpenDocument(reread, path));
        ASSERT_NE(reread.GetSong()->GetTrack(1), nullptr);
        EXPECT_EQ(reread.GetSong()->GetTrack(1)->GetVolume(), stored);
    }

    // Chorus at 0 goes out at once as controller 93.
    before = Settle();
    CConsoleVertFader& chorus = strip->ChorusSlider();
    Press(&chorus, QPoint(chorus.width() * 3 / 4, chorus.height() / 2));
    Settle();
    EXPECT_EQ(MessagesSince(before), (std::vector<std::vector<int>>{{0xB3, 93, ConsoleEventValue(chorus.GetValue())}}));
}

} // namespace
