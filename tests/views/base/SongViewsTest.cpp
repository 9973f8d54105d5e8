// What every window of a song shares, checked on each kind of view the program opens from its View
// menu: the song's modified mark in the title, the views' transport keys (Space plays and stops
// wherever the keyboard is inside the window), and the track a view of a new song shows.
#include "support/AppViewFixture.h"

#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/audio/AudioViewFactory.h"
#include "views/aux/BigTimeViewFactory.h"
#include "views/aux/LyricsViewFactory.h"
#include "views/aux/MarkersViewFactory.h"
#include "views/aux/MeterKeyViewFactory.h"
#include "views/aux/SysxViewFactory.h"
#include "views/aux/TempoViewFactory.h"
#include "views/base/AppView.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/eventlist/EventViewFactory.h"
#include "views/panel/PanelViewFactory.h"
#include "views/piano/PianoRollViewFactory.h"
#include "views/staff/StaffViewFactory.h"
#include "views/track/TrackViewFactory.h"
#include "views/video/VideoViewFactory.h"

#include <QElapsedTimer>
#include <functional>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <set>

namespace {

// Drives the real program through the fixture: a document is opened, views are opened on it by
// menu command, and results are read from the window title, the focused widget, the transport
// state or the song itself. Open hands back whichever child window is active afterwards, so it
// depends on the new view's window taking activation. The first two tests need an installed MIDI
// file and skip without it, and they let their windows pile up on one song. The last one starts a
// new, empty song for each kind instead.
constexpr const char* kBlupi = "/usr/share/planetblupi/music/music000.mid";

// A row of a test's table: the name labels failures, and command 0 stands for the window the
// document already has, which is not opened through the menu.
struct SViewKind {
    const char* name;
    int command;
};

class SongViewsTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterPianoRollViewFactory();
        RegisterStaffViewFactory();
        RegisterEventViewFactory();
        RegisterAudioViewFactory();
        RegisterTempoViewFactory();
        RegisterMarkersViewFactory();
        RegisterMeterKeyViewFactory();
        RegisterSysxViewFactory();
        RegisterBigTimeViewFactory();
        RegisterLyricsViewFactory();
        RegisterConsoleViewFactory();
        RegisterVideoViewFactory();
        RegisterPanelViewFactory();
    }

    // The view opened from the View menu on the song: its window, now the active one.
    CChildFrame* Open(int command)
    {
        // Null comes back in three cases: no MDI area, a command that opens nothing, or an active
        // window that is not a CChildFrame. Callers assert on it before use.
        QMdiArea* area = GetAppMdiArea();
        if (!area || !OpenView(doc, command))
            return nullptr;
        // Pending activation and layout events are delivered first, so that the active window read
        // next is the settled one.
        QApplication::processEvents();
        return dynamic_cast<CChildFrame*>(area->activeSubWindow());
    }

    // Runs the event loop until the condition holds or 3 s have passed. The condition is called
    // many times, so it must be cheap and free of side effects.
    static bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked once more after the loop, so a condition that came true in the last pass counts
        // even if the time ran out in that same pass.
        return done();
    }
};

TEST_F(SongViewsTest, EveryWindowOfTheSongMarksItModified)
{
    if (!QFile::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenDocument(kBlupi), nullptr);
    const SViewKind kinds[] = {{"console", ID_VIEW_CONSOLE},   {"lyrics", ID_VIEW_LYRICS},
                               {"panel", CPanelViewFactory::kCommand}, {"video", ID_VIEW_VIDEO},
                               {"big time", ID_VIEW_BIG_TIME}, {"sysx", ID_VIEW_SYSX},
                               {"tempo", ID_VIEW_TEMPO},       {"piano roll", ID_VIEW_PIANO_ROLL}};
    // All the windows stay open together, so one change of the flag is checked on each of them;
    // the name is kept for the failure message.
    std::vector<std::pair<const char*, CChildFrame*>> frames;
    for (const SViewKind& kind : kinds) {
        CChildFrame* frame = Open(kind.command);
        ASSERT_TRUE(frame) << kind.name;
        // A maximized child would cover the others and spoil the tiled picture taken at the end.
        frame->showNormal();
        frames.emplace_back(kind.name, frame);
    }
    const QString song = QString::fromStdString(doc->GetFileNameOrUntitled());
    // On, off and on again: the mark has to disappear as well as appear, and the last value leaves
    // it showing for the picture.
    for (bool modified : {true, false, true}) {
        doc->SetModifiedFlag(modified);
        QApplication::processEvents();
        // For a song named a.mid the title must start with "a.mid* - " when modified and "a.mid -
        // " when not, so a mark left behind fails the second form.
        for (const auto& [name, frame] : frames)
            EXPECT_EQ(frame->windowTitle().startsWith(song + (modified ? "* - " : " - ")), true)
                << name << ": " << frame->windowTitle().toStdString();
    }
    GetAppMdiArea()->tileSubWindows();
    QApplication::processEvents();
    GrabTo(app->GetMainFrame(), "views", "song-windows-modified.png");
}

