// Fade/Envelope and Crossfade through the document on sox-made waves: a straight fade in equals
// sox's, the stock shapes become the dialog's points and the points the engine's records; the
// crossfade fades each overlapping pair of one track (the later event's start to the earlier's
// end) and skips an event inside another; no overlap warns and leaves no undo step.
#include "AudioEditFixture.h"

#include "editing/CmdAudFade.h"
#include "editing/CommandDialogs.h"
#include "editing/EditWarning.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_fadeWarnings;
void RecordFadeWarning(const char* text) { g_fadeWarnings.push_back(text); }

bool g_fadeAccept = true;
std::vector<SEnvPoint> g_fadeShown;
// The dialog as the user leaves it: OK with the points it showed, or Cancel.
bool AnswerFade(CCommand& command, CSelection*)
{
    g_fadeShown = static_cast<CCmdAudFade&>(command).Points();
    return g_fadeAccept;
}

class CmdAudFadeTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        g_fadeWarnings.clear();
        g_fadeAccept = true;
        SetEditWarningHook(RecordFadeWarning);
        InstallCommandDialog(CCmdAudFade::kCommandId, AnswerFade);
        InstallCommandDialog(CCmdAudXFade::kCommandId, AnswerFade);
        RememberedFadeType(false) = 2;
        RememberedFadeType(true) = 3;
    }
    void TearDown() override
    {
        InstallCommandDialog(CCmdAudFade::kCommandId, nullptr);
        InstallCommandDialog(CCmdAudXFade::kCommandId, nullptr);
        SetEditWarningHook(nullptr);
        AudioEditFixture::TearDown();
    }
    // The wave's clip on the track at each tick, all in one clip, all selected.
    CStream* EventsOf(const std::string& wave, int track, const std::vector<int32_t>& ticks)
    {
        CStream* clip = CStream::Create(CTrack::Create(song, track), 16, true);
        for (int32_t tick : ticks) {
            CAudEvent* a = CAudEvent::Create();
            EXPECT_TRUE(a->ImportRiffWave(song->GetAudDocument(), wave.c_str()));
            CEvent e;
            e.InitAudio(a);
            e.SetTime(tick);
            clip->AppendEvent(e);
        }
        Sel()->SelectTrack(track, true);
        for (int i = 0; i < clip->GetEventCount(); ++i)
            Sel()->SelectEvent(clip, i);
        return clip;
    }
    // The tick of a sample position (whole ticks only).
    int32_t Tick(int64_t sample)
    {
        const int64_t perTick = song->TicksToSamples(1);
        EXPECT_EQ(sample % perTick, 0);
        return int32_t(sample / perTick);
    }
    std::string Export(int track, int index, const std::string& name)
    {
        const std::string out = File(name);
        EXPECT_TRUE(Audio(track, index)->ExportRiffWave(48000, out.c_str()));
        return out;
    }
};

} // namespace

TEST_F(CmdAudFadeTest, StockShapesBecomePointsAndPointsBecomeRecords)
{
    // One record {d, s, e, f}: the points (0, 10000 s / f) and (10000, 10000 e / f); OK turns them
    // into the one record {10000, 10000 s / f, 10000 e / f, 10000}.
    struct Case {
        int type;
        std::vector<SEnvPoint> points;
    } cases[] = {
        {2, {{0, 0}, {10000, 10000}}},
        {3, {{0, 10000}, {10000, 0}}},
        {0, {{0, 14125}, {10000, 14125}}}, // +3 dB, truncated
        {1, {{0, 7079}, {10000, 7079}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(EnvelopeOfStockFade(c.type), c.points);
        const std::vector<AudFadeParams> records = FadeRecordsOfEnvelope(c.points);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].duration, 10000);
        EXPECT_EQ(records[0].start, c.points[0].y);
        EXPECT_EQ(records[0].end, c.points[1].y);
        EXPECT_EQ(records[0].full, 10000);
        EXPECT_EQ(records[1].duration, 0);
    }
    // The curved shapes: points from 0 to 10000 across, rising or falling all the way; the
    // crossfade's fade in mirrors the fade out.
    for (int type : {4, 5, 6, 7}) {
        SCOPED_TRACE(type);
        const std::vector<SEnvPoint> points = EnvelopeOfStockFade(type);
        ASSERT_GT(points.size(), 2u);
        EXPECT_EQ(points.front().x, 0);
        EXPECT_EQ(points.back().x, 10000);
        const bool in = type % 2 == 0;
        EXPECT_EQ(points.front().y, in ? 0 : 10000);
        EXPECT_EQ(points.back().y, in ? 10000 : 0);
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_TRUE(in ? points[i].y >= points[i - 1].y : points[i].y <= points[i - 1].y);
        const std::vector<AudFadeParams> out = FadeRecordsOfEnvelope(points), mirrored = FadeRecordsOfEnvelope(points, true);
        ASSERT_EQ(out.size(), mirrored.size());
        for (size_t i = 0; i + 1 < out.size(); ++i)
            EXPECT_EQ(out[i].start + mirrored[i].start, 10000);
    }
    // Exponential in starts slowly, inverse exponential in fast.
    EXPECT_LT(EnvelopeOfStockFade(4)[4].y, 2500);
    EXPECT_GT(EnvelopeOfStockFade(6)[4].y, 2500);
    // Two points at one x are a step: no record of duration 0 cuts the list short there.
    const std::vector<AudFadeParams> step = FadeRecordsOfEnvelope({{0, 0}, {5000, 0}, {5000, 10000}, {10000, 10000}});
    ASSERT_EQ(step.size(), 3u);
    EXPECT_EQ(step[1].start, 10000);
    EXPECT_EQ(step[2].duration, 0);
}

