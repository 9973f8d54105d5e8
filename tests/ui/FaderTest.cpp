// The vertical faders: jump and grab, fine drag, Shift and Ctrl, the default value of the
// console's fader, and the painted thumb.
#include "ControlTestKit.h"

#include "ui/Fader2.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A 40 x 136 fader: travel from row 18 to row 118 (100 pixels), thumb zone around x 10.
template <class T>
struct FaderFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(parent.ShowActive());
        fader = new T(&parent);
        fader->Create(&parent, CRect(10, 10, 50, 146), 9);
        fader->SetRange(0, 127, 63.5f, 0, 127);
        fader->grab();  // the first paint places the thumb
        parent.probe = [this] { return fader->GetValue(); };
        parent.Drain();
        parent.values.clear();
    }
    float ValueAtRow(int y) const { return (118 - y) / 100.0f * 127.0f; }
    CodeParent parent;
    T* fader = nullptr;
};
using PlainFader = FaderFixture<CMFC_Fader>;
using ConsoleFader = FaderFixture<CMFC_Fader2>;

TEST_F(PlainFader, APressOffTheThumbJumpsThereAndAPressOnItGrabsIt)
{
    ASSERT_EQ(fader->GetThumbPos(), 68);
    Press(fader, QPoint(10, 38));  // 30 pixels above the thumb
    EXPECT_EQ(fader->GetThumbPos(), 38);
    EXPECT_FLOAT_EQ(fader->GetValue(), ValueAtRow(38));
    Release(fader, QPoint(10, 38));
    EXPECT_EQ(parent.Drain(), (Codes{VCN_SETFOCUS, VCN_LBUTTONDOWN, VCN_VALUECHANGED, VCN_LBUTTONUP}));

    // On the thumb, 5 pixels below its centre: the thumb stays and the value is the thumb's.
    fader->SetRange(0, 127, ValueAtRow(38), 0, 127);
    Press(fader, QPoint(10, 43));
    EXPECT_EQ(fader->GetThumbPos(), 38);
    EXPECT_EQ(parent.Drain(), Codes{VCN_LBUTTONDOWN});
    // Dragging keeps the grab offset: the thumb follows 5 pixels above the mouse.
    Move(fader, QPoint(10, 53), Qt::LeftButton);
    EXPECT_EQ(fader->GetThumbPos(), 48);
    EXPECT_EQ(parent.Drain(), (Codes{VCN_MOUSEMOVE, VCN_VALUECHANGED}));
    // A move that does not change the value reports nothing.
    Move(fader, QPoint(12, 53), Qt::LeftButton);
    EXPECT_EQ(parent.Drain(), Codes{});
    Release(fader, QPoint(12, 53));
}

TEST_F(PlainFader, TheRightButtonSlowsTheDragOnlyWhenTheRangeOutnumbersThePixels)
{
    struct Case {
        float max;
        int thumbAfter;
    };
    // From the thumb at row 68, the mouse moves 40 pixels down with the right button held.
    for (const Case& c : {Case{127, 78}, Case{1, 108}}) {
        fader->SetRange(0, c.max, c.max / 2, 0, c.max);
        fader->grab();
        Press(fader, QPoint(10, 68));
        Move(fader, QPoint(10, 108), Qt::LeftButton | Qt::RightButton);
        EXPECT_EQ(fader->GetThumbPos(), c.thumbAfter) << c.max;
        Release(fader, QPoint(10, 108));
    }
}

