// A panel's own undo history: the redo tail dropped on a push, the oldest dropped when full, the
// menu texts and the history dialog's rows; and the design actions undone and redone on a real
// panel, down to the body's bytes.
#include "panels/WidgetFixture.h"

#include "panels/model/PanelClipboard.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "platform/sys/File.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// An action that notes what happens to it.
class CStep : public CPanelUndoAction {
public:
    // The step keeps the pointers to the log and the flag, so both stay with the caller. The flag
    // is read at each undo or redo, which lets a test make a step fail long after it was pushed.
    CStep(CPanel* panel, std::string name, std::vector<std::string>* log, bool* fails = nullptr)
        : CPanelUndoAction(panel), m_name(std::move(name)), m_log(log), m_fails(fails)
    {
    }
    // The drop is logged on destruction, so the log shows exactly when the history lets go of a
    // step and in which order.
    ~CStep() override { m_log->push_back("drop " + m_name); }
    const char* GetName() const override { return m_name.c_str(); }
    bool Undo() override { return Note("undo"); }
    bool Redo() override { return Note("redo"); }

private:
    bool Note(const char* what)
    {
        // A failing step returns before it writes to the log, so a refused undo leaves no line
        // there.
        if (m_fails && *m_fails)
            return false;
        m_log->push_back(std::string(what) + " " + m_name);
        return true;
    }
    std::string m_name;
    std::vector<std::string>* m_log;
    bool* m_fails;
};

class PanelUndoHistory : public WidgetFixture {
protected:
    // The assertion leaves only this helper when it fails, as it sits in a void function of its
    // own; the calling test goes on to its next line.
    void Push(const std::string& name, bool* fails = nullptr)
    {
        auto step = std::make_unique<CStep>(panel.get(), name, &log, fails);
        step->Complete();
        ASSERT_TRUE(history.Push(std::move(step)));
    }
    // Names from index 0 up, the oldest step first; steps already undone are listed too as long as
    // the history holds them.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < history.GetCount(); ++i)
            out.push_back(history.GetAt(i)->GetName());
        return out;
    }
    // Declared before the history on purpose of order: members are destroyed in reverse, so the
    // steps still in the history can write their "drop" lines into a living log.
    std::vector<std::string> log;
    CPanelUndoHistory history;
};

// Three steps with two undone leave the cursor at 1. Pushing "d" then removes "b" and "c" from the
// tail and lands at index 1, which gives two steps and the cursor at 2.
TEST_F(PanelUndoHistory, APushDropsTheUndoneStepsFirst)
{
    Push("a");
    Push("b");
    Push("c");
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    // The menu names the step that a redo would run next: "b" was undone last, so it comes before
    // "c".
    EXPECT_EQ(history.GetRedoMenuText(), "&Redo b\tCtrl+A");
    Push("d");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(history.GetCursor(), 2);
    // The tail is dropped from the cursor outwards, "b" before "c". The push of "d" adds no line,
    // since pushing runs neither Undo nor Redo.
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "drop b", "drop c"}));
    EXPECT_FALSE(history.Redo()) << "nothing to redo";
    EXPECT_EQ(history.GetRedoMenuText(), "&Redo \tCtrl+A");
    EXPECT_EQ(history.GetUndoMenuText(), "&Undo d\tCtrl+Z");
}

// With a limit of 128 the history holds 127 steps: the 128th push drops "1", and "2" to "128"
// remain.
TEST_F(PanelUndoHistory, AFullHistoryDropsTheOldestAndHoldsOneLessThanTheLimit)
{
    ASSERT_EQ(GetPanelMaxUndoSteps(), 128);
    for (int i = 1; i <= 128; ++i)
        Push(std::to_string(i));
    EXPECT_EQ(history.GetCount(), 127);
    EXPECT_EQ(history.GetCursor(), 127);
    EXPECT_EQ(Names().front(), "2");
    EXPECT_EQ(log, (std::vector<std::string>{"drop 1"}));
    // Undoing everything leaves no name in the menu and "<start>" as the dialog's current row.
    while (history.Undo()) {
    }
    EXPECT_EQ(history.GetCursor(), 0);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetUndoMenuText(), "&Undo \tCtrl+Z");
    const std::vector<std::string> rows = history.GetHistoryRows();
    // 127 steps and the closing "<start>" make 128 rows. With the cursor at 0 the current row is
    // the last one, index 127.
    ASSERT_EQ(rows.size(), 128u);
    EXPECT_EQ(rows.front(), "128") << "newest first";
    EXPECT_EQ(rows.back(), "<start>");
    EXPECT_EQ(history.GetCurrentRow(), 127);
}

