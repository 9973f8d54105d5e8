// Custom controls reporting to their parent: sent at once or posted for later, with id and code;
// timers by the caller's id; a right-click's request for a context menu passed to the parent only
// when the control's press opened no menu of its own.
#include "WidgetTestApp.h"

#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <vector>

namespace {

struct Note {
    int id, code;
    QWidget* ctrl;
};

class Parent : public QWidget, public ICommandTarget {
public:
    bool OnCommand(int id, int code, QWidget* ctrl) override
    {
        notes.push_back({id, code, ctrl});
        return true;
    }
    std::vector<Note> notes;
};

// Opens a menu on a right-button press when told to (closed a moment later, as by the user).
class MenuOnPress : public CWnd {
public:
    using CWnd::CWnd;
    bool opens = false;

protected:
    void OnRButtonDown(unsigned, QPoint pt) override
    {
        if (!opens)
            return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("Item"));
        QTimer::singleShot(30, &menu, &QMenu::close);
        menu.exec(mapToGlobal(pt));
    }
};

// Counts the context-menu requests that reach it.
class MenuParent : public QWidget {
public:
    int requests = 0;

protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++requests; }
};

class Ticker : public CWnd {
public:
    using CWnd::CWnd;
    std::vector<int> ticks;

protected:
    void OnTimer(int id) override
    {
        ticks.push_back(id);
        KillTimer(id);
    }
};

TEST(WndTest, SentNotificationsArriveAtOncePostedOnesLater)
{
    EnsureTestApp();
    Parent parent;
    auto* ctrl = new CWnd(&parent);
    SetDlgCtrlID(ctrl, 1234);
    EXPECT_EQ(GetDlgItem(&parent, 1234), ctrl);
    EXPECT_EQ(GetDlgItem(&parent, 99), nullptr);

    EXPECT_TRUE(SendCommandToParent(ctrl, 7));
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].id, 1234);
    EXPECT_EQ(parent.notes[0].code, 7);
    EXPECT_EQ(parent.notes[0].ctrl, ctrl);

    PostCommandToParent(ctrl, 8);
    EXPECT_EQ(parent.notes.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(parent.notes.size(), 2u);
    EXPECT_EQ(parent.notes[1].code, 8);

    // A control gone before delivery delivers nothing.
    PostCommandToParent(ctrl, 9);
    delete ctrl;
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.notes.size(), 2u);

    QWidget orphan;
    EXPECT_FALSE(SendCommandToParent(&orphan, 1));
}

TEST(WndTest, TimersAreNamedByTheCallersId)
{
    EnsureTestApp();
    Ticker t;
    t.SetTimer(5, 1);
    t.SetTimer(6, 1);
    EXPECT_TRUE(t.HasTimer(5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.ticks.size() == 2; }, 2000));
    ASSERT_EQ(t.ticks.size(), 2u);
    EXPECT_FALSE(t.HasTimer(5));
    EXPECT_FALSE(t.HasTimer(6));
}

// Right-clicks through the window, as the window system delivers them (the press, then the
// request for a context menu): a control whose press opened its menu keeps the request, as that
// menu had the button's release; one that opened none passes it on, and so does a request from
// the keyboard.
TEST(WndTest, ARightPressThatOpenedAMenuKeepsTheContextMenuRequest)
{
    EnsureTestApp();
    MenuParent parent;
    parent.resize(120, 80);
    auto* ctrl = new MenuOnPress(&parent);
    ctrl->setGeometry(10, 10, 60, 40);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QPoint at = ctrl->geometry().center();
    QTest::mouseClick(parent.windowHandle(), Qt::RightButton, {}, at);
    EXPECT_EQ(parent.requests, 1) << "no menu of its own: the parent's";
    ctrl->opens = true;
    QTest::mouseClick(parent.windowHandle(), Qt::RightButton, {}, at);
    EXPECT_EQ(parent.requests, 1) << "the control's menu was the only one";
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(ctrl, &key);
    EXPECT_EQ(parent.requests, 2) << "from the keyboard";
    ctrl->opens = false;
    QTest::mouseClick(parent.windowHandle(), Qt::RightButton, {}, at);
    EXPECT_EQ(parent.requests, 3) << "a later press without a menu";
}

}  // namespace
