// The zoom bar: Shift jumps, the end buttons' auto-repeat, drag and Escape, keys, the linear and
// logarithmic scales, the popup's mapping, limits and placement, and the tool tip.
#include "ControlTestKit.h"

#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

namespace {

uint32_t g_now = 0;

struct BarOptions {
    float min = 0, max = 100, lower = 10, upper = 90, value = 50, def = 40;
    int scale = 0, orientation = 1, popup = 0, bipolar = 0, thickness = 17, length = 100, cross = 0;
    int buttons = 1, tips = 1;
    float step = 5;
    int placement = 4, focusable = 0;
    QString title = QStringLiteral("Zoom");
};

struct ZoomFixture : ::testing::Test {
    void SetUp() override
    {
        parent.setGeometry(0, 0, 800, 600);
        ASSERT_TRUE(parent.ShowActive());
        g_now = 1000;
        CZoomFader::SetClock([] { return g_now; });
    }
    void TearDown() override
    {
        CZoomFader::SetClock(nullptr);
        ConfineCursor(nullptr);
    }
    CZoomFader* Make(const BarOptions& o, QPoint at = QPoint(10, 10))
    {
        auto* bar = new CZoomFader(o.min, o.max, o.lower, o.upper, o.value, o.def, o.scale, o.orientation, o.title,
                                   QString(), o.popup, RGB(0, 0, 0), RGB(0, 96, 192), o.bipolar, o.thickness,
                                   o.length, o.cross, o.buttons, o.tips, o.step, o.placement, o.focusable, &parent);
        bar->Create(&parent, CRect(at.x(), at.y(), at.x() + 5, at.y() + 5), 77);
        bar->grab();  // the first paint gives the bar its size
        parent.Drain();
        return bar;
    }
    CodeParent parent;
};

TEST_F(ZoomFixture, ShiftClickJumpsToTheLimitOfAButtonOrToTheDefault)
{
    CZoomFader* bar = Make({});
    ASSERT_EQ(bar->size(), QSize(100, 17));
    struct Case {
        QPoint pt;
        float value;
    };
    for (const Case& c : {Case{{95, 8}, 90}, Case{{3, 8}, 10}, Case{{50, 8}, 40}}) {
        bar->SetPos(50, 0);
        Press(bar, c.pt, Qt::ShiftModifier);
        EXPECT_FLOAT_EQ(bar->GetPos(), c.value) << c.pt.x();
        EXPECT_EQ(parent.Drain(), (Codes{ZFN_PRESSED, ZFN_CHANGED})) << c.pt.x();
        Release(bar, c.pt, Qt::LeftButton, {}, Qt::ShiftModifier);
        EXPECT_EQ(parent.Drain(), Codes{ZFN_RELEASED});
    }
}

TEST_F(ZoomFixture, HoldingAButtonStepsAtOnceAfter500msAndThenEvery50ms)
{
    CZoomFader* bar = Make({});
    Press(bar, QPoint(95, 8));
    EXPECT_FLOAT_EQ(bar->GetPos(), 55.0f);
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_PRESSED, ZFN_PRESSED, ZFN_CHANGED}));
    struct Tick {
        uint32_t at;
        float value;
    };
    for (const Tick& t : {Tick{1499, 55}, Tick{1500, 60}, Tick{1549, 60}, Tick{1550, 65}, Tick{1600, 70}}) {
        g_now = t.at;
        bar->Pump();
        EXPECT_FLOAT_EQ(bar->GetPos(), t.value) << t.at;
    }
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_PRESSED, ZFN_CHANGED, ZFN_PRESSED, ZFN_CHANGED, ZFN_PRESSED, ZFN_CHANGED}));
    Release(bar, QPoint(95, 8));
    EXPECT_FALSE(bar->IsRepeating());
    // The release, then the end of the repeat with the left button up.
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_RELEASED, ZFN_RRELEASED}));
}

