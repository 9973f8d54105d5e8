// The panel window with real mouse and key events: use mode's value keys, range calibration,
// grouping and scrolling; design mode's clicks, drags (move, copy, size, snapped), the root's
// rules, hit flags and cursors, nudges, insertion, the context menu and its commands.
#include "PanelWndFixture.h"

#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelLibrary.h"
#include "panels/ui/DrawnControls.h"
#include "platform/sys/File.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A point of the widget's frame outside its body: clicking it makes the widget the focus widget
// without playing it.
QPoint FrameOnlyPoint(CWidget* w)
{
    // Scans row by row from the top left, with right and bottom exclusive, and takes the first
    // point the body does not claim.
    const SPanelRect& f = w->GetCtl()->GetRect();
    for (int y = f.top; y < f.bottom; ++y)
        for (int x = f.left; x < f.right; ++x)
            if (!w->GetCtl()->HitTestBody(x, y))
                return {x, y};
    // The body fills the whole frame: no such point exists. A caller has to check for the negative
    // coordinates before clicking there.
    return {-1, -1};
}

} // namespace

using PanelWndUse = PanelWndFixture;

TEST_F(PanelWndUse, ValueCharactersStepTheFocusWidgetTowardsTheRangesEnds)
{
    // min and max are the range's two ends in order, so min may be the larger one; expected is the
    // value after all characters of keys were typed one by one.
    struct SCase {
        const char* keys;
        int32_t min, max, start, expected;
    };
    // Each character of "-_%(" steps down by 1, so four of them take 10 to 6. Brackets step by 10:
    // "[{" takes 30 to 20 and then 10, while "]}" from 120 would pass the end and stops at 127.
    const SCase cases[] = {
        {"+", 127, 0, 10, 9},   // up on a range running downwards subtracts
        {"=", 127, 0, 10, 9},
        {"&", 127, 0, 10, 9},
        {"+", 127, 0, 0, 0},    // and stops at its end
        {"'", 0, 127, 10, 11},
        {"-_%(", 0, 127, 10, 6},
        {"-", 0, 127, 0, 0},
        {"[{", 0, 127, 30, 10},
        {"]}", 0, 127, 120, 127},
        {"x", 0, 127, 50, 50},  // other characters do nothing
    };
    CWidget* knob = Add(kWidgetKnob, 20, 20, 60, 80);
    Show();
    // The click must land outside the body, because a click on the body would play the knob
    // instead of only giving it the focus.
    const QPoint at = FrameOnlyPoint(knob);
    ASSERT_GE(at.x(), 0);
    Click(at.x(), at.y());
    ASSERT_EQ(window->GetCurrentWidget(), knob);
    for (const SCase& c : cases) {
        // One click serves all cases: the knob stays the focus widget, and range and value are set
        // afresh here, so no case depends on the result of the one before.
        knob->GetCtl()->SetRange(c.min, c.max, c.start, 0);
        knob->SetValue(c.start, 1, nullptr, 1);
        for (const char* k = c.keys; *k; ++k)
            Type(QChar(*k));
        EXPECT_EQ(knob->GetValue(), c.expected) << c.keys << " on " << c.min << ".." << c.max << " from " << c.start;
    }
}

