// The File menu's recent files in the program, in-process and offscreen: files opened and saved
// under a new name come first, each place shows its number and name, a chosen place opens its
// file or, when it cannot be read, leaves the list, and single-document mode greys them while
// the transport runs.
#include "app/AppTrace.h"
#include "app/MainFrame.h"
#include "app/SingleDocMode.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "settings/RecentFileList.h"
#include "support/AppTestSetUp.h"
#include "support/SettingsHome.h"
#include "views/base/CmdUI.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <fstream>

namespace {

class RecentFileMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpAppTest(home, boxes);
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        CTunemillApp::SetFileNameHook(nullptr);
        SetSingleDocMode(false);
    }

    // The File menu's recent places as the user sees them when it opens: the shown texts.
    QStringList Shown(CMainFrame* frame)
    {
        QMenu* file = frame->menuBar()->actions().front()->menu();
        emit file->aboutToShow();
        QStringList texts;
        for (QAction* action : file->actions()) {
            const int id = action->data().toInt();
            if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE8 && action->isVisible())
                texts << action->text() + (action->isEnabled() ? "" : " (grey)");
        }
        return texts;
    }

    SettingsHome home;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(RecentFileMenu, OpenedAndSavedFilesComeFirstAndOpenFromTheMenu)
{
    const std::string one = home.File("one.mid"), two = home.File("two & more.mid"), saved = home.File("saved.sqp");
    std::ofstream(one).close();
    std::ofstream(two).close();
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(Shown(frame).isEmpty());  // a fresh settings folder has none

    // The display names are relative to the current folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(home.Path())));
    ASSERT_TRUE(app.OpenDocumentFile(one));
    ASSERT_TRUE(app.OpenDocumentFile(two));
    EXPECT_EQ(Shown(frame), (QStringList{"&1 two && more.mid", "&2 one.mid"}));

    // Save As puts the new name first; opening a listed file again moves it up (a file still open
    // only comes forward).
    CTunemillApp::SetFileNameHook([&](bool save, const std::string&) { return save ? saved : std::string(); });
    ASSERT_TRUE(app.RunCommand(ID_FILE_SAVE_AS));
    ASSERT_TRUE(app.OpenDocumentFile(one));
    EXPECT_EQ(Shown(frame), (QStringList{"&1 saved.sqp", "&2 two && more.mid", "&3 one.mid"}));
    app.CloseDocumentWithoutAsking(app.FindOpenDocument(one));
    ASSERT_TRUE(app.OpenDocumentFile(one));
    EXPECT_EQ(Shown(frame), (QStringList{"&1 one.mid", "&2 saved.sqp", "&3 two && more.mid"}));

    // Choosing a place opens its file.
    for (CTunemillDoc* doc : std::vector<CTunemillDoc*>(app.GetDocuments()))
        app.CloseDocumentWithoutAsking(doc);
    ASSERT_TRUE(app.RunCommand(ID_FILE_MRU_FILE2));
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), saved);
    EXPECT_EQ(Shown(frame), (QStringList{"&1 saved.sqp", "&2 one.mid", "&3 two && more.mid"}));

    // A file deleted meanwhile: the reading's warning, and the place leaves the list.
    std::remove(one.c_str());
    boxes.clear();
    app.RunCommand(ID_FILE_MRU_FILE2);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(frame), (QStringList{"&1 saved.sqp", "&2 two && more.mid"}));
    EXPECT_FALSE(app.RunCommand(ID_FILE_MRU_FILE3));  // an unused place runs nothing

    // Single-document mode greys every place while the transport runs, and only then.
    SetSingleDocMode(true);
    EXPECT_EQ(Shown(frame), (QStringList{"&1 saved.sqp", "&2 two && more.mid"}));
    app.GetTransportState().transportRunning = 1;
    EXPECT_EQ(Shown(frame), (QStringList{"&1 saved.sqp (grey)", "&2 two && more.mid (grey)"}));
    EXPECT_FALSE(app.RunCommand(ID_FILE_MRU_FILE1));
    app.GetTransportState().transportRunning = 0;
    SetSingleDocMode(false);

    // The next start reads the same list.
    QDir::setCurrent(before);
    app.ExitInstance();
    CRecentFileList next(8);
    next.ReadList();
    EXPECT_EQ(next[0], saved);
    EXPECT_EQ(next[1], two);
    EXPECT_EQ(next[2], "");
}
