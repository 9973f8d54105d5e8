// The pan faders and the horizontal slider: centring and default, the fine mode, the codes of a
// move, and where the groove is painted.
#include "ControlTestKit.h"

#include "ui/PanFader2.h"
#include "ui/VertFader.h"

#include <gtest/gtest.h>

#include <QCursor>

namespace {

// A 113 x 30 pan fader: travel from x 6 to x 106 (100 pixels).
template <class T>
struct PanFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(parent.ShowActive());
        pan = new T(&parent);
        pan->Create(&parent, CRect(10, 10, 123, 40), 11);
        pan->Setup(0, 100, 30, 0, 100, 0, RGB(255, 200, 0), QString());
        pan->grab();
        parent.Drain();
    }
    void TearDown() override { ConfineCursor(nullptr); }
    CodeParent parent;
    T* pan = nullptr;
};
using PlainPan = PanFixture<CMFC_PanFader>;
using ConsolePan = PanFixture<CMFC_PanFader2>;

TEST_F(PlainPan, ShiftClickCentresAndEveryMoveReportsEvenUnchanged)
{
    Press(pan, QPoint(90, 10), Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(pan->GetValue(), 50.0f);
    EXPECT_EQ(parent.Drain(), (Codes{VCN_SETFOCUS, VCN_LBUTTONDOWN, VCN_VALUECHANGED}));
    Move(pan, QPoint(56, 10));
    Move(pan, QPoint(56, 12));
    EXPECT_EQ(parent.Drain(), (Codes{VCN_MOUSEMOVE, VCN_VALUECHANGED, VCN_MOUSEMOVE, VCN_VALUECHANGED}));
    Release(pan, QPoint(56, 12));
    EXPECT_EQ(parent.Drain(), (Codes{VCN_LBUTTONUP, VCN_VALUECHANGED}));
}

TEST_F(PlainPan, APressNearThePointerGrabsItAndOneFarAwayJumps)
{
    ASSERT_EQ(pan->GetPointerPos(), 36);
    Press(pan, QPoint(40, 10));  // 4 pixels right of the pointer: grabbed
    EXPECT_FLOAT_EQ(pan->GetValue(), 30.0f);
    Move(pan, QPoint(50, 10));
    EXPECT_FLOAT_EQ(pan->GetValue(), 40.0f);
    Release(pan, QPoint(50, 10));
    Press(pan, QPoint(96, 10));  // far away: jumps
    EXPECT_FLOAT_EQ(pan->GetValue(), 90.0f);
    Release(pan, QPoint(96, 10));
}

TEST_F(PlainPan, TheRightButtonDuringADragStartsTheFineModeWithThePointerHeld)
{
    Press(pan, QPoint(36, 10));
    parent.Drain();
    Press(pan, QPoint(36, 10), {}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(CMFC_PanFader::IsFineMode());
    EXPECT_EQ(parent.Drain(), Codes{});
    const QPoint anchor = pan->mapToGlobal(QPoint(36, 10));
    struct Step {
        int dx;
        float value;
    };
    // Steps of up to 5 pixels move by the fine step (1 % of the range), larger ones by ten.
    const Step steps[] = {{3, 31}, {5, 32}, {6, 42}, {-1, 41}, {-9, 31}, {-40, 21}};
    for (const Step& s : steps) {
        Move(pan, QPoint(36 + s.dx, 10), Qt::LeftButton | Qt::RightButton);
        EXPECT_NEAR(pan->GetValue(), s.value, 1e-4) << s.dx;
        EXPECT_EQ(QCursor::pos(), anchor);
    }
    Release(pan, QPoint(36, 10), Qt::RightButton, Qt::LeftButton);
    Release(pan, QPoint(36, 10));
    EXPECT_FALSE(CMFC_PanFader::IsFineMode());
    EXPECT_EQ(GetCursorConfinement(), nullptr);
}

TEST_F(PlainPan, TheFineModeIgnoresTheLimitsButNotTheRange)
{
    pan->Setup(0, 100, 95, 10, 90, 0, RGB(255, 200, 0), QString());
    pan->grab();
    Press(pan, QPoint(pan->GetPointerPos(), 10));
    Press(pan, QPoint(pan->GetPointerPos(), 10), {}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    Move(pan, QPoint(pan->GetPointerPos() + 20, 10), Qt::LeftButton | Qt::RightButton);
    EXPECT_FLOAT_EQ(pan->GetValue(), 100.0f);
    Release(pan, QPoint(0, 10));
}

TEST_F(ConsolePan, ShiftClickAndDoubleClickOnThePointerRestoreTheDefault)
{
    pan->SetDefaultValue(70);
    Press(pan, QPoint(5, 10), Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(pan->GetValue(), 70.0f);
    Release(pan, QPoint(5, 10));
    EXPECT_EQ(parent.Drain(), (Codes{VCN_SETFOCUS, VCN_VALUECHANGED, VCN_LBUTTONDOWN, VCN_LBUTTONUP,
                                      VCN_VALUECHANGED}));
    pan->SetValue(30, 0);
    pan->grab();
    Press(pan, QPoint(37, 10));
    Release(pan, QPoint(37, 10));
    parent.Drain();
    SendMouse(pan, QEvent::MouseButtonDblClick, QPoint(37, 10), Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_EQ(parent.Drain(), (Codes{VCN_VALUECHANGED, VCN_LBUTTONDBLCLK}));
    EXPECT_FLOAT_EQ(pan->GetValue(), 70.0f);
}

// The groove's dark row: 4 pixels lower without a label; the slider has no centre line.
TEST(PanPaintTest, TheGrooveDropsWithoutALabelAndOnlyThePanFaderHasACentreLine)
{
    CodeParent parent;
    parent.show();
    struct Case {
        bool slider;
        QString label;
        int grooveRow;
    };
    for (const Case& c : {Case{false, QString(), 5}, Case{false, QStringLiteral("L"), 1},
                          Case{true, QString(), 5}}) {
        CMFC_PanFader* pan = c.slider ? new CMFC_VertFader(&parent) : new CMFC_PanFader(&parent);
        pan->Create(&parent, CRect(0, 0, 113, 30), 1);
        pan->Setup(0, 100, 0, 0, 100, 0, RGB(255, 200, 0), c.label);
        const QImage img = pan->grab().toImage();
        // Right of the pointer and clear of the centre line.
        EXPECT_EQ(QColor(img.pixel(80, c.grooveRow)), QColor(0x40, 0x40, 0x40)) << c.label.size();
        EXPECT_NE(QColor(img.pixel(80, c.grooveRow - 1)), QColor(0x40, 0x40, 0x40));
        // The centre line at x 56, below the groove.
        EXPECT_EQ(QColor(img.pixel(56, 20)) == QColor(Qt::black), !c.slider);
        delete pan;
    }
}

}  // namespace