TEST_F(PanelUndoHistory, TheDialogsRowsStepTheHistoryAndAFailedStepMovesNothing)
{
    // Shared with step "b" alone, and still false while the rows are stepped through, so that the
    // first part of the test runs without a failure.
    bool fails = false;
    Push("a");
    Push("b", &fails);
    Push("c");
    // Choosing "<start>" undoes everything, the newest row redoes everything.
    history.StepToRow(3);
    EXPECT_EQ(history.GetCursor(), 0);
    // A row is the number of steps less the cursor: of three steps, row 3 is cursor 0, row 0 is
    // cursor 3 and row 1 is cursor 2.
    history.StepToRow(0);
    EXPECT_EQ(history.GetCursor(), 3);
    history.StepToRow(1);
    EXPECT_EQ(history.GetCursor(), 2);
    // Moving over several rows runs every step between, one after another: undos from the newest
    // down, redos from the oldest up.
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "undo a", "redo a", "redo b", "redo c", "undo c"}));
    // An action whose own undo fails keeps the cursor where it was.
    fails = true;
    // "c" is already undone, so the step at hand is "b", whose flag is now set. It refuses, and
    // the cursor stays at 2 rather than skipping to "a".
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(history.GetCursor(), 2);
    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.GetCursor(), 0);
    EXPECT_FALSE(history.Undo());
}

// The design actions on a panel: root holds strip (a cluster with k1 and k2) and s.
class PanelUndoActions : public WidgetFixture {
protected:
    PanelUndoActions()
    {
        // Cut and Paste in these tests go through this clipboard in memory. The rectangles below
        // are given as x, y, width and height, while SPanelRect holds edges: 60, 20, 30, 40
        // becomes 60, 20, 90, 60.
        IPanelClipboard::Install(&clipboard);
        strip = MakeCluster();
        strip->SetRect(10, 10, 100, 100);
        k1 = Placed(kWidgetKnob, 20, 20, 30, 40, strip);
        k2 = Placed(kWidgetKnob, 60, 20, 30, 40, strip);
        s = Placed(kWidgetSlider, 200, 10, 20, 80);
    }
    ~PanelUndoActions() override
    {
        // The steps go while the panel they point to still exists, and the installed pointer is
        // taken back before the clipboard member it refers to is destroyed.
        history.Clear();
        IPanelClipboard::Install(nullptr);
    }

    void Select(std::initializer_list<CWidget*> widgets)
    {
        // Starting from an empty selection makes each toggle a selection, in the order of the
        // list, which SelectedIds() is later compared with.
        panel->ClearSelection();
        for (CWidget* w : widgets)
            panel->ToggleWidgetSelection(w);
    }
    std::vector<uint32_t> SelectedIds() const
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < panel->GetSelectedCount(); ++i)
            out.push_back(panel->GetSelectedAt(i)->GetId());
        return out;
    }
    // Makes the action, lets the change happen, completes it and pushes it, as the window does.
    void Do(std::unique_ptr<CPanelUndoAction> action, const std::function<void()>& change)
    {
        // Taken before the change, so entry i is the state that undoing step i must restore.
        if (keepBodies) {
            bodies.push_back(Body());
            trees.push_back(Tree());
        }
        // The caller has already constructed the action when this runs, so it is made on the old
        // state and completed on the new one. Swapping the change and Complete() would leave it
        // nothing new to see.
        change();
        action->Complete();
        ASSERT_TRUE(history.Push(std::move(action)));
    }
    // A new widget of the type at its default size in the cluster, selected alone, as an insertion.
    CWidget* Insert(int type, int x, int y, CWCluster* parent)
    {
        // Filled in by the lambda, which Do() runs before it returns. Undoing the insertion takes
        // the widget off the panel, so tests keep its identifier rather than this pointer.
        CWidget* made = nullptr;
        Do(std::make_unique<CPanelUndoInsert>(panel.get()), [&] {
            made = Make(type, parent);
            int w = 0, h = 0;
            CWidgetCtlFactory::Lookup(type)->GetDefaultSize(w, h);
            made->SetRect(x, y, w, h);
            // The fit belongs to the change, so the growth of the parent is undone together with
            // the insertion.
            parent->FitToChildren(made, false);
            Select({made});
            panel->SetModified();
        });
        return made;
    }
    std::vector<uint8_t> Body()
    {
        CMemFile file;
        // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that has
        // a result.
        EXPECT_TRUE(panel->WriteBody(file));
        return file.Data();
    }
    // The tree as text (identifier, type, rectangle), which says where two bodies differ.
    std::string Tree(CWidget* w = nullptr, int depth = 0)
    {
        // Null stands for the root, so callers need no argument; the recursion passes real
        // widgets.
        if (!w)
            w = panel->GetRootCluster();
        const SPanelRect r = w->GetCtl()->GetRect();
        std::string out = std::string(size_t(depth) * 2, ' ') + std::to_string(w->GetId()) + " type " +
                          std::to_string(w->GetCtl()->GetType()) + " " + std::to_string(r.left) + "," +
                          std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) + "\n";
        for (int i = 0; i < w->GetChildCount(); ++i)
            out += Tree(static_cast<CWCluster*>(w)->GetChild(i), depth + 1);
        return out;
    }
    // Looks the widget up afresh, as an undo or redo may have put another object under the same
    // identifier. The identifier must be on the panel.
    SPanelRect Rect(uint32_t id) { return panel->FindWidgetById(id)->GetCtl()->GetRect(); }

    CPanelMemoryClipboard clipboard;
    CPanelUndoHistory history;
    // The body and tree before each step, while kept.
    bool keepBodies = false;
    // Do() adds one entry per step and the series test one more at the end, so step i leads from
    // entry i to entry i + 1.
    std::vector<std::vector<uint8_t>> bodies;
    std::vector<std::string> trees;
    CWCluster* strip;
    CWidget *k1, *k2, *s;
};

