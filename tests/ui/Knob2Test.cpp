// The knob: vertical and circular drags, the wrap guard at the gap, limits, the locked state and
// the order of its posted codes.
#include "ControlTestKit.h"

#include "ui/Knob2.h"

#include <gtest/gtest.h>

#include <QCursor>

namespace {

struct KnobFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureTestApp();
        ASSERT_TRUE(parent.ShowActive());
        knob = new CMFC_Knob2(&parent);
        knob->Create(&parent, CRect(20, 20, 60, 60), 42);
        // 0 to 127 with the limits given, value 10; radius 20 from the 40-pixel width.
        knob->Init(0, 127, 10, 0, 0, 127, 10, 0, 0, 0, 0, RGB(192, 192, 192), RGB(128, 0, 0));
        knob->UpdatePointer();
        parent.probe = [this] { return knob->GetValue(); };
        QCoreApplication::processEvents();
        parent.codes.clear();
    }
    void TearDown() override
    {
        // A test that stops mid-drag must not leave the pointer confined for the next one.
        ConfineCursor(nullptr);
    }
    CodeParent parent;
    CMFC_Knob2* knob = nullptr;
    const QPoint centre{20, 20};
};

TEST_F(KnobFixture, VerticalDragFromTheCentreMovesHalfAPercentPerPixelAndKeepsThePointerPut)
{
    Press(knob, centre);
    const QPoint anchor = knob->mapToGlobal(centre);
    EXPECT_TRUE(CMFC_Knob2::IsVerticalDrag());
    EXPECT_EQ(parent.Drain(), (Codes{VCN_SETFOCUS, VCN_LBUTTONDOWN, VCN_VALUECHANGED}));

    Move(knob, centre - QPoint(0, 20));
    EXPECT_NEAR(knob->GetValue(), 22.7f, 1e-4);
    EXPECT_EQ(QCursor::pos(), anchor);
    EXPECT_EQ(parent.Drain(), (Codes{VCN_MOUSEMOVE, VCN_VALUECHANGED}));

    // The pointer was put back, so the next move is measured from the anchor again.
    Move(knob, centre - QPoint(0, 10));
    EXPECT_NEAR(knob->GetValue(), 10.0f + 30 * 0.635f, 1e-4);

    Release(knob, centre);
    EXPECT_FALSE(CMFC_Knob2::IsVerticalDrag());
    EXPECT_EQ(parent.Drain(), (Codes{VCN_MOUSEMOVE, VCN_VALUECHANGED, VCN_LBUTTONUP}));
    EXPECT_EQ(GetCursorConfinement(), nullptr);
}

TEST_F(KnobFixture, AtALimitTheFirstPixelBackMovesTheValueAgain)
{
    knob->SetValue(120, 0);
    Press(knob, centre);
    Move(knob, centre - QPoint(0, 40));
    EXPECT_FLOAT_EQ(knob->GetValue(), 127.0f);
    Move(knob, centre + QPoint(0, 1));
    EXPECT_LT(knob->GetValue(), 127.0f);
    EXPECT_NEAR(knob->GetValue(), 120.0f + 10 * 0.635f, 1e-4);
    Release(knob, centre);
}

TEST_F(KnobFixture, APressAtHalfTheRadiusDragsRoundAndTheGapGivesTheLimits)
{
    knob->SetLowerLimit(10.5f);
    knob->SetUpperLimit(100);
    // Straight below the centre at half the radius: circular, in the gap, so the lower limit.
    Press(knob, centre + QPoint(0, 10));
    EXPECT_FALSE(CMFC_Knob2::IsVerticalDrag());
    EXPECT_FLOAT_EQ(knob->GetValue(), 10.5f);
    Release(knob, centre + QPoint(0, 10));
    // Just right of straight below (angle above 2 pi - 0.4): the upper limit.
    Press(knob, centre + QPoint(1, 18));
    EXPECT_FLOAT_EQ(knob->GetValue(), 100.0f);
    Release(knob, centre + QPoint(1, 18));
    // At the top: the middle of the range.
    Press(knob, QPoint(20, 2));
    EXPECT_FLOAT_EQ(knob->GetValue(), 63.5f);
    Release(knob, QPoint(20, 2));
}

TEST_F(KnobFixture, TheWrapGuardHoldsAcrossTheGapUntilTheMouseComesBackOverTheTop)
{
    struct Step {
        QPoint pt;
        float value;  // expected after the move; negative: held at the previous value
    };
    const float atUpperRight = 127.0f * static_cast<float>((5 * M_PI / 4 - 0.4) / (2 * M_PI - 0.8));
    const Step steps[] = {
        {{38, 20}, 127.0f * static_cast<float>((1.5 * M_PI - 0.4) / (2 * M_PI - 0.8))},  // right
        {{30, 35}, -1},   // lower right: still tracks
        {{21, 38}, 127},  // into the gap: the upper limit
        {{10, 35}, -1},   // across the bottom into the lower left: held, no jump to the minimum
        {{2, 20}, -1},    // up the left side: still held
        {{5, 5}, -1},     // upper left: still held
        {{35, 5}, atUpperRight},  // back through the upper right: tracking again
    };
    Press(knob, QPoint(20, 2));
    float last = knob->GetValue();
    for (const Step& s : steps) {
        Move(knob, s.pt);
        if (s.value >= 0)
            EXPECT_NEAR(knob->GetValue(), s.value, 1e-3) << s.pt.x() << "," << s.pt.y();
        else if (s.pt == QPoint(30, 35))
            EXPECT_GT(knob->GetValue(), last);
        else
            EXPECT_FLOAT_EQ(knob->GetValue(), 127.0f) << s.pt.x() << "," << s.pt.y();
        last = knob->GetValue();
    }
    Release(knob, QPoint(35, 5));
}

