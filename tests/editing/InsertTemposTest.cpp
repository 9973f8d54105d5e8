// Insert Series of Tempos through the document: the range's tempo changes give way to the series,
// the end tempo holds after it, and it is one undo step.
#include "EditFixture.h"

#include "editing/CmdInsertTempos.h"
#include "editing/UndoHistory.h"
#include "song/TempoMap.h"

namespace {

using Entries = std::vector<std::pair<int, int>>; // (tick, tempo)

Entries Tempos(const CSeq* song)
{
    Entries out;
    const CTempoMap* map = song->GetTempoMap();
    for (int i = 0; i < map->GetCount(); ++i)
        out.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
    return out;
}

class InsertTemposTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
    }
    bool Run(int from, int thru, int begin, int end, int step)
    {
        auto* command = new CCmdInsertTempos;
        command->m_from.m_value = from;
        command->m_thru.m_value = thru;
        command->m_begin.m_value = begin;
        command->m_end.m_value = end;
        command->m_step.m_value = step;
        if (!command->Do(Sel())) {
            delete command;
            return false;
        }
        return doc->GetUndoHistory().Push(command);
    }
};

} // namespace

TEST_F(InsertTemposTest, SeriesCases)
{
    struct Case {
        const char* name;
        int from, thru, begin, end, step;
        Entries want;
    } cases[] = {
        // 0.30 steps stop short of 101.00, which the change after the range brings.
        {"short of the end", 960, 1919, 10000, 10100, 30,
         {{0, 10000}, {960, 10000}, {1247, 10030}, {1535, 10060}, {1823, 10090}, {1920, 10100}}},
        {"begin equals end", 480, 959, 12000, 12000, 100, {{0, 10000}, {480, 12000}, {960, 12000}}},
        {"from equals thru", 480, 480, 9000, 15000, 100, {{0, 10000}, {480, 9000}, {481, 15000}}},
        {"down, one value a tick", 0, 9, 10010, 10000, 1,
         // 10009 falls on tick 0, taken already: skipped.
         {{0, 10010}, {1, 10008}, {2, 10007}, {3, 10006}, {4, 10005}, {5, 10004}, {6, 10003}, {7, 10002}, {8, 10001},
          {9, 10000}, {10, 10000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(c.from, c.thru, c.begin, c.end, c.step));
        EXPECT_EQ(Tempos(song), c.want);
        EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Draw Tempos");
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(Tempos(song), (Entries{{0, 10000}}));
        doc->GetUndoHistory().Clear();
    }
}

TEST_F(InsertTemposTest, ChangesInsideTheRangeGoAndOneStartingAfterItStays)
{
    CTempoMap* map = song->GetTempoMap();
    for (auto [tick, tempo] : Entries{{500, 9000}, {700, 11000}, {1000, 13000}}) {
        TempoEntry e;
        e.tick = tick;
        e.tempo = tempo;
        ASSERT_TRUE(map->InsertEntry(e));
    }
    ASSERT_TRUE(Run(480, 999, 10000, 10000, 100));
    EXPECT_EQ(Tempos(song), (Entries{{0, 10000}, {480, 10000}, {1000, 13000}}));
    // A reversed range is refused and changes nothing.
    EXPECT_FALSE(Run(960, 480, 10000, 12000, 100));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
}
