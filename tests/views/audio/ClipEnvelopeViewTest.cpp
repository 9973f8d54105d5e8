// Clip envelopes in the audio view with real mouse events on the pane: the clip menu's Create
// Volume and Create Pan, node drags (the two-pixel square, Shift constraints, the first node by
// value only, never onto a neighbour, Esc), segment drags, the node and segment menus and their
// commands, Node Properties, a double click's new node, the status text of a pan drag, each change
// one undo step, and the envelopes saved and loaded again. Pictures go to
// build/test/test-output/audio.
#include "AudioViewFixture.h"

#include "audio/AudEvent.h"
#include "audio/AutomationTrack.h"
#include "document/DocFile.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/SysColor.h"
#include "song/Stream.h"
#include "support/MouseInput.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/ClipEnvelope.h"
#include "views/audio/NodePropertiesDlg.h"

#include <QLineEdit>

#include <functional>

using namespace ClipEnvelope;
using Node = CAutomationTrack::Node;

namespace {

class ClipEnvelopeView : public AudioViewFixture {
protected:
    bool Open()
    {
        if (!MakeSong())
            return false;
        if (!OpenAudio()) {
            ADD_FAILURE() << "no audio view";
            return false;
        }
        ShowBothClips();
        pane = view->GetPane();
        return true;
    }
    SAudViewClip Clip() const { return view->Rows().GetRow(0).GetClip(0); }
    const CAutomationTrack* Env(uint32_t id) const
    {
        const CAudEvent* e = Clip().event;
        return e ? e->GetAutomationTrack(EngineKind(id)) : nullptr;
    }
    std::vector<Node> Nodes(uint32_t id) const
    {
        std::vector<Node> out;
        if (const CAutomationTrack* env = Env(id))
            for (int i = 0; i < env->GetCount(); ++i)
                out.push_back(env->GetAt(i));
        return out;
    }
    // An envelope as a starting point, written into the clip's event as a loaded song has it.
    void SetNodes(uint32_t id, const std::vector<Node>& nodes)
    {
        CAudEvent* e = Clip().event;
        ASSERT_NE(e, nullptr);
        CAutomationTrack* env = e->CreateAutomationTrack(EngineKind(id));
        ASSERT_NE(env, nullptr);
        env->RemoveAll();
        for (const Node& n : nodes)
            env->Insert(n.offset, n.value, n.curve);
        pane->update();
        QApplication::processEvents();
    }
    int Top() const { return view->Vertical().ToPixel(0); }
    int Bottom() const { return view->Vertical().ToPixel(CAudioRows::kRowUnits) - 2; }
    int X(int64_t offset) const { return view->Horizontal().ToPixel(Clip().start + offset); }
    int Y(uint32_t id, double value) const
    {
        return ValueToY(MappingOf(id, view->IsPanRightOnTop()), value, Top(), Bottom());
    }
    // The point of a node: one pixel right of it, inside the clip even for a node at its start.
    QPoint At(uint32_t id, int node) const
    {
        const Node n = Nodes(id).at(static_cast<size_t>(node));
        return {X(n.offset) + 1, Y(id, n.value)};
    }
    int Steps() const { return doc->GetUndoHistory().GetCount(); }
    std::string LastStep() const
    {
        const CUndoHistory& h = doc->GetUndoHistory();
        return h.GetCount() ? h.GetAt(h.GetCount() - 1)->GetName() : "";
    }
    void Press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(pane, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void Move(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(pane, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, mods);
    }
    void Release(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(pane, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }
    // A right click answered by the menu path; the answer's record of the last menu.
    std::unique_ptr<MenuAnswer> RightClick(QPoint at, std::vector<QString> path)
    {
        auto answer = std::make_unique<MenuAnswer>(std::move(path));
        SendMouse(pane, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        SendMouse(pane, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        QApplication::processEvents();
        return answer;
    }

    QWidget* pane = nullptr;
};

using NodePropsAnswer = ModalAnswer<CNodePropertiesDlg>;

QLineEdit* Field(QWidget* dlg, int id)
{
    return dynamic_cast<QLineEdit*>(GetDlgItem(dlg, id));
}

} // namespace

TEST_F(ClipEnvelopeView, CreateVolumeAndPanFromTheClipMenuToggleAndAreDrawn)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const QPoint inClip(X(20000), Top() + 30);
    const int steps = Steps();

    // Create Volume: one node at the clip's start at unity, one undo step; the menu then offers
    // to delete it.
    auto answer = RightClick(inClip, {"E&nvelope", "Create &Volume"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Create Envelope");
    ASSERT_EQ(Nodes(kVolumeId).size(), 1u);
    EXPECT_EQ(Nodes(kVolumeId)[0].offset, 0);
    EXPECT_EQ(Nodes(kVolumeId)[0].value, 1.0);
    answer = RightClick(inClip, {"E&nvelope", "Create &Pan"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_TRUE(answer->items.count("Delete &Volume"));
    ASSERT_EQ(Nodes(kPanId).size(), 1u);
    EXPECT_EQ(Nodes(kPanId)[0].value, 0.5);

    // Both are drawn over the waveform in their colours: the volume at unity half way up, the pan
    // at the centre; the Show commands hide them.
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear}, {30000, 2.0, CAutomationTrack::Linear}});
    SetNodes(kPanId, {{0, 0.5, CAutomationTrack::Jump}, {20000, 0.25, CAutomationTrack::Linear}});
    const QColor volume = ToQColor(GetScreenColor(scAudioVolumeEnvelope));
    const QColor pan = ToQColor(GetScreenColor(scAudioPanEnvelope));
    auto colourNear = [&](const QImage& img, int x, int y, const QColor& c) {
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(img.pixel(x, y + dy)) == c)
                return true;
        return false;
    };
    QImage img = pane->grab().toImage();
    Grab(frame, "envelopes.png");
    // The linear volume ramp half way along, the pan's jump holding until its next node.
    EXPECT_TRUE(colourNear(img, X(15000), Y(kVolumeId, 1.5), volume));
    EXPECT_TRUE(colourNear(img, X(10000), Y(kPanId, 0.5), pan));
    EXPECT_TRUE(colourNear(img, X(30000), Y(kPanId, 0.25), pan));  // the level after the last node
    EXPECT_TRUE(colourNear(img, X(30000), Y(kVolumeId, 2.0), volume));
    // A node is a 7 x 7 square.
    EXPECT_EQ(QColor(img.pixel(X(20000) - 3, Y(kPanId, 0.25) - 3)), pan);
    EXPECT_EQ(QColor(img.pixel(X(20000) + 3, Y(kPanId, 0.25) + 3)), pan);
    view->OnCmdMsg(ID_SHOW_PAN_ENVELOPES, nullptr);
    QApplication::processEvents();
    img = pane->grab().toImage();
    EXPECT_FALSE(colourNear(img, X(10000), Y(kPanId, 0.5), pan));
    EXPECT_TRUE(colourNear(img, X(15000), Y(kVolumeId, 1.5), volume));
    view->OnCmdMsg(ID_SHOW_PAN_ENVELOPES, nullptr);

    // Create Volume again deletes it, one step; undo brings it back.
    answer = RightClick(inClip, {"E&nvelope", "Delete &Volume"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Env(kVolumeId), nullptr);
    EXPECT_EQ(LastStep(), "Delete Envelope");
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    view->RebuildRows(-1);
    EXPECT_EQ(Nodes(kVolumeId).size(), 2u);
}

TEST_F(ClipEnvelopeView, NodeDragsMoveNothingInsideTheSquareAndAreOneUndoStepEach)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear},
                         {10000, 1.0, CAutomationTrack::Linear},
                         {30000, 0.5, CAutomationTrack::Linear}});
    const int steps = Steps();

