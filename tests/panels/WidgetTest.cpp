// Widgets: addressing, value texts, conditional clusters, group and radio rings, cloning, the
// record part and the value operation in the graph.
#include "WidgetFixture.h"

#include "panels/model/PanelWindow.h"
#include "panels/model/WidgetRecord.h"

namespace {

// A window that notes what the model asks of it.
struct CNotingWindow : IPanelWindow {
    void Invalidate(const SPanelRect&, bool) override { ++invalidated; }
    void RedrawValue(CWidget* widget, int32_t old) override { redraws.push_back({widget, old}); }
    CWidget* GetCaptureWidget() override { return capture; }
    void ReleaseCapture() override { capture = nullptr; }
    CWidget* GetCurrentWidget() override { return current; }
    void ClearCurrentWidget() override { current = nullptr; }
    void GetScrollPos(int* x, int* y) override { *x = *y = 0; }
    int invalidated = 0;
    std::vector<std::pair<CWidget*, int32_t>> redraws;
    CWidget* capture = nullptr;
    CWidget* current = nullptr;
};

class WidgetModel : public WidgetFixture {
protected:
    // An active knob (addressed to port 0).
    CWidget* Knob(const char* valueText = nullptr, int low = 0, int high = 127)
    {
        CWidget* w = Placed(kWidgetKnob, 0, 0, 32, 48);
        w->SetPortNumber(0);
        w->GetCtl()->SetRange(low, high, low, 0);
        if (valueText)
            w->SetValueText(valueText);
        return w;
    }
};

TEST_F(WidgetModel, TrackTextsAreClampedAndPortTextsAddressThePort)
{
    Track(0, 2);
    Track(255, 5);
    CWidget* w = Knob();
    struct Case { const char* text; int number, index; };
    for (const Case& c : {Case{"0", 1, 0}, Case{"-7", 1, 0}, Case{"1", 1, 0}, Case{"256", 256, 255},
                          Case{"300", 256, 255}, Case{"2147483647", 256, 255}}) {
        w->SetTrackText(c.text);
        EXPECT_EQ(w->GetTrackNumber(), c.number) << c.text;
        EXPECT_EQ(w->GetTrackIndex(), c.index) << c.text;
    }
    w->SetTrackText("1");
    EXPECT_EQ(w->GetOutputPort(), 2);
    EXPECT_TRUE(w->GetCtl()->IsActive());
    w->SetTrackText("2");  // no such track: inactive, no port
    EXPECT_EQ(w->GetOutputPort(), -1);
    EXPECT_FALSE(w->GetCtl()->IsActive());
    w->SetTrackText("not a track (");  // does not compile: no track at all
    EXPECT_EQ(w->GetTrackNumber(), -1);
    w->SetPortNumber(3);
    EXPECT_TRUE(w->IsPortAddressed());
    EXPECT_EQ(w->GetTrackNumber(), -1);
    EXPECT_EQ(w->GetOutputPort(), 3);
    EXPECT_TRUE(w->GetCtl()->IsActive());
    // The host is asked whether the track is usable.
    host.ensureAnswer = 0;
    w->SetTrackNumber(1);
    EXPECT_FALSE(w->GetCtl()->IsActive());
    EXPECT_EQ(host.ensured.back(), 0);
}

TEST_F(WidgetModel, ASharedVariableMovesTheWidgetAndKeepsItsOwnValue)
{
    CWidget* a = Knob("level");
    CWidget* b = Knob("Level");
    CVariable* level = panel->FindVariable("LEVEL");
    ASSERT_TRUE(level);
    EXPECT_EQ(a->GetValueVariable(), level);
    level->SetValue(90, 1, nullptr, 0);
    EXPECT_EQ(a->GetValue(), 90);
    EXPECT_EQ(b->GetValue(), 90);
    // Out of the range: the widget shows the clamped value, the variable keeps what it was given.
    a->SetValue(500, 1, a, 0);
    EXPECT_EQ(a->GetValue(), 127);
    EXPECT_EQ(level->GetValue(), 500);
    EXPECT_EQ(b->GetValue(), 127);
    // A formula's target is the value variable too.
    CWidget* c = Knob("twice = level * 2");
    EXPECT_EQ(c->GetValueVariable(), panel->FindVariable("twice"));
    // Texts replaced release what they held: the variable goes with its last user.
    a->SetValueText(nullptr);
    b->SetValueText("other");
    c->SetValueText(nullptr);
    EXPECT_EQ(panel->FindVariable("level"), nullptr);
    EXPECT_EQ(panel->FindVariable("twice"), nullptr);
}

TEST_F(WidgetModel, AnExpressionFeedsASecondWidgetAndTheMovedOneIsNotCommitted)
{
    CNotingWindow window;
    CWidget* moved = Knob("x");
    CWidget* doubled = Knob("x * 2", 0, 1000);
    panel->SetPanelWnd(&window);
    moved->SetValue(21, 1, moved, 0);
    EXPECT_EQ(doubled->GetValue(), 42);
    // Each widget drew its own change once; the moved one was not committed (no second drawing).
    ASSERT_EQ(window.redraws.size(), 2u);
    EXPECT_EQ(window.redraws[0].first, moved);
    EXPECT_EQ(window.redraws[1].first, doubled);
    EXPECT_EQ(window.redraws[1].second, 0);
    // The same value again does nothing unless forced.
    EXPECT_EQ(moved->SetValue(21, 1, moved, 0), 0);
    EXPECT_EQ(moved->SetValue(21, 1, moved, 1), 1);
    panel->SetPanelWnd(nullptr);
}

TEST_F(WidgetModel, AConditionalClusterHidesWithItsChildrenAtItsLowEnd)
{
    panel->GetRootCluster()->SetRect(0, 0, 200, 200);
    CWCluster* cluster = MakeCluster();
    cluster->SetRect(0, 0, 100, 100);
    CWidget* child = Placed(kWidgetKnob, 10, 10, 32, 48, cluster);
    cluster->GetCtl()->SetRange(0, 1, 0, 0);
    cluster->SetValueText("page");
    EXPECT_TRUE(cluster->HasValueDependent());
    EXPECT_TRUE(cluster->GetCtl()->HasShadow());
    EXPECT_FALSE(cluster->GetCtl()->IsShown());
    EXPECT_FALSE(child->GetCtl()->IsShown());
    EXPECT_EQ(panel->GetRootCluster()->HitTest(20, 20), panel->GetRootCluster());
    panel->FindVariable("page")->SetValue(1, 1, nullptr, 0);
    EXPECT_TRUE(cluster->GetCtl()->IsShown());
    EXPECT_TRUE(child->GetCtl()->IsShown());
    EXPECT_EQ(panel->GetRootCluster()->HitTest(20, 20), child);
    panel->FindVariable("page")->SetValue(0, 1, nullptr, 0);
    EXPECT_FALSE(child->GetCtl()->IsShown());
    // Without a value text the cluster is plain again.
    cluster->SetValueText(nullptr);
    EXPECT_TRUE(child->GetCtl()->IsShown());
    EXPECT_FALSE(cluster->GetCtl()->HasShadow());
    // The root stays shown at its low end.
    CWCluster* root = panel->GetRootCluster();
    root->SetValueText("rootpage");
    panel->FindVariable("rootpage")->SetValue(0, 1, nullptr, 0);
    EXPECT_TRUE(root->GetCtl()->IsShown());
    root->SetValueText(nullptr);
}

TEST_F(WidgetModel, GroupValuesMoveBetweenRanges)
{
    CWidget* a = Knob(nullptr, 0, 127);
    CWidget* b = Knob(nullptr, 0, 63);
    // Joining a group of one: the joining widget keeps its display range.
    b->SetMin(5);
    a->JoinGroup(b, 1);
    EXPECT_EQ(b->GetMin(), 0);
    EXPECT_EQ(b->GetMax(), 63);
    EXPECT_EQ(a->GetGroupSize(), 2);
    EXPECT_TRUE(a->IsInGroupOf(b));
    struct Case { int32_t set, want; };
    for (const Case& c : {Case{127, 63}, Case{64, 31}, Case{0, 0}, Case{1, 0}}) {
        a->SetGroupValue(c.set, 0, 0);
        EXPECT_EQ(a->GetValue(), c.set);
        EXPECT_EQ(b->GetValue(), c.want) << c.set;
    }
    // Inactive members are skipped.
    b->GetCtl()->SetActive(false);
    a->SetGroupValue(127, 0, 0);
    EXPECT_EQ(b->GetValue(), 0);
    b->GetCtl()->SetActive(true);
    // Leaving resets the range to the display range.
    b->SetMin(10);
    b->SetMax(20);
    EXPECT_EQ(a->LeaveGroup(a, b, 1), 1);
    EXPECT_EQ(b->GetMin(), 0);
    EXPECT_EQ(b->GetMax(), 63);
    EXPECT_EQ(a->GetGroupSize(), 1);
    EXPECT_EQ(a->LeaveGroup(a, b, 1), 0);  // not in the ring any more
}

TEST_F(WidgetModel, RangeArithmeticNeverOverflows)
{
    struct Case { int32_t v, a1, a2, b1, b2, want; };
    const Case cases[] = {
        {127, 0, 127, 0, 63, 63},
        {64, 0, 127, 0, 63, 31},
        {5, 3, 3, 7, 9, 7},                                   // empty source range
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX},  // reversed target
        {INT32_MAX, 0, 1, 0, INT32_MAX, INT32_MAX},           // far outside: clamped, not wrapped
        {INT32_MIN, 0, 1, 0, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapRangeValue(c.v, c.a1, c.a2, c.b1, c.b2), c.want) << c.v << " " << c.a1 << ".." << c.a2;

    // A group over the whole int range joins and normalises without wrapping.
    CWidget* a = Knob(nullptr, INT32_MIN, INT32_MAX);
    CWidget* b = Knob(nullptr, 0, 127);
    a->SetValue(INT32_MAX - 1, 1, nullptr, 0);
    b->SetValue(100, 1, nullptr, 0);
    a->JoinGroup(b, 1);
    EXPECT_EQ(b->GetMin(), 0);
    EXPECT_GE(b->GetMax(), 0);  // clamped, never wrapped below the minimum
    a->SetGroupValue(INT32_MAX, 0, 0);
    EXPECT_EQ(b->GetValue(), b->ClampToRange(b->GetValue()));
}

TEST_F(WidgetModel, RadioRingsReturnTheOthersToTheirRest)
{
    CWidget* a = Knob();
    CWidget* b = Knob();
    CWidget* c = Knob();
    a->JoinRadio(b);
    a->JoinRadio(c);
    b->SetRestValue(3);
    c->SetRestValue(200);  // clamped to the range
    a->SetValue(50, 1, a, 0);
    EXPECT_EQ(b->GetValue(), 3);
    EXPECT_EQ(c->GetValue(), 127);
    // Joining takes the current value as the rest value.
    CWidget* d = Knob();
    d->SetValue(9, 1, nullptr, 0);
    a->JoinRadio(d);
    EXPECT_EQ(d->GetRestValue(), 9);
    // A clone joins the same ring, right after its source.
    CWidget* clone = b->Clone(nullptr);
    ASSERT_TRUE(clone);
    EXPECT_EQ(b->GetRadioNext(), clone);
    int size = 0;
    for (CWidget* w = a;;) {
        ++size;
        w = w->GetRadioNext();
        if (w == a)
            break;
    }
    EXPECT_EQ(size, 5);
    // Destroying a member leaves the ring closed.
    delete clone;
    EXPECT_EQ(b->GetRadioNext(), a);
    EXPECT_EQ(a->LeaveRadio(b), 1);
    EXPECT_EQ(a->LeaveRadio(b), 0);
    EXPECT_EQ(b->GetRadioNext(), b);
}

TEST_F(WidgetModel, ASecondActionSendsAtTheLowEndUnlessItIsSameAsAbove)
{
    Track(0);
    CWidget* button = Placed(kWidgetButton, 0, 0, 32, 48);
    button->SetTrackNumber(1);
    button->SetValueText("b");
    button->GetFirstAction().Set(kActController, nullptr, "20", "b", 0, 0);
    for (int32_t v : {127, 0, 64, 0}) {
        services.transport.sent.clear();
        button->SetValue(v, 1, button, 0);
        ASSERT_EQ(services.transport.sent.size(), 1u) << v;
        EXPECT_EQ(services.transport.sent[0].GetParamNumber(), 20);
        EXPECT_EQ(services.transport.sent[0].GetParamValue(), v);
    }
    // The off message goes once, though the variable queued the first action as well.
    button->GetSecondAction().Set(kActController, nullptr, "21", "0", 0, 0);
    services.transport.sent.clear();
    button->SetValue(127, 1, button, 0);
    button->SetValue(0, 1, button, 0);
    ASSERT_EQ(services.transport.sent.size(), 2u);
    EXPECT_EQ(services.transport.sent[0].GetParamNumber(), 20);
    EXPECT_EQ(services.transport.sent[1].GetParamNumber(), 21);
    // An action queued by a widget whose value did not change still sends.
    services.transport.sent.clear();
    button->SetValue(0, 1, button, 1);
    EXPECT_EQ(services.transport.sent.size(), 1u);
}

TEST_F(WidgetModel, AtNowZeroVolumeAndPanWidgetsSetTheTrack)
{
    CTrack* t = Track(0);
    CWidget* volume = Knob();
    volume->SetTrackNumber(1);
    volume->GetFirstAction().Set(kActController, nullptr, "7", nullptr, 0, 0);
    volume->SetValue(99, 1, volume, 0);
    EXPECT_EQ(t->GetVolume(), 99);
    ASSERT_FALSE(host.changed.empty());
    EXPECT_EQ(host.changed.back(), 0);
    CWidget* pan = Knob(nullptr, -50, 300);
    pan->SetTrackNumber(1);
    pan->GetFirstAction().Set(kActController, nullptr, "5 + 5", nullptr, 0, 0);
    pan->SetValue(300, 1, pan, 0);
    EXPECT_EQ(t->GetPan(), 127);  // limited to -1..127
    pan->SetValue(-50, 1, pan, 0);
    EXPECT_EQ(t->GetPan(), -1);
    // Later in the song the track keeps its setting.
    song.SetNow(480);
    volume->SetValue(10, 1, volume, 0);
    EXPECT_EQ(t->GetVolume(), 99);
}

TEST_F(WidgetModel, RecordsKeepTheWidgetsPartAndItsRings)
{
    CWidget* a = Knob(nullptr, 0, 100);
    CWidget* b = Knob(nullptr, 0, 100);
    a->JoinGroup(b, 0);
    a->SetValue(40, 1, nullptr, 0);
    a->SetRestValue(12);
    a->GetFirstAction().Set(kActBinding, nullptr, nullptr, nullptr, 777, 0);
    SWidgetRecord r;
    a->FillRecord(r);
    EXPECT_EQ(uint32_t(r.Get(SWidgetRecord::Id)), a->GetId());
    EXPECT_EQ(uint32_t(r.Get(SWidgetRecord::ParentId)), panel->GetRootCluster()->GetId());
    EXPECT_EQ(uint32_t(r.Get(SWidgetRecord::GroupPartner)), b->GetId());
    EXPECT_EQ(uint32_t(r.Get(SWidgetRecord::RadioPartner)), a->GetId());
    EXPECT_EQ(r.Get(SWidgetRecord::Value), 40);
    EXPECT_EQ(r.Get(SWidgetRecord::FirstKind), kActBinding);
    EXPECT_EQ(r.Get(SWidgetRecord::FirstVerb), 777);
    EXPECT_EQ(r.Get(SWidgetRecord::SecondKind), kActSameAsAbove);

    // Read back into two fresh widgets under a transfer: the ring is rebuilt from the identifiers.
    SWidgetRecord rb;
    b->FillRecord(rb);
    CWidget::BeginImageTransfer();
    CWidget* a2 = Make(kWidgetKnob);
    CWidget* b2 = Make(kWidgetKnob);
    r.Set(SWidgetRecord::RangeMax, 5000);  // clamped to the display range
    a2->ApplyRecord(r);
    b2->ApplyRecord(rb);
    a2->ResolveRings();
    b2->ResolveRings();
    CWidget::EndImageTransfer();
    EXPECT_EQ(a2->GetGroupNext(), b2);
    EXPECT_EQ(b2->GetGroupNext(), a2);
    EXPECT_EQ(a2->GetValue(), 40);
    EXPECT_EQ(a2->GetRestValue(), 12);
    EXPECT_EQ(a2->GetMax(), 100);
    EXPECT_EQ(a2->GetFirstAction().GetVerb(), 777u);
    EXPECT_EQ(a2->GetCtl()->GetRect(), a->GetCtl()->GetRect());
    // Only members being saved name the ring.
    CWidget::BeginImageTransfer();
    a->CollectIds();
    a->FillRecord(r);
    CWidget::EndImageTransfer();
    EXPECT_EQ(uint32_t(r.Get(SWidgetRecord::GroupPartner)), a->GetId());
}

TEST_F(WidgetModel, IdentifiersComeFromOneCounterOnFirstUse)
{
    CWidget* a = Knob();
    CWidget* b = Knob();
    const uint32_t next = CWidget::PeekNextId();
    EXPECT_EQ(b->GetId(), next);
    EXPECT_EQ(a->GetId(), next + 1);
    EXPECT_EQ(a->GetId(), next + 1);
    EXPECT_EQ(panel->FindWidgetById(next), b);
    EXPECT_EQ(panel->FindWidgetById(0), nullptr);
}

} // namespace
