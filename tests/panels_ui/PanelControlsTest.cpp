// The drawing controls: their geometry and value mappings as tables, and picture probes of what
// they draw (the thumb's centre line, the pointer's tip, the LED's fill and glint, the meter's lit
// length, the hatch, the shadow's dots, the wallpaper behind nested clusters).
#include "PanelDrawingFixture.h"

#include "panels/model/Variable.h"
#include "panels/ui/PanelBitmapDraw.h"

#include <QFontMetrics>

namespace {

// A picture of one colour, with a key colour in the top-left pixel when asked.
CSharedBitmap Solid(int w, int h, QRgb colour)
{
    // This format has no alpha, so 0xFFFF0000 and 0xFF0000 both give the same red.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    CSharedBitmap bitmap;
    bitmap.SetDib(PanelDibFromImage(image));
    return bitmap;
}

// Written without alpha bits, as the pixel probes below compare plain 24-bit colours.
constexpr QRgb kBlack = 0x000000, kWhite = 0xFFFFFF;

} // namespace

TEST_F(PanelDrawing, TheDrawingFactoriesMakeDrawingControlsWithTheKindsBuiltInPictures)
{
    // The fixture has the drawing factories registered, so the general lookup must find the same
    // object as the direct call.
    EXPECT_EQ(CWidgetCtlFactory::Lookup(kWidgetSlider), GetDrawingFactory(kWidgetSlider));
    CWidget* slider = Add(kWidgetSlider, 10, 10, 32, 144);
    ASSERT_NE(dynamic_cast<CDrawnSlider*>(slider->GetCtl()), nullptr);
    // Comparing identities rather than pixels proves that the control shares the built-in picture
    // and holds no copy of it.
    EXPECT_EQ(slider->GetCtl()->GetForeIdentity(), GetPanelPicture(kPictureSliderFore).GetImp());
    EXPECT_TRUE(slider->GetCtl()->HasForeBitmap());
    EXPECT_TRUE(Root()->GetCtl()->HasBackBitmap()) << "the root shows the wallpaper";
    CWidget* knob = Add(kWidgetKnob, 50, 10, 32, 48);
    EXPECT_EQ(knob->GetCtl()->GetBackIdentity(), GetPanelPicture(kPictureKnobBack).GetImp());
    // A clone is a drawing control too, sharing the pictures.
    std::unique_ptr<CWidget> copy(knob->Clone(nullptr));
    ASSERT_NE(dynamic_cast<CDrawnKnob*>(copy->GetCtl()), nullptr);
    EXPECT_EQ(copy->GetCtl()->GetForeIdentity(), knob->GetCtl()->GetForeIdentity());
    // The insert commands' pictures.
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(GetFactoryToolbarPicture(GetDrawingFactory(type)).size(), QSize(16, 15)) << type;
}

// A plain TEST, because the PanelDrawing fixture has a live panel of its own, and the pictures
// could then never be seen empty.
TEST(PanelPictures, BuiltInPicturesComeWithTheFirstLivePanelGoAfterTheLastAndAreNeverSaved)
{
    CPanelDrawingSetup setup;
    CPanelHostDefaults host;
    EXPECT_TRUE(GetPanelPicture(kPictureWallpaper).IsEmpty());
    {
        CPanel first(&host, nullptr);
        {
            // The second panel dies at once while the first still lives. The pictures must survive
            // that, so they hang on the last live panel and not on whichever panel goes first.
            CPanel second(&host, nullptr);
        }
        for (int i = 0; i < kPanelPictureCount; ++i) {
            EXPECT_FALSE(GetPanelPicture(i).IsEmpty()) << PanelPictureName(i);
            EXPECT_FALSE(CSharedBitmap::IsSavable(GetPanelPicture(i).GetImp())) << PanelPictureName(i);
        }
    }
    for (int i = 0; i < kPanelPictureCount; ++i)
        EXPECT_TRUE(GetPanelPicture(i).IsEmpty()) << PanelPictureName(i);
}

TEST(PanelMulDiv, RoundsToNearestWithHalvesAwayFromZeroAndAnswersMinusOneForZero)
{
    struct SCase {
        int32_t a, b, c, result;
    };
    // 64 * 100 / 127 is 50.39 and gives 50; 1 / 2 is a half and gives 1; 3 / -2 is -1.5 and gives
    // -2. The INT32_MAX row needs a product wider than 32 bits, and a zero divisor answers -1
    // without dividing.
    for (SCase s : {SCase{64, 100, 127, 50}, {127, 100, 127, 100}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, -2, -2},
                    {-64, 100, -127, 50}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {5, 7, 0, -1}})
        EXPECT_EQ(PanelMulDiv(s.a, s.b, s.c), s.result) << s.a << "*" << s.b << "/" << s.c;
}

