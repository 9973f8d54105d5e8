// Control and button groups: how members join, follow and leave under each kind, and a grouped
// touch that records every member while the console records automation.
#include "ConsoleFixture.h"

#include "console/ConsoleGroup.h"

namespace {

constexpr uint32_t kFace = 0xC0C0C0;

// A fader 0..127 at a value, its start and end its range unless given.
struct GroupFader : PlainControl {
    explicit GroupFader(float value, float start = 0, float end = 127)
    {
        SetRange(0, 127);
        SetRemoteValues(start, end);
        SetValue(value, 0);
    }
    void SetColor(uint32_t color) override { colour = color; }
    // A user's move: the value, then the control hears it.
    void Move(float value)
    {
        SetValue(value, 0);
        OnValueChanged(value);
    }
    std::pair<float, float> Pair() const
    {
        float s = 0, e = 0;
        GetRemoteValues(&s, &e);
        return {s, e};
    }
    uint32_t colour = 1;
};

struct GroupButton : GroupFader {
    explicit GroupButton(float state) : GroupFader(state, 0, 1) { SetRange(0, 1); }
    bool IsButton() const override { return true; }
};

using PairOfValues = std::pair<float, float>;

TEST(ConsoleGroup, AbsoluteMembersShareTheirRoomAndMoveByTheSameAmount)
{
    CConsoleGroupMgr group(0, CConsoleGroupMgr::groupAbsolute, kFace);
    GroupFader a(100), b(80);
    ASSERT_TRUE(group.Add(&a));
    ASSERT_TRUE(group.Add(&b));
    EXPECT_FALSE(group.Add(&b));
    EXPECT_EQ(a.Pair(), PairOfValues(20, 127));
    EXPECT_EQ(b.Pair(), PairOfValues(0, 107));
    EXPECT_EQ(a.colour, CConsoleGroupMgr::ColorOf(0));
    EXPECT_EQ(a.GetGroup(), &group);
    a.Move(110);
    EXPECT_FLOAT_EQ(b.GetValue(), 90);
    // Both reach their ends together.
    a.Move(127);
    EXPECT_FLOAT_EQ(b.GetValue(), 107);
    b.Move(0);
    EXPECT_FLOAT_EQ(a.GetValue(), 20);
}

TEST(ConsoleGroup, InvertedMemberMovesAgainstTheOthers)
{
    CConsoleGroupMgr group(1, CConsoleGroupMgr::groupAbsolute, kFace);
    GroupFader a(64), b(64, 127, 0);
    group.Add(&a);
    group.Add(&b);
    EXPECT_EQ(a.Pair(), PairOfValues(1, 127));
    EXPECT_EQ(b.Pair(), PairOfValues(127, 1));
    a.Move(74);
    EXPECT_FLOAT_EQ(b.GetValue(), 54);
    a.Move(1);
    EXPECT_FLOAT_EQ(b.GetValue(), 127);
}

TEST(ConsoleGroup, RelativeMembersKeepTheirShareOfTheSpan)
{
    CConsoleGroupMgr group(2, CConsoleGroupMgr::groupRelative, kFace);
    GroupFader a(64), b(32);
    group.Add(&a);
    group.Add(&b);
    EXPECT_EQ(a.Pair(), PairOfValues(0, 127));
    EXPECT_EQ(b.Pair(), PairOfValues(0, 63.5f));
    a.Move(96);
    EXPECT_FLOAT_EQ(b.GetValue(), 48);
    a.Move(0);
    EXPECT_FLOAT_EQ(b.GetValue(), 0);

    // A first member at its start leaves the newcomer its end, and keeps its own span.
    CConsoleGroupMgr other(3, CConsoleGroupMgr::groupRelative, kFace);
    GroupFader c(0), d(50);
    other.Add(&c);
    other.Add(&d);
    EXPECT_EQ(d.Pair(), PairOfValues(0, 127));
    EXPECT_EQ(c.Pair(), PairOfValues(0, 127));
}

TEST(ConsoleGroup, CustomKeepsEveryPairAndMovesBetweenThem)
{
    CConsoleGroupMgr group(4, CConsoleGroupMgr::groupCustom, kFace);
    GroupFader a(30, 10, 50), b(60, 100, 20);
    group.Add(&a);
    group.Add(&b);
    EXPECT_EQ(a.Pair(), PairOfValues(10, 50));
    EXPECT_EQ(b.Pair(), PairOfValues(100, 20));
    a.Move(50);
    EXPECT_FLOAT_EQ(b.GetValue(), 20);
    a.Move(20);
    EXPECT_FLOAT_EQ(b.GetValue(), 80);
    // A zero span leaves the target at its start.
    GroupFader flat(70, 70, 70);
    group.Add(&flat);
    a.Move(40);
    EXPECT_FLOAT_EQ(flat.GetValue(), 70);
}

TEST(ConsoleGroup, LeavingResetsTheRangeAndTheColour)
{
    CConsoleGroupMgr group(5, CConsoleGroupMgr::groupAbsolute, kFace);
    GroupFader a(100), b(80), c(10);
    for (GroupFader* f : {&a, &b, &c})
        group.Add(f);
    ASSERT_TRUE(group.Remove(&b, true));
    EXPECT_EQ(b.Pair(), PairOfValues(0, 127));
    EXPECT_EQ(b.colour, kFace);
    EXPECT_EQ(b.GetGroup(), nullptr);
    // The others widen to the least room the remaining members have.
    EXPECT_EQ(a.Pair(), PairOfValues(90, 127));
    EXPECT_EQ(c.Pair(), PairOfValues(0, 37));
    // A non-member: only its colour.
    GroupFader stranger(5);
    EXPECT_FALSE(group.Remove(&stranger, true));
    EXPECT_EQ(stranger.colour, kFace);
    // Joining another group leaves the first.
    CConsoleGroupMgr second(6, CConsoleGroupMgr::groupAbsolute, kFace);
    second.Add(&a);
    EXPECT_FALSE(group.Contains(&a));
    EXPECT_EQ(a.GetGroup(), &second);
    // A control that goes leaves its group.
    {
        GroupFader gone(3);
        second.Add(&gone);
    }
    EXPECT_EQ(second.GetMembers().size(), 1u);
}

TEST(ConsoleGroup, SetTypeRefitsAndRejoinTakesTheNewPlace)
{
    CConsoleGroupMgr group(7, CConsoleGroupMgr::groupAbsolute, kFace);
    GroupFader a(64), b(32);
    group.Add(&a);
    group.Add(&b);
    EXPECT_FALSE(group.SetType(CConsoleGroupMgr::groupAbsolute));
    ASSERT_TRUE(group.SetType(CConsoleGroupMgr::groupRelative));
    EXPECT_EQ(a.Pair(), PairOfValues(0, 127));
    EXPECT_EQ(b.Pair(), PairOfValues(0, 63.5f));

    // b moved alone to 16 then rejoined: it now sits at a quarter of its span.
    b.SetValue(16, 0);
    ASSERT_TRUE(group.Rejoin(&b));
    a.Move(127);
    EXPECT_NEAR(b.GetValue(), 31.75f, 1e-4);
}

TEST(ConsoleGroup, ButtonsFlipTogetherAndOnlyButtonsJoin)
{
    CConsoleBtnGroupMgr group(0, kFace);
    GroupButton a(1), b(0), c(1);
    GroupFader fader(10);
    for (GroupButton* button : {&a, &b, &c})
        ASSERT_TRUE(group.Add(button));
    EXPECT_FALSE(group.Add(&fader));
    EXPECT_EQ(group.GetColor(), 0u);
    a.Move(0);
    EXPECT_EQ(b.GetValue(), 1);
    EXPECT_EQ(c.GetValue(), 0);
    EXPECT_FALSE(group.Rejoin(&a));
    EXPECT_FALSE(group.SetType(CConsoleGroupMgr::groupAbsolute));
}

TEST(ConsoleGroup, NamesAndColours)
{
    const std::vector<std::pair<int, uint32_t>> table = {
        {0, 0x0000FF}, {4, 0x000000}, {7, 0x0080FF}, {9, 0x004080}, {11, 0x008080}, {12, 0}, {-1, 0}};
    for (auto [index, colour] : table)
        EXPECT_EQ(CConsoleGroupMgr::ColorOf(index), colour) << index;
    EXPECT_EQ(CConsoleGroupMgr::NameOf(0), "A");
    EXPECT_EQ(CConsoleGroupMgr::NameOf(11), "L");
    EXPECT_EQ(CConsoleGroupMgr::NameOf(12), "");
}

using GroupRecording = ConsoleFixture;

// Touching a grouped fader while recording opens a segment in every member, and each member's
// followed values become its own track's controller events at Stop.
TEST_F(GroupRecording, TouchOpensASegmentInEveryMemberAndTheirMovesAreRecorded)
{
    Track(1);
    Track(2);
    PlainStrip* one = console->Add(1);
    PlainStrip* two = console->Add(2);
    one->Move(541, 100);
    two->Move(541, 80);
    CConsoleGroupMgr group(0, CConsoleGroupMgr::groupAbsolute, kFace);
    group.Add(&one->volume);
    group.Add(&two->volume);
    console->SetRecordAutomation(true);
    Play(480);
    console->BeginTouch(one, 541);
    EXPECT_TRUE(one->volume.IsRecording());
    EXPECT_TRUE(two->volume.IsRecording());
    At(600);
    one->Move(541, 110);
    At(720);
    console->EndTouch(one, 541);
    EXPECT_FALSE(two->volume.IsRecording());
    Stop();
    EXPECT_EQ(ControllersOf(song->GetTrack(2)), (CcList{{600, 0, 7, 90}}));
    EXPECT_EQ(ControllersOf(song->GetTrack(1)), (CcList{{600, 0, 7, 110}}));
}

} // namespace