TEST_F(CmdAudFadeTest, AStraightFadeInEqualsSoxAndIsOneUndoStep)
{
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + File("s.wav") + "' synth 1 sine 300 sine 440 vol 0.8");
    ClipOf(File("s.wav"), 1);
    Sel()->SetSampleRange(0, 48000);
    Sh("sox -D '" + File("s.wav") + "' '" + File("ref.wav") + "' fade t 48000s");
    const int steps = doc->GetUndoHistory().GetCount();
    doc->RunCommand(new CCmdAudFade);
    EXPECT_EQ(g_fadeShown, EnvelopeOfStockFade(2)); // the remembered shape, straight in
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    EXPECT_EQ(UndoName(), "Fade/Envelope");
    EXPECT_LE(Difference(Export(1, 0, "out.wav"), File("ref.wav"), true), 1.0);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Difference(Export(1, 0, "undone.wav"), File("s.wav"), true), 0.0);

    // Cancel: nothing done, no step.
    g_fadeAccept = false;
    doc->RunCommand(new CCmdAudFade);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    EXPECT_EQ(Difference(Export(1, 0, "cancelled.wav"), File("s.wav"), true), 0.0);

    // The shape chosen is the one the next fade starts with; the crossfade keeps its own.
    g_fadeAccept = true;
    auto* fade = new CCmdAudFade;
    InstallCommandDialog(CCmdAudFade::kCommandId, [](CCommand& c, CSelection*) {
        auto& f = static_cast<CCmdAudFade&>(c);
        f.SetStockType(5);
        f.Points() = EnvelopeOfStockFade(5);
        return true;
    });
    doc->RunCommand(fade);
    EXPECT_EQ(RememberedFadeType(false), 5);
    EXPECT_EQ(RememberedFadeType(true), 3);
}

TEST_F(CmdAudFadeTest, ACrossfadeFadesEachOverlappingPairAndSkipsAnEventInside)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("a.wav") + "' synth 1 sine 500 vol 0.5");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("b.wav") + "' synth 0.25 sine 700 vol 0.5");
    // Track 1: A [0, 48000), then C [36000, 84000); B [12000, 24000) lies inside A.
    CStream* clip = EventsOf(File("a.wav"), 1, {0, Tick(36000)});
    {
        CAudEvent* b = CAudEvent::Create();
        ASSERT_TRUE(b->ImportRiffWave(song->GetAudDocument(), File("b.wav").c_str()));
        CEvent e;
        e.InitAudio(b);
        e.SetTime(Tick(12000));
        clip->AppendEvent(e);
        clip->Sort();
        Sel()->SelectEvent(clip, 1);
    }
    // Track 2 overlaps track 1 in time: the tracks never fade into each other.
    EventsOf(File("b.wav"), 2, {Tick(30000)});
    Sel()->SetSampleRange(0, 200000);
    doc->RunCommand(new CCmdAudXFade);
    EXPECT_TRUE(g_fadeWarnings.empty());
    EXPECT_EQ(UndoName(), "Crossfade");

    // A fades out and C in over [36000, 48000), straight (the remembered linear crossfade).
    Sh("sox -D '" + File("a.wav") + "' '" + File("a-out.wav") + "' fade t 0 48000s 12000s");
    Sh("sox -D '" + File("a.wav") + "' '" + File("c-in.wav") + "' fade t 12000s");
    EXPECT_LE(Difference(Export(1, 0, "a.out.wav"), File("a-out.wav"), true), 1.0);
    EXPECT_EQ(Difference(Export(1, 1, "b.out.wav"), File("b.wav"), true), 0.0);
    EXPECT_LE(Difference(Export(1, 2, "c.out.wav"), File("c-in.wav"), true), 1.0);
    EXPECT_EQ(Difference(Export(2, 0, "d.out.wav"), File("b.wav"), true), 0.0);
}

TEST_F(CmdAudFadeTest, NoOverlapWarnsAndLeavesNoStep)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("a.wav") + "' synth 0.5 sine 500 vol 0.5");
    EventsOf(File("a.wav"), 1, {0, Tick(24000), Tick(48000)}); // each ends where the next begins
    Sel()->SetSampleRange(0, 200000);
    const int steps = doc->GetUndoHistory().GetCount();
    const size_t files = StoreFiles();
    doc->RunCommand(new CCmdAudXFade);
    ASSERT_EQ(g_fadeWarnings.size(), 1u);
    EXPECT_EQ(g_fadeWarnings[0], "None of the selected audio events overlap, crossfade not done.");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_EQ(StoreFiles(), files);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Difference(Export(1, i, "same.wav"), File("a.wav"), true), 0.0);
}