    // Inside the two-pixel square nothing moves and nothing is committed.
    QPoint p = At(kVolumeId, 1);
    Press(p);
    Move(p + QPoint(1, 1));
    EXPECT_EQ(view->GetEnvelopeEditCopy(), nullptr);
    Release(p + QPoint(1, 1));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Nodes(kVolumeId)[1].value, 1.0);

    // Out of it the node follows: to another time and value, one step "Move Automation".
    Press(p);
    Move(p + QPoint(3, 0));
    ASSERT_NE(view->GetEnvelopeEditCopy(), nullptr);
    Move(p + QPoint(20, -10));
    Grab(view->GetPane(), "envelope-node-drag.png");
    Release(p + QPoint(30, -20));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Move Automation");
    std::vector<Node> n = Nodes(kVolumeId);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[1].offset, view->Horizontal().ToValue(p.x() + 30) - Clip().start);
    EXPECT_DOUBLE_EQ(n[1].value, YToValue(kVolume, p.y() - 20, Top(), Bottom()));

    // The first node changes only its value, however far sideways it is dragged.
    p = At(kVolumeId, 0);
    Press(p);
    Move(p + QPoint(40, 30));
    Release(p + QPoint(40, 30));
    n = Nodes(kVolumeId);
    EXPECT_EQ(n[0].offset, 0);
    EXPECT_DOUBLE_EQ(n[0].value, YToValue(kVolume, p.y() + 30, Top(), Bottom()));
    EXPECT_EQ(Steps(), steps + 2);

    // A node stops short of its neighbours: dragged far past the next one it stays before it.
    const std::vector<Node> beforeNeighbour = Nodes(kVolumeId);
    p = At(kVolumeId, 1);
    Press(p);
    Move(p + QPoint(5, 0));
    Release(p + QPoint(500, 0));
    n = Nodes(kVolumeId);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_LT(n[1].offset, 30000);
    EXPECT_EQ(n[2].offset, 30000);

    // Esc during a drag leaves the envelope as it was, without a step.
    const std::vector<Node> before = Nodes(kVolumeId);
    const int now = Steps();
    p = At(kVolumeId, 2);
    Press(p);
    Move(p + QPoint(-30, 20));
    Key(view, Qt::Key_Escape);
    Release(p + QPoint(-30, 20));
    EXPECT_EQ(Steps(), now);
    n = Nodes(kVolumeId);
    for (size_t i = 0; i < n.size(); ++i)
        EXPECT_TRUE(n[i].offset == before[i].offset && n[i].value == before[i].value) << i;
    EXPECT_EQ(view->GetEnvelopeDrag(), CAudioView::kEnvelopeNone);

    // Each drag is its own undo step.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    view->RebuildRows(-1);
    EXPECT_EQ(Nodes(kVolumeId)[1].offset, beforeNeighbour[1].offset);
}