TEST_F(PanelDrawing, SliderThumbThicknessFollowsTheBodyAndThePicture)
{
    struct SCase {
        const char* what;
        int w, h;
        bool bitmaps;
        int thickness;
    };
    // The body is the rectangle less one pixel on each side, so 32 gives 30. In colours the thumb
    // is 13 thick, but at most one less than the body's length: 10 gives 9, 8 gives 7. With the
    // picture the cap scales with the body's width and is truncated: 13 * 30 / 28 is 13, 13 * 58 /
    // 28 is 26.
    const SCase cases[] = {
        {"upright, in colours", 32, 144, false, 13},
        {"lying, body 10 wide", 12, 8, false, 9},
        {"upright, body 8 high", 8, 10, false, 7},
        {"upright, the 28 x 13 cap scaled to a body 30 wide", 32, 144, true, 13 * 30 / 28},
        {"upright, the cap on a body 58 wide", 60, 144, true, 13 * 58 / 28},
    };
    for (const SCase& c : cases) {
        panel->SetShowsBitmaps(c.bitmaps);
        CWidget* w = Add(kWidgetSlider, 10, 10, 1, 1);
        // The value is hidden before the real rectangle is set, so the layout leaves no strip for
        // it and the body has the size the table counts on.
        w->GetCtl()->SetShowValue(false);
        w->SetRect(10, 10, c.w, c.h);
        EXPECT_EQ(static_cast<CDrawnSlider*>(w->GetCtl())->GetThumbThickness(), c.thickness) << c.what;
    }
}

TEST_F(PanelDrawing, SliderValuesMapToRailPixelsWithTheMinimumAtTheBottomOrLeft)
{
    panel->SetShowsBitmaps(false);
    // Bodies 114 long with a thumb 13 thick leave rails of 100 pixels.
    CWidget* upright = Add(kWidgetSlider, 10, 10, 1, 1);
    upright->GetCtl()->SetShowValue(false);
    upright->SetRect(10, 10, 32, 116);
    CWidget* lying = Add(kWidgetSlider, 60, 10, 1, 1);
    lying->GetCtl()->SetShowValue(false);
    lying->SetRect(60, 10, 116, 32);
    auto* up = static_cast<CDrawnSlider*>(upright->GetCtl());
    auto* side = static_cast<CDrawnSlider*>(lying->GetCtl());
    // The offsets in the table are pixels on a rail of exactly 100, so a different length would
    // make the rows below meaningless; hence an assertion that stops the test.
    ASSERT_EQ(up->GetRailRect().Height(), 100);
    ASSERT_EQ(side->GetRailRect().Width(), 100);
    const int bottom = up->GetRailRect().bottom, left = side->GetRailRect().left;
    struct SCase {
        int min, max, value;
        int offset; // pixels from the bottom or the left end
    };
    // An offset is the distance from the minimum times 100 over the range, rounded: 64 of 127 is
    // 50.4 and gives 50, 1 is 0.8 and gives 1. In a reversed range the distance counts down from
    // 127, so 63 lies 64 steps up and also gives 50.
    const SCase cases[] = {
        {0, 127, 0, 0},   {0, 127, 127, 100}, {0, 127, 64, 50},  {0, 127, 1, 1},
        {127, 0, 127, 0}, {127, 0, 0, 100},   {127, 0, 63, 50},  {-50, 50, 0, 50},
        {5, 5, 5, 0}, // equal ends count as a range of 1: on the rail, not a pixel off it
    };
    for (const SCase& c : cases) {
        upright->GetCtl()->SetRange(c.min, c.max, c.min, 0);
        lying->GetCtl()->SetRange(c.min, c.max, c.min, 0);
        EXPECT_EQ(up->ValueToPixel(c.value), bottom - c.offset) << c.min << ".." << c.max << " at " << c.value;
        EXPECT_EQ(side->ValueToPixel(c.value), left + c.offset) << c.min << ".." << c.max << " at " << c.value;
    }
    // And back: each pixel of the rail gives the value that maps nearest to it.
    upright->GetCtl()->SetRange(0, 127, 0, 0);
    for (int offset = 0; offset <= 100; ++offset) {
        const int v = up->PixelToValue(bottom - offset);
        // The trip to a value and back rounds twice, so one pixel of difference is allowed.
        EXPECT_LE(std::abs(up->ValueToPixel(v) - (bottom - offset)), 1) << offset;
    }
    // 50 * 127 / 100 is 63.5, the one halfway case probed here.
    EXPECT_EQ(up->PixelToValue(bottom - 50), 64) << "63.5 rounds away from zero";
    upright->GetCtl()->SetRange(127, 0, 127, 0);
    // With the range reversed the bottom still stands for the minimum end, which is now 127.
    EXPECT_EQ(up->PixelToValue(bottom), 127);
    EXPECT_EQ(up->PixelToValue(bottom - 100), 0);
}

