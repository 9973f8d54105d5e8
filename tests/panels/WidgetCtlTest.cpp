// The controls' model half: layouts, flags, the record part and the registry of widget types.
#include "WidgetFixture.h"

#include "panels/model/WidgetControls.h"
#include "panels/model/WidgetRecord.h"

#include <cstring>

namespace {

using CtlFixture = WidgetFixture;

// Checks the widget controls' state without drawing: where a kind puts its strips and body, the
// settings it starts with, how they pass through a saved record and a clone, and what the registry
// of types holds. SetRect takes a position and a size while the control reports edges, so the
// helper here spells expected rectangles as edges. The layout tests change text and flags before
// they call SetRect and read the strips after it. Expected numbers rest on the fixture's font
// heights, 12 for the value font and 10 for the small one.
SPanelRect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

TEST_F(CtlFixture, StripsAndBodyFollowTheFontsAndTheLabel)
{
    // Meter: value strip (value font, 12) on top, label strip (small font, 10) at the bottom.
    CWidget* meter = Make(kWidgetMeter);
    CWidgetCtl* c = meter->GetCtl();
    c->SetText("Level");
    meter->SetRect(10, 20, 30, 100);
    EXPECT_EQ(c->GetRect(), R(10, 20, 40, 120));
    // One pixel of edge leaves 11 to 39 by 21 to 119. The value takes 12 from the top and the
    // label 10 from the bottom, so the body runs from 33 to 109.
    EXPECT_EQ(c->GetInnerRect(), R(11, 21, 39, 119));
    EXPECT_EQ(c->GetValueRect(), R(11, 21, 39, 33));
    EXPECT_EQ(c->GetLabelRect(), R(11, 109, 39, 119));
    EXPECT_EQ(c->GetBodyRect(), R(11, 33, 39, 109));

    // An empty label shows no strip even with the flag set: the body reaches the inner bottom.
    c->SetText("");
    EXPECT_FALSE(c->ShowsLabel());
    meter->SetRect(10, 20, 30, 100);
    // The hidden strip becomes an empty band at the inner bottom and does not keep its old place.
    EXPECT_EQ(c->GetLabelRect(), R(11, 119, 39, 119));
    EXPECT_EQ(c->GetBodyRect(), R(11, 33, 39, 119));

    // Lower than its value strip: the strip ends at the inner bottom, the body is the empty band there.
    meter->SetRect(0, 0, 30, 8);
    // The inner height is 6, from 1 to 7, so only half of the 12 fits. The body must come out
    // empty, never with its top below its bottom.
    EXPECT_EQ(c->GetValueRect(), R(1, 1, 29, 7));
    EXPECT_EQ(c->GetBodyRect(), R(1, 7, 29, 7));
}

TEST_F(CtlFixture, KeepSquareCentresTheShorterSide)
{
    CWidget* knob = Make(kWidgetKnob);
    CWidgetCtl* c = knob->GetCtl();
    ASSERT_TRUE(c->KeepsSquare());
    // With both strips off, the body before squaring is simply the inner rectangle, which makes
    // the sums below easy to follow.
    c->SetShowValue(false);
    c->SetShowLabel(false);
    knob->SetRect(0, 0, 42, 22);  // body 40 x 20
    // The width is 20 more than the height, so 10 go on each side: 1 + 10 = 11 and 11 + 20 = 31.
    EXPECT_EQ(c->GetBodyRect(), R(11, 1, 31, 21));
    knob->SetRect(0, 0, 22, 42);  // body 20 x 40
    EXPECT_EQ(c->GetBodyRect(), R(1, 11, 21, 31));
    knob->SetRect(0, 0, 23, 22);  // an odd difference: the smaller half on the left
    // 21 x 20 leaves a difference of 1. Half of it rounds down to 0 on the left, and the spare
    // pixel stays on the right.
    EXPECT_EQ(c->GetBodyRect(), R(1, 1, 21, 21));
}

TEST_F(CtlFixture, ClusterTextAndImageLayouts)
{
    // The root's frame starts at the origin.
    panel->GetRootCluster()->SetRect(10, 20, 200, 100);
    // The right and bottom edges stay where the position and size put them, at 10 + 200 and 20 +
    // 100; only the left and top move to 0.
    EXPECT_EQ(panel->GetRootCluster()->GetCtl()->GetRect(), R(0, 0, 210, 120));

    // The label (value font, 12 high) on top and a band as high at the bottom.
    CWCluster* cluster = MakeCluster();
    cluster->GetCtl()->SetText("Strip");
    cluster->SetRect(5, 40, 60, 100);
    // The frame is 5, 40, 65, 140 and one pixel of edge comes off. The label takes 41 to 53, and
    // the equal band at the bottom ends the inside at 139 - 12 = 127.
    EXPECT_EQ(cluster->GetCtl()->GetLabelRect(), R(6, 41, 64, 53));
    EXPECT_EQ(cluster->GetCtl()->GetInnerRect(), R(6, 53, 64, 127));
    // A cluster's inner rectangle already leaves out the label, unlike the meter's, which includes
    // both strips.
    EXPECT_EQ(cluster->GetCtl()->GetBodyRect(), cluster->GetCtl()->GetInnerRect());
    cluster->GetCtl()->SetText(nullptr);
    cluster->SetRect(5, 40, 60, 100);
    // Without a text both bands go, the one at the bottom as well.
    EXPECT_EQ(cluster->GetCtl()->GetInnerRect(), R(6, 41, 64, 139));

    CWidget* text = Make(kWidgetText);
    text->SetRect(0, 0, 64, 16);
    // A text starts with its value shown, yet gets no strip for it: the body is the whole
    // rectangle until a border takes a pixel from each side.
    EXPECT_EQ(text->GetCtl()->GetBodyRect(), R(0, 0, 64, 16));
    text->GetCtl()->SetBorder(true);
    text->SetRect(0, 0, 64, 16);
    EXPECT_EQ(text->GetCtl()->GetBodyRect(), R(1, 1, 63, 15));
    CWidget* image = Make(kWidgetImage);
    image->GetCtl()->SetBorder(true);
    image->SetRect(2, 3, 64, 64);
    // An image's body keeps the full rectangle even with a border.
    EXPECT_EQ(image->GetCtl()->GetBodyRect(), R(2, 3, 66, 67));
}

TEST_F(CtlFixture, KindsStartWithTheirOwnDefaults)
{
    struct Case {
        int type;
        bool square, label, value, border;
        uint32_t fore, back;
    };
    const uint32_t face = metrics.GetButtonFace(), hi = metrics.GetButtonHighlight(), text = metrics.GetButtonText();
    const Case cases[] = {
        {kWidgetCluster, false, true, false, true, face, face},
        {kWidgetButton, false, true, false, false, hi, face},
        {kWidgetKnob, true, true, true, false, hi, face},
        {kWidgetSlider, false, true, true, false, PanelRgb(0, 128, 0), face},
        {kWidgetLed, true, false, false, false, PanelRgb(255, 0, 0), PanelRgb(64, 64, 64)},
        {kWidgetMeter, false, true, true, false, PanelRgb(0, 255, 0), 0},
        {kWidgetText, false, true, true, false, text, text},
        {kWidgetImage, false, true, true, false, face, face},
    };
    for (const Case& c : cases) {
        // Names the widget type in a failure, as the checks below look alike for all rows.
        SCOPED_TRACE(c.type);
        CWidgetCtl* ctl = Make(c.type)->GetCtl();
        // An empty label counts as not shown even when its flag is set, so the label column needs
        // some text here.
        ctl->SetText("x");
        EXPECT_EQ(ctl->GetType(), c.type);
        EXPECT_EQ(ctl->KeepsSquare(), c.square);
        EXPECT_EQ(ctl->ShowsLabel(), c.label);
        EXPECT_EQ(ctl->ShowsValue(), c.value);
        EXPECT_EQ(ctl->HasBorder(), c.border);
        EXPECT_EQ(ctl->GetForeColor(), c.fore);
        EXPECT_EQ(ctl->GetBackColor(), c.back);
        EXPECT_EQ(ctl->GetLow(), 0);
        EXPECT_EQ(ctl->GetHigh(), 127);
    }
    // Clusters and texts label in the panel font, the others in the small font.
    EXPECT_EQ(Make(kWidgetCluster)->GetCtl()->GetLabelFont(), kPanelFontValue);
    EXPECT_EQ(Make(kWidgetText)->GetCtl()->GetLabelFont(), kPanelFontValue);
    EXPECT_EQ(Make(kWidgetKnob)->GetCtl()->GetLabelFont(), kPanelFontSmall);
}

TEST_F(CtlFixture, RecordsRoundTripAndOldFlagsAndRangesAreRead)
{
    CWidget* slider = Make(kWidgetSlider);
    CWidgetCtl* c = slider->GetCtl();
    c->SetText("Vol");
    // The arguments are the minimum, the maximum, the initial value and the spring setting.
    c->SetRange(-20, 300, 50, 1);
    c->SetForeColor(PanelRgb(1, 2, 3));
    c->SetBorder(true);
    c->SetShowValue(false);
    slider->SetRect(7, 8, 30, 140);
    SWidgetRecord saved;
    c->SaveToRecord(saved);
    // The word comes to 0xC00B. The high bits 0xC000 mark a word made of separate flags; the older
    // words tried below, 1 and 0, lack them.
    EXPECT_EQ(saved.Get(SWidgetRecord::Flags), 0xC000 | 1 | 2 | 8);
    // Red is in the lowest byte, so the parts 1, 2, 3 read backwards in the number.
    EXPECT_EQ(saved.Get(SWidgetRecord::ForeColor), 0x030201);

    CWidget* copy = Make(kWidgetSlider);
    copy->GetCtl()->SetText("Vol");
    copy->GetCtl()->LoadFromRecord(saved);
    SWidgetRecord again;
    copy->GetCtl()->SaveToRecord(again);
    // Comparing the raw bytes also covers fields that the test never reads by name.
    EXPECT_EQ(0, std::memcmp(saved.bytes, again.bytes, SWidgetRecord::kSize));

    // An older record: the whole flags word is the visible flag; the others keep their values.
    SWidgetRecord old = saved;
    old.Set(SWidgetRecord::Flags, 1);
    CWidgetCtl* o = Make(kWidgetKnob)->GetCtl();
    o->LoadFromRecord(old);
    EXPECT_TRUE(o->GetVisible());
    // The record came from a slider with a border and no value strip. The knob keeps its own
    // defaults for both, which shows that an old word touches nothing but the visible flag.
    EXPECT_FALSE(o->HasBorder());
    EXPECT_TRUE(o->ShowsValue());
    old.Set(SWidgetRecord::Flags, 0);
    o->LoadFromRecord(old);
    EXPECT_FALSE(o->GetVisible());

    // Image key 0: the picture the control had stays but is not its own any more, so it draws
    // in its colours and a save names no picture.
    std::vector<uint8_t> dib(40 + 4, 0);
    // The smallest usable image: a 40-byte header, 1 x 1 pixel, one plane and 24 bits. Its single
    // row of 3 bytes is padded to 4.
    dib[0] = 40, dib[4] = 1, dib[8] = 1, dib[12] = 1, dib[14] = 24;
    CSharedBitmap picture;
    ASSERT_TRUE(picture.SetDib(dib));
    o->SetForeBitmap(picture);
    o->SetBackBitmap(picture);
    ASSERT_TRUE(o->HasForeBitmap());
    old.Set(SWidgetRecord::ForeKey, 0);
    old.Set(SWidgetRecord::BackKey, 0);
    o->LoadFromRecord(old);
    EXPECT_FALSE(o->HasForeBitmap());
    EXPECT_FALSE(o->HasBackBitmap());
    EXPECT_EQ(o->GetForeBitmap().GetImp(), picture.GetImp());

    // The initial value is clamped into the range in either order; an inverted range stays.
    struct Case { int32_t first, second, initial, want; };
    for (const Case& k : {Case{0, 127, 200, 127}, Case{0, 127, -5, 0}, Case{100, 0, 150, 100}, Case{100, 0, -1, 0},
                          Case{100, 0, 40, 40}}) {
        // Starts from the saved record each time, so the cases differ in these three fields alone
        // and one does not affect the next.
        SWidgetRecord r = saved;
        r.Set(SWidgetRecord::DisplayFirst, k.first);
        r.Set(SWidgetRecord::DisplaySecond, k.second);
        r.Set(SWidgetRecord::Initial, k.initial);
        o->LoadFromRecord(r);
        // For the ends 100 and 0 the limits are 0 and 100, so 150 becomes 100, -1 becomes 0, and
        // 40 stays.
        EXPECT_EQ(o->GetInitial(), k.want) << k.initial;
        // The ends come back as they were stored, so GetMin can be greater than GetMax and code
        // using them must not assume an order.
        EXPECT_EQ(o->GetMin(), k.first);
        EXPECT_EQ(o->GetMax(), k.second);
    }
}

TEST_F(CtlFixture, CloneCopiesEverySettingAndAnEmptyTextBecomesNone)
{
    CWidget* knob = Make(kWidgetKnob);
    CWidgetCtl* c = knob->GetCtl();
    c->SetText("");
    c->SetRange(5, 10, 7, 1);
    c->SetBackColor(PanelRgb(9, 9, 9));
    c->SetShadow(true);
    c->SetActive(false);
    CSharedBitmap image;
    std::vector<uint8_t> dib(40 + 4, 0);
    dib[0] = 40, dib[4] = 1, dib[8] = 1, dib[12] = 1, dib[14] = 24;
    ASSERT_TRUE(image.SetDib(dib));
    c->SetForeBitmap(image);
    knob->SetRect(1, 2, 40, 50);
    CWidget* other = Make(kWidgetKnob);
    // The caller owns the clone and has to delete it.
    std::unique_ptr<CWidgetCtl> copy(c->Clone(other));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetText(), nullptr);
    // Nothing lays the clone out after copying, so its rectangles must already be those of the
    // source.
    EXPECT_EQ(copy->GetRect(), c->GetRect());
    EXPECT_EQ(copy->GetBodyRect(), c->GetBodyRect());
    EXPECT_EQ(copy->GetBackColor(), c->GetBackColor());
    EXPECT_TRUE(copy->HasShadow());
    EXPECT_FALSE(copy->IsActive());
    // It is the same image object: a clone shares the picture and does not copy its pixels.
    EXPECT_EQ(copy->GetForeIdentity(), image.GetImp());
    EXPECT_TRUE(copy->HasForeBitmap());
    int32_t mn, mx, in, spring;
    copy->GetRange(&mn, &mx, &in, &spring);
    EXPECT_EQ(std::vector<int32_t>({mn, mx, in, spring}), std::vector<int32_t>({5, 10, 7, 1}));
    // No clone is made without a widget to belong to.
    EXPECT_EQ(c->Clone(nullptr), nullptr);
}

