// The play list's window in the program (offscreen): rows, keys, the Add Song and Delay dialogs,
// row drags with the mouse (move, Ctrl copies, Esc cancels), dropped files, saving, and one list
// at a time. Pictures go to build/test/test-output/options.
#include "app/TunemillApp.h"
#include "document/PlayListDoc.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "support/AppViewFixture.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"
#include "views/aux/AnswerDialog.h"
#include "views/base/PlayListLink.h"
#include "views/playlist/PlayListBox.h"
#include "views/playlist/PlayListDelayDlg.h"
#include "views/playlist/PlayListDocTemplate.h"
#include "views/playlist/PlayListView.h"
#include "views/playlist/PlayListViewFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Song = CPlayListDoc::CSong;

void ClickButton(QWidget& dlg, const char* text)
{
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

class PlayListViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override {}
    void SetUp() override
    {
        AppViewFixture::SetUp();
        SetBeepHook([this] { ++beeps; });
        // What the start said (no audio hardware here) is not the list's.
        messages.clear();
    }
    void TearDown() override
    {
        GetPlayListDocTemplate()->CloseDocument(false);
        QApplication::processEvents();
        CPlayListView::SetAddSongHook({});
        CPlayListView::SetDelayHook({});
        CPlayListDocTemplate::SetSaveNameHook({});
        SetBeepHook({});
        AppViewFixture::TearDown();
    }

    CPlayListView* OpenList(const std::string& path = std::string())
    {
        if (!GetPlayListDocTemplate()->OpenDocumentFile(path))
            return nullptr;
        QApplication::processEvents();
        return CPlayListView::GetOpenView();
    }
    // A list of the given songs (bare names), row 0 selected.
    CPlayListView* ListOf(std::initializer_list<const char*> names)
    {
        CPlayListView* view = OpenList();
        if (!view)
            return nullptr;
        CPlayListDoc* doc = view->GetDocument();
        for (const char* name : names)
            doc->InsertSong(doc->GetCount(), Song{name});
        view->FillList();
        view->SelectRow(0);
        QApplication::processEvents();
        return view;
    }
    static std::string Paths(const CPlayListDoc* doc)
    {
        std::string out;
        for (int i = 0; i < doc->GetCount(); ++i)
            out += (i ? "|" : "") + doc->GetSong(i)->path;
        return out;
    }
    static QPoint Row(CPlayListView* view, int row)
    {
        CPlayListBox* box = view->GetListBox();
        return box->visualItemRect(box->item(row)).center();
    }
    // MIDI files python3-mido wrote in the test's folder; their full paths.
    std::vector<std::string> MidoSongs(std::initializer_list<const char*> names)
    {
        std::string args;
        std::vector<std::string> paths;
        int note = 60;
        for (const char* name : names) {
            paths.push_back(home.File(name));
            args += " '" + paths.back() + "' " + std::to_string(note++) + " 0.5";
        }
        if (std::system(("/usr/bin/python3 " + hd::test::SourcePath("tests/views/playlist/playlist_songs.py") + args).c_str()) != 0)
            return {};
        return paths;
    }

    int beeps = 0;
};

TEST_F(PlayListViewTest, EmptyListShowsOnlyTheEndRowAndPlaysNothing)
{
    CPlayListView* view = OpenList();
    ASSERT_NE(view, nullptr);
    CPlayListViewFrame* frame = GetPlayListDocTemplate()->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(view->GetListBox()->count(), 1);
    EXPECT_EQ(view->GetSelectedRow(), 0);
    EXPECT_EQ(view->GetSelectedSongRow(), -1);
    frame->UpdateToolBar();
    EXPECT_FALSE(frame->GetAction(ID_PLAYLIST_NEXT_SONG)->isEnabled()) << "Next Song";
    EXPECT_FALSE(frame->GetAction(ID_PLAYLIST_REMOVE_SONG)->isEnabled()) << "Remove Song";
    EXPECT_FALSE(frame->GetAction(ID_PLAYLIST_DELAY)->isEnabled()) << "Delay";
    EXPECT_TRUE(frame->GetAction(ID_PLAYLIST_ENABLE)->isChecked()) << "Enable";
    EXPECT_FALSE(frame->GetAction(ID_PLAYLIST_REPEAT)->isChecked()) << "Repeat";
    EXPECT_TRUE(frame->GetAction(ID_PLAYLIST_FULL_PATH)->isChecked()) << "Display Full Path Names";
    EXPECT_EQ(frame->GetAction(ID_PLAYLIST_ENABLE)->toolTip(), "Enable Play List");
    // Play, routed as the menus route it to the active play-list window, is refused.
    view->GetListBox()->setFocus();
    QApplication::processEvents();
    const size_t songs = app->GetDocuments().size();
    EXPECT_FALSE(app->RunCommand(ID_TRANSPORT_PLAY));
    QApplication::processEvents();
    EXPECT_FALSE(app->IsTransportRunning());
    EXPECT_EQ(app->GetDocuments().size(), songs);
    // Open and Remove on the End row only beep.
    QTest::keyClick(view->GetListBox(), Qt::Key_Return);
    QTest::keyClick(view->GetListBox(), Qt::Key_Delete);
    EXPECT_EQ(beeps, 2);
    GrabTo(app->GetMainFrame(), "options", "playlist-empty.png");
}