TEST_F(PanelDrawing, TheThumbsCentreLineSitsAtTheMappedPixelAndAnInactiveOneAtTheLowEnd)
{
    panel->SetShowsBitmaps(false);
    CWidget* upright = Add(kWidgetSlider, 10, 10, 32, 150);
    CWidget* lying = Add(kWidgetSlider, 60, 10, 150, 40);
    CWidget* resting = Add(kWidgetSlider, 230, 10, 32, 150);
    CWidget* flat = Add(kWidgetSlider, 60, 80, 150, 40);
    for (CWidget* w : {upright, lying, resting})
        w->GetCtl()->SetRange(0, 127, 0, 0);
    flat->GetCtl()->SetRange(9, 9, 9, 0);
    upright->SetValue(100, 1, nullptr, 0);
    lying->SetValue(30, 1, nullptr, 0);
    resting->SetValue(100, 1, nullptr, 0);
    // The value stays 100 while the control is inactive, so a thumb found at the low end below
    // comes from the inactive state and not from the value.
    resting->GetCtl()->SetActive(false);
    Show();
    const QRgb green = Rgb(upright->GetCtl()->GetForeColor());
    auto probeUpright = [&](CWidget* w, int value) {
        auto* s = static_cast<CDrawnSlider*>(w->GetCtl());
        const SPanelRect& b = s->GetBodyRect();
        const int x = b.left + b.Width() / 2, y = s->ValueToPixel(value);
        EXPECT_EQ(Pixel(x, y), green) << "centre line";
        // Pixels two rows away must differ, which tells a thin line from a thumb filled with the
        // same green.
        EXPECT_NE(Pixel(x, y - 2), green);
        EXPECT_NE(Pixel(x, y + 2), green);
    };
    probeUpright(upright, 100);
    {
        auto* s = static_cast<CDrawnSlider*>(lying->GetCtl());
        const SPanelRect& b = s->GetBodyRect();
        const int x = s->ValueToPixel(30), y = b.top + b.Height() / 2;
        EXPECT_EQ(Pixel(x, y), green);
        EXPECT_NE(Pixel(x - 2, y), green);
    }
    {
        // Inactive: at the low end, hatched (probe where the hatch leaves the pixel alone).
        auto* s = static_cast<CDrawnSlider*>(resting->GetCtl());
        const SPanelRect& b = s->GetBodyRect();
        const int y = s->ValueToPixel(0);
        int x = b.left + b.Width() / 2;
        // The hatch blackens the pixels whose bit is set. The centre line of an upright slider
        // runs across, so stepping right stays on the line until the hatch leaves a pixel free.
        while (HatchBit(x, y))
            ++x;
        EXPECT_EQ(Pixel(x, y), green);
    }
    {
        auto* s = static_cast<CDrawnSlider*>(flat->GetCtl());
        const SPanelRect& b = s->GetBodyRect();
        // With 9..9 the range counts as 1 and the distance from the minimum is 0, so the thumb
        // stays at the left end and nothing is divided by zero.
        EXPECT_EQ(s->ValueToPixel(9), s->GetRailRect().left);
        EXPECT_EQ(Pixel(s->GetRailRect().left, b.top + b.Height() / 2), green) << "equal ends: the thumb on the rail";
    }
}