TEST_F(CtlFixture, TheRegistryHoldsTheEightTypes)
{
    int count = 0;
    const int* order = CWidgetCtlFactory::GetRegistrationOrder(&count);
    // The meter, 5, registers before the LED, 4. GetAt does not follow this order but goes by type
    // number, as the loop below checks.
    EXPECT_EQ(std::vector<int>(order, order + count), (std::vector<int>{0, 1, 2, 3, 5, 4, 6, 7}));
    ASSERT_EQ(CWidgetCtlFactory::GetCount(), 8);
    struct Row { const char* name; int command, prompt, w, h; const char* prompt_text; };
    const Row rows[] = {
        {"Cluster", 9152, 29140, 48, 48, "Insert a Cluster widget (contains other widgets)"},
        {"Button", 9151, 29141, 32, 48, "Insert a Button widget"},
        {"Knob", 9153, 29142, 32, 48, "Insert a Knob widget"},
        {"Slider", 9154, 29143, 32, 144, "Insert a Slider widget"},
        {"Led", 9156, 29144, 12, 48, "Insert an LED widget"},
        {"Meter", 9158, 29145, 24, 144, "Insert a Meter widget"},
        {"Text", 9155, 29146, 64, 16, "Insert a Text/Numeric widget"},
        {"Image", 9157, 29147, 64, 64, "Insert an Image widget"},
    };
    for (int type = 0; type < 8; ++type) {
        CWidgetCtlFactory* f = CWidgetCtlFactory::Lookup(type);
        ASSERT_TRUE(f);
        EXPECT_EQ(CWidgetCtlFactory::GetAt(type), f);  // key order
        EXPECT_EQ(CWidgetCtlFactory::IndexOf(f), type);
        EXPECT_STREQ(f->GetTypeName(), rows[type].name);
        EXPECT_EQ(f->GetCommandId(), rows[type].command);
        EXPECT_STREQ(f->GetPrompt(), rows[type].prompt_text);
        int w = 0, h = 0;
        f->GetDefaultSize(w, h);
        EXPECT_EQ(w, rows[type].w);
        EXPECT_EQ(h, rows[type].h);
        EXPECT_EQ(CWidgetCtlFactory::FindByClassId(f->GetClassId()), f);
        EXPECT_TRUE(f->IsClassId(f->GetClassId()));
    }
    // The file layout of {636E46A7-7F5A-11D0-B2A5-00AA0061EA5D}.
    const uint8_t cluster[16] = {0xA7, 0x46, 0x6E, 0x63, 0x5A, 0x7F, 0xD0, 0x11,
                                 0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D};
    // The first three parts of the id are stored in little-endian order, the last eight bytes as
    // they are written.
    EXPECT_EQ(0, std::memcmp(CWidgetCtlFactory::Lookup(0)->GetClassId().bytes.data(), cluster, 16));
    EXPECT_EQ(CWidgetCtlFactory::Lookup(7)->GetClassId(),
              MakePanelGuid(0x224BF867, 0x7F5B, 0x11D0, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}));
    SPanelGuid unknown = CWidgetCtlFactory::Lookup(0)->GetClassId();
    // One bit in the last byte is changed, so a search that compared only the front of the id
    // would still find the cluster.
    unknown.bytes[15] ^= 1;
    EXPECT_EQ(CWidgetCtlFactory::FindByClassId(unknown), nullptr);
    EXPECT_EQ(CWidgetCtlFactory::Lookup(8), nullptr);
    // Type 8 is one past the last; creating it gives null and not a widget without a control.
    EXPECT_EQ(CWidgetCtlFactory::CreateWidget(8, panel.get(), panel->GetRootCluster()), nullptr);
}

} // namespace
