// Controller runs to RPN and NRPN events, and patch events to and from bank selects.
#include "SongFileSupport.h"

#include "song/PatchMessages.h"
#include "song/RpnParserSet.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

struct Clip {
    SongPtr song = NewSong();
    CStream* clip = CStream::Create(CTrack::Create(song.get(), 1), 8, true);

    void Feed(CRpnParserSet& set, int tick, int ctrl, int value, int channel = 0)
    {
        ASSERT_TRUE(set.FeedToStream(tick, channel, ctrl, value, *clip, clip->GetEventCount()));
    }
    CEvent At(int i)
    {
        CEvent e;
        clip->GetEvent(e, i);
        return e;
    }
};

} // namespace

TEST(RpnParserSet, ComposesParameterEvents)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> input;  // tick, controller, value
        int type, number, value, coarse;
    };
    const Case cases[] = {
        {"RPN with fine value", {{0, 101, 0}, {0, 100, 0}, {0, 6, 2}, {0, 38, 0}}, CEvent::Rpn, 0, 256, 0},
        {"NRPN coarse only", {{0, 99, 1}, {0, 98, 8}, {0, 6, 64}}, CEvent::Nrpn, 136, 8192, 1},
        {"data entry with nothing selected", {{0, 6, 10}}, CEvent::Control, 6, 10, -1},
        {"increment", {{0, 101, 0}, {0, 100, 1}, {0, 6, 127}, {0, 38, 126}, {0, 96, 0}}, CEvent::Rpn, 1, 16383, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clip t;
        CRpnParserSet set;
        for (auto [tick, ctrl, value] : c.input)
            t.Feed(set, tick, ctrl, value);
        CEvent e = t.At(t.clip->GetEventCount() - 1);
        EXPECT_EQ(e.GetType(), c.type);
        EXPECT_EQ(e.GetParamNumber(), c.number);
        int coarse = -1;
        EXPECT_EQ(e.GetParamValue(&coarse), c.value);
        EXPECT_EQ(coarse, c.coarse);
    }

    // An LSB long after its MSB makes an event of its own; increments stop at the top.
    Clip t;
    CRpnParserSet set;
    t.Feed(set, 0, 101, 0);
    t.Feed(set, 0, 100, 0);
    t.Feed(set, 0, 6, 1);
    t.Feed(set, 200, 38, 5);
    ASSERT_EQ(t.clip->GetEventCount(), 2);
    EXPECT_EQ(t.At(1).GetParamValue(), 133);
    t.Feed(set, 300, 6, 127);
    t.Feed(set, 300, 38, 127);
    int before = t.clip->GetEventCount();
    t.Feed(set, 310, 96, 0);
    EXPECT_EQ(t.clip->GetEventCount(), before);
}