TEST_F(ClipEnvelopeView, ShiftConstrainsANodeByItsLargerFirstMovement)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    struct Case {
        const char* name;
        QPoint first, last;
        bool timeMoves, valueMoves;
    } cases[] = {
        {"mostly sideways: time only", {6, 2}, {40, 25}, true, false},
        {"mostly up: value only", {2, -6}, {40, -25}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear},
                             {10000, 1.0, CAutomationTrack::Linear},
                             {40000, 1.0, CAutomationTrack::Linear}});
        const QPoint p = At(kVolumeId, 1);
        Press(p, Qt::ShiftModifier);
        Move(p + c.first, Qt::ShiftModifier);
        EXPECT_EQ(view->IsTimeOnly(), c.timeMoves);
        EXPECT_EQ(view->IsValueOnly(), c.valueMoves);
        Move(p + c.last, Qt::ShiftModifier);
        Release(p + c.last, Qt::ShiftModifier);
        const Node n = Nodes(kVolumeId)[1];
        EXPECT_EQ(n.offset != 10000, c.timeMoves) << n.offset;
        EXPECT_EQ(n.value != 1.0, c.valueMoves) << n.value;
    }
}

TEST_F(ClipEnvelopeView, ASegmentDragMovesBothNodesKeepingTheirSpacing)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear},
                         {10000, 1.0, CAutomationTrack::Linear},
                         {30000, 0.5, CAutomationTrack::Linear}});
    const int y1 = Y(kVolumeId, 1.0), y2 = Y(kVolumeId, 0.5);
    // On the segment between nodes 1 and 2, half way.
    const QPoint p(X(20000), Y(kVolumeId, 0.75));
    Press(p);
    Move(p + QPoint(0, 5));
    Release(p + QPoint(0, 10));
    std::vector<Node> n = Nodes(kVolumeId);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(LastStep(), "Move Automation");
    EXPECT_DOUBLE_EQ(n[1].value, YToValue(kVolume, y1 + 10, Top(), Bottom()));
    EXPECT_DOUBLE_EQ(n[2].value, YToValue(kVolume, y2 + 10, Top(), Bottom()));
    EXPECT_EQ(n[1].offset, 10000);
    EXPECT_EQ(n[2].offset, 30000);
    EXPECT_DOUBLE_EQ(n[0].value, 1.0);
    // Pushed past the top, the upper node stops there and the lower keeps the spacing.
    const QPoint q(X(20000), (Y(kVolumeId, n[1].value) + Y(kVolumeId, n[2].value)) / 2);
    Press(q);
    Move(q + QPoint(0, -5));
    Release(q + QPoint(0, -500));
    n = Nodes(kVolumeId);
    EXPECT_DOUBLE_EQ(n[1].value, 2.0);
    EXPECT_DOUBLE_EQ(n[2].value, YToValue(kVolume, Top() + (y2 - y1), Top(), Bottom()));
}