TEST_F(PlainFader, ShiftHoldsTheDragAndCtrlPassesTheLimits)
{
    fader->SetRange(0, 127, 63.5f, 20, 100);
    fader->grab();
    Press(fader, QPoint(10, 68));
    parent.Drain();
    Move(fader, QPoint(10, 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(fader->GetValue(), 63.5f);
    EXPECT_EQ(parent.Drain(), Codes{});
    Move(fader, QPoint(10, 10), Qt::LeftButton);
    EXPECT_FLOAT_EQ(fader->GetValue(), 100.0f);
    Move(fader, QPoint(10, 10), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(fader->GetValue(), 127.0f);
    EXPECT_EQ(fader->GetMouseFlags(), unsigned(MK_LBUTTON | MK_CONTROL));
    Release(fader, QPoint(10, 10));
}

TEST_F(PlainFader, SetValueMovesThePaintedThumb)
{
    // The thumb picture's top edge is black, and so is its centre line 15 rows below, the row of
    // the value; the lamp covers the line's middle, so probe near its right end.
    auto thumbRow = [this] {
        const QImage img = fader->grab().toImage();
        for (int y = 0; y + 15 < img.height(); ++y)
            if (QColor(img.pixel(10 + 16, y)) == QColor(Qt::black))
                return QColor(img.pixel(10 + 16, y + 15)) == QColor(Qt::black) ? y + 15 : -1;
        return -1;
    };
    EXPECT_EQ(thumbRow(), 68);
    fader->SetValue(127, 0);
    EXPECT_EQ(fader->GetThumbPos(), 18);
    EXPECT_EQ(thumbRow(), 18);
    fader->SetValue(ValueAtRow(19), 0);  // one pixel
    EXPECT_EQ(thumbRow(), 19);
}

// A value set by the program (a group's follower, a chase) repaints only the old and the new
// thumb's bands: what the screen then shows must be the whole fader drawn afresh, with no rows of
// the old thumb left and none of the new one missing, for moves of a row and more either way.
template <class T>
void ExpectScreenFollowsSetValue(FaderFixture<T>& f)
{
    auto screen = [&f] {
        QCoreApplication::processEvents();
        const QPoint at = f.fader->mapTo(&f.parent, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(f.parent.winId(), at.x(), at.y(), f.fader->width(), f.fader->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    screen();
    for (int rows : {1, 2, 3, 4, 5, 17, 40, -1, -3, -4, -20, -36}) {
        const int from = f.fader->GetThumbPos();
        f.fader->SetValue(f.ValueAtRow(from - rows) + 0.3f, 0);
        const QImage shown = screen();
        const QImage fresh = f.fader->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, fresh) << "moved " << rows << " rows up from row " << from;
    }
}

TEST_F(PlainFader, SetValueLeavesNoOldThumbOnTheScreen) { ExpectScreenFollowsSetValue(*this); }
TEST_F(ConsoleFader, SetValueLeavesNoOldThumbOnTheScreen) { ExpectScreenFollowsSetValue(*this); }

TEST_F(ConsoleFader, ShiftClickAndDoubleClickOnTheThumbRestoreTheDefault)
{
    fader->SetDefaultValue(100);
    Press(fader, QPoint(10, 100), Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(fader->GetValue(), 100.0f);
    Release(fader, QPoint(10, 100));
    EXPECT_EQ(parent.Drain(), (Codes{VCN_SETFOCUS, VCN_VALUECHANGED, VCN_LBUTTONDOWN, VCN_LBUTTONUP}));

    // Off the thumb the double-click only reports; on it, it restores the default first.
    fader->grab();
    const int thumb = fader->GetPaintedThumbPos();
    DoubleClick(fader, QPoint(10, thumb + 40));
    parent.Drain();
    fader->SetValue(30, 0);
    fader->grab();
    parent.Drain();
    Press(fader, QPoint(10, fader->GetPaintedThumbPos()));
    Release(fader, QPoint(10, fader->GetPaintedThumbPos()));
    parent.Drain();
    SendMouse(fader, QEvent::MouseButtonDblClick, QPoint(10, fader->GetPaintedThumbPos()), Qt::LeftButton,
              Qt::LeftButton, {});
    EXPECT_EQ(parent.Drain(), (Codes{VCN_VALUECHANGED, VCN_LBUTTONDBLCLK}));
    EXPECT_FLOAT_EQ(fader->GetValue(), 100.0f);
}

TEST_F(ConsoleFader, DefaultValueIsKeptInsideTheRange)
{
    fader->SetDefaultValue(500);
    EXPECT_FLOAT_EQ(fader->GetDefaultValue(), 127.0f);
    fader->SetDefaultValue(-5);
    EXPECT_FLOAT_EQ(fader->GetDefaultValue(), 0.0f);
}

}  // namespace