TEST_F(PanelDrawing, KnobAnglesGiveValuesWithTheDeadZoneAtTheBottom)
{
    CWidget* knob = Add(kWidgetKnob, 20, 20, 60, 60);
    knob->GetCtl()->SetShowValue(false);
    // Set again after the value was hidden, so that the dial is laid out without the value strip;
    // the centre is read only after this.
    knob->SetRect(20, 20, 60, 60);
    auto* k = static_cast<CDrawnKnob*>(knob->GetCtl());
    const QPoint c = k->Centre();
    struct SCase {
        const char* what;
        int dx, dy;
        int min, max;
        int value;
    };
    // With y growing downwards, angles run clockwise from the right. The sweep starts at 135
    // degrees and covers 270, so straight left is 45 / 270 * 127 = 21.2, truncated to 21. The
    // reversed range truncates the distance and not the result: 127 - 21 = 106. Between 45 and 135
    // degrees the side of the axis picks the end.
    const SCase cases[] = {
        {"the centre counts as 45 degrees: the upper end", 0, 0, 0, 127, 127},
        {"dead zone right of the axis", 5, 20, 0, 127, 127},
        {"dead zone left of the axis", -5, 20, 0, 127, 0},
        {"lower left, 135 degrees", -20, 20, 0, 127, 0},
        {"left, 180 degrees: 45 of 270", -20, 0, 0, 127, 21},
        {"top, 270 degrees: half way, truncated", 0, -20, 0, 127, 63},
        {"right, 360 degrees", 20, 0, 0, 127, 105},
        {"reversed range, centre", 0, 0, 127, 0, 0},
        {"reversed range, left", -20, 0, 127, 0, 106},
    };
    for (const SCase& s : cases) {
        knob->GetCtl()->SetRange(s.min, s.max, s.min, 0);
        EXPECT_EQ(k->PointToValue(c.x() + s.dx, c.y() + s.dy), s.value) << s.what;
    }
    // An inactive knob rests at (larger - smaller) / 2, clamped into the range.
    for (auto [min, max, rest] : {std::tuple{0, 127, 63}, {64, 127, 64}, {127, 0, 63}, {-10, 10, 10}}) {
        knob->GetCtl()->SetRange(min, max, min, 0);
        // For 64..127 half the difference is 31, below the range, so 64 is the rest value. For
        // -10..10 it is 10, the upper end and not the middle. Reversed ends give the same 63 as
        // 0..127.
        EXPECT_EQ(k->InactiveValue(), rest) << min << ".." << max;
    }
}

TEST_F(PanelDrawing, ThePointersTipIsDrawnAtValueToPoint)
{
    panel->SetShowsBitmaps(false);
    CWidget* knob = Add(kWidgetKnob, 20, 20, 70, 80);
    CWidget* resting = Add(kWidgetKnob, 120, 20, 70, 80);
    knob->GetCtl()->SetForeColor(PanelRgb(255, 0, 0));
    resting->GetCtl()->SetForeColor(PanelRgb(255, 0, 0));
    // Half of 127 - 64 is 31, which clamps to 64, so the pointer must rest at the low end.
    resting->GetCtl()->SetRange(64, 127, 100, 0);
    resting->GetCtl()->SetActive(false);
    Show();
    auto* k = static_cast<CDrawnKnob*>(knob->GetCtl());
    for (int v : {0, 30, 64, 100, 127}) {
        // Set after Show, so each step goes through the partial repaint that is compared with a
        // full one further down.
        knob->SetValue(v, 1, nullptr, 0);
        const QPoint tip = k->ValueToPoint(v, false);
        EXPECT_EQ(Pixel(tip.x(), tip.y()), 0xFF0000u) << v;
    }
    // Only the pointer's box was repainted for each move: the whole picture is as a full paint.
    const QImage incremental = window->Picture().copy();
    // The picture was copied first, because this full repaint draws over it.
    window->Repaint();
    EXPECT_EQ(incremental, window->Picture());
    auto* r = static_cast<CDrawnKnob*>(resting->GetCtl());
    const QPoint tip = r->ValueToPoint(64, false), centre = r->Centre();
    // Along the pointer, the pixels the hatch leaves are red.
    int red = 0;
    // Eleven samples run from the tip to the centre. How many of them the hatch covers depends on
    // where they fall, so three red ones are enough.
    for (int i = 0; i <= 10; ++i) {
        const int x = tip.x() + (centre.x() - tip.x()) * i / 10, y = tip.y() + (centre.y() - tip.y()) * i / 10;
        red += Pixel(x, y) == 0xFF0000u;
    }
    EXPECT_GE(red, 3) << "the inactive pointer points at 64";
}