TEST_F(PanelWndUse, ShiftDragCalibratesTheRangeAgainstTheOtherGroupMember)
{
    CWidget* other = Add(kWidgetSlider, 20, 20, 30, 200);
    CWidget* target = Add(kWidgetSlider, 80, 20, 30, 200);
    // Both controls display 0 to 127. The narrower 0 to 100 set on the target below is the
    // widget's own range, and that is what the calibration changes.
    for (CWidget* w : {other, target})
        w->GetCtl()->SetRange(0, 127, 0, 0);
    ASSERT_TRUE(other->JoinGroup(target, 0));
    other->SetMin(0);
    other->SetMax(127);
    // The other member's value is one half of the calibration point: its 10 will be paired with
    // the 20 the target is released at.
    other->SetValue(10, 1, nullptr, 1);
    target->SetMin(0);
    target->SetMax(100);
    Show();
    // Press with Shift where the full range puts 20, and let go there.
    auto* slider = static_cast<CDrawnSlider*>(target->GetCtl());
    const SPanelRect& body = slider->GetBodyRect();
    // The pixel is computed while the target's range still ends at 100, but the press widens the
    // range to the display's 0 to 127, and the release is read on that scale as 20.
    const int x = (body.left + body.right) / 2, y = slider->ValueToPixel(20);
    Move(x, y, Qt::NoButton, Qt::ShiftModifier);
    Press(x, y, Qt::ShiftModifier);
    EXPECT_EQ(target->GetMin(), 0);
    EXPECT_EQ(target->GetMax(), 127) << "the whole display range while calibrating";
    Release(x, y, Qt::ShiftModifier);
    ASSERT_EQ(target->GetValue(), 20);
    EXPECT_EQ(other->GetValue(), 10) << "Shift moves the slider alone";
    // The new range is a line through two pairs of other and target values: (10, 20) from the
    // release and (127, 100) from the upper ends. From 10 to 127 the other member has 117 steps,
    // the target 80 from 20 to 100. Over all 127 steps that makes 127 * 80 / 117 = 86 in whole
    // numbers, so the minimum is 100 - 86 = 14. The division must stay last: 80 / 117 alone would
    // be 0.
    EXPECT_EQ(target->GetMin(), 100 - 127 * 80 / 117);
    EXPECT_EQ(target->GetMin(), 14);
    EXPECT_EQ(target->GetMax(), 100);
    EXPECT_TRUE(panel->IsModified());
}

TEST_F(PanelWndUse, CtrlClicksGroupWithTheFocusWidgetAndLeaveAgain)
{
    CWidget* a = Add(kWidgetKnob, 20, 20, 50, 60);
    CWidget* b = Add(kWidgetKnob, 90, 20, 50, 60);
    Show();
    const QPoint pa = FrameOnlyPoint(a), pb = FrameOnlyPoint(b);
    // With no focus widget yet, the first Ctrl click just makes its widget the focus widget. Later
    // Ctrl clicks on another widget toggle that widget's membership in the focus widget's group.
    Click(pa.x(), pa.y(), Qt::ControlModifier);
    EXPECT_EQ(window->GetCurrentWidget(), a);
    Click(pb.x(), pb.y(), Qt::ControlModifier);
    EXPECT_TRUE(b->IsInGroupOf(a));
    EXPECT_EQ(window->GetCurrentWidget(), a) << "the anchor stays";
    Click(pb.x(), pb.y(), Qt::ControlModifier);
    EXPECT_FALSE(b->IsInGroupOf(a));
}

