// Controls played with real mouse events through the test host, routed as the panel window's
// use mode routes them: sliders stepped one pixel at a time, hover previews, spring return,
// Shift against the group, buttons flipping between their ends, inactive widgets beeping, and
// sliders and knobs showing the value their KSP program gave them.
#include "PanelDrawingFixture.h"

#include <QCursor>

namespace {

// The tests build widgets on the fixture's panel, show it, and send moves, presses and releases at
// pixels worked out from the controls' own geometry. They then read the widget's value, the
// slider's pending value, the widget holding the capture, and the window's list of pointer
// put-backs. Ranges, groups and active states are set before Show. The second fixture swaps in a
// panel whose host answers every program run with 100, to check that value and picture follow the
// program and not the mouse.
class PanelMouse : public PanelDrawing {
protected:
    // An upright slider with a rail of 100 pixels and no value strip.
    CWidget* AddSlider(int x, int min, int max, int initial = 0, int spring = 0)
    {
        // The value strip is switched off before the final size is set, so that a height of 116
        // leaves a rail of exactly 100. The tests' expected values rest on that length: with a
        // range of 0 to 127, 50 pixels up is 63.5, rounded to 64.
        CWidget* w = Add(kWidgetSlider, x, 10, 1, 1);
        w->GetCtl()->SetShowValue(false);
        w->SetRect(x, 10, 32, 116);
        w->GetCtl()->SetRange(min, max, initial, spring);
        EXPECT_EQ(Slider(w)->GetRailRect().Height(), 100);
        return w;
    }
    // The cast is unchecked, so pass only widgets added as kWidgetSlider.
    static CDrawnSlider* Slider(CWidget* w) { return static_cast<CDrawnSlider*>(w->GetCtl()); }
    static int CentreX(CWidget* w) { return w->GetCtl()->GetBodyRect().left + w->GetCtl()->GetBodyRect().Width() / 2; }
};

} // namespace

TEST_F(PanelMouse, DraggingOnePixelAtATimeStepsWhileTheThumbStaysThenFollowsThePixels)
{
    struct SCase {
        const char* what;
        int max;
        std::vector<int> values;  // after each one-pixel move up
        std::vector<bool> putBack; // whether the pointer went back to the thumb's pixel
    };
    // With 1000 values a pixel is worth 10. 1 to 4 still round to the thumb's pixel, so the
    // pointer is put back and the value steps by one; 5 would move the thumb, so the next pixel's
    // own value, 10, is taken. With 127 values a pixel is worth 1.27, so the moves give 1.27,
    // 2.54, 3.81, 5.08, 6.35 and 7.62, rounded to 1, 3, 4, 5, 6 and 8.
    const SCase cases[] = {
        {"1000 values on 100 pixels: steps on the pixel, then the pixel's value", 1000,
         {1, 2, 3, 4, 10, 11, 12, 13, 14, 20},
         {true, true, true, true, false, true, true, true, true, false}},
        {"127 values: every step moves the thumb, so the pixels decide", 127,
         {1, 3, 4, 5, 6, 8},
         {false, false, false, false, false, false}},
    };
    for (const SCase& c : cases) {
        // The cases share one panel, so the previous slider is removed and the root is given its
        // size again first.
        panel->RemoveAll();
        Root()->SetRect(0, 0, 400, 300);
        CWidget* w = AddSlider(20, 0, c.max);
        Show();
        const int x = CentreX(w);
        int y = Slider(w)->GetRailRect().bottom;
        Move(x, y);
        Press(x, y);
        EXPECT_EQ(w->GetValue(), 0) << c.what;
        for (size_t i = 0; i < c.values.size(); ++i) {
            // Cleared before each move, so that an entry in the list can only come from this move.
            window->warps.clear();
            // y is the pixel the pointer rests on. After a put-back it stays the same and the next
            // move starts from it again; otherwise it follows the pointer up by one.
            Move(x, y - 1, Qt::LeftButton);
            EXPECT_EQ(w->GetValue(), c.values[i]) << c.what << ", move " << i;
            EXPECT_EQ(!window->warps.empty(), c.putBack[i]) << c.what << ", move " << i;
            if (!window->warps.empty()) {
                EXPECT_EQ(window->warps.back(), QPoint(x, y)) << "back onto the thumb's pixel";
                EXPECT_EQ(Slider(w)->ValueToPixel(w->GetValue()), y);
            } else {
                y -= 1;
            }
        }
        Release(x, y);
    }
}

