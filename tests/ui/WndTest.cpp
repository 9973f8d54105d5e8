// Custom controls reporting to their parent: sent at once or posted for later, with id and code;
// timers by the caller's id.
#include "WidgetTestApp.h"

#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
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

}  // namespace