TEST_F(PanelWndUse, TheThumbsTravelDoesNotScrollItsReleaseDoes)
{
    // A root of 900 by 900 in a window of 300 by 200 gives the vertical bar a range; without one
    // there would be no thumb to drag.
    Root()->SetRect(0, 0, 900, 900);
    Add(kWidgetKnob, 800, 800, 60, 60);
    Show(300, 200);
    int x = 0, y = 0;
    ASSERT_GT(window->GetScrollRangeY(), 0);
    // First the scroll request by itself: a thumb-track code with position 100 must leave the view
    // at 0.
    window->ScrollVert(CPanelWnd::kSbThumbTrack, 100);
    window->GetScrollPos(&x, &y);
    EXPECT_EQ(y, 0);
    // The real thumb dragged: nothing moves until it is let go.
    QScrollBar* bar = window->verticalScrollBar();
    // The option is filled by hand because the scroll bar's own initStyleOption is protected. It
    // has to match the bar's present range, page step and position, or the style would report the
    // thumb in a different place and the press below would miss it.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_FALSE(thumb.isEmpty());
    const QPoint grip = thumb.center();
    // The press is on the thumb's centre, so the 40 pixels of the following move are thumb travel
    // and not a page click in the groove.
    SendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, grip + QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
    window->GetScrollPos(&x, &y);
    EXPECT_EQ(y, 0) << "no scrolling while the thumb travels";
    SendMouse(bar, QEvent::MouseButtonRelease, grip + QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
    window->GetScrollPos(&x, &y);
    EXPECT_GT(y, 0);
    // The view and the bar must agree after the release, not merely both have moved.
    EXPECT_EQ(y, bar->value());
    // Keys scroll by two line heights; a widget holding the mouse keeps the view still.
    window->ScrollVert(CPanelWnd::kSbTop, 0);
    Key(Qt::Key_Down);
    window->GetScrollPos(&x, &y);
    EXPECT_EQ(y, 2 * GetPanelLineHeight());
    // While a widget has the capture, the key is refused with one beep and the position keeps its
    // value of two line heights from the key before.
    window->SetCaptureWidget(Root());
    const int beeps = setup.metrics.beeps;
    Key(Qt::Key_Down);
    window->GetScrollPos(&x, &y);
    EXPECT_EQ(y, 2 * GetPanelLineHeight());
    EXPECT_EQ(setup.metrics.beeps, beeps + 1);
    window->ReleaseCapture();
}

TEST_F(PanelWndUse, TheBodysRecordHoldsTheSnapGridAndTheDisplaysMeasures)
{
    // The 88-byte record follows the password (an empty one: its length 0, 4 bytes).
    auto body = [this] {
        // Each call writes the whole body into a fresh memory file, so the bytes before and after
        // a change of window state can be compared by offset.
        CMemFile file;
        EXPECT_TRUE(panel->WriteBody(file));
        return file.Data();
    };
    auto at = [](const std::vector<uint8_t>& bytes, int offset) {
        // Offsets count from the start of the record, so the 4 bytes ahead of it are added here.
        // The bytes are joined low byte first, and in unsigned arithmetic, since shifting a high
        // byte of 0x80 or more into the sign bit of a signed int is best avoided.
        const size_t i = 4 + size_t(offset);
        return int32_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                       uint32_t(bytes[i + 3]) << 24);
    };
    // Without a window the window's fields are 0, so one panel writes the same bytes anywhere.
    const std::vector<uint8_t> bare = body();
    // Seven fields of 4 bytes, at 56, 60 and so on up to 80: the snap flag, the two grid steps,
    // the screen's width and height, and the two text measures.
    for (int offset = 56; offset <= 80; offset += 4)
        EXPECT_EQ(at(bare, offset), 0) << offset;
    CPanelWnd& w = Show();
    w.SetSnap(true);
    w.SetSnapGrid(12, 7);
    const std::vector<uint8_t> bytes = body();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(at(bytes, 56), 1);
    EXPECT_EQ(at(bytes, 60), 12);
    EXPECT_EQ(at(bytes, 64), 7);
    EXPECT_EQ(at(bytes, 68), screen.width());
    EXPECT_EQ(at(bytes, 72), screen.height());
    EXPECT_EQ(at(bytes, 76), GetPanelAvgCharWidth());
    EXPECT_EQ(at(bytes, 80), GetPanelLineHeight());
    // Read into another window: snapping and the grid come back; a grid of 0 or less counts as 1.
    CPanel other(&hostApp, nullptr);
    CPanelWnd otherWindow(&other);
    // The window expects the record itself, so the pointer skips the 4 bytes in front of it.
    otherWindow.ApplyPanelRecord(bytes.data() + 4);
    int x = 0, y = 0;
    otherWindow.GetSnapGrid(&x, &y);
    EXPECT_TRUE(otherWindow.IsSnap());
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(12, 7));
    std::vector<uint8_t> odd = bytes;
    // Overwrites three fields in place: the flag at 56 becomes 0, the horizontal step at 60
    // becomes 0, and the vertical step at 64 becomes -1. Both steps must come back as 1.
    std::fill(odd.begin() + 4 + 56, odd.begin() + 4 + 60, uint8_t(0));
    std::fill(odd.begin() + 4 + 60, odd.begin() + 4 + 64, uint8_t(0));
    std::fill(odd.begin() + 4 + 64, odd.begin() + 4 + 68, uint8_t(0xFF)); // -1
    otherWindow.ApplyPanelRecord(odd.data() + 4);
    otherWindow.GetSnapGrid(&x, &y);
    EXPECT_FALSE(otherWindow.IsSnap());
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1));
}

