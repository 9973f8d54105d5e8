// What every value control shares: SetValue's clamping and codes, the four step keys, the locked
// state and the range setters, run against each kind through its own handlers.
#include "ControlTestKit.h"

#include "ui/Fader2.h"
#include "ui/Knob2.h"
#include "ui/PanFader2.h"
#include "ui/VertFader.h"

#include <gtest/gtest.h>

namespace {

template <class T>
void SetUpRange(T* c, float value, float lower, float upper)
{
    c->SetRange(0, 127, value, lower, upper);
}
template <>
void SetUpRange(CMFC_Knob2* c, float value, float lower, float upper)
{
    c->Init(0, 127, value, 0, lower, upper, 10, 0, 0, 0, 0, RGB(192, 192, 192), RGB(128, 0, 0));
}

template <class T>
struct ValueModelTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(parent.ShowActive());
        ctrl = new T(&parent);
        ctrl->Create(&parent, CRect(10, 10, 50, 146), 7);
        SetUpRange(ctrl, 10, 0, 127);
        QCoreApplication::processEvents();
        parent.codes.clear();
    }
    CodeParent parent;
    T* ctrl = nullptr;
};

using Kinds = ::testing::Types<CMFC_Knob2, CMFC_Fader, CMFC_Fader2, CMFC_PanFader, CMFC_PanFader2, CMFC_VertFader>;
TYPED_TEST_SUITE(ValueModelTest, Kinds);

TYPED_TEST(ValueModelTest, SetValueClampsAndNotifiesOnChangeOrWhenForced)
{
    auto* c = this->ctrl;
    c->SetValue(10, 0);
    EXPECT_EQ(this->parent.Drain(), Codes{});
    c->SetValue(10, 1);
    EXPECT_EQ(this->parent.Drain(), Codes{VCN_VALUECHANGED});
    SetUpRange(c, 50, 20, 100);
    c->SetValue(5, 0);
    EXPECT_FLOAT_EQ(c->GetValue(), 20.0f);
    EXPECT_EQ(this->parent.Drain(), Codes{VCN_VALUECHANGED});
    c->SetValue(500, 0);
    EXPECT_FLOAT_EQ(c->GetValue(), 100.0f);
    EXPECT_EQ(this->parent.Drain(), Codes{VCN_VALUECHANGED});
}

TYPED_TEST(ValueModelTest, StepKeysMoveByOneOrATenthOfTheRangeWithinTheLimits)
{
    auto* c = this->ctrl;
    c->setFocus();
    this->parent.Drain();
    const Codes stepped{VCN_VALUECHANGED, VCN_VALUECHANGED, VCN_KEYDOWN};
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        float from, to;
    };
    const Case cases[] = {
        {Qt::Key_BracketRight, {}, 10, 22.7f},
        {Qt::Key_BracketLeft, {}, 22.7f, 10},
        {Qt::Key_Plus, Qt::KeypadModifier, 10, 11},
        {Qt::Key_Equal, {}, 11, 12},
        {Qt::Key_Minus, Qt::KeypadModifier, 12, 11},
        {Qt::Key_Minus, {}, 11, 10},
        {Qt::Key_BracketRight, {}, 120, 127},  // clamped to the upper limit
        {Qt::Key_Plus, Qt::KeypadModifier, 126.5f, 127},
    };
    for (const Case& k : cases) {
        SetUpRange(c, k.from, 0, 127);
        Key(c, k.key, k.mods);
        EXPECT_NEAR(c->GetValue(), k.to, 1e-4) << k.key;
        EXPECT_EQ(this->parent.Drain(), stepped) << k.key;
    }
    // At the limit the step changes nothing, so only the second value code and the key code.
    Key(c, Qt::Key_BracketRight);
    EXPECT_EQ(this->parent.Drain(), (Codes{VCN_VALUECHANGED, VCN_KEYDOWN}));
    Key(c, Qt::Key_A);
    EXPECT_EQ(this->parent.Drain(), Codes{VCN_KEYDOWN});
    EXPECT_FLOAT_EQ(c->GetValue(), 127.0f);
}

TYPED_TEST(ValueModelTest, ALockedControlIgnoresTheMouseButKeepsItsKeys)
{
    auto* c = this->ctrl;
    c->SetLocked(1);
    Press(c, QPoint(20, 30));
    Move(c, QPoint(20, 60));
    Release(c, QPoint(20, 60));
    Press(c, QPoint(20, 30), {}, Qt::RightButton);
    EXPECT_EQ(this->parent.Drain(), Codes{});
    EXPECT_FLOAT_EQ(c->GetValue(), 10.0f);
    Key(c, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(c->GetValue(), 11.0f);
}

template <class T>
struct RangeSetterTest : ValueModelTest<T> {};
using FaderKinds = ::testing::Types<CMFC_Fader, CMFC_PanFader>;
TYPED_TEST_SUITE(RangeSetterTest, FaderKinds);

TYPED_TEST(RangeSetterTest, RangeSettersKeepLimitsAndValueInsideTheRange)
{
    auto* c = this->ctrl;
    SetUpRange(c, 100, 0, 127);
    c->SetMax(0);  // not above the minimum: the minimum plus one; the value goes to the middle
    EXPECT_FLOAT_EQ(c->GetMax(), 1.0f);
    EXPECT_FLOAT_EQ(c->GetValue(), 0.5f);
    SetUpRange(c, 50, 20, 100);
    c->SetLowerLimit(110);  // above the upper limit: the minimum
    EXPECT_FLOAT_EQ(c->GetLowerLimit(), 0.0f);
    c->SetLowerLimit(60);  // raises the value
    EXPECT_FLOAT_EQ(c->GetValue(), 60.0f);
    c->SetUpperLimit(30);  // below the lower limit: the maximum
    EXPECT_FLOAT_EQ(c->GetUpperLimit(), 127.0f);
    c->SetUpperLimit(70);
    c->SetValue(90, 0);
    EXPECT_FLOAT_EQ(c->GetValue(), 70.0f);
    c->SetMin(80);  // the value is below: the middle of the range
    EXPECT_FLOAT_EQ(c->GetValue(), (80.0f + 127.0f) / 2);
}

}  // namespace