TEST_F(ZoomFixture, TheRightButtonStepsFiveTimesAsFarAndStopsAtTheLimit)
{
    CZoomFader* bar = Make({});
    Press(bar, QPoint(3, 8), {}, Qt::RightButton);
    EXPECT_FLOAT_EQ(bar->GetPos(), 25.0f);
    g_now += 500;
    bar->Pump();
    EXPECT_FLOAT_EQ(bar->GetPos(), 10.0f);
    g_now += 50;
    bar->Pump();  // at the limit: no step, nothing posted
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_RSTEP, ZFN_CHANGED, ZFN_RSTEP, ZFN_CHANGED}));
    Release(bar, QPoint(3, 8), Qt::RightButton);
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_RRELEASED, ZFN_RRELEASED}));
}

TEST_F(ZoomFixture, LeavingTheButtonEndsTheRepeat)
{
    CZoomFader* bar = Make({});
    Press(bar, QPoint(95, 8));
    parent.Drain();
    Move(bar, QPoint(60, 8));
    EXPECT_FALSE(bar->IsRepeating());
    EXPECT_EQ(parent.Drain(), Codes{ZFN_RELEASED});
    g_now += 1000;
    bar->Pump();
    EXPECT_FLOAT_EQ(bar->GetPos(), 55.0f);
    Release(bar, QPoint(60, 8));
}

TEST_F(ZoomFixture, DraggingThreeLengthsCoversTheRangeAndEscapeRestores)
{
    CZoomFader* bar = Make({});
    Press(bar, QPoint(50, 8));
    Move(bar, QPoint(80, 8));  // 30 pixels of 300: a tenth of the range
    EXPECT_FLOAT_EQ(bar->GetPos(), 60.0f);
    Move(bar, QPoint(400, 8));  // clamped into the limits
    EXPECT_FLOAT_EQ(bar->GetPos(), 90.0f);
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_PRESSED, ZFN_MOVED, ZFN_CHANGED, ZFN_MOVED, ZFN_CHANGED}));
    Key(bar, Qt::Key_Escape);
    EXPECT_FLOAT_EQ(bar->GetPos(), 50.0f);
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_CHANGED, ZFN_CANCELLED}));
    Move(bar, QPoint(90, 8));  // no longer dragging
    EXPECT_FLOAT_EQ(bar->GetPos(), 50.0f);
    Release(bar, QPoint(90, 8));
}

TEST_F(ZoomFixture, KeysStepWithinTheLimitsAndTabReportsItsDirection)
{
    CZoomFader* bar = Make({});
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        float value;
        Codes codes;
    };
    const Case cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, 51, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_Minus, {}, 50, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_BracketRight, {}, 60, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_BracketRight, {}, 70, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_BracketRight, {}, 80, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_BracketRight, {}, 90, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_BracketRight, {}, 90, {ZFN_CHANGED, ZFN_CHANGED, ZFN_KEYDOWN}},  // the upper limit
        {Qt::Key_Tab, {}, 90, {ZFN_TAB, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_Backtab, Qt::ShiftModifier, 90, {ZFN_SHIFTTAB, ZFN_CHANGED, ZFN_KEYDOWN}},
        {Qt::Key_A, {}, 90, {}},
    };
    for (const Case& c : cases) {
        Key(bar, c.key, c.mods);
        EXPECT_FLOAT_EQ(bar->GetPos(), c.value) << c.key;
        EXPECT_EQ(parent.Drain(), c.codes) << c.key;
    }
}

TEST_F(ZoomFixture, TheFractionFollowsTheScale)
{
    BarOptions log;
    log.min = log.lower = 1;
    log.max = log.upper = 1000;
    log.scale = 1;
    CZoomFader* bar = Make(log);
    EXPECT_NEAR(bar->ValueFromFraction(1.0f / 3), 10.0f, 1e-3);
    EXPECT_NEAR(bar->ValueFromFraction(0.5f), 31.6228f, 1e-3);
    bar->SetPos(10, 0);
    EXPECT_NEAR(bar->GetFraction(), 1.0f / 3, 1e-6);
    CZoomFader* lin = Make({}, QPoint(10, 40));
    lin->SetPos(25, 0);
    EXPECT_FLOAT_EQ(lin->GetFraction(), 0.25f);
    // A scale the bar cannot show gives the start of the bar, not a fault.
    BarOptions bad = log;
    bad.min = 0;
    CZoomFader* zero = Make(bad, QPoint(10, 70));
    EXPECT_FLOAT_EQ(zero->GetFraction(), 0.0f);
    EXPECT_FLOAT_EQ(zero->ValueFromFraction(0.5f), 0.0f);
}

