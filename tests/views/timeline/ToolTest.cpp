// The mouse-tool base: its defaults change nothing, release only the view's own capture, and
// show and take back only the tool's own cursor.
#include "ViewsTestApp.h"

#include "views/timeline/Tool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// Sends mouse, key and timer calls straight to a tool and reads the result from Qt's own state:
// the view's cursor and the widget that grabs the mouse. A second widget stands for someone else
// holding the capture.
struct ToolTest : ::testing::Test {
    void SetUp() override
    {
        view.resize(200, 100);
        other.resize(200, 100);
        view.show();
        other.show();
        // Qt lets only visible widgets grab the mouse, so both must be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    }
    void TearDown() override
    {
        // Some tests end with the capture still held; it must not reach the next one.
        if (QWidget* g = QWidget::mouseGrabber())
            g->releaseMouse();
    }
    // Members are built in declaration order, and Qt needs the application object before any
    // widget.
    struct AppFirst {
        AppFirst() { EnsureViewsTestApp(); }
    } app;  // before the widgets
    QWidget view, other;
    const QCursor pen{Qt::CrossCursor};
};

TEST_F(ToolTest, ShowsItsCursorOnMovesAndPutsTheArrowBackOnlyWhileItShows)
{
    view.setCursor(Qt::IBeamCursor);
    {
        // The inner scope destroys the tool before the cursor is read again.
        CTool bare(nullptr);
        bare.OnMouseMove(&view, 0, QPoint(5, 5));
        EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor) << "no cursor: nothing set";
    }
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor) << "no cursor: nothing taken back";

    auto tool = std::make_unique<CTool>(&pen);
    tool->OnMouseMove(&view, 0, QPoint(5, 5));
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    // The destructor sets the arrow, not the I-beam the view had before the tool.
    tool.reset();
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);

    tool = std::make_unique<CTool>(&pen);
    tool->OnMouseMove(&view, 0, QPoint(5, 5));
    view.setCursor(Qt::WaitCursor);  // someone else's cursor now
    tool.reset();
    EXPECT_EQ(view.cursor().shape(), Qt::WaitCursor);
}

TEST_F(ToolTest, ReleasesOnlyACaptureTheViewHolds)
{
    CTool tool(&pen);
    other.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &other);
    tool.OnLButtonUp(&view, 0, QPoint(1, 1));
    tool.OnCancelMode(&view);
    EXPECT_EQ(QWidget::mouseGrabber(), &other);
    other.releaseMouse();

    view.grabMouse();
    tool.OnLButtonUp(&view, 0, QPoint(1, 1));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    view.grabMouse();
    tool.OnCancelMode(&view);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ToolTest, TheOtherDefaultsDoNothing)
{
    // The I-beam is neither the tool's cross nor the arrow, so either one being set would show.
    view.setCursor(Qt::IBeamCursor);
    view.grabMouse();
    CTool tool(&pen);
    tool.OnLButtonDown(&view, 0, QPoint(1, 1));
    tool.OnRButtonDown(&view, 0, QPoint(1, 1));
    tool.OnLButtonDblClk(&view, 0, QPoint(1, 1));
    tool.OnControlKey(&view, 1);
    tool.OnControlKey(&view, 0);
    tool.OnTimer(&view, 7);
    EXPECT_EQ(QWidget::mouseGrabber(), &view);
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
}

} // namespace