TEST_F(ClipEnvelopeView, TheNodeAndSegmentMenusShapeAddResetDeleteAndClear)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Jump},
                         {20000, 0.5, CAutomationTrack::Linear},
                         {40000, 1.5, CAutomationTrack::Linear}});
    int steps = Steps();

    // The node menu checks the node's kind; the last node's curve items are greyed.
    auto answer = RightClick(At(kVolumeId, 2), {"Linear"});
    EXPECT_FALSE(answer->chosen);
    EXPECT_TRUE(answer->items["Linear"].checked);
    EXPECT_FALSE(answer->items["Linear"].enabled);
    EXPECT_FALSE(answer->items["Fast Curve"].enabled);
    EXPECT_TRUE(answer->items["Jump"].enabled);
    EXPECT_TRUE(answer->items.count("Properties..."));
    EXPECT_EQ(Steps(), steps);

    // A curve the node already has leaves no step; another is one "Modify Envelope".
    answer = RightClick(At(kVolumeId, 1), {"Linear"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Steps(), steps);
    answer = RightClick(At(kVolumeId, 1), {"Slow Curve"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Nodes(kVolumeId)[1].curve, CAutomationTrack::SlowCurve);
    EXPECT_EQ(LastStep(), "Modify Envelope");
    EXPECT_EQ(Steps(), ++steps);
    Grab(view->GetPane(), "envelope-slow-curve.png");

    // Add Node on the Jump segment: the node takes the envelope's value there and the segment
    // before it turns Linear.
    const QPoint onJump(X(10000), Y(kVolumeId, 1.0));
    answer = RightClick(onJump, {"Add Node"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_TRUE(answer->items["Jump"].checked);
    std::vector<Node> n = Nodes(kVolumeId);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0].curve, CAutomationTrack::Linear);
    EXPECT_EQ(n[1].offset, view->Horizontal().ToValue(onJump.x()) - Clip().start);
    EXPECT_EQ(n[1].value, 1.0);
    EXPECT_EQ(n[1].curve, CAutomationTrack::Linear);
    EXPECT_EQ(LastStep(), "Add Node");

    // Reset Node, Delete Node.
    answer = RightClick(At(kVolumeId, 2), {"Reset Node"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Nodes(kVolumeId)[2].value, 1.0);
    EXPECT_EQ(LastStep(), "Reset Node");
    answer = RightClick(At(kVolumeId, 2), {"Delete Node"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Nodes(kVolumeId).size(), 3u);
    EXPECT_EQ(LastStep(), "Delete Node");

    // Clear All keeps the first node's place and kind at the default; on one node it sets the
    // default too.
    answer = RightClick(At(kVolumeId, 2), {"Clear All"});
    ASSERT_TRUE(answer->chosen);
    ASSERT_EQ(Nodes(kVolumeId).size(), 1u);
    EXPECT_EQ(Nodes(kVolumeId)[0].offset, 0);
    EXPECT_EQ(Nodes(kVolumeId)[0].value, 1.0);
    EXPECT_EQ(LastStep(), "Clear All");
    SetNodes(kPanId, {{0, 0.2, CAutomationTrack::Jump}});
    answer = RightClick(At(kPanId, 0), {"Clear All"});
    ASSERT_TRUE(answer->chosen);
    ASSERT_EQ(Nodes(kPanId).size(), 1u);
    EXPECT_EQ(Nodes(kPanId)[0].value, 0.5);
    EXPECT_EQ(Nodes(kPanId)[0].curve, CAutomationTrack::Jump);

    // Delete Envelope from a segment's menu.
    answer = RightClick(QPoint(X(30000), Y(kVolumeId, 1.0)), {"Delete Envelope"});
    ASSERT_TRUE(answer->chosen);
    EXPECT_EQ(Env(kVolumeId), nullptr);
    EXPECT_EQ(LastStep(), "Delete Envelope");
}

TEST_F(ClipEnvelopeView, ADoubleClickOnASegmentAddsANodeThatFollowsTheMouse)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear}});
    const int steps = Steps();
    const QPoint p(X(25000), Y(kVolumeId, 1.0));
    Press(p);
    Release(p);
    SendMouse(pane, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Nodes(kVolumeId).size(), 2u);
    EXPECT_EQ(LastStep(), "Add Node");
    Move(p + QPoint(0, 10));
    Release(p + QPoint(0, 20));
    const std::vector<Node> n = Nodes(kVolumeId);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_DOUBLE_EQ(n[1].value, YToValue(kVolume, p.y() + 20, Top(), Bottom()));
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(LastStep(), "Move Automation");
    // A double click on a node resets it.
    const QPoint q = At(kVolumeId, 1);
    Press(q);
    Release(q);
    SendMouse(pane, QEvent::MouseButtonDblClick, q, Qt::LeftButton, Qt::LeftButton);
    Release(q);
    EXPECT_EQ(Nodes(kVolumeId)[1].value, 1.0);
    EXPECT_EQ(LastStep(), "Reset Node");
}