TEST_F(PanelDrawing, ButtonsAndLedsShowTheirOnLookOnlyWhenActiveAndAwayFromTheMinimum)
{
    panel->SetShowsBitmaps(false);
    CWidget* on = Add(kWidgetButton, 10, 10, 32, 48);
    CWidget* off = Add(kWidgetButton, 50, 10, 32, 48);
    CWidget* inactive = Add(kWidgetButton, 90, 10, 32, 48);
    CWidget* ledOn = Add(kWidgetLed, 130, 10, 22, 40);
    CWidget* ledInactive = Add(kWidgetLed, 170, 10, 22, 40);
    for (CWidget* w : {on, off, inactive, ledOn, ledInactive})
        w->SetValue(127, 1, nullptr, 0);
    // Only this one goes to the minimum. The two inactive widgets keep 127, so their off look can
    // come only from being inactive.
    off->SetValue(0, 1, nullptr, 0);
    inactive->GetCtl()->SetActive(false);
    ledInactive->GetCtl()->SetActive(false);
    Show();
    auto centre = [&](CWidget* w) {
        const SPanelRect& b = w->GetCtl()->GetBodyRect();
        int x = b.left + b.Width() / 2;
        const int y = b.top + b.Height() / 2;
        // Steps past hatched pixels, which are black on an inactive widget. On an active one it
        // merely shifts the probe a little within the same fill.
        while (HatchBit(x, y))
            ++x;
        return Pixel(x, y);
    };
    EXPECT_EQ(centre(on), Rgb(on->GetCtl()->GetForeColor()));
    EXPECT_EQ(centre(off), Rgb(off->GetCtl()->GetBackColor()));
    EXPECT_EQ(centre(inactive), Rgb(inactive->GetCtl()->GetBackColor()));
    EXPECT_EQ(centre(ledOn), 0xFF0000u);
    EXPECT_EQ(centre(ledInactive), 0x404040u);
}

TEST_F(PanelDrawing, AnLedUpTo13PixelsWideGlintsAWiderOneShowsTheArc)
{
    panel->SetShowsBitmaps(false);
    CWidget* small = Add(kWidgetLed, 10, 10, 15, 15); // body 13 wide
    CWidget* large = Add(kWidgetLed, 40, 10, 32, 32); // body 30 wide
    small->SetValue(127, 1, nullptr, 0);
    large->SetValue(127, 1, nullptr, 0);
    Show();
    const SPanelRect& s = small->GetCtl()->GetBodyRect();
    // 13 is the widest body that still glints, so the test means nothing at any other width.
    ASSERT_EQ(s.Width(), 13);
    EXPECT_EQ(Pixel(s.left + 2, s.top + 3), kWhite);
    EXPECT_EQ(Pixel(s.left + 3, s.top + 2), kWhite);
    const SPanelRect& l = large->GetCtl()->GetBodyRect();
    // The lamp is round: in a body 30 wide this point lies about 17.7 from the centre, beyond the
    // radius of 15, so the button face shows there.
    EXPECT_EQ(Pixel(l.left + 2, l.top + 3), Rgb(GetPanelSysColor(kPanelBtnFace))) << "outside the lamp";
    // The arc: highlight pixels in the upper left quarter of the lamp, none of them white dots.
    const QRgb highlight = Rgb(GetPanelSysColor(kPanelBtnHighlight));
    int arc = 0;
    for (int y = l.top + 3; y < l.top + l.Width() / 2; ++y)
        for (int x = l.left + 3; x < l.left + l.Width() / 2; ++x)
            arc += Pixel(x, y) == highlight;
    // A lower bound, since the exact number of pixels depends on how the arc is rasterised.
    EXPECT_GE(arc, 3);
}

TEST_F(PanelDrawing, AMeterLightsInProportionNothingAtTheLowEndAllButTheFrameAtTheHighEnd)
{
    panel->SetShowsBitmaps(false);
    // A body 129 high: MulDiv(128, v, 127) rows light up.
    CWidget* meter = Add(kWidgetMeter, 10, 10, 1, 1);
    meter->GetCtl()->SetShowValue(false);
    meter->SetRect(10, 10, 24, 131);
    CWidget* flat = Add(kWidgetMeter, 60, 10, 24, 144);
    flat->GetCtl()->SetRange(7, 7, 7, 0);
    Show();
    const SPanelRect& b = meter->GetCtl()->GetBodyRect();
    const int x = b.left + b.Width() / 2;
    // Counts green pixels down the middle column, frame rows included, so a lit row covered by the
    // frame is missing from the count.
    auto litRows = [&](const SPanelRect& body) {
        int n = 0;
        for (int y = body.top; y < body.bottom; ++y)
            n += Pixel(body.left + body.Width() / 2, y) == 0x00FF00u;
        return n;
    };
    ASSERT_EQ(b.Height(), 129);
    struct SCase {
        int value, rows;
    };
    // The frame takes the lowest lit row: all but the frame at the high end.
    for (SCase c : {SCase{0, 0}, SCase{127, 127}, SCase{64, 64}, SCase{1, 0}, SCase{2, 1}}) {
        // MulDiv(128, 64, 127) rounds 64.5 up to 65 lit rows, and the frame hides one, leaving 64.
        // Value 1 lights a single row, which the frame hides, so nothing shows; value 2 lights two
        // and shows one.
        meter->SetValue(c.value, 1, nullptr, 0);
        EXPECT_EQ(litRows(b), c.rows) << c.value;
    }
    EXPECT_EQ(Pixel(x, b.top), kBlack) << "the frame";
    EXPECT_EQ(litRows(flat->GetCtl()->GetBodyRect()), 0) << "equal ends divide by 1";
}