TEST_F(PanelMouse, HoveringOnlyPreviewsTheValuePlusOrMinusOne)
{
    CWidget* w = AddSlider(20, 0, 1000);
    w->SetValue(500, 1, nullptr, 0);
    Show();
    const int x = CentreX(w), y = Slider(w)->ValueToPixel(500);
    Move(x, y);
    EXPECT_EQ(window->Canvas().GetCaptureWidget(), w) << "hovering takes the capture";
    EXPECT_EQ(Slider(w)->GetPendingValue(), 500);
    for (int i = 0; i < 6; ++i) {
        // The pattern is up, up, down, twice. The second up still gives 501, not 502, so the
        // preview is taken from the widget's value and does not add up.
        const bool up = i % 3 != 2;
        Move(x, up ? y - 1 : y + 1); // the pointer is put back each time
        EXPECT_EQ(Slider(w)->GetPendingValue(), up ? 501 : 499) << i;
        EXPECT_EQ(w->GetValue(), 500) << "only a preview";
    }
    // Leaving the body ends the preview.
    Move(x + 40, y);
    // 40 pixels beside the centre is outside a slider 32 wide, so the capture is given back.
    EXPECT_EQ(window->Canvas().GetCaptureWidget(), nullptr);
    // A press while previewing takes the previewed value.
    Move(x, y);
    Move(x, y - 1);
    Press(x, y);
    // The press lands on the pixel of 500, yet the value becomes the 501 shown by the preview,
    // which is how a single step can be set with a click.
    EXPECT_EQ(w->GetValue(), 501);
    // Drops the put-backs of the hovering, so that the one counted below belongs to the release.
    window->warps.clear();
    Release(x, y);
    ASSERT_EQ(window->warps.size(), 1u);
    EXPECT_EQ(window->warps[0], QPoint(Slider(w)->GetRailRect().right - 1, y)) << "released onto the rail";
}

TEST_F(PanelMouse, ASpringLoadedSliderOrKnobReleasedOutsideItsBodyReturnsToItsInitialValue)
{
    CWidget* slider = AddSlider(20, 0, 127, 10, 1);
    CWidget* knob = Add(kWidgetKnob, 100, 20, 60, 70);
    knob->GetCtl()->SetRange(0, 127, 64, 1);
    Show();
    const int x = CentreX(slider), top = Slider(slider)->GetRailRect().top;
    Move(x, top + 5);
    Press(x, top + 5);
    // The drag to the top of the rail sets 127, far from the initial 10, so the return on release
    // can be seen.
    Move(x, top, Qt::LeftButton);
    EXPECT_EQ(slider->GetValue(), 127);
    Move(x + 200, top + 200, Qt::LeftButton);
    Release(x + 200, top + 200);
    EXPECT_EQ(slider->GetValue(), 10);
    EXPECT_EQ(window->Canvas().GetCaptureWidget(), nullptr);

    const QPoint c = static_cast<CDrawnKnob*>(knob->GetCtl())->Centre();
    Move(c.x() - 20, c.y());
    Press(c.x() - 20, c.y());
    // The values fit a sweep of 270 degrees from the lower left: pointing left is 45/270 of 127,
    // about 21.2, and pointing up is half of it, 63.5, which becomes 63 here while the slider
    // turns 63.5 into 64.
    EXPECT_EQ(knob->GetValue(), 21);
    Move(c.x(), c.y() - 20, Qt::LeftButton);
    EXPECT_EQ(knob->GetValue(), 63);
    // No move goes before this release; its own position is already outside the body. The initial
    // value of 64 differs from the 63 just reached, so the return is told apart from merely
    // keeping the value.
    Release(c.x() + 150, c.y() + 150);
    EXPECT_EQ(knob->GetValue(), 64);
}

TEST_F(PanelMouse, AShiftPressMovesTheWidgetAloneAPlainPressItsWholeGroup)
{
    CWidget* a = AddSlider(20, 0, 127);
    CWidget* b = AddSlider(70, 0, 127);
    CWidget* k = Add(kWidgetKnob, 150, 20, 60, 70);
    // Joining both others to the first slider makes one group of three.
    a->JoinGroup(b, 0);
    a->JoinGroup(k, 0);
    Show();
    const int x = CentreX(a), bottom = Slider(a)->GetRailRect().bottom;
    Move(x, bottom - 50);
    Press(x, bottom - 50, Qt::ShiftModifier);
    Release(x, bottom - 50, Qt::ShiftModifier);
    EXPECT_EQ(a->GetValue(), 64);
    EXPECT_EQ(b->GetValue(), 0);
    EXPECT_EQ(k->GetValue(), 0);
    // Without a preview first, Shift travels with the press too.
    Move(x + 200, bottom); // away: ends the preview
    // 25 pixels above the bottom is 31.75, rounded to 32. No move onto the slider comes first, so
    // the modifier has to be taken from the press itself.
    Press(x, bottom - 25, Qt::ShiftModifier);
    Release(x, bottom - 25, Qt::ShiftModifier);
    EXPECT_EQ(a->GetValue(), 32);
    EXPECT_EQ(b->GetValue(), 0);
    Move(x, bottom - 100);
    Press(x, bottom - 100);
    Release(x, bottom - 100);
    // The plain press at the top of the rail brings all three to 127, although the first stood at
    // 32 and the others at 0.
    EXPECT_EQ(a->GetValue(), 127);
    EXPECT_EQ(b->GetValue(), 127);
    EXPECT_EQ(k->GetValue(), 127);
}