TEST_F(ClipEnvelopeView, APanDragShowsLeftAtTheTopAndRightAtTheBottom)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_FALSE(view->IsPanRightOnTop());
    SetNodes(kPanId, {{0, 0.5, CAutomationTrack::Linear}, {20000, 0.5, CAutomationTrack::Linear}});
    const QPoint p = At(kPanId, 1);
    Press(p);
    Move(QPoint(p.x(), Top() - 40));
    EXPECT_TRUE(view->GetStatus().endsWith("Y = 100.00% L")) << view->GetStatus().toStdString();
    Move(QPoint(p.x(), Bottom() + 40));
    EXPECT_TRUE(view->GetStatus().endsWith("Y = 100.00% R")) << view->GetStatus().toStdString();
    Release(QPoint(p.x(), Bottom() + 40));
    EXPECT_EQ(Nodes(kPanId)[1].value, 1.0);
    // A volume drag shows dB.
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear}});
    const QPoint v = At(kVolumeId, 0);
    Press(v);
    Move(QPoint(v.x(), Top() - 5));
    EXPECT_TRUE(view->GetStatus().endsWith("Y = 6.02 dB")) << view->GetStatus().toStdString();
    Move(QPoint(v.x(), Bottom() + 5));
    EXPECT_TRUE(view->GetStatus().endsWith("Y = -INF")) << view->GetStatus().toStdString();
    Release(QPoint(v.x(), Bottom() + 5));
    EXPECT_EQ(Nodes(kVolumeId)[0].value, 0.0);
}