TEST_F(PanelDrawing, TextsShowTheLabelOrTheLabelAsTheAliassPattern)
{
    CVariable* level = panel->GetVariable("level");
    level->SetValue(64, 0, nullptr, 0);
    struct SCase {
        const char* what;
        const char* label;
        bool alias;
        const char* shown;
    };
    // Only the first conversion takes the value. What follows is copied as it stands except that
    // %% becomes %, so a later %s or %n never asks for an argument that is not there.
    const SCase cases[] = {
        {"one conversion", "Vol %03d dB", true, "Vol 064 dB"},
        {"an empty label", "", true, "64"},
        {"no alias: the label as typed", "Vol %d", false, "Vol %d"},
        {"only the first conversion", "%d %d %s %n %*d 100%%", true, "64 %d %s %n %*d 100%"},
    };
    for (const SCase& c : cases) {
        CWidget* text = Add(kWidgetText, 10, 10, 64, 16, c.label);
        if (c.alias)
            text->SetValueText("level");
        // The texts are compared as strings and nothing is painted, so this check does not depend
        // on fonts.
        EXPECT_EQ(static_cast<CDrawnText*>(text->GetCtl())->GetShownText(), c.shown) << c.what;
    }
}

TEST_F(PanelDrawing, ALongLabelIsWrappedAtWordBreaksInsideTheBody)
{
    panel->SetShowsBitmaps(false);
    CWidget* text = Add(kWidgetText, 10, 10, 60, 60, "one two three four five six");
    text->GetCtl()->SetForeColor(PanelRgb(0, 0, 255));
    text->SetValue(1, 1, nullptr, 0); // away from the minimum: the foreground colour
    Show();
    // Taken from the font itself, as the line height differs between systems; the two bands probed
    // below are one such line each.
    const int line = QFontMetrics(PanelFont(kPanelFontValue)).height();
    const SPanelRect& b = text->GetCtl()->GetBodyRect();
    auto inkRows = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                n += Pixel(x, y) == 0x0000FFu;
        return n;
    };
    EXPECT_GT(inkRows(b.top, b.top + line), 0);
    EXPECT_GT(inkRows(b.top + line, b.top + 2 * line), 0) << "a second line";
    // A line that failed to wrap would leave blue ink in this column right of the body.
    for (int y = 0; y < 80; ++y)
        ASSERT_NE(Pixel(b.right + 1, y), 0x0000FFu) << "nothing past the body";
}

TEST_F(PanelDrawing, AnImageShowsItsPictureAlwaysAndARaisedFrameWithoutOne)
{
    CWidget* framed = Add(kWidgetImage, 10, 10, 40, 40);
    CWidget* pictured = Add(kWidgetImage, 60, 10, 40, 40);
    pictured->GetCtl()->SetForeBitmap(Solid(4, 4, 0xFFFF0000));
    panel->SetShowsBitmaps(false);
    Show();
    const SPanelRect& f = framed->GetCtl()->GetRect();
    // Light at the top left and dark at the bottom right make the frame look raised. Right and
    // bottom are exclusive, hence the - 1 in the next probe.
    EXPECT_EQ(Pixel(f.left, f.top), Rgb(GetPanelSysColor(kPanelBtnHighlight)));
    EXPECT_EQ(Pixel(f.right - 1, f.bottom - 1), Rgb(GetPanelSysColor(kPanelBtnShadow)));
    EXPECT_EQ(Pixel(f.left + 20, f.top + 20), Rgb(Root()->GetCtl()->GetBackColor())) << "the cluster's background";
    // The middle of the second image, whose own picture is only 4 x 4, so it must have been spread
    // over the widget.
    EXPECT_EQ(Pixel(80, 30), 0xFF0000u) << "shown with widget bitmaps off";
}

