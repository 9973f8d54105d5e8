// The play list playing songs in turn through the program on a private JACK server: MIDI files
// python3-mido wrote reach a capture peer in order with the delays between them (none, two
// seconds, a key press answered through the box hook), note-ons and note-offs alike; repeat,
// Next Song, Cancel in the waiting box, and which songs stay open.
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include "app/TunemillApp.h"
#include "document/PlayListDoc.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "support/AppTestSetUp.h"
#include "support/TestHome.h"
#include "ui/PercentDoneDlg.h"
#include "views/playlist/PlayListBox.h"
#include "views/playlist/PlayListDocTemplate.h"
#include "views/playlist/PlayListView.h"
#include "views/playlist/PlayListViewFrame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using Song = CPlayListDoc::CSong;

struct Note {
    int64_t frame;
    bool on;
    int key;
    int64_t usecs;
};

class PlayListJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        SetUpAppTest(home, boxes);
    }
    void TearDown() override
    {
        GetPlayListDocTemplate()->CloseDocument(false);
        if (app) {
            if (app->IsTransportRunning())
                app->RunCommand(ID_TRANSPORT_STOP);
            app->ExitInstance();
            app.reset();
        }
        QApplication::processEvents();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    bool Start(jacktest::PeerClient& capture)
    {
        std::ofstream(home.File("RODOVI.INI"))
            << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" << capture.CaptureName() << "\n";
        app = std::make_unique<CTunemillApp>();
        if (!app->InitApplication({}) || !app->InitInstance())
            return false;
        QApplication::processEvents();
        return app->GetEngine()->GetMidiPorts().GetMidiOutPortCount() == 1;
    }
    // Songs of one note each (keys 60, 62, ...), held for the seconds given.
    std::vector<std::string> Songs(std::initializer_list<double> seconds)
    {
        std::string args;
        std::vector<std::string> paths;
        int key = 60;
        for (double s : seconds) {
            paths.push_back(home.File("song" + std::to_string(key) + ".mid"));
            args += " " + paths.back() + " " + std::to_string(key) + " " + std::to_string(s);
            key += 2;
        }
        if (std::system(("/usr/bin/python3 " + hd::test::SourcePath("tests/views/playlist/playlist_songs.py") + args).c_str()) != 0)
            return {};
        return paths;
    }
    CPlayListView* List(const std::vector<Song>& songs, bool repeat)
    {
        CPlayListDoc* doc = GetPlayListDocTemplate()->OpenDocumentFile(std::string());
        if (!doc)
            return nullptr;
        for (const Song& s : songs)
            doc->InsertSong(doc->GetCount(), s);
        doc->SetRepeat(repeat);
        CPlayListView* view = CPlayListView::GetOpenView();
        view->FillList();
        view->SelectRow(0);
        QApplication::processEvents();
        return view;
    }
    // The program's loop and idle work until the condition holds; false after the timeout.
    bool RunUntil(const std::function<bool()>& done, int msec)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static std::vector<Note> Notes(const jacktest::PeerClient& peer)
    {
        std::vector<Note> out;
        for (const auto& e : peer.Captured()) {
            const int kind = e.bytes[0] & 0xF0;
            if (e.size == 3 && (kind == 0x80 || kind == 0x90))
                out.push_back({e.frame, kind == 0x90 && e.bytes[2] > 0, e.bytes[1], e.usecs});
        }
        return out;
    }
    static std::string Sequence(const std::vector<Note>& notes)
    {
        std::string out;
        for (const Note& n : notes)
            out += (out.empty() ? "" : " ") + std::string(n.on ? "+" : "-") + std::to_string(n.key);
        return out;
    }
    std::vector<std::string> OpenSongs() const
    {
        std::vector<std::string> out;
        for (CTunemillDoc* doc : app->GetDocuments())
            out.push_back(QDir(QString::fromStdString(home.Path())).relativeFilePath(QString::fromStdString(doc->GetPathName())).toStdString());
        return out;
    }
    // Waits until the transport stopped and nothing arrived for a while.
    void Settle(jacktest::PeerClient& peer)
    {
        RunUntil([&] { return !app->IsTransportRunning(); }, 15000);
        size_t count = peer.CapturedCount();
        for (int quiet = 0; quiet < 3;) {
            RunUntil([] { return false; }, 100);
            quiet = peer.CapturedCount() == count ? quiet + 1 : 0;
            count = peer.CapturedCount();
        }
    }

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    std::vector<std::string> boxes;
};