TEST_F(PanelUndoActions, AnInsertComesBackWithItsIdentifierAndItsClusterGrowsAgain)
{
    Select({s});
    const SPanelRect small = strip->GetCtl()->GetRect();
    // The strip ends at 110, so a widget placed at 150 makes it grow.
    CWidget* led = Insert(kWidgetLed, 20, 150, strip);
    const uint32_t id = led->GetId();
    const SPanelRect grown = strip->GetCtl()->GetRect();
    ASSERT_GT(grown.bottom, small.bottom) << "the strip grew to hold the new widget";
    EXPECT_EQ(history.GetUndoMenuText(), "&Undo Insert new Widget\tCtrl+Z");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(panel->FindWidgetById(id), nullptr);
    EXPECT_EQ(strip->GetCtl()->GetRect(), small);
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{s->GetId()})) << "the selection before";
    ASSERT_TRUE(history.Redo());
    CWidget* back = panel->FindWidgetById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetParent(), strip);
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{id}));
    EXPECT_EQ(strip->GetCtl()->GetRect(), grown);
}

TEST_F(PanelUndoActions, ThreeDeletedComeBackSelectedInTheirClustersAndRedoDeletesTheSame)
{
    // Noted before the deletion, after which the widget pointers can no longer be used. Two are in
    // the strip and one in the root, so the undo has to find two different parents.
    const std::vector<uint32_t> ids = {k1->GetId(), k2->GetId(), s->GetId()};
    Select({k1, k2, s});
    Do(std::make_unique<CPanelUndoDelete>(panel.get()), [&] { panel->DeleteSelection(); });
    EXPECT_EQ(strip->GetChildCount(), 0);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(SelectedIds(), ids);
    EXPECT_EQ(panel->FindWidgetById(ids[0])->GetParent(), strip);
    EXPECT_EQ(panel->FindWidgetById(ids[2])->GetParent(), panel->GetRootCluster());
    EXPECT_EQ(Rect(ids[1]), (SPanelRect{60, 20, 90, 60}));
    ASSERT_TRUE(history.Redo());
    for (uint32_t id : ids)
        EXPECT_EQ(panel->FindWidgetById(id), nullptr);
    // The strip was not selected, so it stays even when its last child is gone.
    EXPECT_NE(panel->FindWidgetById(strip->GetId()), nullptr);
}

TEST_F(PanelUndoActions, ADragCopyUndoneLeavesTheOriginalSelectedAndRedoneBringsTheCopyBack)
{
    const uint32_t id = s->GetId();
    Select({s});
    // The final 1 asks for a copy where plain moves pass 0. The copy becomes the selection, 20 to
    // the right: 200 to 220 turns into 220 to 240.
    Do(std::make_unique<CPanelUndoDragCopy>(panel.get(), 20, 0), [&] { panel->MoveSelection(20, 0, 0, 0, 1); });
    ASSERT_EQ(panel->GetSelectedCount(), 1);
    const uint32_t moved = panel->GetSelectedAt(0)->GetId();
    EXPECT_NE(moved, id);
    EXPECT_EQ(Rect(moved), (SPanelRect{220, 10, 240, 90}));
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(panel->FindWidgetById(moved), nullptr);
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{id}));
    EXPECT_EQ(Rect(id), (SPanelRect{200, 10, 220, 90}));
    ASSERT_TRUE(history.Redo());
    ASSERT_NE(panel->FindWidgetById(moved), nullptr);
    EXPECT_EQ(Rect(moved), (SPanelRect{220, 10, 240, 90}));
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{moved}));
}