TEST(PatchMessages, ExpandAndCompose)
{
    struct Case { int bank, method; std::vector<std::pair<int, int>> messages; };  // controller or -1 for program, value
    const Case cases[] = {
        {130, 0, {{0, 1}, {32, 2}, {-1, 5}}},
        {5, 1, {{0, 5}, {-1, 5}}},
        {300, 2, {{32, 2}, {-1, 5}}},
        {3, 3, {{-1, 103}, {-1, 5}}},
        {-1, 0, {{-1, 5}}},
        {20000, 0, {{-1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        CEvent patch;
        patch.Init(CEvent::Patch, 20);
        patch.SetChannel(2);
        patch.SetBank(c.bank);
        patch.SetBankMethod(c.method);
        patch.SetPatch(5);
        CEvent out[3];
        int n = PatchEventToMessages(patch, out);
        ASSERT_EQ(n, int(c.messages.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].GetChannel(), 2);
            if (c.messages[i].first < 0) {
                EXPECT_EQ(out[i].GetType(), CEvent::Patch);
                EXPECT_EQ(out[i].GetPatch(), c.messages[i].second);
            } else {
                EXPECT_EQ(out[i].GetParamNumber(), c.messages[i].first);
                EXPECT_EQ(out[i].GetParamValue(), c.messages[i].second);
            }
        }
        // Inserting the messages and composing them again gives the patch back.
        if (c.bank >= 0 && c.bank <= 16383 && c.method != 2) {
            Clip t;
            ASSERT_TRUE(InsertPatchMessages(*t.clip, 0, patch));
            CEvent program = t.At(n - 1);
            ASSERT_TRUE(t.clip->DeleteEvents(n - 1, 1));
            ASSERT_TRUE(ComposePatch(program, *t.clip, n - 1, true));
            ASSERT_EQ(t.clip->GetEventCount(), 1);
            EXPECT_EQ(t.At(0).GetBank(), c.bank);
            EXPECT_EQ(t.At(0).GetBankMethod(), c.method);
        }
    }

    // A bank select 500 ticks before the program change is not used, and a note in between keeps
    // the bank selects in the clip.
    Clip far;
    CEvent cc;
    cc.Init(CEvent::Control, 0);
    cc.SetParamNumber(32);
    cc.SetParamValue(9, 0);
    far.clip->InsertEvents(0, cc, 1);
    CEvent program;
    program.Init(CEvent::Patch, 500);
    ASSERT_TRUE(ComposePatch(program, *far.clip, 1, true));
    EXPECT_EQ(far.At(1).GetBank(), -1);

    Clip kept;
    kept.clip->InsertEvents(0, cc, 1);
    CEvent note;
    note.Init(CEvent::Note, 5);
    kept.clip->InsertEvents(1, note, 1);
    program.SetTime(10);
    ASSERT_TRUE(ComposePatch(program, *kept.clip, 2, true));
    EXPECT_EQ(kept.clip->GetEventCount(), 3);
    EXPECT_EQ(kept.At(2).GetBank(), 9);
    EXPECT_EQ(kept.At(2).GetBankMethod(), 2);

    // A note before the bank select (not between it and the program change) does not keep it, even
    // when the search for controller 32 walks past that note.
    Clip before;
    before.clip->InsertEvents(0, note, 1);
    cc.SetParamNumber(0);
    cc.SetParamValue(5, 0);
    cc.SetTime(6);
    before.clip->InsertEvents(1, cc, 1);
    ASSERT_TRUE(ComposePatch(program, *before.clip, 2, true));
    ASSERT_EQ(before.clip->GetEventCount(), 2);
    EXPECT_EQ(before.At(1).GetBank(), 5);
    EXPECT_EQ(before.At(1).GetBankMethod(), 1);
}

// A program change of 100 or more that a note played with is a program of its own, not the bank
// of the next one: taken and kept, it came back as the next patch's bank message on a save and
// took itself for that message's bank on the load after, so every save added patches.
TEST(PatchMessages, ProgramAboveNinetyNineBeforeANoteIsNoBank)
{
    Clip read;
    CEvent high;
    high.Init(CEvent::Patch, 0);
    high.SetPatch(120);
    ASSERT_TRUE(ComposePatch(high, *read.clip, 0, true));
    CEvent note;
    note.Init(CEvent::Note, 2);
    read.clip->InsertEvents(1, note, 1);
    CEvent program;
    program.Init(CEvent::Patch, 5);
    program.SetPatch(61);
    ASSERT_TRUE(ComposePatch(program, *read.clip, 2, true));
    ASSERT_EQ(read.clip->GetEventCount(), 3);
    EXPECT_EQ(read.At(0).GetPatch(), 120);
    EXPECT_EQ(read.At(2).GetBank(), -1);

    // Written as messages and read again, the clip stays the same.
    Clip again;
    for (int i = 0; i < read.clip->GetEventCount(); ++i) {
        CEvent e = read.At(i);
        if (e.GetType() != CEvent::Patch) {
            again.clip->InsertEvents(again.clip->GetEventCount(), e, 1);
            continue;
        }
        CEvent messages[3];
        const int n = PatchEventToMessages(e, messages);
        for (int k = 0; k < n; ++k) {
            if (messages[k].GetType() == CEvent::Patch)
                ASSERT_TRUE(ComposePatch(messages[k], *again.clip, again.clip->GetEventCount(), true));
            else
                again.clip->InsertEvents(again.clip->GetEventCount(), messages[k], 1);
        }
    }
    ASSERT_EQ(again.clip->GetEventCount(), read.clip->GetEventCount());
    for (int i = 0; i < read.clip->GetEventCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.At(i).GetType(), read.At(i).GetType());
        EXPECT_EQ(again.At(i).GetBank(), read.At(i).GetBank());
    }
}
