// Design edits of the selection, the Edit commands through the clipboard seam and the undo
// records that bring widgets back by identifier.
#include "WidgetFixture.h"

#include "panels/model/PanelClipboard.h"
#include "panels/model/PanelUndo.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/SharedBitmap.h"
#include "tests/support/TestPaths.h"

#include <algorithm>

namespace {

// A window that keeps the rectangles the model asks it to repaint.
struct CRepaintWindow : IPanelWindow {
    void Invalidate(const SPanelRect& r, bool) override { rects.push_back(r); }
    void RedrawValue(CWidget*, int32_t) override {}
    CWidget* GetCaptureWidget() override { return nullptr; }
    void ReleaseCapture() override {}
    CWidget* GetCurrentWidget() override { return nullptr; }
    void ClearCurrentWidget() override {}
    void GetScrollPos(int* x, int* y) override { *x = *y = 0; }
    // The match is exact: a larger rectangle that covers r does not count as repainting it.
    bool Repainted(const SPanelRect& r) const { return std::find(rects.begin(), rects.end(), r) != rects.end(); }
    std::vector<SPanelRect> rects;
};

} // namespace

// Every test starts from the same small tree on a fresh panel, with an in-memory clipboard in
// place of the real one. The tests take rectangles from this layout, so changing a number here
// changes expected values all through the file.
class PanelEditing : public WidgetFixture {
protected:
    PanelEditing()
    {
        IPanelClipboard::Install(&clipboard);
        // root: strip (a cluster holding k1, k2), then s.
        strip = MakeCluster();
        // SetRect takes position and size, whereas SPanelRect holds edges: the strip becomes {10,
        // 10, 110, 110}, and k1 below becomes {20, 20, 50, 60}.
        strip->SetRect(10, 10, 100, 100);
        k1 = Placed(kWidgetKnob, 20, 20, 30, 40, strip);
        k2 = Placed(kWidgetKnob, 60, 20, 30, 40, strip);
        s = Placed(kWidgetSlider, 200, 10, 20, 80);
        strip->GetCtl()->SetText("Strip");
    }
    // The clipboard is a member, so it has to be uninstalled before it is destroyed with the
    // fixture.
    ~PanelEditing() override { IPanelClipboard::Install(nullptr); }

    std::vector<CWidget*> Selection() const
    {
        std::vector<CWidget*> out;
        for (int i = 0; i < panel->GetSelectedCount(); ++i)
            out.push_back(panel->GetSelectedAt(i));
        return out;
    }
    // Widgets are selected by toggling, so one that is listed twice ends up unselected.
    void Select(std::initializer_list<CWidget*> widgets)
    {
        panel->ClearSelection();
        for (CWidget* w : widgets)
            panel->ToggleWidgetSelection(w);
    }
    // The widget's own identifier comes first, then those of its children in child order, each
    // cluster followed by its contents. Equal lists therefore mean the same identifiers in the
    // same order, and element 0 is the widget asked about.
    std::vector<uint32_t> Ids(CWidget* w)
    {
        std::vector<uint32_t> out{w->GetId()};
        if (auto* c = dynamic_cast<CWCluster*>(w))
            for (int i = 0; i < c->GetChildCount(); ++i) {
                const std::vector<uint32_t> more = Ids(c->GetChild(i));
                out.insert(out.end(), more.begin(), more.end());
            }
        return out;
    }

    CPanelMemoryClipboard clipboard;
    // These are plain pointers into the panel's tree. Once a test has deleted a widget, its
    // pointer must not be used; the undo tests find widgets again by identifier.
    CWCluster* strip;
    CWidget *k1, *k2, *s;
};

