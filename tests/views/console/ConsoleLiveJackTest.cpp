// The console's live sends on a private JACK server: a volume move at a Now past 0 goes out at once
// as controller 7 on the track's channel; stopped at 0 nothing goes out and the track's initial
// volume (saved with the song) changes instead; chorus goes out at once even at 0.
#include "ConsoleJackFixture.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/base/AppViews.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MidiTrackStrip.h"
#include "views/track/TrackViewFactory.h"
#include "support/TrackEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

class ConsoleLiveJack : public consolejack::ConsoleJackFixture {
protected:
    void PrepareHome() override { StartPeer("hdconsolecap"); }
    // Waits until nothing more arrives for a while; the count then.
    size_t Settle()
    {
        size_t count = peer->CapturedCount();
        for (;;) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            size_t now = peer->CapturedCount();
            if (now == count)
                return now;
            count = now;
        }
    }
    // The three-byte messages captured since index from.
    std::vector<std::vector<int>> MessagesSince(size_t from)
    {
        std::vector<std::vector<int>> out;
        auto events = peer->Captured();
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].size == 3)
                out.push_back({events[i].bytes[0], events[i].bytes[1], events[i].bytes[2]});
        return out;
    }
};

TEST_F(ConsoleLiveJack, VolumeLiveAfterZeroStoredAtZeroChorusAlwaysLive)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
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

// Playing with Record Automation on: while the volume fader is held, controller 7 goes out on the
// track's channel with the values the fader shows and none of the track's own controller 7 events
// play; at Stop the movement becomes the track's controller events in the held span (the track's
// own ones there go, those outside stay) as one undo step "Recording", which Undo takes back.
TEST_F(ConsoleLiveJack, HeldFaderRecordsAndSilencesTheTracksOwnVolume)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    track->SetPort(0);
    track->SetChannel(2);
    // The track's own volume: 5 every 60 ticks for 40 s at 120 bpm, under one long note.
    CStream* clip = CStream::Create(track, 1024, true);
    CEvent note;
    note.Init(CEvent::Note, 0);
    note.SetKey(60);
    note.SetVelocity(1);
    note.SetDuration(30000);
    clip->AppendEvent(note);
    for (int32_t t = 0; t < 40 * 960; t += 60) {
        CEvent e;
        e.InitWithData(CEvent::Control, 7, 5);
        e.SetTime(t);
        clip->AppendEvent(e);
    }
    const int ownBefore = clip->GetEventCount() - 1;
    ASSERT_TRUE(OpenView(doc, CConsoleViewFactory::kCommand));
    QApplication::processEvents();
    CConsoleView* console = CConsoleView::FromDocument(doc);
    ASSERT_NE(console, nullptr);
    console->SetRecordAutomation(true);
    auto* strip = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    CConsoleFader& fader = strip->VolumeFader();

    Settle();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(600);
    const int32_t pressedAt = song->GetNow();
    const size_t heldFrom = peer->CapturedCount();
    QTest::mousePress(&fader, Qt::LeftButton, {}, QPoint(fader.width() / 2, fader.height() / 2));
    QApplication::processEvents();
    // The song moves on while the press is handled: the held span lies between the times read
    // around the press and around the release, and surely covers the times read inside them.
    const int32_t surelyHeldFrom = song->GetNow();
    std::vector<int> shown{ConsoleEventValue(fader.GetValue())};
    for (int step = 1; step <= 6; ++step) {
        RunFor(150);
        QTest::mouseMove(&fader, QPoint(fader.width() / 2, fader.height() / 2 - step * 12));
        QApplication::processEvents();
        shown.push_back(ConsoleEventValue(fader.GetValue()));
    }
    RunFor(300);
    const size_t heldTo = peer->CapturedCount();
    const int32_t surelyHeldTo = song->GetNow();
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, QPoint(fader.width() / 2, fader.height() / 2 - 72));
    QApplication::processEvents();
    const int32_t releasedAt = song->GetNow();
    RunFor(400);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    Settle();

    // From the fader's first value on (a message of the track's own may have gone out just before
    // the press, once the count was read).
    std::vector<int> sent;
    auto events = peer->Captured();
    for (size_t i = heldFrom; i < heldTo && i < events.size(); ++i)
        if (events[i].size == 3 && events[i].bytes[0] == 0xB2 && events[i].bytes[1] == 7)
            if (!sent.empty() || events[i].bytes[2] != 5)
                sent.push_back(events[i].bytes[2]);
    std::vector<int> distinct;
    for (int v : shown)
        if (distinct.empty() || distinct.back() != v)
            distinct.push_back(v);
    // Every value the fader showed went out, and nothing else (the track's own 5 least of all).
    std::vector<int> sentDistinct;
    for (int v : sent)
        if (sentDistinct.empty() || sentDistinct.back() != v)
            sentDistinct.push_back(v);
    EXPECT_EQ(sentDistinct, distinct);

    CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_GT(history.GetCount(), 0);
    EXPECT_STREQ(history.GetAt(history.GetCount() - 1)->GetName(), "Recording");
    std::vector<std::pair<int32_t, int>> recorded;
    int ownInside = 0, ownOutside = 0;
    for (const auto& [clip, index, e, t] : EventsOnTrack(track)) {
        if (e->GetType() != CEvent::Control || e->GetParamNumber() != 7)
            continue;
        if (e->GetParamValue() == 5)
            (t >= surelyHeldFrom && t <= surelyHeldTo ? ownInside : ownOutside)++;
        else
            recorded.emplace_back(t, e->GetParamValue());
    }
    EXPECT_EQ(ownInside, 0);
    EXPECT_GT(ownOutside, 0);
    ASSERT_FALSE(recorded.empty());
    for (auto [t, v] : recorded) {
        EXPECT_GE(t, pressedAt);
        EXPECT_LE(t, releasedAt);
        EXPECT_NE(std::find(distinct.begin(), distinct.end(), v), distinct.end()) << v;
    }
    ASSERT_TRUE(history.Undo());
    int own = 0;
    for (CStream* clip : ClipsOnTrack(track))
        own += clip->GetEventCount();
    EXPECT_EQ(own, ownBefore + 1);
}

} // namespace
