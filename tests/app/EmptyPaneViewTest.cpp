// The empty pane never keeps the focus: in a splitter it hands it to the splitter's parent, as the
// song window's only content to its frame, whatever the MDI area does with the focus next.
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "document/TunemillDoc.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "views/base/ChildFrame.h"
#include "views/base/EmptyPaneView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QSplitter>
#include <QTest>

#include <cstdlib>
#include <fstream>

namespace {

void GrabPane(QWidget* w, const char* name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
}

// Counts the focus the pane gets; past a bound it eats it, so that a focus ping-pong ends as a
// failed expectation instead of a stack overflow.
class CFocusInCounter : public QObject {
public:
    static constexpr int kBound = 20;
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        return ++count > kBound;
    }
};

// The program started as a user starts it, with no song view registered: each song's window
// holds only an empty pane.
class EmptyPaneAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        app.ExitInstance();
        SetMessageBoxHook(nullptr);
    }

    CEmptyPaneView* PaneOf(CChildFrame* frame) { return dynamic_cast<CEmptyPaneView*>(frame->widget()); }

    TestHome home;
    CTunemillApp app;
};

} // namespace

TEST(EmptyPane, ActivatingItGivesTheFocusToItsFrame)
{
    CUiApp::Ensure();
    QWidget frame;
    frame.setFocusPolicy(Qt::StrongFocus);
    auto* splitter = new QSplitter(&frame);
    auto* other = new QLabel(QStringLiteral("view"), splitter);
    auto* pane = new CEmptyPaneView(splitter);
    pane->setWindowTitle(QStringLiteral("Nothing to show here"));
    splitter->addWidget(other);
    splitter->addWidget(pane);
    splitter->resize(300, 120);
    frame.resize(300, 120);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    pane->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(pane->hasFocus());
    EXPECT_TRUE(frame.hasFocus());
    GrabPane(pane, "EmptyPane.png");
}

TEST_F(EmptyPaneAppFixture, AsTheSongWindowsOnlyContentItHandsTheFocusToItsFrameWithoutAPingPong)
{
    QMdiArea* area = app.GetMainFrame()->GetMdiArea();
    app.GetMainFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.GetMainFrame()));
    CChildFrame* first = app.GetActiveChildFrame();
    ASSERT_TRUE(first);
    CEmptyPaneView* pane = PaneOf(first);
    ASSERT_TRUE(pane);
    CFocusInCounter counter;
    pane->installEventFilter(&counter);
    const auto settled = [&](CChildFrame* frame, const char* step) {
        QApplication::processEvents();
        EXPECT_LE(counter.count, 2) << step;
        EXPECT_FALSE(PaneOf(frame)->hasFocus()) << step;
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, frame) << step << ": focus on " << (focus ? focus->metaObject()->className() : "nothing");
        EXPECT_EQ(area->activeSubWindow(), frame) << step;
        counter.count = 0;
    };

    // A click on it, maximised and normal.
    ASSERT_TRUE(first->isMaximized());
    QTest::mouseClick(pane, Qt::LeftButton, {}, pane->rect().center());
    settled(first, "click maximised");
    first->showNormal();
    settled(first, "restored");
    pane->setFocus(Qt::MouseFocusReason);
    settled(first, "focus set");
    first->showMaximized();
    settled(first, "maximised again");

    // Another song, then back: the area gives the returning frame the focus it had.
    CTunemillDoc* keep = app.GetActiveTunemillDoc();
    keep->SetModifiedFlag(true);  // not the untouched song that gives way
    ASSERT_TRUE(app.OpenDocumentFile(std::string()));
    CChildFrame* second = app.GetActiveChildFrame();
    ASSERT_NE(second, first);
    PaneOf(second)->installEventFilter(&counter);
    QTest::mouseClick(PaneOf(second), Qt::LeftButton, {}, PaneOf(second)->rect().center());
    settled(second, "second song");
    area->setActiveSubWindow(first);
    settled(first, "first again");
    area->activateNextSubWindow();
    settled(second, "next window");
    keep->SetModifiedFlag(false);
}