TEST_F(PanelEditing, TheSelectionKeepsTreeOrderWhateverTheClicksAndTogglingRemoves)
{
    CWCluster* root = panel->GetRootCluster();
    // Children before their cluster, in child order (the order they were made in).
    const std::vector<CWidget*> tree = {k1, k2, strip, s, root};
    std::vector<CWidget*> clicks = tree;
    // next_permutation stops at the last ordering, so it has to start from the sorted one to go
    // through all 120 orders of the five widgets.
    std::sort(clicks.begin(), clicks.end());
    do {
        panel->ClearSelection();
        for (CWidget* w : clicks)
            EXPECT_EQ(panel->ToggleWidgetSelection(w), 1);
        EXPECT_EQ(Selection(), tree);
    } while (std::next_permutation(clicks.begin(), clicks.end()));
    EXPECT_TRUE(k1->GetCtl()->IsSelected());
    EXPECT_EQ(panel->ToggleWidgetSelection(k1), 0);
    EXPECT_FALSE(k1->GetCtl()->IsSelected());
    EXPECT_EQ(Selection(), (std::vector<CWidget*>{k2, strip, s, root}));
    panel->Deselect(strip);
    // The second call finds the strip no longer selected and must change nothing.
    panel->Deselect(strip);
    EXPECT_EQ(Selection(), (std::vector<CWidget*>{k2, s, root}));
    Select({k1});
    EXPECT_TRUE(panel->IsWidgetSelected(k1));
    EXPECT_FALSE(panel->IsWidgetSelected(k2));
    Select({strip});
    EXPECT_TRUE(panel->IsWidgetSelected(k2)) << "inside a selected cluster";
    // IsWidgetSelected also counts a widget inside a selected cluster, while IsSelected asks for
    // the widget's own entry in the selection.
    EXPECT_FALSE(panel->IsSelected(k2));
    Select({k1, s});
    SPanelRect bounds;
    ASSERT_TRUE(panel->GetSelectionBounds(&bounds));
    // The bounds join k1 at {20, 20, 50, 60} with the slider at {200, 10, 220, 90}.
    EXPECT_EQ(bounds, (SPanelRect{20, 10, 220, 90}));
    panel->ClearSelection();
    EXPECT_FALSE(panel->GetSelectionBounds(&bounds));
    EXPECT_FALSE(s->GetCtl()->IsSelected());
}

TEST_F(PanelEditing, DeletingASelectionHoldingTheRootEmptiesTheRootAndKeepsIt)
{
    CWCluster* root = panel->GetRootCluster();
    root->GetCtl()->SetText("Desk");
    Select({k1, root});
    // The flag is cleared after the setup, so that finding it set below can be put down to the
    // deletion.
    panel->ClearModified();
    panel->DeleteSelection();
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_STREQ(root->GetCtl()->GetText(), "Desk");
    EXPECT_EQ(panel->GetSelectedCount(), 0);
    EXPECT_TRUE(panel->IsModified());
    EXPECT_FALSE(panel->IsUpdating());
}

TEST_F(PanelEditing, DeletingAClusterWithASelectedChildDeletesBothOnce)
{
    CRepaintWindow window;
    panel->SetPanelWnd(&window);
    // k1 goes away with the strip as its child, so a deletion that also worked through k1's own
    // entry would reach a widget already gone. What remains in the root is the slider.
    Select({k1, strip});
    panel->DeleteSelection();
    EXPECT_EQ(panel->GetRootCluster()->GetChildCount(), 1);
    EXPECT_EQ(panel->GetSelectedCount(), 0);
    EXPECT_TRUE(window.Repainted(SPanelRect{10, 10, 110, 110}));
    // The window is a local while the panel belongs to the fixture, so the panel must let go of it
    // before the test ends.
    panel->SetPanelWnd(nullptr);
}

