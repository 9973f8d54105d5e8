// The lamps: repaint only on a change of state, the outline colour, transparent corners, and the
// peak lamp's hold.
#include "ControlTestKit.h"

#include "ui/PeakIndicator.h"

#include <gtest/gtest.h>

namespace {

template <class T>
class Counted : public T {
public:
    using T::T;
    int paints = 0;

protected:
    void OnPaint(CDC& dc) override
    {
        ++paints;
        T::OnPaint(dc);
    }
};

struct LampFixture : ::testing::Test {
    void SetUp() override
    {
        // A green parent, so that what is behind a transparent lamp shows.
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(0, 160, 0));
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        ASSERT_TRUE(parent.ShowActive());
    }
    QImage Shot(QWidget* w) { return parent.grab(w->geometry()).toImage(); }
    CodeParent parent;
};

TEST_F(LampFixture, SetStateRepaintsOnlyOnAChange)
{
    auto* lamp = new Counted<CMFC_LEDIndicator>(&parent);
    lamp->Create(&parent, CRect(10, 10, 24, 28), 1);
    // The first paint can come late on a loaded machine: count from after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp->paints > 0; }, 5000));
    QTest::qWait(20);
    const int before = lamp->paints;
    lamp->SetState(0);
    QTest::qWait(20);
    EXPECT_EQ(lamp->paints, before);
    lamp->SetState(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lamp->paints == before + 1; }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(lamp->paints, before + 1);
    EXPECT_EQ(lamp->GetState(), 5);
    EXPECT_EQ(parent.Drain(), Codes{});
}

TEST_F(LampFixture, OutlineIsTheColourHalvedAndCornersFollowTheTransparentFlag)
{
    auto* lamp = new CMFC_LEDIndicator(&parent);
    lamp->Create(&parent, CRect(10, 10, 24, 28), 1);
    lamp->Setup(1, RGB(255, 255, 255), RGB(60, 0, 0), 1, RGB(0, 0, 255));
    QImage img = Shot(lamp);
    EXPECT_EQ(QColor(img.pixel(1, 8)), QColor(127, 127, 127));  // the circle's left edge
    EXPECT_EQ(QColor(img.pixel(5, 8)), QColor(255, 255, 255));  // its inside
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0, 160, 0));      // a corner shows the parent
    lamp->Setup(0, RGB(255, 255, 255), RGB(60, 0, 0), 0, RGB(0, 0, 255));
    img = Shot(lamp);
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(5, 8)), QColor(60, 0, 0));
    EXPECT_EQ(QColor(img.pixel(1, 8)), QColor(30, 0, 0));
}

TEST_F(LampFixture, APeakHoldsForTwentyUpdatesBelowAndGoesOutAtTheRepaintAfterTheNext)
{
    auto* peak = new CPeakIndicator(0.9f, &parent);
    peak->Create(&parent, CRect(10, 10, 24, 28), 1);
    QCoreApplication::processEvents();
    peak->Update(0.89f);
    EXPECT_EQ(peak->GetState(), 0);
    peak->Update(0.9f);  // equal to the threshold lights it
    EXPECT_EQ(peak->GetState(), 1);
    for (int i = 0; i < 20; ++i)
        peak->Update(0.1f);
    EXPECT_EQ(peak->GetHoldCount(), 40);
    EXPECT_EQ(peak->GetState(), 1);
    peak->Update(0.1f);
    EXPECT_EQ(peak->GetState(), 1);
    peak->repaint();
    EXPECT_EQ(peak->GetState(), 0);
    peak->Update(0.95f);
    EXPECT_EQ(peak->GetState(), 1);
    peak->Reset();
    EXPECT_EQ(peak->GetState(), 0);
}

TEST_F(LampFixture, RepaintsInBetweenAdvanceTheHoldByOne)
{
    auto* peak = new CPeakIndicator(0.5f, &parent);
    peak->Create(&parent, CRect(10, 10, 24, 28), 1);
    peak->Update(1.0f);
    for (int i = 0; i < 19; ++i)
        peak->Update(0.0f);
    peak->repaint();  // 38 + 1
    peak->repaint();  // 40
    EXPECT_EQ(peak->GetState(), 1);
    peak->repaint();  // 41: out
    EXPECT_EQ(peak->GetState(), 0);
}

}  // namespace