TEST_F(PanelWndUse, TheRightButtonOffersTheWidgetToTheAssignmentDialog)
{
    CWidget* knob = Add(kWidgetKnob, 20, 20, 50, 60);
    Show();
    // The point lies in the knob's frame, which spans 20 to 70 across and 20 to 80 down. Press and
    // release together must offer the widget once, not once each.
    Press(40, 50, Qt::NoModifier, Qt::RightButton);
    Release(40, 50, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(dialogs.assigned, std::vector<CWidget*>{knob});
}

// Three widgets in a row on the root, in design mode. The tests hit them by fixed points: (40, 50)
// is the middle of a, (120, 50) the middle of b and (200, 40) the middle of c. Changing a
// rectangle in SetUp means checking these points throughout.
class PanelWndDesign : public PanelWndFixture {
protected:
    void SetUp() override
    {
        a = Add(kWidgetKnob, 20, 20, 40, 60);
        b = Add(kWidgetKnob, 100, 20, 40, 60);
        c = Add(kWidgetButton, 180, 20, 40, 40);
        Show();
        Design();
    }
    CWidget *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(PanelWndDesign, ClicksSelectShiftAddsCtrlDeselectsAndNothingMoves)
{
    const SPanelRect ra = RectOf(a), rb = RectOf(b);
    // The pointer strays by (2, 3) and then (3, -3) from the press, which still counts as a click.
    Drag({{40, 50}, {42, 53}, {43, 47}}); // at most 3 pixels: a click
    EXPECT_EQ(Selected(), std::vector<CWidget*>{a});
    Click(120, 50, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<CWidget*>{a, b}));
    Click(40, 50, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<CWidget*>{b});
    Click(200, 40);
    EXPECT_EQ(Selected(), std::vector<CWidget*>{c}) << "a plain click selects the widget alone";
    EXPECT_EQ(RectOf(a), ra);
    EXPECT_EQ(RectOf(b), rb);
    // Selecting is not an undoable step, so the history stays empty.
    EXPECT_TRUE(Steps().empty());
    // The frames are the window's state, painted over the picture.
    EXPECT_TRUE(window->IsFrameShown(c));
    EXPECT_FALSE(window->IsFrameShown(a));
}

TEST_F(PanelWndDesign, ADragMovesTheSelectionAsOneStepThatUndoes)
{
    Click(40, 50);
    Click(120, 50, Qt::ShiftModifier);
    const SPanelRect ra = RectOf(a), rb = RectOf(b);
    // A press on a widget that is already selected keeps the whole selection; otherwise b would
    // drop out of the drag here.
    Press(40, 50);
    Move(45, 52, Qt::LeftButton);
    EXPECT_EQ(window->GetOutlined().size(), 2u) << "past the threshold every selected widget shows its outline";
    EXPECT_FALSE(window->IsFrameShown(a));
    Move(50, 55, Qt::LeftButton);
    Release(50, 55);
    // The distance is measured from the press point, not from where the threshold was passed: (40,
    // 50) to (50, 55) is 10 across and 5 down, and b gets the same shift as a.
    EXPECT_EQ(RectOf(a).left, ra.left + 10);
    EXPECT_EQ(RectOf(a).top, ra.top + 5);
    EXPECT_EQ(RectOf(b).left, rb.left + 10);
    EXPECT_EQ(Steps(), std::vector<std::string>{"Drag-Move Widget(s)"});
    EXPECT_TRUE(window->IsFrameShown(a));
    EXPECT_TRUE(window->GetOutlined().empty());
    // Undo and redo bring widgets back by identifier.
    const uint32_t id = a->GetId();
    EXPECT_TRUE(window->DesignCommand(CPanelWnd::kCmdUndo));
    EXPECT_EQ(RectOf(panel->FindWidgetById(id)), ra);
    EXPECT_TRUE(window->DesignCommand(CPanelWnd::kCmdRedo));
    EXPECT_EQ(RectOf(panel->FindWidgetById(id)).left, ra.left + 10);
}

TEST_F(PanelWndDesign, CtrlDuringADragOnlySwitchesTheCursorTheReleaseDecides)
{
    Click(40, 50);
    const int before = Root()->GetChildCount();
    Press(40, 50);
    Move(50, 50, Qt::LeftButton);
    EXPECT_EQ(window->GetCursorKind(), CPanelWnd::kCursorMove);
    // The key event alone must change the cursor, with no mouse move in between.
    Key(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(window->GetCursorKind(), CPanelWnd::kCursorCopy);
    Key(Qt::Key_Control, Qt::NoModifier, QString(), QEvent::KeyRelease);
    EXPECT_EQ(window->GetCursorKind(), CPanelWnd::kCursorMove);
    // Ctrl is held on the last move but not on the release, so a decision taken from the move
    // would wrongly copy.
    Move(60, 50, Qt::LeftButton, Qt::ControlModifier);
    Release(60, 50); // Ctrl let go before the release: a move
    EXPECT_EQ(Root()->GetChildCount(), before);
    EXPECT_EQ(Steps(), std::vector<std::string>{"Drag-Move Widget(s)"});

    const SPanelRect moved = RectOf(a);
    Drag({{60, 50}, {70, 50}, {80, 50}}, Qt::ControlModifier);
    EXPECT_EQ(Root()->GetChildCount(), before + 1) << "a Ctrl release copies";
    EXPECT_EQ(Steps().back(), "Drag-Copy Widget(s)");
    // The copy stays where the original was; the moved widget is the selection.
    ASSERT_EQ(panel->GetSelectedCount(), 1);
    // The first drag took a from 20 to 40, and this one runs from 60 to 80, so the selected widget
    // must stand at 60.
    EXPECT_EQ(RectOf(panel->GetFirstSelected()).left, moved.left + 20);
    EXPECT_TRUE(window->DesignCommand(CPanelWnd::kCmdUndo));
    EXPECT_EQ(Root()->GetChildCount(), before);
}

TEST_F(PanelWndDesign, EscapeDuringADragPutsEverythingBack)
{
    Click(40, 50);
    const SPanelRect ra = RectOf(a);
    Press(40, 50);
    Move(70, 70, Qt::LeftButton);
    Key(Qt::Key_Escape);
    // The button is still down when Escape ends the drag, so its release arrives afterwards and
    // must not carry out the move that was given up.
    Release(70, 70);
    EXPECT_EQ(RectOf(a), ra);
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(window->GetOutlined().empty());
    EXPECT_TRUE(window->IsFrameShown(a));
}

TEST_F(PanelWndDesign, TheRootsMiddleMovesNothingItsRightAndBottomEdgesResize)
{
    const SPanelRect root = RectOf(Root());
    // The root's middle, away from every child.
    Drag({{300, 150}, {310, 160}, {330, 170}});
    EXPECT_EQ(RectOf(Root()), root);
    EXPECT_TRUE(Steps().empty());
    // Its right edge.
    Drag({{root.right - 2, 150}, {root.right + 5, 150}, {root.right + 8, 150}});
    EXPECT_EQ(RectOf(Root()).right, root.right + 10);
    EXPECT_EQ(RectOf(Root()).left, root.left);
    // Its bottom edge.
    Drag({{300, root.bottom - 2}, {300, root.bottom + 6}, {300, root.bottom + 10}});
    EXPECT_EQ(RectOf(Root()).bottom, root.bottom + 12);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Drag-Size Widget(s)", "Drag-Size Widget(s)"}));
    // Its left edge does not move.
    const SPanelRect grown = RectOf(Root());
    // The same kind of drag, 18 pixels long, on the left edge: the rectangle must stay as the two
    // resizes left it.
    Drag({{root.left + 2, 150}, {root.left + 10, 150}, {root.left + 20, 150}});
    EXPECT_EQ(RectOf(Root()), grown);
}

TEST_F(PanelWndDesign, SnappingPullsTheMovingEdgeOntoTheGrid)
{
    struct SCase {
        int32_t from, by, expected;
    };
    // The moved edge goes to the grid line below, not the nearest one: 23 + 15 = 38 gives 30, and
    // 40 + 6 = 46 gives 40, while 40 + 11 = 51 gives 50. Moving 3 by -10 would reach -7 and ends
    // at 0.
    const SCase cases[] = {{23, 15, 30}, {3, -10, 0}, {40, 4, 40}, {40, 6, 40}, {40, 11, 50}};
    window->SetSnap(true);
    window->SetSnapGrid(10, 10);
    // In this loop c is the case and hides the fixture's button of the same name.
    for (const SCase& c : cases) {
        a->SetRect(c.from, 100, 40, 60);
        // The widget was placed directly and not by a drag, so the root is fitted to its children
        // by hand before the clicks.
        Root()->FitToChildren(nullptr, false);
        const int x = c.from + 20, y = 130;
        Click(x, y);
        ASSERT_EQ(Selected(), std::vector<CWidget*>{a});
        // The middle point lies clearly beyond the click threshold in the direction of travel: for
        // a distance of 4 it is 4 / 2 + 4 = 6 pixels out. The last point then sets the distance
        // that counts.
        Drag({{x, y}, {x + c.by / 2 + (c.by > 0 ? 4 : -4), y}, {x + c.by, y}});
        EXPECT_EQ(RectOf(a).left, c.expected) << "from " << c.from << " by " << c.by;
    }
}

TEST_F(PanelWndDesign, HitFlagsGiveTheEdgeCursors)
{
    Click(40, 50);
    const SPanelRect f = RectOf(a);
    struct SCase {
        int dx, dy, flags;
        Qt::CursorShape shape;
    };
    // The flags add up: 1 is left, 2 top, 4 right and 8 bottom, so left and top give 3, right and
    // top 6, right and bottom 12. Inside stands alone as 16. Offsets of 0 or more count from the
    // left or top, negative ones from the right or bottom.
    const SCase cases[] = {
        {3, 8, 3, Qt::SizeFDiagCursor},     // left and top
        {6, 6, 16, Qt::SizeAllCursor},      // inside the inner margins
        {3, 30, 1, Qt::SizeHorCursor},      // left edge
        {20, 2, 2, Qt::SizeVerCursor},      // top edge
        {-2, 30, 4, Qt::SizeHorCursor},     // right edge (from the right)
        {-2, -2, 12, Qt::SizeFDiagCursor},  // right and bottom
        {-2, 3, 6, Qt::SizeBDiagCursor},    // right and top
    };
    for (const SCase& c : cases) {
        const int x = c.dx >= 0 ? f.left + c.dx : f.right + c.dx;
        const int y = c.dy >= 0 ? f.top + c.dy : f.bottom + c.dy;
        Move(x, y);
        EXPECT_EQ(window->GetHitFlags(), c.flags) << c.dx << "," << c.dy;
        EXPECT_EQ(window->GetCursorShape(), c.shape) << c.dx << "," << c.dy;
        // Asking directly must give the same flags as the mouse move stored, since cursor and drag
        // would otherwise disagree about the edge.
        EXPECT_EQ(window->DesignHitTest(a, x, y), c.flags);
    }
    // Only the root lies under this point, well away from its edges, so the flags of the last case
    // must be cleared.
    Move(300, 200);
    EXPECT_EQ(window->GetHitFlags(), 0);
    EXPECT_EQ(window->GetCursorShape(), Qt::ArrowCursor);
}

TEST_F(PanelWndDesign, ArrowsNudgeByTheEdgeUnderThePointer)
{
    Click(40, 50);
    const SPanelRect f = RectOf(a);
    // On the right edge: Right widens by one pixel and moves nothing.
    Move(f.right - 2, f.top + 30);
    Key(Qt::Key_Right);
    EXPECT_EQ(RectOf(a).left, f.left);
    EXPECT_EQ(RectOf(a).right, f.right + 1);
    EXPECT_EQ(Steps(), std::vector<std::string>{"Drag-Size Widget(s)"});
    // Inside: the arrows move.
    Move(f.left + 20, f.top + 30);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(RectOf(a).left, f.left - 1);
    EXPECT_EQ(RectOf(a).top, f.top + 1);
    // Every key press is a step of its own: one sizing and two moves, not merged.
    EXPECT_EQ(Steps().size(), 3u);
    // Nothing selected: nothing moves and no step.
    panel->ClearSelection();
    Key(Qt::Key_Left);
    EXPECT_EQ(Steps().size(), 3u);
}

TEST_F(PanelWndDesign, ThePointerFollowsALeftOrTopEdgeItNudges)
{
    Click(40, 50);
    struct SCase {
        const char* what;
        int dx, dy; // the pointer on a's frame, from its left/top (negative: from its right/bottom)
        int key;
        QPoint moved; // how far the pointer goes
    };
    // In the corner case both edges are under the pointer, but Up moves only the top one, so the
    // pointer goes up and not sideways.
    const SCase cases[] = {
        {"left edge, Left", 3, 30, Qt::Key_Left, {-1, 0}},
        {"left edge, Right", 3, 30, Qt::Key_Right, {1, 0}},
        {"top edge, Up", 20, 2, Qt::Key_Up, {0, -1}},
        {"top edge, Down", 20, 2, Qt::Key_Down, {0, 1}},
        {"left and top, Up", 3, 3, Qt::Key_Up, {0, -1}},
        {"right edge, Right: the edge moves away from the pointer", -2, 30, Qt::Key_Right, {0, 0}},
        {"bottom edge, Down", 20, -2, Qt::Key_Down, {0, 0}},
        {"inside, Left: the widget moves, the pointer stays", 20, 30, Qt::Key_Left, {0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, because the nudges add up and a is not put back in between.
        const SPanelRect f = RectOf(a);
        const int x = c.dx >= 0 ? f.left + c.dx : f.right + c.dx;
        const int y = c.dy >= 0 ? f.top + c.dy : f.bottom + c.dy;
        // The system cursor is what the test measures, while the event sent below is what sets the
        // hit flags; both must be at the same point.
        QCursor::setPos(Port()->mapToGlobal(QPoint(x, y)));
        Move(x, y);
        const int flags = window->GetHitFlags();
        const QPoint before = QCursor::pos();
        Key(c.key);
        EXPECT_NE(RectOf(a), f) << "the nudge changed nothing";
        EXPECT_EQ(QCursor::pos() - before, c.moved);
        // A pointer that followed is still on the edge it moves, so the next arrow moves it again.
        if (!c.moved.isNull()) {
            const QPoint at = Port()->mapFromGlobal(QCursor::pos());
            // In the first case the left edge is at 20 and the pointer at 23. Left takes them to
            // 19 and 22, so the pointer is still 3 pixels from the edge and the flags are
            // unchanged.
            EXPECT_EQ(window->DesignHitTest(a, at.x(), at.y()), flags);
        }
    }
}

TEST_F(PanelWndDesign, APendingTypeIsInsertedSnappedSelectedAsOneStep)
{
    window->SetSnap(true);
    window->SetSnapGrid(10, 10);
    // The type is good for one click: afterwards the pending type is back at -1, and another
    // insertion has to set it again.
    window->SetPendingType(kWidgetSlider);
    const int before = Root()->GetChildCount();
    Click(263, 147);
    ASSERT_EQ(Root()->GetChildCount(), before + 1);
    // Child 0 is the topmost one, so a new widget is found at the front of the list and not at its
    // end.
    CWidget* made = Root()->GetChild(0);
    EXPECT_EQ(made->GetCtl()->GetType(), kWidgetSlider) << "the new widget is on top";
    EXPECT_EQ(RectOf(made).left, 260);
    EXPECT_EQ(RectOf(made).top, 140);
    int w = 0, h = 0;
    CWidgetCtlFactory::Lookup(kWidgetSlider)->GetDefaultSize(w, h);
    EXPECT_EQ(RectOf(made).Width(), w);
    EXPECT_EQ(RectOf(made).Height(), h);
    EXPECT_STREQ(made->GetCtl()->GetText(), CWidgetCtlFactory::Lookup(kWidgetSlider)->GetTypeName());
    EXPECT_EQ(Selected(), std::vector<CWidget*>{made});
    EXPECT_EQ(Steps(), std::vector<std::string>{"Insert new Widget"});
    EXPECT_EQ(window->GetPendingType(), -1);
    EXPECT_TRUE(panel->IsModified());
    window->DesignCommand(CPanelWnd::kCmdUndo);
    EXPECT_EQ(Root()->GetChildCount(), before);
}

TEST_F(PanelWndDesign, AnInsertedWidgetTakesItsClustersAddressing)
{
    auto* strip = static_cast<CWCluster*>(Add(kWidgetCluster, 240, 100, 100, 120));
    // Add has made the cluster port-addressed like any other widget, so the track is set
    // afterwards to give it addressing that differs from the root's.
    strip->SetTrackNumber(3);
    window->SetPendingType(kWidgetKnob);
    // Inside the cluster, which covers 240 to 340 across and 100 to 220 down, so the cluster and
    // not the root becomes the parent.
    Click(250, 150);
    CWidget* made = panel->GetFirstSelected();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), strip);
    EXPECT_TRUE(made->IsTrackAssigned());
    EXPECT_EQ(made->GetTrackNumber(), 3);
    window->SetPendingType(kWidgetButton);
    // Below the three widgets and left of the cluster: only the root is here, and its port
    // addressing must be taken over, not the track of the insertion before.
    Click(30, 200);
    made = panel->GetFirstSelected();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), Root());
    EXPECT_TRUE(made->IsPortAddressed());
    EXPECT_EQ(made->GetOutputPort(), Root()->GetOutputPort());
}