TEST_F(PanelEditing, MovingAndDragCopying)
{
    const uint32_t k1Id = k1->GetId();
    // A drag-copy of k1 within its strip: the clone keeps the old place and identifier, just
    // before the moved source, and the source (still selected) moves on with a new identifier.
    Select({k1});
    // The arguments are the move in x and y, the growth in width and height, and the copy flag.
    // Here k1 moves from {20, 20} to {25, 70} and keeps its size.
    ASSERT_TRUE(panel->MoveSelection(5, 50, 0, 0, 1));
    ASSERT_EQ(strip->GetChildCount(), 3);
    CWidget* clone = panel->FindWidgetById(k1Id);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, k1);
    EXPECT_EQ(clone->GetCtl()->GetRect(), (SPanelRect{20, 20, 50, 60}));
    EXPECT_NE(k1->GetId(), k1Id);
    EXPECT_EQ(k1->GetCtl()->GetRect(), (SPanelRect{25, 70, 55, 110}));
    EXPECT_EQ(Selection(), (std::vector<CWidget*>{k1}));
    EXPECT_EQ(k1->GetParent(), strip);
    EXPECT_EQ(strip->GetChild(0), k1) << "moved to the top of its cluster";

    // Moving the slider onto the strip puts it in the strip, which grows around it.
    Select({s});
    // The slider at {200, 10, 220, 90} moves by -150 and 60 and grows 10 wider, giving {50, 70,
    // 80, 150}. Its bottom passes the strip's 110, so the strip has to grow.
    ASSERT_TRUE(panel->MoveSelection(-150, 60, 10, 0, 0));
    EXPECT_EQ(s->GetParent(), strip);
    EXPECT_EQ(s->GetCtl()->GetRect(), (SPanelRect{50, 70, 80, 150}));
    EXPECT_GE(strip->GetCtl()->GetRect().bottom, 150);

    // A cluster dragged within its own cluster stays in it; out of it, it goes to the root.
    CWCluster* inner = MakeCluster(strip);
    inner->SetRect(30, 30, 10, 10);
    Select({inner});
    ASSERT_TRUE(panel->MoveSelection(5, 5, 0, 0, 0));
    EXPECT_EQ(inner->GetParent(), strip);
    // The first move left the cluster at {35, 35}, still over the strip; this one takes its left
    // edge to 335, well beyond it.
    ASSERT_TRUE(panel->MoveSelection(300, 0, 0, 0, 0));
    EXPECT_EQ(inner->GetParent(), panel->GetRootCluster());
}

TEST_F(PanelEditing, TheRootIsNeverCopiedNorDroppedIntoACluster)
{
    CWCluster* root = panel->GetRootCluster();
    struct SCase {
        int dx, dy, copy;
        bool ok;
    };
    // Moving the root onto the strip finds no target (the strip is inside the selected root).
    for (const SCase& c : {SCase{5, 5, 1, false}, SCase{15, 15, 0, true}}) {
        // The count runs on over the cases, so each compares with its own starting point: the
        // refused copy adds one beep, the plain move none.
        const int beeps = metrics.beeps;
        Select({root});
        EXPECT_EQ(panel->MoveSelection(c.dx, c.dy, 0, 0, c.copy), c.ok) << c.copy;
        EXPECT_EQ(metrics.beeps, beeps + (c.ok ? 0 : 1)) << c.copy;
        // The refused path must also end any update it began, or the panel would stay in its
        // updating state.
        EXPECT_FALSE(panel->IsUpdating());
    }
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 2);
}