TEST_F(SongViewsTest, SpacePlaysAndStopsFromEveryViewThatDoesNotTakeItsOwnKeys)
{
    if (!QFile::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenDocument(kBlupi), nullptr);
    const SViewKind kinds[] = {{"track", 0},
                               {"piano roll", ID_VIEW_PIANO_ROLL},
                               {"staff", ID_VIEW_STAFF},
                               {"event list", ID_VIEW_EVENT_LIST},
                               {"audio", ID_VIEW_AUDIO},
                               {"tempo", ID_VIEW_TEMPO},
                               {"markers", ID_VIEW_MARKERS},
                               {"meter/key", ID_VIEW_METER_KEY},
                               {"sysx", ID_VIEW_SYSX},
                               {"big time", ID_VIEW_BIG_TIME},
                               {"console", ID_VIEW_CONSOLE}};
    for (const SViewKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The track view's window came with the document, so it is looked up; the other kinds are
        // opened here.
        CChildFrame* frame = kind.command ? Open(kind.command) : app->GetFrameOf(doc);
        ASSERT_TRUE(frame);
        // Needed above all for the looked-up window, which nothing has activated in this pass.
        GetAppMdiArea()->setActiveSubWindow(frame);
        QWidget* view = frame->GetActiveView();
        ASSERT_TRUE(view);
        view->setFocus();
        QApplication::processEvents();
        // The keyboard may land on a child of the view rather than on the view, so the key goes to
        // the widget that really has the focus, once it is known to lie inside this window.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && frame->isAncestorOf(keys));
        QTest::keyClick(keys, Qt::Key_Space);
        EXPECT_TRUE(WaitFor([this] { return app->IsTransportRunning(); })) << "Space did not play";
        // The focus is read afresh, since starting playback may have moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The same key starts and stops, so the next kind needs a stopped transport for its first
        // Space to mean play.
        EXPECT_TRUE(WaitFor([this] { return !app->IsTransportRunning(); })) << "Space did not stop";
    }
}

// A new song has no track until something makes one. A view opened on it from the View menu shows
// the current track (track 1, made for it as a command on the track view makes it), so that what
// is recorded there shows in the view; opening a view is no change of the song.
TEST_F(SongViewsTest, AViewOpenedOnANewSongShowsItsCurrentTrack)
{
    const SViewKind kinds[] = {{"piano roll", ID_VIEW_PIANO_ROLL}, {"event list", ID_VIEW_EVENT_LIST},
                               {"staff", ID_VIEW_STAFF},           {"audio", ID_VIEW_AUDIO},
                               {"lyrics", ID_VIEW_LYRICS}};
    for (const SViewKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A new song for each kind; otherwise the track made for the first view would already be
        // there for the next.
        ASSERT_NE(OpenDocument(std::string()), nullptr);
        CSeq* song = doc->GetSong();
        ASSERT_EQ(song->GetTracks().GetCount(), 0);
        CChildFrame* frame = Open(kind.command);
        ASSERT_TRUE(frame);
        CAppView* view = FindAppView(frame);
        ASSERT_TRUE(view);
        // Tracks are counted from 0 here, so index 0 is the one titled "Track 1".
        CTrack* first = song->GetTrack(0);
        ASSERT_TRUE(first) << "no track 1 made for the view";
        EXPECT_FALSE(first->GetStreams().IsEmpty());
        std::set<CTrack*> shown;
        EXPECT_TRUE(view->GetTracks(1, shown));
        // Comparing whole sets proves that the view shows this very track and no other.
        EXPECT_EQ(shown, std::set<CTrack*>{first});
        // Checked after the track was made, as making it must not set the modified flag.
        EXPECT_FALSE(doc->IsModified());
        if (kind.command == ID_VIEW_PIANO_ROLL) {
            EXPECT_TRUE(frame->windowTitle().contains(" - Piano Roll - Track 1")) << frame->windowTitle().toStdString();
            GrabTo(frame, "views", "new-song-piano-roll.png");
        }
    }
}

} // namespace