TEST_F(PanelDrawing, ANestedClusterShowsItsParentsWallpaperContinuouslyAndColoursWithoutBitmaps)
{
    auto* inner = static_cast<CWCluster*>(Add(kWidgetCluster, 37, 29, 150, 120));
    // An empty bitmap removes the cluster's own, which would otherwise hide the parent's
    // wallpaper.
    inner->GetCtl()->SetBackBitmap(CSharedBitmap()); // none of its own
    inner->GetCtl()->SetBackColor(PanelRgb(0, 0, 200));
    Root()->GetCtl()->SetBackColor(PanelRgb(200, 0, 0));
    Show();
    const QImage wallpaper = PanelBitmapImage(GetPanelPicture(kPictureWallpaper));
    ASSERT_FALSE(wallpaper.isNull());
    const SPanelRect& in = inner->GetCtl()->GetInnerRect();
    // The tile is looked up by window coordinates, without the cluster's offset. A wallpaper
    // started afresh at the nested cluster's corner would be shifted and fail here.
    for (int y = in.top; y < in.bottom; y += 7)
        for (int x = in.left; x < in.right; x += 5)
            ASSERT_EQ(Pixel(x, y), wallpaper.pixel(x % wallpaper.width(), y % wallpaper.height()) & 0xFFFFFF)
                << x << "," << y;
    panel->SetShowsBitmaps(false);
    window->Repaint();
    // 200 is 0xC8, so this is the nested cluster's blue; the next probe lies outside it, on the
    // root's red.
    EXPECT_EQ(Pixel(in.left + 10, in.top + 10), 0x0000C8u);
    EXPECT_EQ(Pixel(300, 250), 0xC80000u);
}

TEST_F(PanelDrawing, TheHatchAndTheShadowBlackenTheirPatternsSetBitsOnly)
{
    panel->SetShowsBitmaps(false);
    CWidget* led = Add(kWidgetLed, 20, 20, 30, 30);
    CWidget* box = Add(kWidgetCluster, 100, 20, 60, 60);
    led->GetCtl()->SetActive(false); // after the last widget came: adding one works out who is active
    box->GetCtl()->SetShadow(true);
    Root()->GetCtl()->SetBackColor(PanelRgb(200, 200, 200));
    Show();
    const SPanelRect& f = led->GetCtl()->GetRect();
    // Both loops include the right and bottom edges, one pixel beyond the exclusive rectangle,
    // because the hatch reaches that far. The probe after them checks the next column.
    for (int y = f.top; y <= f.bottom; ++y) {
        for (int x = f.left; x <= f.right; ++x) {
            // Only set bits are checked: a clear bit leaves whatever the LED drew there.
            if (HatchBit(x, y)) {
                ASSERT_EQ(Pixel(x, y), kBlack) << x << "," << y;
            }
        }
    }
    EXPECT_NE(Pixel(f.right + 1, f.top), kBlack) << "one pixel past the frame is untouched";
    // The shadow: 5 pixels below and right, dotted 0x55 / 0xAA.
    const SPanelRect& c = box->GetCtl()->GetRect();
    const QRgb back = 0xC8C8C8;
    for (int y = c.bottom; y < c.bottom + 5; ++y)
        for (int x = c.left + 5; x < c.right + 5; ++x) {
            // The leftmost of each eight pixels is the high bit. Even rows use 0x55, so x = 0 is
            // clear and x = 1 is set; odd rows use 0xAA and swap them. The dots thus fall where x
            // + y is odd, counted from the window's origin.
            const bool set = ((y & 1) ? 0xAA : 0x55) & (0x80 >> (x & 7));
            ASSERT_EQ(Pixel(x, y), set ? kBlack : back) << x << "," << y;
        }
    // The shadow starts 5 pixels in from the left edge and ends 5 beyond the right one, so these
    // two pixels just outside it keep the background.
    EXPECT_EQ(Pixel(c.left + 4, c.bottom + 1), back);
    EXPECT_EQ(Pixel(c.right + 5, c.top + 10), back);
}

TEST_F(PanelDrawing, ValueChangesRepaintToTheSamePictureAsAFullPaint)
{
    // Each kind repaints only what changes (the slider its two thumbs composed off screen, the
    // knob its pointer's box); the result must be the picture a full paint gives.
    for (bool bitmaps : {true, false}) {
        panel->SetShowsBitmaps(bitmaps);
        CWidget* widgets[] = {
            Add(kWidgetSlider, 10, 10, 32, 144, "Vol"), Add(kWidgetSlider, 50, 10, 144, 40, "Pan"),
            Add(kWidgetKnob, 200, 10, 40, 56, "Cut"),   Add(kWidgetButton, 250, 10, 32, 48, "Mute"),
            Add(kWidgetLed, 290, 10, 16, 40),           Add(kWidgetMeter, 320, 10, 24, 144, "Lvl"),
            Add(kWidgetText, 50, 100, 64, 16, "%d"),
        };
        // The text follows the variable, so its repaint is driven by a variable change while the
        // other widgets are set directly.
        widgets[6]->SetValueText("x");
        // A sibling on top covering part of the first slider and its rail: the repaint must
        // leave it alone.
        CWidget* cover = Add(kWidgetImage, 20, 60, 30, 20);
        cover->BringToTop();
        // Child 0 is the topmost one. If the cover were not on top, the comparison would say
        // nothing about repainting under a sibling.
        ASSERT_EQ(Root()->GetChild(0), cover);
        Show();
        // Large and small moves in both directions, ending at the minimum, so old and new
        // positions lie far apart in some steps and close in others.
        for (int v : {90, 3, 127, 64, 0}) {
            for (CWidget* w : widgets)
                w->SetValue(v, 1, nullptr, 0);
            panel->GetVariable("x")->SetValue(v, 1, nullptr, 0);
            const QImage incremental = window->Picture().copy();
            window->Repaint();
            ASSERT_EQ(incremental, window->Picture()) << "value " << v << (bitmaps ? " with" : " without") << " bitmaps";
        }
        // The second pass adds the same widgets at the same places, so the panel is emptied and
        // the root given its rectangle again.
        panel->RemoveAll();
        panel->GetRootCluster()->SetRect(0, 0, 400, 300);
    }
}