TEST_F(PanelEditing, DragLimitsKeepFourPixelsAndClustersAroundTheirChildren)
{
    struct SCase {
        const char* what;
        CWidget* widget;
        int32_t right, left, bottom, top; // the limits of -1000 / +1000 drags
    };
    CWCluster* empty = MakeCluster();
    empty->SetRect(300, 300, 20, 20);
    // k1 is 30 x 40 at (20, 20); the strip (10, 10, 110, 110) holds children from (20, 20) to (90, 60).
    for (const SCase& c : {SCase{"a knob", k1, -26, 26, -36, 36}, SCase{"a cluster", strip, -20, 10, -50, 10},
                           SCase{"an empty cluster", empty, -16, 16, -16, 16}}) {
        Select({c.widget});
        EXPECT_EQ(panel->LimitRightEdge(-1000), c.right) << c.what;
        EXPECT_EQ(panel->LimitLeftEdge(1000), c.left) << c.what;
        EXPECT_EQ(panel->LimitBottomEdge(-1000), c.bottom) << c.what;
        EXPECT_EQ(panel->LimitTopEdge(1000), c.top) << c.what;
        EXPECT_EQ(panel->LimitRightEdge(7), 7) << c.what << ": growing is free";
    }
    // Several selected: the tightest wins.
    Select({k1, strip});
    // k1 alone would allow -26 and the strip -20; the one nearer to zero holds for both.
    EXPECT_EQ(panel->LimitRightEdge(-1000), -20);
    std::vector<SPanelRect> outlines;
    // The move shifts all four edges and the growth adds to the right and bottom ones: k1's right
    // edge becomes 50 + 1 + 3 = 54 and its bottom 60 + 2 + 4 = 66.
    panel->GetDragOutlines(1, 2, 3, 4, outlines);
    EXPECT_EQ(outlines, (std::vector<SPanelRect>{{21, 22, 54, 66}, {11, 12, 114, 116}}));
}

TEST_F(PanelEditing, ReorderingKeepsTheSelectedOrderAndGroupingMakesOneRing)
{
    CWidget* k3 = Placed(kWidgetKnob, 30, 30, 10, 10, strip); // strip: k1, k2, k3
    Select({k3, k1});                                          // selection: k1, k3
    // With false the selected widgets go behind the others, with true in front of them. Both ways
    // they keep tree order, so clicking k3 before k1 makes no difference.
    panel->ReorderSelection(false);
    EXPECT_EQ(strip->GetChild(0), k2);
    EXPECT_EQ(strip->GetChild(1), k1);
    EXPECT_EQ(strip->GetChild(2), k3);
    Select({k1, k3});
    panel->ReorderSelection(true);
    EXPECT_EQ(strip->GetChild(0), k1);
    EXPECT_EQ(strip->GetChild(1), k3);
    EXPECT_EQ(strip->GetChild(2), k2);

    k1->SetValue(5, 1, nullptr, 0);
    k2->SetValue(9, 1, nullptr, 0);
    Select({k1, k2, s});
    panel->GroupSelection(true);
    // In a ring of three, three steps from any member lead back to it.
    for (CWidget* w : {k1, k2, s})
        EXPECT_EQ(w->GetRadioNext()->GetRadioNext()->GetRadioNext(), w);
    EXPECT_EQ(k2->GetRestValue(), 9);
    Select({k1, k2});
    // Grouping two members of the old ring takes them out of it: the size is 2, without the
    // slider.
    panel->GroupSelection(false);
    EXPECT_EQ(k1->GetGroupSize(), 2);
    EXPECT_TRUE(k1->IsInGroupOf(k2));
    panel->ClearSelection();
    panel->GroupSelection(true); // nothing selected: nothing happens
}

TEST_F(PanelEditing, LooksApplyToEverySelectedWidgetAndResetToTheKindsOwn)
{
    CSharedBitmap face;
    ASSERT_TRUE(face.LoadFile(hd::test::DataPath("panels/pictures/im4.bmp")));
    const uint32_t red = PanelRgb(255, 0, 0);
    Select({k1, s});
    panel->ClearModified();
    panel->SetSelectionLook(&face, &red, nullptr, nullptr);
    for (CWidget* w : {k1, s}) {
        EXPECT_EQ(w->GetCtl()->GetForeColor(), red);
        // Both widgets must refer to the same underlying picture as face, not to copies of it.
        EXPECT_EQ(w->GetCtl()->GetForeIdentity(), face.GetImp());
    }
    EXPECT_NE(k2->GetCtl()->GetForeColor(), red);
    EXPECT_TRUE(panel->IsModified());
    panel->ResetForegroundBitmap(nullptr);
    EXPECT_FALSE(k1->GetCtl()->HasForeBitmap());
    EXPECT_FALSE(s->GetCtl()->HasForeBitmap());
}