TEST_F(ZoomFixture, SetPosNeedsAWindowAndSetBarSizeFollowsTheOrientation)
{
    BarOptions o;
    CZoomFader unplaced(o.min, o.max, o.lower, o.upper, o.value, o.def, o.scale, o.orientation, o.title, QString(),
                        0, 0, 0, 0, 17, 100, 0, 1, 0, 0, 4, 0);
    EXPECT_EQ(unplaced.SetPos(70, 1), 0);
    EXPECT_FLOAT_EQ(unplaced.GetPos(), 70.0f);
    CZoomFader* bar = Make(o);
    EXPECT_EQ(bar->SetPos(120, 0), 1);  // unchecked
    EXPECT_EQ(parent.Drain(), Codes{});
    EXPECT_EQ(bar->SetPos(60, 1), 1);
    EXPECT_EQ(parent.Drain(), Codes{ZFN_CHANGED});
    bar->SetBarSize(120, 15, 1);
    EXPECT_EQ(bar->GetLength(), 120);
    EXPECT_EQ(bar->GetThickness(), 15);
    o.orientation = 0;
    CZoomFader* vertical = Make(o, QPoint(10, 40));
    EXPECT_EQ(vertical->size(), QSize(17, 100));
    vertical->SetBarSize(15, 120, 0);
    EXPECT_EQ(vertical->GetLength(), 120);
    EXPECT_EQ(vertical->GetThickness(), 15);
}

TEST_F(ZoomFixture, ThePopupMapsItsTravelThroughTheLogScaleAndStopsAtTheLimits)
{
    BarOptions o;
    o.min = o.lower = 1;
    o.max = 1000;
    o.upper = 500;
    o.value = 1;
    o.scale = 1;
    o.popup = 1;
    o.buttons = 0;
    CZoomFader* bar = Make(o, QPoint(100, 100));
    Press(bar, QPoint(50, 8));
    CZoomedFader* popup = bar->GetPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsHorizontal());
    popup->grab();  // the first paint
    EXPECT_EQ(popup->size(), QSize(200, 40));
    EXPECT_EQ(popup->GetTravel(), 168);
    parent.Drain();
    Move(popup, QPoint(16 + 56, 20));  // a third of the travel
    EXPECT_NEAR(bar->GetPos(), 10.0f, 1e-3);
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_CHANGED, ZFN_CHANGED, ZFN_MOVED}));
    Move(popup, QPoint(16 + 84, 20));  // the middle
    EXPECT_NEAR(bar->GetPos(), 31.6228f, 1e-3);
    Move(popup, QPoint(199, 20));  // past the end: the upper limit
    EXPECT_FLOAT_EQ(bar->GetPos(), 500.0f);
    Move(popup, QPoint(-30, 20));
    EXPECT_FLOAT_EQ(bar->GetPos(), 1.0f);
    Move(popup, QPoint(16 + 84, 20));
    parent.Drain();
    Release(popup, QPoint(16 + 84, 20));
    // Putting the pointer back on the bar may bring a move over it (ZFN_MOVED) as well.
    const Codes afterRelease = parent.Drain();
    ASSERT_FALSE(afterRelease.empty());
    EXPECT_EQ(afterRelease[0], ZFN_RELEASED);
    EXPECT_EQ(std::count(afterRelease.begin(), afterRelease.end(), ZFN_CHANGED), 0);
    EXPECT_EQ(bar->GetPopup(), nullptr);
    // The pointer is put back on the small bar at the new value.
    const int along = static_cast<int>(100 * bar->GetFraction());
    EXPECT_EQ(QCursor::pos(), bar->mapToGlobal(QPoint(along, 8)));
    EXPECT_EQ(GetCursorConfinement(), nullptr);
}