TEST_F(PlayListViewTest, InsertAddsBeforeTheSelectedRowAndShiftsTheIndices)
{
    CPlayListView* view = OpenList();
    ASSERT_NE(view, nullptr);
    CPlayListDoc* doc = view->GetDocument();
    std::vector<std::string> answers = {"/songs/a.mid", "/songs/b.sqp", "/songs/c.bun"};
    size_t asked = 0;
    CPlayListView::SetAddSongHook([&] { return asked < answers.size() ? answers[asked++] : std::string(); });
    CPlayListBox* box = view->GetListBox();
    QTest::keyClick(box, Qt::Key_Insert);
    EXPECT_EQ(Paths(doc), "/songs/a.mid");
    EXPECT_EQ(view->GetSelectedRow(), 1) << "the row behind the new song";
    QTest::keyClick(box, Qt::Key_Insert);
    EXPECT_EQ(Paths(doc), "/songs/a.mid|/songs/b.sqp");
    EXPECT_TRUE(doc->IsModified());
    // Before the first row: the song that was current moves down with its row; next advances.
    doc->SetCurrent(1);
    doc->SetNext(1);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, Row(view, 0));
    ASSERT_EQ(view->GetSelectedRow(), 0);
    QTest::keyClick(box, Qt::Key_Insert);
    EXPECT_EQ(Paths(doc), "/songs/c.bun|/songs/a.mid|/songs/b.sqp");
    EXPECT_EQ(doc->GetCurrent(), 2);
    EXPECT_EQ(doc->GetNext(), 2);
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(doc->GetSong(0)->mode, Song::kNoDelay);
    // Cancel adds nothing.
    QTest::keyClick(box, Qt::Key_Insert);
    EXPECT_EQ(doc->GetCount(), 3);
    // Delete removes the selected song and leaves the indices alone.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, Row(view, 1));
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(Paths(doc), "/songs/c.bun|/songs/b.sqp");
    EXPECT_EQ(view->GetSelectedRow(), 1);
    EXPECT_EQ(doc->GetCurrent(), 2);
    EXPECT_EQ(doc->GetNext(), 2);
    EXPECT_EQ(beeps, 0);
}