TEST_F(ClipEnvelopeView, NodePropertiesEditTimeAndValueAndLeaveAJumpNodeLinear)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    SetNodes(kVolumeId, {{0, 1.0, CAutomationTrack::Linear},
                         {10000, 0.5, CAutomationTrack::Jump},
                         {30000, 1.0, CAutomationTrack::Linear}});
    // Confirmed unchanged, a Jump node becomes Linear, value and time as they were (-6.02 dB).
    {
        NodePropsAnswer props([](CNodePropertiesDlg& dlg) {
            EXPECT_EQ(Field(&dlg, CNodePropertiesDlg::kValueId)->text(), "-6.02");
            EXPECT_EQ(Field(&dlg, CNodePropertiesDlg::kTimeId)->text(), "10000");
            EXPECT_TRUE(Field(&dlg, CNodePropertiesDlg::kTimeId)->isEnabled());
        });
        RightClick(At(kVolumeId, 1), {"Properties..."});
        ASSERT_TRUE(props.answered);
    }
    std::vector<Node> n = Nodes(kVolumeId);
    EXPECT_EQ(n[1].curve, CAutomationTrack::Linear);
    EXPECT_EQ(n[1].offset, 10000);
    EXPECT_NEAR(n[1].value, 0.5, 1e-4);
    EXPECT_EQ(LastStep(), "Modify Envelope");
    // A new time and +6.02 dB: the node moves, the old place is empty.
    {
        NodePropsAnswer props([](CNodePropertiesDlg& dlg) {
            Field(&dlg, CNodePropertiesDlg::kTimeId)->setText("20000");
            Field(&dlg, CNodePropertiesDlg::kValueId)->setText("6.02");
        });
        RightClick(At(kVolumeId, 1), {"Properties..."});
        ASSERT_TRUE(props.answered);
    }
    n = Nodes(kVolumeId);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[1].offset, 20000);
    EXPECT_NEAR(n[1].value, 2.0, 1e-3);
    // The first node's time is fixed; a pan node reads in percent.
    {
        NodePropsAnswer props([](CNodePropertiesDlg& dlg) {
            EXPECT_FALSE(Field(&dlg, CNodePropertiesDlg::kTimeId)->isEnabled());
        });
        RightClick(At(kVolumeId, 0), {"Properties..."});
        ASSERT_TRUE(props.answered);
    }
    SetNodes(kPanId, {{0, 0.25, CAutomationTrack::Linear}});
    {
        NodePropsAnswer props([](CNodePropertiesDlg& dlg) {
            EXPECT_EQ(Field(&dlg, CNodePropertiesDlg::kValueId)->text(), "-50.00");
            Field(&dlg, CNodePropertiesDlg::kValueId)->setText("100.00");
        });
        RightClick(At(kPanId, 0), {"Properties..."});
        ASSERT_TRUE(props.answered);
    }
    EXPECT_DOUBLE_EQ(Nodes(kPanId)[0].value, 1.0);
}

TEST_F(ClipEnvelopeView, EnvelopesEditedInTheViewSurviveSaveAndReload)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    auto answer = RightClick(QPoint(X(20000), Top() + 30), {"E&nvelope", "Create &Volume"});
    ASSERT_TRUE(answer->chosen);
    const QPoint p(X(30000), Y(kVolumeId, 1.0));
    Press(p);
    Release(p);
    SendMouse(pane, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    Move(p + QPoint(0, 20));
    Release(p + QPoint(0, 30));
    answer = RightClick(At(kVolumeId, 0), {"Fast Curve"});
    ASSERT_TRUE(answer->chosen);
    const std::vector<Node> made = Nodes(kVolumeId);
    ASSERT_EQ(made.size(), 2u);

    const std::string path = home.File("enveloped.sqp");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    ASSERT_NE(ReopenDocument(path), nullptr);
    CStream* clipStream = nullptr;
    for (int i = 0; i < doc->GetSong()->GetTrack(0)->GetStreams().GetCount() && !clipStream; ++i)
        clipStream = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(i);
    ASSERT_NE(clipStream, nullptr);
    const CAudEvent* loaded = clipStream->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(loaded, nullptr);
    const CAutomationTrack* env = loaded->GetAutomationTrack(CAudEvent::VolumeEnvelope);
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(env->GetAt(i).offset, made[static_cast<size_t>(i)].offset);
        EXPECT_EQ(env->GetAt(i).value, made[static_cast<size_t>(i)].value);
        EXPECT_EQ(env->GetAt(i).curve, made[static_cast<size_t>(i)].curve);
    }
    EXPECT_EQ(loaded->GetAutomationTrack(CAudEvent::PanEnvelope), nullptr);
}