TEST_F(KnobFixture, PostedCodesArriveAfterThePressHandlerSetTheValue)
{
    Press(knob, QPoint(20, 2));
    EXPECT_TRUE(parent.codes.size() <= 1);  // only the focus code, which is sent
    parent.Drain();
    ASSERT_EQ(parent.values.size(), 3u);
    EXPECT_FLOAT_EQ(parent.values[1], 63.5f);  // the value on VCN_LBUTTONDOWN
    Release(knob, QPoint(20, 2));
}

TEST_F(KnobFixture, DoubleClickRestoresTheDefaultThenSendsItsCode)
{
    knob->SetDefaultValue(64);
    Press(knob, QPoint(20, 2));
    Release(knob, QPoint(20, 2));
    EXPECT_EQ(parent.Drain(), (Codes{VCN_SETFOCUS, VCN_LBUTTONDOWN, VCN_VALUECHANGED, VCN_LBUTTONUP}));
    SendMouse(knob, QEvent::MouseButtonDblClick, QPoint(20, 2), Qt::LeftButton, Qt::LeftButton, {});
    // The double-click code is sent, so it arrives before the posted value code.
    EXPECT_EQ(parent.Drain(), (Codes{VCN_LBUTTONDBLCLK, VCN_VALUECHANGED}));
    EXPECT_FLOAT_EQ(knob->GetValue(), 64.0f);
}

TEST_F(KnobFixture, ALockedKnobIgnoresTheMouseButNotTheKeys)
{
    knob->SetLocked(1);
    Press(knob, QPoint(20, 2));
    Release(knob, QPoint(20, 2));
    DoubleClick(knob, QPoint(20, 2));
    Press(knob, centre, {}, Qt::RightButton);
    EXPECT_EQ(parent.Drain(), Codes{});
    EXPECT_FLOAT_EQ(knob->GetValue(), 10.0f);
    EXPECT_FALSE(knob->GetRightClickPoint(nullptr));
    Key(knob, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(knob->GetValue(), 11.0f);
}

TEST_F(KnobFixture, RightPressRecordsThePointUnlessTheLeftButtonIsDown)
{
    QPoint pt;
    EXPECT_FALSE(knob->GetRightClickPoint(&pt));
    Press(knob, QPoint(5, 6), {}, Qt::RightButton);
    EXPECT_EQ(parent.Drain(), Codes{VCN_RBUTTONDOWN});
    ASSERT_TRUE(knob->GetRightClickPoint(&pt));
    EXPECT_EQ(pt, QPoint(5, 6));
    Press(knob, QPoint(7, 8), {}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(parent.Drain(), Codes{});
}

TEST_F(KnobFixture, HoveringShowsTheVerticalCursorInsideHalfTheRadiusUnlessLocked)
{
    Move(knob, centre + QPoint(3, 3), Qt::NoButton);
    EXPECT_EQ(knob->cursor().shape(), Qt::BitmapCursor);
    Move(knob, QPoint(20, 3), Qt::NoButton);
    EXPECT_EQ(knob->cursor().shape(), Qt::ArrowCursor);
    knob->SetLocked(1);
    Move(knob, centre, Qt::NoButton);
    EXPECT_EQ(knob->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(parent.Drain(), Codes{});
}

TEST_F(KnobFixture, RangeSettersKeepValueAndEndsInOrder)
{
    knob->SetMin(20);
    EXPECT_FLOAT_EQ(knob->GetValue(), 20.0f);
    knob->SetMax(5);
    EXPECT_FLOAT_EQ(knob->GetMax(), 5.0f);
    EXPECT_FLOAT_EQ(knob->GetMin(), 5.0f);
    EXPECT_FLOAT_EQ(knob->GetValue(), 5.0f);
    EXPECT_EQ(parent.Drain(), Codes{});
}

TEST_F(KnobFixture, ThePointerTipIsPaintedWhite)
{
    knob->SetValue(0, 0);
    QImage img = knob->grab().toImage();
    const QPoint tip = knob->GetPointerTip();
    // At the minimum the pointer points to the lower left, 3 pixels inside the radius.
    EXPECT_LT(tip.x(), 20);
    EXPECT_GT(tip.y(), 20);
    EXPECT_EQ(QColor(img.pixel(tip)), QColor(Qt::white)) << tip.x() << "," << tip.y();
    knob->SetValue(127, 0);
    img = knob->grab().toImage();
    EXPECT_GT(knob->GetPointerTip().x(), 20);
    EXPECT_NE(QColor(img.pixel(tip)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(knob->GetPointerTip())), QColor(Qt::white));
}

}  // namespace
