// The program's progress sinks for the audio engine: the single sink passes each operation to the
// percent-done box; the nested sink spreads one box over several items (150 of 300 halfway through
// the second of three), keeps it open between items, and its guard closes it and puts the single
// sink back on every exit. Through the real engine: two imports under one nested scope fill one
// box from 0 to the end.
#include "support/AudioStoreFixture.h"

#include "audio/AudDocument.h"
#include "editing/AudProgressSinks.h"

#include <vector>

namespace {

struct Shown {
    int64_t done, total;
    bool operator==(const Shown& o) const { return done == o.done && total == o.total; }
};
std::vector<Shown> g_shown;
int g_cancelAt = -1;

int RecordPercent(int64_t done, int64_t total, const char*, bool)
{
    g_shown.push_back({done, total});
    return static_cast<int>(g_shown.size()) - 1 == g_cancelAt ? 0 : 1;
}

class AudProgressSinks : public AudioStoreFixture {
protected:
    void SetUp() override
    {
        AudioStoreFixture::SetUp();
        g_shown.clear();
        g_cancelAt = -1;
        SetAudPercentDoneHook(RecordPercent);
        AudSetProgressAdvise(GetSingleAudAdvise());
    }
    void TearDown() override
    {
        SetAudPercentDoneHook(nullptr);
        AudSetProgressAdvise(nullptr);
        AudioStoreFixture::TearDown();
    }
};

} // namespace

TEST_F(AudProgressSinks, TheNestedSinkSpreadsOneBoxOverItsItems)
{
    {
        CNestedProgressGuard guard(3);
        CAudProgressAdvise* sink = AudGetProgressAdvise();
        ASSERT_EQ(sink, GetNestedAudAdvise());
        EXPECT_EQ(sink->OnProgress(40, 100, "", 1), 1);
        // The first item ends: nothing is shown, the box stays.
        EXPECT_EQ(sink->OnProgress(0, 0, "", 1), 1);
        EXPECT_EQ(sink->OnProgress(50, 100, "", 1), 1);
        EXPECT_EQ(g_shown, (std::vector<Shown>{{40, 300}, {150, 300}}));
        // A cancel in the box is the sink's answer.
        g_cancelAt = 2;
        EXPECT_EQ(sink->OnProgress(60, 100, "", 1), 0);
    }
    // The guard closes the open box and installs the single sink again.
    EXPECT_EQ(g_shown.back(), (Shown{0, 0}));
    EXPECT_EQ(g_shown.size(), 4u);
    EXPECT_EQ(AudGetProgressAdvise(), GetSingleAudAdvise());

    // After the last item the box is closed by the engine's own end report, not again by the guard.
    g_shown.clear();
    g_cancelAt = -1;
    {
        CNestedProgressGuard guard(1);
        AudGetProgressAdvise()->OnProgress(10, 20, "", 1);
        AudGetProgressAdvise()->OnProgress(0, 0, "", 1);
    }
    EXPECT_EQ(g_shown, (std::vector<Shown>{{10, 20}, {0, 0}}));
    // No items: nothing is installed or shown.
    g_shown.clear();
    AudSetProgressAdvise(nullptr);
    { CNestedProgressGuard guard(0); }
    EXPECT_EQ(AudGetProgressAdvise(), nullptr);
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(AudProgressSinks, TwoImportsFillOneBox)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("a.wav") + "' synth 3 sine 300");
    CAudDocument* doc = CAudDocument::Create();
    doc->SetSampleRate(48000);
    {
        CNestedProgressGuard guard(2);
        for (int i = 0; i < 2; ++i) {
            AudEventPtr clip(CAudEvent::Create());
            ASSERT_TRUE(clip->ImportRiffWave(doc, File("a.wav").c_str()));
        }
    }
    CAudDocument::Destroy(doc);
    ASSERT_GE(g_shown.size(), 4u);
    int64_t last = -1;
    for (size_t i = 0; i + 1 < g_shown.size(); ++i) {
        EXPECT_EQ(g_shown[i].total, 2 * 144000);
        EXPECT_GE(g_shown[i].done, last);
        last = g_shown[i].done;
    }
    EXPECT_GE(last, 144000); // the second import's reports come after the first's whole
    EXPECT_EQ(g_shown.back(), (Shown{0, 0}));
    EXPECT_EQ(AudGetProgressAdvise(), GetSingleAudAdvise());
}