TEST_F(PanelEditing, PastingAnImageTwiceGivesTwoSetsWithFreshIdentifiersSelectedInTheRoot)
{
    Select({strip, k1}); // k1 travels inside the strip, once
    EXPECT_FALSE(panel->CanPaste());
    ASSERT_TRUE(panel->Copy());
    EXPECT_TRUE(panel->CanPaste());
    const std::vector<uint32_t> before = Ids(strip);
    // The list starts with the source's identifiers and takes in those of each paste, so the
    // second copy is also checked against the first.
    std::vector<uint32_t> seen = before;
    for (int paste = 0; paste < 2; ++paste) {
        ASSERT_TRUE(panel->Paste());
        ASSERT_EQ(panel->GetSelectedCount(), 1) << paste;
        auto* copy = dynamic_cast<CWCluster*>(panel->GetSelectedAt(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetParent(), panel->GetRootCluster());
        EXPECT_EQ(copy->GetChildCount(), 2);
        EXPECT_STREQ(copy->GetCtl()->GetText(), "Strip");
        for (uint32_t id : Ids(copy)) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << "fresh identifiers";
            seen.push_back(id);
        }
    }
    // The root now holds the strip, the slider and two copies. The cut below brings that down to
    // three.
    EXPECT_EQ(panel->GetRootCluster()->GetChildCount(), 4);
    EXPECT_EQ(Ids(strip), before);
    EXPECT_FALSE(panel->IsUpdating());
    EXPECT_TRUE(panel->IsReady());
    // Cut: copied, then gone.
    Select({s});
    ASSERT_TRUE(panel->Cut());
    EXPECT_EQ(panel->GetRootCluster()->GetChildCount(), 3);
    ASSERT_TRUE(panel->Paste());
    EXPECT_EQ(panel->GetSelectedAt(0)->GetCtl()->GetType(), kWidgetSlider);
    // A clipboard holding something else pastes nothing.
    clipboard.SetPanelImage({1, 2, 3});
    // Three bytes are no panel image. The failed paste must still leave the panel ready for use.
    EXPECT_FALSE(panel->Paste());
    EXPECT_TRUE(panel->IsReady());
}

