// Clusters: moving and fitting, z-order and tree order, hit tests, active states, covering
// children, searches and validation.
#include "WidgetFixture.h"

#include "panels/model/PanelHooks.h"

namespace {

using ClusterFixture = WidgetFixture;

SPanelRect RectOf(CWidget* w)
{
    return w->GetCtl()->GetRect();
}

TEST_F(ClusterFixture, MovingMovesTheSubtreeAndResizingMovesNothing)
{
    CWCluster* outer = MakeCluster();
    outer->SetRect(100, 100, 200, 200);
    CWCluster* inner = MakeCluster(outer);
    inner->SetRect(110, 120, 80, 80);
    CWidget* knob = Placed(kWidgetKnob, 120, 140, 32, 40, inner);
    CWidget* text = Placed(kWidgetText, 200, 250, 64, 16, outer);
    // Taken before any move, so each later expectation is an offset from the starting place.
    const SPanelRect k = RectOf(knob), t = RectOf(text), i = RectOf(inner);
    auto moved = [](SPanelRect r, int dx, int dy) {
        r.Offset(dx, dy);
        return r;
    };
    // The size stays 200 x 200 and only the corner moves, by (10, 5). The knob sits two levels
    // down and must shift once, not once per enclosing cluster.
    outer->SetRect(110, 105, 200, 200);
    EXPECT_EQ(RectOf(knob), moved(k, 10, 5));
    EXPECT_EQ(RectOf(text), moved(t, 10, 5));
    EXPECT_EQ(RectOf(inner), moved(i, 10, 5));
    outer->SetRect(110, 105, 210, 205);  // a resize alone
    EXPECT_EQ(RectOf(knob), moved(k, 10, 5));
    // With the child-move switch on, the cluster moves alone.
    CWCluster::SetChildMoveSwitch(true);
    outer->SetRect(0, 0, 210, 205);
    // The switch is static and so shared by all clusters; left on, it would keep children from
    // following in later tests.
    CWCluster::SetChildMoveSwitch(false);
    EXPECT_EQ(RectOf(knob), moved(k, 10, 5));
}

TEST_F(ClusterFixture, FittingGrowsByTheMarginsAndNeverShrinks)
{
    // Keeps the widgets in the order they are reported, which shows how the fit climbs the tree.
    struct Recorder : IPanelGeometryRecorder {
        void RecordOldGeometry(CWidget* w) override { old.push_back(w); }
        void RecordNewGeometry(CWidget* w) override { fresh.push_back(w); }
        std::vector<CWidget*> old, fresh;
    } recorder;
    panel->SetGeometryRecorder(&recorder);
    // In these cases the margin on the right and bottom equals the child's left and top offset,
    // but is at most 12. Offset 20 gives 120 + 12 = 132, offset 4 gives 104 + 4 = 108, and offset
    // 0 adds nothing.
    struct Case { int childLeft, childTop, wantRight, wantBottom; };
    // The cluster is (0, 0, 50, 50); one child of 100 x 100 at the offsets.
    for (const Case& c : {Case{20, 20, 120 + 12, 120 + 12}, Case{4, 2, 104 + 4, 102 + 2}, Case{0, 0, 100, 100}}) {
        CWCluster* cluster = MakeCluster();
        cluster->SetRect(0, 0, 50, 50);
        Placed(kWidgetMeter, c.childLeft, c.childTop, 100, 100, cluster);
        cluster->FitToChildren(nullptr, false);
        EXPECT_EQ(RectOf(cluster), (SPanelRect{0, 0, c.wantRight, c.wantBottom})) << c.childLeft;
        delete cluster;
    }
    // Never smaller, even when the children shrink; the parent fits around the cluster in turn.
    CWCluster* cluster = MakeCluster();
    cluster->SetRect(10, 10, 300, 300);
    CWidget* child = Placed(kWidgetMeter, 20, 20, 100, 100, cluster);
    // Drops what the cases above recorded, so that only the next fit is compared.
    recorder.old.clear();
    cluster->FitToChildren(child, false);
    EXPECT_EQ(RectOf(cluster), (SPanelRect{10, 10, 310, 310}));
    // The cluster is recorded although its rectangle stays the same, and the root comes after it
    // because the fit works outwards.
    EXPECT_EQ(recorder.old, (std::vector<CWidget*>{cluster, panel->GetRootCluster()}));
    // The cluster ends at 310 and lies 10 from the root's corner, so the root grows to 310 + 10 =
    // 320.
    EXPECT_EQ(RectOf(panel->GetRootCluster()), (SPanelRect{0, 0, 320, 320}));
    // Only invalidating changes nothing.
    child->SetRect(20, 20, 400, 400);
    // The child now reaches 420, well past the cluster's edge at 310, so a real fit would have
    // grown the cluster.
    cluster->FitToChildren(child, true);
    EXPECT_EQ(RectOf(cluster), (SPanelRect{10, 10, 310, 310}));
    // The recorder is a local object and must be detached before it goes out of scope.
    panel->SetGeometryRecorder(nullptr);
}

TEST_F(ClusterFixture, ClonesHoldTheChildrenInReverseOrder)
{
    CWCluster* cluster = MakeCluster();
    cluster->SetRect(0, 0, 100, 100);
    for (const char* label : {"A", "B", "C"})
        Placed(kWidgetKnob, 1, 1, 10, 10, cluster)->GetCtl()->SetText(label);
    // With no parent given, the copy joins the original's parent, here the root.
    auto* copy = static_cast<CWCluster*>(cluster->Clone(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetParent(), panel->GetRootCluster());
    ASSERT_EQ(copy->GetChildCount(), 3);
    std::string order;
    for (int i = 0; i < 3; ++i) {
        order += copy->GetChild(i)->GetText();
        EXPECT_EQ(copy->GetChild(i)->GetParent(), copy);
    }
    // Index 0 is the topmost child, so the copy stacks its children the other way round from the
    // original.
    EXPECT_EQ(order, "CBA");
    EXPECT_EQ(panel->ValidateTree(), 1);
}

TEST_F(ClusterFixture, ZOrderAndTreeOrder)
{
    CWCluster* cluster = MakeCluster();
    CWidget* a = Make(kWidgetKnob, cluster);
    CWidget* b = Make(kWidgetKnob, cluster);
    CWidget* c = Make(kWidgetKnob, cluster);
    // Lists the children by index, topmost first. New children are added at the end, which is the
    // bottom.
    auto order = [&] {
        std::vector<CWidget*> v;
        for (int i = 0; i < cluster->GetChildCount(); ++i)
            v.push_back(cluster->GetChild(i));
        return v;
    };
    c->BringToTop();
    EXPECT_EQ(order(), (std::vector<CWidget*>{c, a, b}));
    c->SendToBottom();
    EXPECT_EQ(order(), (std::vector<CWidget*>{a, b, c}));
    EXPECT_EQ(cluster->PlaceBefore(c, a), 1);
    EXPECT_EQ(order(), (std::vector<CWidget*>{c, a, b}));
    // Placing a child before itself is accepted and changes nothing, while a target that is not a
    // child of this cluster is refused with 0.
    EXPECT_EQ(cluster->PlaceBefore(a, a), 1);
    EXPECT_EQ(cluster->PlaceBefore(a, cluster), 0);
    // The root looks only at its direct children, and a belongs to the cluster inside it.
    EXPECT_EQ(panel->GetRootCluster()->BringChildToTop(a), 0);
    // Children come before their cluster.
    CWCluster* root = panel->GetRootCluster();
    EXPECT_EQ(root->FirstOf(cluster, b), b);
    // The root comes after everything it holds, so the cluster is met first.
    EXPECT_EQ(root->FirstOf(cluster, root), cluster);
    EXPECT_EQ(root->FirstOf(nullptr, nullptr), nullptr);
}

TEST_F(ClusterFixture, HitTestsFindTheTopmostShownWidget)
{
    CWCluster* root = panel->GetRootCluster();
    root->SetRect(0, 0, 500, 500);
    CWCluster* cluster = MakeCluster();
    cluster->SetRect(10, 10, 200, 200);
    CWidget* under = Placed(kWidgetKnob, 20, 20, 50, 50, cluster);
    CWidget* over = Placed(kWidgetKnob, 40, 40, 50, 50, cluster);
    // A new child starts below its older siblings, so this one has to be raised to cover the
    // other.
    over->BringToTop();
    CWidget* hit = nullptr;
    // The point lies in both knobs, which span 20 to 70 and 40 to 90, so the stacking order
    // decides.
    EXPECT_EQ(panel->WidgetFromPoint(45, 45, &hit), 1);
    EXPECT_EQ(hit, over);
    EXPECT_EQ(panel->WidgetFromPoint(25, 25, &hit), 1);
    EXPECT_EQ(hit, under);
    EXPECT_EQ(panel->WidgetFromPoint(150, 150, &hit), 1);
    EXPECT_EQ(hit, cluster);
    // A miss also clears the result, so no earlier hit is left in it.
    EXPECT_EQ(panel->WidgetFromPoint(600, 5, &hit), 0);
    EXPECT_EQ(hit, nullptr);
    // The right and bottom edges are outside.
    EXPECT_EQ(panel->WidgetFromPoint(210, 100, &hit), 1);
    EXPECT_EQ(hit, root);
    over->GetCtl()->SetVisible(false);
    panel->WidgetFromPoint(45, 45, &hit);
    EXPECT_EQ(hit, under);

    // Only clusters answer the cluster test; the root when none holds the point.
    EXPECT_EQ(panel->ClusterFromPoint(25, 25, &hit), 1);
    EXPECT_EQ(hit, cluster);
    EXPECT_EQ(panel->ClusterFromPoint(300, 300, &hit), 1);
    EXPECT_EQ(hit, root);
    // A selected cluster, and everything inside it, is skipped; the selected root is never hit.
    panel->ToggleWidgetSelection(cluster);
    // The last argument turns on the skipping of selected clusters, so the point falls through to
    // the root.
    EXPECT_EQ(root->HitTestCluster(25, 25, true), root);
    panel->ToggleWidgetSelection(root);
    EXPECT_EQ(root->HitTestCluster(25, 25, true), nullptr);
    EXPECT_EQ(root->HitTestCluster(300, 300, true), nullptr);
    EXPECT_EQ(root->HitTestCluster(300, 300, false), root);
    // The selection is in tree order, and the first selected holding a point answers.
    EXPECT_EQ(panel->GetSelectedAt(0), cluster);
    EXPECT_EQ(panel->GetSelectedAt(1), root);
    // Both selected clusters hold this point; the inner one answers because it precedes the root
    // in tree order.
    EXPECT_EQ(panel->SelectedWidgetFromPoint(25, 25), cluster);
    EXPECT_EQ(panel->SelectedWidgetFromPoint(300, 300), root);
    // The toggle answers the new state, 0 for no longer selected, and leaves only the root in the
    // selection.
    EXPECT_EQ(panel->ToggleWidgetSelection(cluster), 0);
    EXPECT_EQ(panel->GetSelectedCount(), 1);
}

TEST_F(ClusterFixture, AClusterIsActiveWhenAChildIs)
{
    // Makes only the song's track 0, which widgets address as 1; numbers 2 and 3 therefore have no
    // track.
    Track(0);
    CWCluster* outer = MakeCluster();
    CWCluster* strip = MakeCluster(outer);
    CWidget* a = Make(kWidgetKnob, strip);
    CWidget* b = Make(kWidgetKnob, strip);
    a->SetTrackNumber(2);  // no such track
    b->SetTrackNumber(2);
    EXPECT_FALSE(strip->GetCtl()->IsActive());
    EXPECT_FALSE(outer->GetCtl()->IsActive());
    // One active child is enough, and the change climbs through both clusters without a call to
    // refresh them.
    b->SetTrackNumber(1);
    EXPECT_TRUE(strip->GetCtl()->IsActive());
    EXPECT_TRUE(outer->GetCtl()->IsActive());
    // Inside an update bracket nothing is refreshed until the outermost one closes.
    panel->BeginUpdate();
    panel->BeginUpdate();
    // This takes away the strip's only active child, yet closing the inner bracket leaves the old
    // state standing.
    b->SetTrackNumber(3);
    panel->EndUpdate();
    EXPECT_TRUE(strip->GetCtl()->IsActive());
    panel->EndUpdate();
    EXPECT_FALSE(strip->GetCtl()->IsActive());
    // An empty cluster is inactive too.
    CWCluster* empty = MakeCluster();
    // The refresh answers the state it arrives at.
    EXPECT_EQ(empty->RefreshActive(), 0);
}

TEST_F(ClusterFixture, CoveringChildrenAreThoseAboveInEveryEnclosingCluster)
{
    CWCluster* root = panel->GetRootCluster();
    CWCluster* cluster = MakeCluster();
    cluster->SetRect(0, 0, 100, 100);
    CWidget* bottom = Placed(kWidgetKnob, 1, 1, 10, 10, cluster);
    CWidget* middle = Placed(kWidgetKnob, 2, 2, 10, 10, cluster);
    CWidget* top = Placed(kWidgetKnob, 3, 3, 10, 10, cluster);
    top->BringToTop();     // top, bottom, middle
    middle->SendToBottom();
    CWidget* hidden = Placed(kWidgetKnob, 4, 4, 10, 10, cluster);
    hidden->BringToTop();  // hidden, top, bottom, middle
    hidden->GetCtl()->SetVisible(false);
    // Without a parent argument the widget goes into the root.
    CWidget* above = Placed(kWidgetText, 50, 50, 10, 10);
    above->BringToTop();   // above the cluster in the root
    std::vector<SPanelRect> covering;
    cluster->ExcludeCoveringChildren(middle, covering);
    // The walk starts just above the given child and goes up, then continues with what lies above
    // the cluster in the root. The hidden knob is left out even though it is topmost.
    EXPECT_EQ(covering, (std::vector<SPanelRect>{RectOf(bottom), RectOf(top), RectOf(above)}));
    // The call appends to the list, so it is emptied between the two checks.
    covering.clear();
    cluster->ExcludeCoveringChildren(top, covering);
    EXPECT_EQ(covering, (std::vector<SPanelRect>{RectOf(above)}));
    (void)root;
}

TEST_F(ClusterFixture, SearchesValidationAndBounds)
{
    CWCluster* cluster = MakeCluster();
    SPanelRect bounds;
    // A cluster without children has no bounds, and the answer is false.
    EXPECT_FALSE(cluster->GetBounds(&bounds));
    CWidget* a = Placed(kWidgetKnob, 10, 10, 10, 10, cluster);
    Placed(kWidgetKnob, 30, 5, 10, 40, cluster);
    EXPECT_TRUE(cluster->GetBounds(&bounds));
    // The smallest left and top and the largest right and bottom are taken separately: 10 and 5,
    // then 30 + 10 = 40 and 5 + 40 = 45.
    EXPECT_EQ(bounds, (SPanelRect{10, 5, 40, 45}));
    EXPECT_EQ(panel->FindWidgetById(a->GetId()), a);
    EXPECT_EQ(panel->FindWidgetById(cluster->GetId()), cluster);
    EXPECT_EQ(panel->FindWidgetById(999999), nullptr);
    CWidget::BeginImageTransfer();
    panel->GetRootCluster()->CollectIds();
    // The four ids are those of the root, the cluster and its two knobs, read before the transfer
    // ends.
    EXPECT_EQ(CWidget::GetTransferIds().size(), 4u);
    CWidget::EndImageTransfer();
    EXPECT_EQ(panel->ValidateTree(), 1);
    // Deleting a cluster deletes its subtree.
    delete cluster;
    EXPECT_EQ(panel->GetRootCluster()->GetChildCount(), 0);
    EXPECT_EQ(panel->ValidateTree(), 1);
}

TEST_F(ClusterFixture, TrackUpdatesPassOnlyThroughActiveClusters)
{
    CTrack* t = Track(0);
    CWCluster* strip = MakeCluster();
    CWidget* mute = Make(kWidgetButton, strip);
    mute->SetTrackNumber(1);
    mute->SetValueText("m");
    mute->GetFirstAction().Set(kActTrackParam, nullptr, nullptr, "m", 0, kParamMute);
    // Mute is set on the track itself, so the button learns of it only through an update from the
    // track.
    t->SetMute(true);
    // The flag is cleared by hand on the cluster alone, which shows that the cluster stops the
    // update before it reaches the button.
    strip->GetCtl()->SetActive(false);
    strip->UpdateFromTrack(-1);
    EXPECT_EQ(mute->GetValue(), 0);
    strip->GetCtl()->SetActive(true);
    strip->UpdateFromTrack(0);
    EXPECT_EQ(mute->GetValue(), 1);
}

} // namespace