TEST_F(PanelUndoActions, ClustersGrownTwiceInOneDragShrinkToTheirFirstSize)
{
    // With 60 in height k2 reaches lower than k1. Moved down by 70 they end at 150 and 130, both
    // past the strip's 110.
    k2->SetRect(60, 20, 30, 60);
    const uint32_t k2Id = k2->GetId(); // the undo makes the widgets again
    panel->GetRootCluster()->FitToChildren(nullptr, false);
    const SPanelRect stripBefore = strip->GetCtl()->GetRect();
    // Read after the fit above, so the root's size is already settled and any later difference
    // comes from the drag.
    const SPanelRect rootBefore = panel->GetRootCluster()->GetCtl()->GetRect();
    Select({k1, k2});
    // Each widget's fit grows the strip and the root: two records of each.
    Do(std::make_unique<CPanelUndoDragMove>(panel.get(), 0, 70), [&] { panel->MoveSelection(0, 70, 0, 0, 0); });
    const SPanelRect stripAfter = strip->GetCtl()->GetRect();
    ASSERT_GT(stripAfter.bottom, stripBefore.bottom);
    ASSERT_TRUE(history.Undo());
    // The records of one cluster hold different sizes, so the undo must end on the oldest, not on
    // the size between the two fits.
    EXPECT_EQ(strip->GetCtl()->GetRect(), stripBefore);
    EXPECT_EQ(panel->GetRootCluster()->GetCtl()->GetRect(), rootBefore);
    EXPECT_EQ(Rect(k2Id), (SPanelRect{60, 20, 90, 80}));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(strip->GetCtl()->GetRect(), stripAfter);
}

TEST_F(PanelUndoActions, LooksComeBackPerWidget)
{
    // Two different colours, so an undo that kept a single old value for the whole selection would
    // fail.
    k1->GetCtl()->SetForeColor(0x0000ff);
    k2->GetCtl()->SetForeColor(0x00ff00);
    Select({k1, k2});
    auto red = std::make_unique<CPanelUndoForegroundColor>(panel.get(), 0xff0000);
    Do(std::move(red), [&] {
        const uint32_t c = 0xff0000;
        panel->SetSelectionLook(nullptr, &c, nullptr, nullptr);
    });
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(k1->GetCtl()->GetForeColor(), 0x0000ffu);
    EXPECT_EQ(k2->GetCtl()->GetForeColor(), 0x00ff00u);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(k1->GetCtl()->GetForeColor(), 0xff0000u);
    EXPECT_EQ(k2->GetCtl()->GetForeColor(), 0xff0000u);
    // Pictures: own ones set, then "default" (no new picture) undone and redone.
    CSharedBitmap face;
    ASSERT_TRUE(face.LoadFile(hd::test::DataPath("panels/pictures/im8.bmp")));
    // Set directly and not through Do(), so it is no step of its own and the next undo reaches
    // only the reset that follows.
    panel->SetSelectionLook(&face, nullptr, &face, nullptr);
    Do(std::make_unique<CPanelUndoForegroundBitmap>(panel.get(), nullptr), [&] { panel->ResetForegroundBitmap(nullptr); });
    const void* knobDefault = k1->GetCtl()->GetForeIdentity();
    EXPECT_NE(knobDefault, face.GetImp());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(k1->GetCtl()->GetForeIdentity(), face.GetImp());
    EXPECT_EQ(k2->GetCtl()->GetForeIdentity(), face.GetImp());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(k1->GetCtl()->GetForeIdentity(), knobDefault);
    EXPECT_EQ(k2->GetCtl()->GetForeIdentity(), knobDefault);
    EXPECT_EQ(k1->GetCtl()->GetBackIdentity(), face.GetImp()) << "the background is another action's";
}

TEST_F(PanelUndoActions, UndoingTheFirstChangeAfterASaveClearsTheModifiedMark)
{
    // Setting and then clearing the modified mark leaves the customized one on, which shows below
    // that the undo restores the two separately.
    panel->SetModified();
    panel->ClearModified(); // saved
    Select({k1});
    Do(std::make_unique<CPanelUndoDragSize>(panel.get(), 0, 0, 5, 0), [&] { panel->MoveSelection(0, 0, 5, 0, 0); });
    EXPECT_TRUE(panel->IsModified());
    EXPECT_EQ(Rect(k1->GetId()).Width(), 35);
    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(panel->IsModified());
    EXPECT_TRUE(panel->IsCustomized()) << "customized before the save stays so";
    EXPECT_EQ(Rect(k1->GetId()).Width(), 30);
    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(panel->IsModified());
}