TEST_F(PanelWndDesign, TheContextMenuListsItsEntriesAndRunsTheChosenOne)
{
    std::vector<std::string> texts;
    int answer = CPanelWnd::kCmdForeColor;
    // The hook gets the finished menu and returns the command to run. It captures answer by
    // reference, so assigning a new value later in the test changes what the next menu chooses.
    window->onContextMenu = [&](QMenu& menu) {
        for (QAction* action : menu.actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return answer;
    };
    const uint32_t before = a->GetCtl()->GetForeColor();
    Press(40, 50, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Selected(), std::vector<CWidget*>{a}) << "the right press selects";
    Release(40, 50, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(texts, (std::vector<std::string>{"&Properties...", "-", "&Group", "&Radio Group", "-", "Bring to &Top",
                                               "Send to Botto&m", "-", "Foreground &Bitmap...", "Foreground &Color...",
                                               "Background B&itmap...", "Background C&olor..."}));
    // The dialog must start from the widget's present colour, which is why the colour was read
    // before the menu opened.
    EXPECT_EQ(dialogs.initials, std::vector<uint32_t>{before});
    EXPECT_EQ(a->GetCtl()->GetForeColor(), dialogs.color);
    EXPECT_EQ(Steps(), std::vector<std::string>{"Set Foreground Color"});
    const uint32_t id = a->GetId();
    window->DesignCommand(CPanelWnd::kCmdUndo);
    // The pointer is fetched again by identifier, since the widget found after an undo need not be
    // the same object.
    a = panel->FindWidgetById(id);
    EXPECT_EQ(a->GetCtl()->GetForeColor(), before);
    // Properties opens the dialog for the widget under the menu's point; a double click too.
    answer = CPanelWnd::kCmdProperties;
    Press(120, 50, Qt::NoModifier, Qt::RightButton);
    Release(120, 50, Qt::NoModifier, Qt::RightButton);
    // The double click is sent without a first click, so c need not be selected beforehand for its
    // dialog to open.
    SendMouse(Port(), QEvent::MouseButtonDblClick, {200, 40}, Qt::LeftButton, Qt::LeftButton);
    Release(200, 40);
    EXPECT_EQ(dialogs.edited, (std::vector<CWidget*>{b, c}));
}

TEST_F(PanelWndDesign, EditCommandsActOnTheSelectionAndUndoBeepsWhenEmpty)
{
    const int beeps = setup.metrics.beeps;
    // An empty history makes the command return false with exactly one beep.
    EXPECT_FALSE(window->DesignCommand(CPanelWnd::kCmdUndo));
    EXPECT_EQ(setup.metrics.beeps, beeps + 1);
    EXPECT_FALSE(window->IsDesignCommandEnabled(CPanelWnd::kCmdDelete));
    Click(40, 50);
    Click(120, 50, Qt::ShiftModifier);
    const int before = Root()->GetChildCount();
    // Both widgets go in a single step, so the one undo below must bring back two children.
    EXPECT_TRUE(window->DesignCommand(CPanelWnd::kCmdDelete));
    EXPECT_EQ(Root()->GetChildCount(), before - 2);
    EXPECT_TRUE(window->DesignCommand(CPanelWnd::kCmdUndo));
    EXPECT_EQ(Root()->GetChildCount(), before);
    EXPECT_EQ(panel->GetSelectedCount(), 2) << "the deleted come back selected";
    // The text is made from the step's name, and the tab sets off the shortcut, which Qt menus
    // show in a column of its own.
    EXPECT_EQ(window->GetUndoHistory().GetRedoMenuText(), "&Redo Delete Widget(s)\tCtrl+A");
}