TEST_F(PanelEditing, UndoImagesBringADeletedClusterBackWithEveryIdentifier)
{
    CRepaintWindow window;
    panel->SetPanelWnd(&window);
    CWCluster* inner = MakeCluster(strip);
    inner->SetRect(30, 65, 20, 20);
    CWidget* deep = Placed(kWidgetLed, 32, 67, 10, 10, inner);
    const uint32_t deepId = deep->GetId();
    CSharedBitmap face;
    ASSERT_TRUE(face.LoadFile(hd::test::DataPath("panels/pictures/im8.bmp")));
    k1->GetCtl()->SetForeBitmap(face);
    const uint32_t k1Id = k1->GetId();
    // Taken while the strip exists: after the deletion the old pointers are useless, and these
    // numbers are what the restored widgets are looked up and compared by.
    const std::vector<uint32_t> ids = Ids(strip);
    Select({strip});
    CUndoSelection selection(panel.get());
    selection.Capture();
    CUndoWidgetImages image(panel.get());
    ASSERT_TRUE(image.Save());
    EXPECT_EQ(image.GetIds(), ids);
    EXPECT_EQ(image.GetParentIds(), (std::vector<uint32_t>{panel->GetRootCluster()->GetId()}));
    // The picture is kept as a shared handle, not copied into the image.
    EXPECT_EQ(image.GetPictureCount(), 1);
    const std::vector<uint8_t>& bytes = image.GetImage();
    // The next line steps back four bytes from the end, so a shorter image has to stop the test
    // here.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0, 0, 0, 0})) << "no bitmap chunks";
    panel->DeleteSelection();
    ASSERT_EQ(panel->FindWidgetById(deepId), nullptr);
    // The recorded selection finds its widgets by looking them up, so a deleted one gives null
    // instead of a stale pointer.
    EXPECT_EQ(selection.GetWidget(0), nullptr);

    ASSERT_TRUE(image.Restore());
    CWidget* back = panel->FindWidgetById(ids[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Ids(back), ids);
    EXPECT_EQ(panel->FindWidgetById(k1Id)->GetCtl()->GetForeIdentity(), face.GetImp());
    EXPECT_EQ(Selection(), (std::vector<CWidget*>{back}));
    // The record was captured before the deletion, yet it selects the rebuilt strip because that
    // came back under its old identifier.
    selection.Restore();
    EXPECT_EQ(Selection(), (std::vector<CWidget*>{back}));

    // A later geometry record names the child by identifier and finds it.
    CUndoNormalizeParent fit(panel.get());
    // Geometry changes are recorded only while the recorder is set. It is taken off again before
    // Undo and Redo, which change geometry themselves, and before fit is destroyed.
    panel->SetGeometryRecorder(&fit);
    CWidget* again = panel->FindWidgetById(deepId);
    ASSERT_NE(again, nullptr);
    // The new bottom is 67 + 80 = 147, below the inner cluster's 85 and the strip's 110, so
    // fitting has to work its way up through the parents.
    again->SetRect(32, 67, 10, 80);
    again->GetParent()->FitToChildren(again, false);
    panel->SetGeometryRecorder(nullptr);
    // The chain: the inner cluster, the strip, the root, each grown.
    ASSERT_EQ(fit.GetItems().size(), 3u);
    const SPanelRect innerGrown = again->GetParent()->GetCtl()->GetRect();
    EXPECT_GT(innerGrown.bottom, 85);
    // Repaints from the restore and the fitting are dropped, so the check below sees only what
    // Undo asked for.
    window.rects.clear();
    ASSERT_TRUE(fit.Undo());
    EXPECT_EQ(again->GetParent()->GetCtl()->GetRect(), (SPanelRect{30, 65, 50, 85}));
    EXPECT_EQ(back->GetCtl()->GetRect().bottom, 110);
    EXPECT_TRUE(window.Repainted(innerGrown)) << "the grown area is repainted";
    ASSERT_TRUE(fit.Redo());
    EXPECT_EQ(again->GetParent()->GetCtl()->GetRect(), innerGrown);
    panel->SetPanelWnd(nullptr);
}

TEST_F(PanelEditing, ARootImageReplacesTheRootsOwnInsteadOfAddingASecondRoot)
{
    CWCluster* root = panel->GetRootCluster();
    root->GetCtl()->SetText("Before");
    Select({root});
    CUndoWidgetImages image(panel.get());
    ASSERT_TRUE(image.Save());
    // The root has no parent, and 0 stands in for the missing identifier.
    EXPECT_EQ(image.GetParentIds(), (std::vector<uint32_t>{0}));
    const std::vector<uint32_t> ids = Ids(root);
    root->GetCtl()->SetText("After");
    // After the save the text is changed, one child removed and another added. The restore has to
    // reverse all three: the equal identifier lists show the strip back and the button gone.
    delete strip;
    Placed(kWidgetButton, 1, 1, 10, 10);
    ASSERT_TRUE(image.Restore());
    EXPECT_STREQ(root->GetCtl()->GetText(), "Before");
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(Ids(root), ids);
    // The root object itself stays in place and takes on the saved contents, so pointers to it
    // remain valid.
    EXPECT_EQ(panel->GetRootCluster(), root);
    // Without an image a restore only clears the selection.
    CUndoWidgetImages none(panel.get());
    Select({root->GetChild(0)});
    EXPECT_FALSE(none.Restore());
    EXPECT_EQ(panel->GetSelectedCount(), 0);
}