TEST_F(PanelDrawing, SelectionFramesAndDragOutlinesAreInvertedSoASecondDrawingErasesThem)
{
    CWidget* widgets[] = {Add(kWidgetCluster, 5, 5, 60, 60),     Add(kWidgetButton, 70, 5, 32, 48),
                          Add(kWidgetKnob, 110, 5, 32, 48),      Add(kWidgetSlider, 150, 5, 32, 144),
                          Add(kWidgetLed, 190, 5, 12, 48),       Add(kWidgetMeter, 210, 5, 24, 144),
                          Add(kWidgetText, 240, 5, 64, 16, "T"), Add(kWidgetImage, 310, 5, 64, 64)};
    Show();
    const QImage before = window->Picture().copy();
    for (CWidget* w : widgets) {
        CWidgetCtl* ctl = w->GetCtl();
        // Drawn twice with the same arguments: inverting a pixel twice restores it, so the picture
        // must end as it began.
        for (int pass = 0; pass < 2; ++pass)
            window->Canvas().PaintNow([&](CPanelDC& dc) { ctl->DrawDragOutline(dc, 7, 9, 4, -3); });
        EXPECT_EQ(window->Picture(), before) << "outline of type " << ctl->GetType();
        window->Canvas().PaintNow([&](CPanelDC& dc) { ctl->DrawSelectionFrame(dc, 0, 0, 0, 0); });
        const SPanelRect& f = ctl->GetRect();
        // One pixel in from the corner the frame inverts, so 0xC0C0C0 would become 0x3F3F3F; three
        // pixels in the widget is untouched. The frame must be drawn just once at this point, as
        // the second drawing below takes it off again.
        EXPECT_EQ(Pixel(f.left + 1, f.top + 1), ~before.pixel(f.left + 1, f.top + 1) & 0xFFFFFF) << ctl->GetType();
        EXPECT_EQ(Pixel(f.left + 3, f.top + 3), before.pixel(f.left + 3, f.top + 3) & 0xFFFFFF) << ctl->GetType();
        window->Canvas().PaintNow([&](CPanelDC& dc) { ctl->DrawSelectionFrame(dc, 0, 0, 0, 0); });
        EXPECT_EQ(window->Picture(), before) << "selection frame of type " << ctl->GetType();
    }
}

TEST_F(PanelDrawing, AValueWiderThanItsStripSpillsIntoTheParentsInsetFrameNotOverCoveringWidgets)
{
    panel->SetShowsBitmaps(false);
    Root()->GetCtl()->SetBackColor(PanelRgb(200, 200, 200));
    CWidget* narrow = Add(kWidgetSlider, 100, 20, 10, 144);
    // The large range allows a five-digit value, far wider than a slider of 10 pixels.
    narrow->GetCtl()->SetRange(0, 30000, 0, 0);
    CWidget* cover = Add(kWidgetImage, 111, 0, 40, 60); // on top, right of the slider
    cover->BringToTop();
    Show();
    // Set after Show, so the digits come from the value's own repaint, the path that could draw
    // over the covering image.
    narrow->SetValue(28888, 1, nullptr, 0);
    const SPanelRect& strip = narrow->GetCtl()->GetValueRect();
    int left = 0, onCover = 0;
    for (int y = strip.top; y < strip.bottom; ++y) {
        for (int x = 60; x < strip.left; ++x)
            left += Pixel(x, y) == kBlack;
        // The cover spans 111 to 150, so these columns leave out two pixels at each side and any
        // black found here would come from the digits.
        for (int x = 113; x < 149; ++x)
            onCover += Pixel(x, y) == kBlack;
    }
    EXPECT_GT(left, 0) << "the digits reach left of the strip";
    EXPECT_EQ(onCover, 0) << "the covering image keeps its own pixels";
}