TEST_F(PanelMouse, AButtonPressFlipsBetweenTheEndsOfTheWidgetsRangeOrWithShiftTheControls)
{
    CWidget* button = Add(kWidgetButton, 20, 20, 32, 48);
    Show();
    const SPanelRect& body = button->GetCtl()->GetBodyRect();
    const int x = body.left + 5, y = body.top + 5;
    button->SetValue(64, 1, nullptr, 0);
    // A press goes to the maximum if the value equals the minimum, and to the minimum from
    // anywhere else. Shift only changes whose ends count: 20 is the widget's minimum and goes to
    // 100 without Shift, but it is not the control's minimum of 0, so with Shift it goes to 0.
    struct SCase {
        const char* what;
        int widgetMin, widgetMax;
        int before;
        bool shift;
        int after;
    };
    // A group range edit is what gives a widget a range other than its control's (0..127).
    const SCase cases[] = {
        {"64 goes to the lower end", 0, 127, 64, false, 0},
        {"the lower end goes to the upper end", 0, 127, 0, false, 127},
        {"the widget's range, no Shift", 20, 100, 20, false, 100},
        {"the widget's range, no Shift, away from its low end", 20, 100, 64, false, 20},
        {"Shift: against the control's minimum", 20, 100, 20, true, 0},
        {"Shift: the control's minimum goes to its maximum", 20, 100, 0, true, 127},
    };
    for (const SCase& c : cases) {
        // These change the widget's range alone; the control keeps 0 to 127. In the last case 0 is
        // set although the widget's range starts at 20, and it has to stay 0: from 20 the Shift
        // press would give 0, not 127.
        button->SetMin(c.widgetMin);
        button->SetMax(c.widgetMax);
        button->SetValue(c.before, 1, nullptr, 1);
        Press(x, y, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        Release(x, y, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(button->GetValue(), c.after) << c.what;
    }
}

TEST_F(PanelMouse, ASpringLoadedButtonIsHighWhileHeldEvenWhenReleasedOutside)
{
    CWidget* button = Add(kWidgetButton, 20, 20, 32, 48);
    button->GetCtl()->SetRange(0, 127, 0, 1);
    Show();
    const SPanelRect& body = button->GetCtl()->GetBodyRect();
    Press(body.left + 5, body.top + 5);
    EXPECT_EQ(button->GetValue(), 127);
    Release(body.left + 5, body.top + 5);
    EXPECT_EQ(button->GetValue(), 0);
    Press(body.left + 5, body.top + 5);
    // The button ends at 52 across and 68 down, so this point is well outside when the mouse is
    // released.
    Move(300, 250, Qt::LeftButton);
    Release(300, 250);
    EXPECT_EQ(button->GetValue(), 0) << "released outside: not left stuck down";
}

TEST_F(PanelMouse, AnInactiveWidgetBeepsAtAPressAndKeepsItsValue)
{
    CWidget* slider = AddSlider(20, 0, 127);
    CWidget* button = Add(kWidgetButton, 100, 20, 32, 48);
    slider->GetCtl()->SetActive(false);
    button->GetCtl()->SetActive(false);
    Show();
    // The test compares with the count so far, so earlier beeps do not matter. Two presses and two
    // releases must add exactly two: only the press beeps.
    const int beeps = setup.metrics.beeps;
    // Row 40 lies well above the rail's bottom, so an active slider would take a value other than
    // 0 here.
    Press(CentreX(slider), 40);
    Release(CentreX(slider), 40);
    Press(110, 30);
    Release(110, 30);
    EXPECT_EQ(setup.metrics.beeps, beeps + 2);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(button->GetValue(), 0);
    Move(CentreX(slider), 40);
    EXPECT_EQ(window->Canvas().GetCaptureWidget(), nullptr) << "no preview either";
}

namespace {

// Widgets whose KSP Program action always leaves 100 in the widget's variable.
class PanelMouseProgram : public PanelMouse {
protected:
    // Stands in for the program interpreter: it ignores the program's text, counts the runs and
    // hands back 100. The run is counted even when the caller passes no place for the value.
    struct CProgramHost : CPanelHostDefaults {
        int RunProgram(const char*, char*, int, const char*, int32_t* value) override
        {
            ++runs;
            if (value)
                *value = 100;
            return 1;
        }
        int runs = 0;
    };
    PanelMouseProgram()
    {
        // Replaces the fixture's panel, as the host is given at construction. The new root then
        // needs its size, and its active state is refreshed after the port is marked as addressed;
        // an inactive widget would only beep at a press.
        panel = std::make_unique<CPanel>(&programHost, nullptr);
        Root()->SetRect(0, 0, 400, 300);
        Root()->SetPortAddressed(true);
        Root()->RefreshActive();
    }
    ~PanelMouseProgram() override
    {
        // programHost is a member of this class and is destroyed before the base fixture's
        // members. Window and panel must therefore go here, while the host that the panel was
        // given still exists.
        window.reset();
        panel.reset();
    }
    static void GiveProgram(CWidget* w, const char* variable)
    {
        // The value text names the variable that the tests look up later with FindVariable.
        w->SetValueText(variable);
        w->GetFirstAction().Set(kActKsp, nullptr, "(= v 100)", nullptr, 0, 0);
    }
    // What the window shows is what painting the whole panel afresh shows.
    void ExpectPictureUpToDate(const char* what)
    {
        // The copy keeps the picture as the mouse events left it; Repaint then draws the window's
        // picture anew, and any difference means that an update was missed.
        const QImage shown = window->Picture().copy();
        window->Repaint();
        EXPECT_TRUE(window->Picture() == shown) << what << ": the picture lags behind the widgets' values";
    }

    CProgramHost programHost;
};

} // namespace

TEST_F(PanelMouseProgram, ASliderOrKnobShowsTheValueItsProgramLeftWhileDraggedAndAfter)
{
    CWidget* slider = AddSlider(20, 0, 127);
    GiveProgram(slider, "s");
    CWidget* knob = Add(kWidgetKnob, 100, 20, 60, 70);
    knob->GetCtl()->SetRange(0, 127, 0, 0);
    GiveProgram(knob, "k");
    Show();
    const int x = CentreX(slider), bottom = Slider(slider)->GetRailRect().bottom;
    const QPoint c = static_cast<CDrawnKnob*>(knob->GetCtl())->Centre();
    struct SCase {
        const char* what;
        CWidget* widget;
        std::vector<QPoint> gesture;  // pressed at the first point, dragged through the others
    };
    const SCase cases[] = {
        {"slider", slider, {{x, bottom - 20}, {x, bottom - 30}, {x, bottom - 45}, {x, bottom - 10}}},
        {"knob", knob, {{c.x() - 20, c.y()}, {c.x(), c.y() - 20}, {c.x() + 20, c.y() - 5}}},
    };
    for (const SCase& g : cases) {
        SCOPED_TRACE(g.what);
        const int runs = programHost.runs;
        // A click, then a drag: each value the mouse gives runs the program once, and the widget
        // shows 100 at once, the variable holding it too.
        for (const bool drag : {false, true}) {
            // Taken before the hovering move, so the check after the press also shows that
            // hovering alone runs no program.
            const int before = programHost.runs;
            Move(g.gesture[0].x(), g.gesture[0].y());
            Press(g.gesture[0].x(), g.gesture[0].y());
            EXPECT_EQ(programHost.runs, before + 1);
            EXPECT_EQ(g.widget->GetValue(), 100);
            // The click pass has drag false and skips this loop. In the drag pass move i is run
            // number 1 + i, the press being the first.
            for (size_t i = 1; drag && i < g.gesture.size(); ++i) {
                Move(g.gesture[i].x(), g.gesture[i].y(), Qt::LeftButton);
                EXPECT_EQ(programHost.runs, before + 1 + int(i)) << "move " << i;
                EXPECT_EQ(g.widget->GetValue(), 100) << "move " << i;
                ExpectPictureUpToDate("held");
            }
            const QPoint last = drag ? g.gesture.back() : g.gesture[0];
            Release(last.x(), last.y());
            Move(350, 280);  // away: the hover preview ends
            EXPECT_EQ(g.widget->GetValue(), 100);
            EXPECT_EQ(panel->FindVariable(g.widget == slider ? "s" : "k")->GetValue(), 100);
            ExpectPictureUpToDate(drag ? "dragged" : "clicked");
        }
        // One run for the click, then one for each point of the drag including its press: 1 + 4 =
        // 5 for the slider, 1 + 3 = 4 for the knob. Releases, hovering and the 100 written back
        // must add none.
        EXPECT_EQ(programHost.runs, runs + 1 + int(g.gesture.size())) << "no run of its own making";
    }
    window->SavePicture("mouse-program-value");
}