TEST_F(PlayListJack, SongsPlayInTurnWithTheirDelays)
{
    REQUIRE_JACK();
    const std::vector<std::string> songs = Songs({0.5, 0.5, 0.5});
    if (songs.empty())
        GTEST_SKIP() << "python3-mido is not installed";
    jacktest::PeerClient capture(jacktest::UniqueName("hdplaylist"));
    ASSERT_TRUE(capture.IsOpen());
    ASSERT_TRUE(Start(capture));
    // What the capture had heard when the list counted a song as ended: when the key-press box
    // came up, and when the seconds' waiting box first showed.
    std::string heardAtKeyBox, heardAtWaitBox;
    SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
        boxes.push_back(text.toStdString());
        heardAtKeyBox = Sequence(Notes(capture));
        return IDOK;
    });
    QTimer waitWatch;
    waitWatch.setInterval(5);
    QObject::connect(&waitWatch, &QTimer::timeout, [&] {
        if (heardAtWaitBox.empty() && GetPercentDoneDlg())
            heardAtWaitBox = Sequence(Notes(capture));
    });
    waitWatch.start();
    CPlayListView* view = List({Song{songs[0]}, Song{songs[1], Song::kWaitSeconds, 2}, Song{songs[2], Song::kWaitForKey, 0}}, false);
    ASSERT_NE(view, nullptr);
    view->Play();
    ASSERT_TRUE(RunUntil([&] { return app->IsTransportRunning(); }, 5000));
    // None opens while the transport runs; the running list's picture.
    EXPECT_EQ(GetPlayListDocTemplate()->OpenDocumentFile(std::string()), nullptr);
    EXPECT_EQ(CPlayListView::GetOpenView(), view);
    RunUntil([] { return false; }, 300);
    GetPlayListDocTemplate()->GetFrame()->UpdateToolBar();
    view->GetListBox()->viewport()->repaint();
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/options");
    QDir().mkpath(dir);
    EXPECT_TRUE(GetPlayListDocTemplate()->GetFrame()->grab().save(dir + "/playlist-running.png"));

    ASSERT_TRUE(RunUntil([&] { return Notes(capture).size() >= 6; }, 20000)) << Sequence(Notes(capture));
    Settle(capture);
    waitWatch.stop();
    const std::vector<Note> notes = Notes(capture);
    ASSERT_EQ(Sequence(notes), "+60 -60 +62 -62 +64 -64");
    // A song counts as ended only once its last note-off was heard.
    EXPECT_EQ(heardAtWaitBox, "+60 -60");
    EXPECT_EQ(heardAtKeyBox, "+60 -60 +62 -62");
    // The song's half second in the engine's frames; the delay in real time from the last note
    // heard to the next song's first (the dummy server's frame count falls behind the clock at
    // every overrun of a loaded machine).
    EXPECT_NEAR(notes[1].frame - notes[0].frame, jacktest::Rate / 2, jacktest::Rate / 100);
    const double gap = double(notes[2].usecs - notes[1].usecs) / 1e6;
    EXPECT_NEAR(gap, 2.0, 0.1) << "frames said " << double(notes[2].frame - notes[1].frame) / jacktest::Rate
                               << " s, xruns " << capture.Xruns();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Start next song");
    // The songs that ended were closed; the last one stays, with the list stopped behind it.
    EXPECT_EQ(OpenSongs(), std::vector<std::string>{"song64.mid"});
    EXPECT_EQ(view->GetDocument()->GetNext(), 3);
    EXPECT_EQ(view->GetDocument()->GetCurrent(), 2);
    EXPECT_EQ(view->GetSelectedRow(), 2);
}