// Rows dragged with the left button: a move inserts the song before the row it is let go on, a
// Ctrl drag copies it there; onto its own row or the row just below a move changes nothing; Esc
// while dragging changes nothing; the End row cannot be dragged.
TEST_F(PlayListViewTest, RowDragsMoveCopyAndCancel)
{
    struct Drag {
        const char* name;
        int source, target;
        bool ctrl, escape;
        const char* want;
        int selected;
    } drags[] = {
        {"move onto the row just below", 1, 2, false, false, "s0|s1|s2|s3", 2},
        {"move down two rows", 0, 3, false, false, "s1|s2|s0|s3", 2},
        {"move up to the top", 3, 0, false, false, "s3|s0|s1|s2", 0},
        {"move onto the End row", 1, 4, false, false, "s0|s2|s3|s1", 3},
        {"copy down", 1, 3, true, false, "s0|s1|s2|s1|s3", 3},
        {"copy onto its own row", 2, 2, true, false, "s0|s1|s2|s3", 2},
        {"escape during a move", 0, 3, false, true, "s0|s1|s2|s3", 0},
        {"the End row stays", 4, 1, false, false, "s0|s1|s2|s3", 1},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        CPlayListView* view = ListOf({"s0", "s1", "s2", "s3"});
        ASSERT_NE(view, nullptr);
        CPlayListBox* box = view->GetListBox();
        QWidget* vp = box->viewport();
        const Qt::KeyboardModifiers mods = d.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        SendMouse(vp, QEvent::MouseButtonPress, Row(view, d.source), Qt::LeftButton, Qt::LeftButton, mods);
        // Through the rows between, as a hand moves, then a second move on the target.
        const int step = d.target >= d.source ? 1 : -1;
        for (int r = d.source; r != d.target + step; r += step)
            SendMouse(vp, QEvent::MouseMove, Row(view, r), Qt::NoButton, Qt::LeftButton, mods);
        SendMouse(vp, QEvent::MouseMove, Row(view, d.target) + QPoint(0, 1), Qt::NoButton, Qt::LeftButton, mods);
        if (d.source != d.target && d.source != 4) {
            EXPECT_EQ(box->GetDragMode(), d.ctrl ? CPlayListView::kDragCopy : CPlayListView::kDragMove);
            EXPECT_EQ(box->cursor().shape(), Qt::BitmapCursor);
        } else {
            EXPECT_EQ(box->GetDragMode(), CPlayListView::kDragNone);
        }
        if (d.escape) {
            QTest::keyClick(box, Qt::Key_Escape);
            EXPECT_EQ(box->GetDragMode(), CPlayListView::kDragNone);
            EXPECT_EQ(view->GetSelectedRow(), d.source);
            SendMouse(vp, QEvent::MouseMove, Row(view, 1), Qt::NoButton, Qt::LeftButton, mods);
        }
        SendMouse(vp, QEvent::MouseButtonRelease, Row(view, d.target), Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
        EXPECT_EQ(Paths(view->GetDocument()), d.want);
        EXPECT_EQ(view->GetSelectedRow(), d.selected);
        EXPECT_NE(box->cursor().shape(), Qt::BitmapCursor);
        GetPlayListDocTemplate()->CloseDocument(false);
        QApplication::processEvents();
    }
}

TEST_F(PlayListViewTest, DroppedFilesAddOnlySongsInTheirOrder)
{
    CPlayListView* view = OpenList();
    ASSERT_NE(view, nullptr);
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile("/in/notes.txt"), QUrl::fromLocalFile("/in/First.MID"),
                   QUrl::fromLocalFile("/in/old.rmi"), QUrl::fromLocalFile("/in/second.Sqp"),
                   QUrl::fromLocalFile("/in/third.mff"), QUrl::fromLocalFile("/in/fourth.bun"),
                   QUrl::fromLocalFile("/in/no extension")});
    QWidget* vp = view->GetListBox()->viewport();
    QDragEnterEvent enter(Row(view, 0), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(Row(view, 0)), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &drop);
    delete mime;
    // Each goes before the selected row, which then is the row behind it: the order stays.
    EXPECT_EQ(Paths(view->GetDocument()), "/in/First.MID|/in/second.Sqp|/in/third.mff|/in/fourth.bun");
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