TEST_F(ZoomFixture, EscapeInThePopupRestoresTheValueAtPress)
{
    BarOptions o;
    o.popup = 1;
    CZoomFader* bar = Make(o, QPoint(100, 100));
    Press(bar, QPoint(50, 8));
    CZoomedFader* popup = bar->GetPopup();
    ASSERT_NE(popup, nullptr);
    popup->grab();
    Move(popup, QPoint(150, 20));
    EXPECT_NE(bar->GetPos(), 50.0f);
    parent.Drain();
    Key(popup, Qt::Key_Escape);
    EXPECT_EQ(parent.Drain(), (Codes{ZFN_CHANGED, ZFN_CANCELLED}));
    EXPECT_FLOAT_EQ(bar->GetPos(), 50.0f);
    EXPECT_EQ(bar->GetPopup(), nullptr);
}

TEST_F(ZoomFixture, ThePopupOpensBesideTheBarAndIsPulledInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_GE(screen.width(), 800);
    ASSERT_GE(screen.height(), 600);
    struct Case {
        int orientation, placement;
        QPoint at;      // bar position in the parent
        QPoint offset;  // expected top left of the popup from the bar's
        int clampX = -1, clampY = -1;  // where the screen pulls the popup in, when it does
    };
    const int midX = screen.width() / 2, midY = screen.height() / 2;
    const Case cases[] = {
        // Automatic, vertical popup from the lower right quarter: 50 left and 210 up.
        {0, 4, {midX + 100, midY + 100}, {-50, -210}},
        // Automatic, vertical popup from the upper left quarter: 10 right and 10 down.
        {0, 4, {100, 100}, {10, 10}},
        // Automatic, horizontal popup from the lower right: 210 left and 50 up.
        {1, 4, {midX + 100, midY + 100}, {-210, -50}},
        // 20 to the right, then pulled back inside the right edge of the screen (50 wide).
        {0, 1, {screen.width() - 40, 100}, {20, 0}, screen.right() + 1 - 50},
        // 20 up, then pulled inside the top.
        {1, 0, {100, 5}, {0, -20}, -1, screen.top()},
    };
    for (const Case& c : cases) {
        BarOptions o;
        o.orientation = c.orientation;
        o.popup = 1;
        o.placement = c.placement;
        o.buttons = 0;
        CZoomFader* bar = Make(o, c.at);
        Press(bar, QPoint(5, 5));
        ASSERT_NE(bar->GetPopup(), nullptr);
        QPoint expected = bar->mapToGlobal(QPoint(0, 0)) + c.offset;
        if (c.clampX >= 0)
            expected.setX(c.clampX);
        if (c.clampY >= 0)
            expected.setY(c.clampY);
        EXPECT_EQ(bar->GetPopup()->pos(), expected) << c.orientation << " " << c.placement;
        Key(bar->GetPopup(), Qt::Key_Escape);
        parent.Drain();
        delete bar;
    }
}

TEST_F(ZoomFixture, TheToolTipCutsALongTitleAtACharacterBoundary)
{
    const QString fits(79, QLatin1Char('x'));
    EXPECT_EQ(CZoomFader::ToolTipText(fits), fits);
    EXPECT_EQ(CZoomFader::ToolTipText(QString(200, QLatin1Char('y'))), QString(79, QLatin1Char('y')));
    // 40 two-byte characters are 80 bytes: the last one that fits whole is the 39th.
    const QString wide(40, QChar(0x00E9));
    EXPECT_EQ(CZoomFader::ToolTipText(wide), QString(39, QChar(0x00E9)));
    // A character outside the basic plane (four bytes) is never split either.
    const QString astral = QString(77, QLatin1Char('z')) + QString::fromUcs4(U"\U0001F3B5");
    EXPECT_EQ(CZoomFader::ToolTipText(astral), QString(77, QLatin1Char('z')));

    BarOptions o;
    o.title = QString(120, QChar(0x00E9));
    CZoomFader* bar = Make(o);
    QHelpEvent help(QEvent::ToolTip, QPoint(50, 8), bar->mapToGlobal(QPoint(50, 8)));
    EXPECT_TRUE(QApplication::sendEvent(bar, &help));
    EXPECT_EQ(QToolTip::text(), QString(39, QChar(0x00E9)));
    QToolTip::hideText();
}

}  // namespace