TEST_F(PanelUndoActions, ASeriesOfEditsUndoneAndRedoneGivesTheBodiesByteForByte)
{
    // The root laid out around its children, as a panel read from a file is.
    panel->GetRootCluster()->FitToChildren(nullptr, false);
    panel->ClearModified();
    panel->ClearCustomized();
    // Switched on only now: the setup above is no step, and the first entry must be the state
    // before the first insertion.
    keepBodies = true;
    // Every type inserted, into the strip and the root.
    for (int type = kWidgetCluster; type <= kWidgetImage; ++type)
        Insert(type, 20 + type * 8, 130 + type * 4, type % 2 ? strip : panel->GetRootCluster());
    // Each insertion leaves its own widget selected, so the target of the cut has to be chosen
    // again. k1 is not used after the cut, since its object is gone.
    Select({k1});
    Do(std::make_unique<CPanelUndoCut>(panel.get()), [&] { panel->Cut(); });
    Do(std::make_unique<CPanelUndoPaste>(panel.get()), [&] { panel->Paste(); });
    Select({s});
    Do(std::make_unique<CPanelUndoDragMove>(panel.get(), 15, 5), [&] { panel->MoveSelection(15, 5, 0, 0, 0); });
    Do(std::make_unique<CPanelUndoDragCopy>(panel.get(), 40, 0), [&] { panel->MoveSelection(40, 0, 0, 0, 1); });
    Select({k2});
    Do(std::make_unique<CPanelUndoDragSize>(panel.get(), 0, 0, 12, 7), [&] { panel->MoveSelection(0, 0, 12, 7, 0); });
    // Arrow nudges are steps of their own.
    for (int i = 0; i < 3; ++i)
        Do(std::make_unique<CPanelUndoDragMove>(panel.get(), 1, 0), [&] { panel->MoveSelection(1, 0, 0, 0, 0); });
    Select({k2, s});
    const uint32_t blue = 0xff0000;
    Do(std::make_unique<CPanelUndoBackgroundColor>(panel.get(), blue),
       [&] { panel->SetSelectionLook(nullptr, nullptr, nullptr, &blue); });
    CSharedBitmap face;
    ASSERT_TRUE(face.LoadFile(hd::test::DataPath("panels/pictures/im8.bmp")));
    Do(std::make_unique<CPanelUndoBackgroundBitmap>(panel.get(), &face),
       [&] { panel->SetSelectionLook(nullptr, nullptr, &face, nullptr); });
    // Text, size and the fit of the parent form one step; at 200 in height k2 ends at 220, so its
    // cluster is involved as well.
    Do(std::make_unique<CPanelUndoEditProperties>(panel.get(), k2), [&] {
        k2->GetCtl()->SetText("Edited");
        k2->SetRect(60, 20, 30, 200);
        k2->GetParent()->FitToChildren(k2, false);
        panel->SetModified();
    });
    // Deletes a cluster with everything in it, so the undo has to rebuild a whole subtree,
    // identifiers included.
    Select({strip});
    Do(std::make_unique<CPanelUndoDelete>(panel.get()), [&] { panel->DeleteSelection(); });
    // The state after the last step, which no Do() records; the final redo is compared with it.
    bodies.push_back(Body());
    trees.push_back(Tree());
    const int steps = history.GetCount();
    // Eight insertions, then cut, paste, move, copy and size, three nudges, and colour, picture,
    // properties and delete: 5 + 3 + 4 = 12.
    ASSERT_EQ(steps, 8 + 12);
    // Each undo gives the body before its step, each redo the one after.
    for (int i = steps - 1; i >= 0; --i) {
        ASSERT_TRUE(history.Undo());
        // Compared ahead of the bytes because a difference in the text can be read. The undone
        // step stays in the history, so index i still names it.
        EXPECT_EQ(Tree(), trees[size_t(i)]);
        EXPECT_EQ(Body(), bodies[size_t(i)]) << "undo of " << history.GetAt(i)->GetName() << ", step " << i;
    }
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(Tree(), trees[size_t(i) + 1]);
        EXPECT_EQ(Body(), bodies[size_t(i) + 1]) << "redo of " << history.GetAt(i)->GetName() << ", step " << i;
    }
}

} // namespace