// The Delay dialog from the tool bar, the full-path switch, Save through the program's Save
// command, and Enter opening the selected song.
TEST_F(PlayListViewTest, DelaySaveAndOpenSelected)
{
    const std::vector<std::string> songs = MidoSongs({"Opening Song.mid", "encore.mid"});
    if (songs.empty())
        GTEST_SKIP() << "python3-mido is not installed";
    CPlayListView* view = OpenList();
    ASSERT_NE(view, nullptr);
    CPlayListDoc* doc = view->GetDocument();
    doc->InsertSong(0, Song{songs[0]});
    doc->InsertSong(1, Song{songs[1], Song::kWaitForKey, 0});
    doc->InsertSong(2, Song{"bare name.sqp", Song::kWaitSeconds, 12});
    view->FillList();
    view->SelectRow(0);
    CPlayListViewFrame* frame = GetPlayListDocTemplate()->GetFrame();
    frame->UpdateToolBar();
    ASSERT_TRUE(frame->GetAction(ID_PLAYLIST_DELAY)->isEnabled());
    AnswerWhenOpen<CPlayListDelayDlg>([](CPlayListDelayDlg& dlg) {
        EXPECT_TRUE(dlg.findChildren<QRadioButton*>()[0]->isChecked());
        for (QRadioButton* radio : dlg.findChildren<QRadioButton*>())
            if (radio->text() == "&Wait")
                radio->click();
        QLineEdit* seconds = dlg.findChild<QLineEdit*>("DelaySeconds");
        seconds->selectAll();
        QTest::keyClicks(seconds, "7");
        ClickButton(dlg, "OK");
    });
    frame->GetAction(ID_PLAYLIST_DELAY)->trigger();
    EXPECT_EQ(doc->GetSong(0)->mode, Song::kWaitSeconds);
    EXPECT_EQ(doc->GetSong(0)->seconds, 7);
    // Cancel keeps the song as it was.
    AnswerWhenOpen<CPlayListDelayDlg>([](CPlayListDelayDlg& dlg) {
        for (QRadioButton* radio : dlg.findChildren<QRadioButton*>())
            if (radio->text() == "&No Delay")
                radio->click();
        ClickButton(dlg, "Cancel");
    });
    frame->GetAction(ID_PLAYLIST_DELAY)->trigger();
    EXPECT_EQ(doc->GetSong(0)->mode, Song::kWaitSeconds);
    GrabTo(frame, "options", "playlist-stopped-full-paths.png");
    frame->GetAction(ID_PLAYLIST_FULL_PATH)->trigger();
    EXPECT_FALSE(view->IsShowFullPath());
    GrabTo(frame, "options", "playlist-stopped-names.png");

    // Save, as File > Save routes it while the list's window is active.
    const std::string saved = home.File("gig");
    CPlayListDocTemplate::SetSaveNameHook([&](const std::string&) { return saved; });
    view->GetListBox()->setFocus();
    ASSERT_TRUE(app->RunCommand(ID_FILE_SAVE));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(saved + ".SET", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              songs[0] + " 7 0\r\n" + songs[1] + " -1 0\r\nbare name.sqp 12 0\r\n");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->windowTitle(), "gig.SET");

    // Enter opens the selected song in front and changes nothing else.
    QTest::mouseClick(view->GetListBox()->viewport(), Qt::LeftButton, Qt::NoModifier, Row(view, 1));
    QTest::keyClick(view->GetListBox(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(app->GetActiveTunemillDoc(), nullptr);
    EXPECT_EQ(app->GetActiveTunemillDoc()->GetPathName(), songs[1]);
    EXPECT_EQ(doc->GetCurrent(), 0);
    EXPECT_EQ(doc->GetNext(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlayListViewTest, SaveAsKeepsTheListExtensionTypedInAnyCase)
{
    // A list opened from its file, saved under names the user types in the Save As dialog.
    const std::string opened = home.File("opened.SET");
    std::ofstream(opened) << "one.mid 0 0\r\n";
    CPlayListView* view = OpenList(opened);
    ASSERT_NE(view, nullptr);
    struct Case { const char* typed; const char* written; };
    for (const Case& c : {Case{"saved.SET", "saved.SET"}, Case{"lower.set", "lower.set"}, Case{"bare", "bare.SET"},
                          Case{"song.mid", "song.mid.SET"}}) {
        CPlayListDocTemplate::SetSaveNameHook([&](const std::string&) { return home.File(c.typed); });
        view->GetListBox()->setFocus();
        ASSERT_TRUE(app->RunCommand(ID_FILE_SAVE_AS)) << c.typed;
        EXPECT_EQ(view->GetDocument()->GetPathName(), home.File(c.written)) << c.typed;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(home.File(c.written), bytes)) << c.typed;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one.mid 0 0\r\n") << c.typed;
    }
    EXPECT_FALSE(std::ifstream(home.File("saved.SET.SET")).good());
    EXPECT_EQ(GetPlayListDocTemplate()->GetFrame()->windowTitle(), "song.mid.SET");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlayListViewTest, ASecondListClosesTheFirstAndNotificationsNeedAView)
{
    EXPECT_EQ(CPlayListView::NotifyTransport(IPlayListLink::kSongEnded), 0);
    EXPECT_EQ(NotifyPlayList(IPlayListLink::kAboutToStart), 0);
    const std::string first = home.File("first.SET"), second = home.File("second.SET");
    std::ofstream(first) << "one.mid 0 0\r\n";
    std::ofstream(second) << "two.mid 5 0\r\nthree.mid -1 0\r\n";
    ASSERT_NE(OpenList(first), nullptr);
    CPlayListViewFrame* firstFrame = GetPlayListDocTemplate()->GetFrame();
    CPlayListView* view = OpenList(second);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(messages.empty()) << "closed without a question: " << (messages.empty() ? "" : messages[0]);
    EXPECT_NE(GetPlayListDocTemplate()->GetFrame(), firstFrame);
    EXPECT_EQ(Paths(view->GetDocument()), "two.mid|three.mid");
    // A modified list is offered for saving first (the answer here: do not save).
    view->GetDocument()->SetModifiedFlag();
    ASSERT_NE(OpenList(first), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Save changes to second.SET?");
    // The list through the program's File > Open; a file it cannot read opens nothing.
    EXPECT_TRUE(app->OpenAnyFile(second));
    EXPECT_EQ(Paths(CPlayListView::GetOpenView()->GetDocument()), "two.mid|three.mid");
    // With a view the notifications answer: a user's stop stops the list.
    EXPECT_EQ(NotifyPlayList(IPlayListLink::kUserStopped), 1);
    EXPECT_EQ(NotifyPlayList(99), 0);
    messages.clear();
    EXPECT_FALSE(app->OpenAnyFile(home.File("missing.set")));
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