TEST_F(PlayListJack, RepeatFollowsTheLastWithTheFirstAndKeepsAOneSongList)
{
    REQUIRE_JACK();
    const std::vector<std::string> songs = Songs({0.4, 0.4});
    if (songs.empty())
        GTEST_SKIP() << "python3-mido is not installed";
    jacktest::PeerClient capture(jacktest::UniqueName("hdplayrep"));
    ASSERT_TRUE(capture.IsOpen());
    ASSERT_TRUE(Start(capture));

    CPlayListView* view = List({Song{songs[0]}, Song{songs[1]}}, true);
    ASSERT_NE(view, nullptr);
    view->Play();
    ASSERT_TRUE(RunUntil([&] { return Notes(capture).size() >= 6; }, 20000)) << Sequence(Notes(capture));
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    Settle(capture);
    EXPECT_EQ(Sequence(Notes(capture)).substr(0, 23), "+60 -60 +62 -62 +60 -60");
    // The user's stop stops the list: the song it loaded ahead is closed again.
    EXPECT_EQ(view->GetDocument()->GetNext(), 2);

    // One song with repeat plays again in the same, never closed document.
    GetPlayListDocTemplate()->CloseDocument(false);
    for (CTunemillDoc* doc : std::vector<CTunemillDoc*>(app->GetDocuments()))
        app->CloseDocument(doc);
    const size_t before = Notes(capture).size();
    view = List({Song{songs[0]}}, true);
    ASSERT_NE(view, nullptr);
    view->Play();
    ASSERT_TRUE(RunUntil([&] { return app->GetActiveTunemillDoc() != nullptr; }, 5000));
    CTunemillDoc* only = app->GetActiveTunemillDoc();
    ASSERT_TRUE(RunUntil([&] { return Notes(capture).size() >= before + 6; }, 20000));
    EXPECT_EQ(app->GetDocuments().size(), 1u);
    EXPECT_EQ(app->GetDocuments().front(), only);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    Settle(capture);
    const std::vector<Note> notes = Notes(capture);
    EXPECT_EQ(Sequence(std::vector<Note>(notes.begin() + before, notes.begin() + before + 6)), "+60 -60 +60 -60 +60 -60");
    EXPECT_EQ(app->GetDocuments().front(), only);
}

TEST_F(PlayListJack, NextSongMovesOnAtOnceAndCancelStopsTheList)
{
    REQUIRE_JACK();
    const std::vector<std::string> songs = Songs({6, 0.4, 0.4});
    if (songs.empty())
        GTEST_SKIP() << "python3-mido is not installed";
    jacktest::PeerClient capture(jacktest::UniqueName("hdplaynext"));
    ASSERT_TRUE(capture.IsOpen());
    ASSERT_TRUE(Start(capture));
    CPlayListView* view = List({Song{songs[0]}, Song{songs[1]}, Song{songs[2], Song::kWaitSeconds, 30}}, false);
    ASSERT_NE(view, nullptr);
    CPlayListViewFrame* frame = GetPlayListDocTemplate()->GetFrame();
    view->Play();
    ASSERT_TRUE(RunUntil([&] { return !Notes(capture).empty(); }, 5000));
    frame->UpdateToolBar();
    ASSERT_TRUE(frame->GetAction(ID_PLAYLIST_NEXT_SONG)->isEnabled());
    // Next Song a second into the six-second song: the note ends and the next song starts.
    RunUntil([] { return false; }, 1000);
    frame->GetAction(ID_PLAYLIST_NEXT_SONG)->trigger();
    // The waiting box of the third song's thirty seconds: Cancel, pressed as the user would.
    auto* canceller = new QTimer;
    bool cancelled = false;
    canceller->setInterval(20);
    QObject::connect(canceller, &QTimer::timeout, canceller, [&] {
        CPercentDoneDlg* box = GetPercentDoneDlg();
        if (!box || !box->isVisible() || cancelled)
            return;
        EXPECT_EQ(box->windowTitle(), "Wait 30 seconds");
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (b->text() == "Cancel") {
                cancelled = true;
                b->click();
            }
    });
    canceller->start();
    ASSERT_TRUE(RunUntil([&] { return cancelled && !GetPercentDoneDlg(); }, 20000)) << Sequence(Notes(capture));
    delete canceller;
    Settle(capture);
    const std::vector<Note> notes = Notes(capture);
    ASSERT_EQ(Sequence(notes), "+60 -60 +62 -62");
    EXPECT_LT(notes[2].usecs - notes[0].usecs, 1500000) << "moved on at once";
    // Cancel stopped the list and closed the song it had opened for the wait.
    EXPECT_FALSE(app->IsTransportRunning());
    EXPECT_EQ(view->GetDocument()->GetNext(), 3);
    EXPECT_EQ(OpenSongs(), std::vector<std::string>{"song62.mid"});
}

} // namespace
