// The musical-time property kinds against a song of timebase 120 in 4/4 at 100 BPM, 30 fps.
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "props/DisplayOptions.h"
#include "props/PropDur.h"
#include "props/PropFrames.h"
#include "props/PropHMSF.h"
#include "props/PropMBT.h"
#include "props/PropTime.h"
#include "props/PropTimeOfs.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

class TimePropertyTest : public ::testing::Test {
protected:
    // At timebase 120 in 4/4 a beat is 120 ticks and a measure 480. At 100 BPM a second is 200
    // ticks, so at 30 fps a frame is 6 2/3 ticks. The expected values below follow from these
    // numbers.
    void SetUp() override
    {
        m_song = CSeq::Create();
        ASSERT_NE(m_song, nullptr);
        m_song->SetTimebase(120);
        ASSERT_EQ(m_song->GetTimebase(), 120);
        ASSERT_NE(m_song->GetTempoMap(), nullptr);
        m_song->GetTempoMap()->SetSmpteFormat(smpte30);
    }
    void TearDown() override
    {
        CSeq::Destroy(m_song);
        // The option is global, so it is put back even when a test stops early with it at 0.
        DisplayTimeMBT = 1;
    }
    std::string Fmt(const CProperty& p) const
    {
        std::string s;
        p.Format(s, m_song);
        return s;
    }
    // Reads through the variant, so it works for any kind without a cast. A 16-bit duration of
    // 65535 arrives as a positive number.
    int32_t Value(const CProperty& p) const
    {
        CVariant v;
        p.GetVariant(v);
        return v.lVal;
    }
    // Takes the property by value, so the step changes a copy and each expectation starts from a
    // fresh value.
    template <class T>
    int32_t Stepped(T p, int key) const
    {
        p.Step(key, m_song);
        return Value(p);
    }
    // Rounds to the nearest tick, so frame 1 is tick 7 and frame 10 is tick 67; whole seconds come
    // out even, as frame 30 is tick 200.
    int TickOfFrame(int frames) const { return m_song->GetTempoMap()->FramesToTicks(frames, CTempoMap::roundNearest); }

    CSeq* m_song = nullptr;
};

TEST_F(TimePropertyTest, DurationsInTicksAndBeats)
{
    // Below one beat the plain ticks are shown, from 120 on beats and three-digit ticks: 250 = 2 *
    // 120 + 10, and 65535 = 546 * 120 + 15.
    const std::pair<int, const char*> formats[] = {{119, "119"}, {120, "1:000"}, {60, "60"}, {250, "2:010"}, {65535, "546:015"}};
    for (auto [v, text] : formats)
        EXPECT_EQ(Fmt(CPropDur(uint16_t(v))), text) << v;
    // 546:16 would be 65536, one more than 16 bits hold, so it is refused. A refused text leaves
    // the starting 7 in place.
    const struct {
        const char* text;
        bool ok;
        int value;
    } parses[] = {{"1:30", true, 150}, {"1 30", true, 150}, {"1.30", true, 150}, {"1|30", true, 150},
                  {"546:16", false, 7}, {"546:15", true, 65535}, {"-1", false, 7}, {"45", true, 45}};
    for (const auto& c : parses) {
        CPropDur d(7);
        EXPECT_EQ(d.Parse(c.text, m_song), c.ok) << c.text;
        EXPECT_EQ(d.m_value, c.value) << c.text;
    }
    EXPECT_EQ(Stepped(CPropDur(100), '['), 0);
    EXPECT_EQ(Stepped(CPropDur(100), ']'), 220);
    // A beat more would be 65620; the step stops at the largest value, where a 16-bit wrap would
    // give 84.
    EXPECT_EQ(Stepped(CPropDur(65500), ']'), 65535);
    EXPECT_EQ(Stepped(CPropDur(0), '-'), 0);
}

TEST_F(TimePropertyTest, SongTimeFollowsTheDisplayOption)
{
    // Tick 480 is exactly one measure, hence the start of measure 2. Parsing "3" goes to the start
    // of measure 3, at 2 * 480 = 960.
    CPropTime t(480, 0, INT32_MAX);
    std::string raw;
    DisplayTimeMBT = 1;
    EXPECT_EQ(Fmt(t), "2:01:000");
    t.FormatRaw(raw, m_song);
    EXPECT_EQ(raw, "480");
    EXPECT_TRUE(t.Parse("3", m_song));
    EXPECT_EQ(t.m_value, 960);

    // The same object follows the switch, so the option is read at each call. The stored value
    // stays in ticks, and so does the raw text.
    DisplayTimeMBT = 0;
    t.m_value = 480;
    EXPECT_EQ(Fmt(t), m_song->GetTempoMap()->FormatSmpte(480));
    // 480 ticks at 200 a second are 2.4 seconds, which is 2 seconds and 12 frames.
    EXPECT_EQ(Fmt(t), "00:00:02:12");
    t.FormatRaw(raw, m_song);
    EXPECT_EQ(raw, "480");
    ASSERT_TRUE(t.Parse("00:00:04:24", m_song));
    EXPECT_EQ(t.m_value, 960);
    EXPECT_TRUE(t.IsTime());
}

TEST_F(TimePropertyTest, MeasureBeatTick)
{
    CPropMBT m(0, 0, INT32_MAX);
    ASSERT_TRUE(m.Parse("5", m_song));
    EXPECT_EQ(m.m_value, 1920);
    EXPECT_EQ(Fmt(CPropMBT(0, 0, 100)), "1:01:000");
    EXPECT_EQ(Stepped(CPropMBT(0, 0, INT32_MAX), ']'), 120);
    // '[' goes to the start of the current beat, and only from exactly there to the one before:
    // 121 gives 120, 120 gives 0.
    EXPECT_EQ(Stepped(CPropMBT(121, 0, INT32_MAX), '['), 120);
    EXPECT_EQ(Stepped(CPropMBT(120, 0, INT32_MAX), '['), 0);
    EXPECT_EQ(Stepped(CPropMBT(0, 0, INT32_MAX), '-'), 0);
    EXPECT_EQ(Stepped(CPropMBT(100, 0, 110), ']'), 110);
    // Measure 4 starts at 1440, above the limit of 1000. Parsing refuses such a value and keeps
    // the old one, whereas the step to 110 above is cut to the limit.
    CPropMBT limited(10, 0, 1000);
    EXPECT_FALSE(limited.Parse("4", m_song));
    EXPECT_EQ(limited.m_value, 10);
}

TEST_F(TimePropertyTest, SmpteTimeOfTicks)
{
    CPropHMSF h(0, 0, INT32_MAX);
    EXPECT_EQ(Fmt(h), "00:00:00:00");
    ASSERT_TRUE(h.Parse("00:00:02:12", m_song));
    EXPECT_EQ(h.m_value, 480);
    // At the SMPTE offset itself '-' does nothing; within the first second '[' goes to tick 0.
    EXPECT_EQ(Stepped(CPropHMSF(0, 0, INT32_MAX), '-'), 0);
    EXPECT_EQ(Stepped(CPropHMSF(TickOfFrame(10), 0, INT32_MAX), '['), 0);
    EXPECT_EQ(Stepped(CPropHMSF(TickOfFrame(10), 5, INT32_MAX), '['), 5);
    EXPECT_EQ(Stepped(CPropHMSF(0, 0, INT32_MAX), '+'), TickOfFrame(1));
    // These keys move by a second and drop the frames: 45 is 1 second 15 and goes to 2 seconds, 75
    // is 2 seconds 15 and goes to 1 second, not to the start of its own.
    EXPECT_EQ(Stepped(CPropHMSF(TickOfFrame(45), 0, INT32_MAX), ']'), TickOfFrame(60));
    EXPECT_EQ(Stepped(CPropHMSF(TickOfFrame(75), 0, INT32_MAX), '['), TickOfFrame(30));
}

TEST_F(TimePropertyTest, FrameCountsStepBySecondsKeepingTheFrame)
{
    CPropFrames f(0, 0, INT32_MAX);
    ASSERT_TRUE(f.Parse("00:01:00:05", m_song));
    // One minute of 30 frames a second plus 5: 60 * 30 + 5. The step back takes 30 off and gives
    // 1775, which keeps the 5.
    EXPECT_EQ(f.m_value, 1805);
    EXPECT_EQ(Fmt(f), "00:01:00:05");
    f.Step('[', m_song);
    EXPECT_EQ(Fmt(f), "00:00:59:05");
    f.Step(']', m_song);
    EXPECT_EQ(Fmt(f), "00:01:00:05");
    EXPECT_EQ(Stepped(CPropFrames(3, 0, 100), '['), 3);  // no change at 00:00:00
    EXPECT_EQ(Stepped(CPropFrames(100, 0, 100), '+'), 100);
    CPropFrames limited(0, 0, 1000);
    EXPECT_FALSE(limited.Parse("00:01:00:05", m_song));
    CProperty *lo = nullptr, *hi = nullptr;
    // Hands over two new properties that the caller must delete. The upper one shows 1000 frames
    // as 33 * 30 + 10.
    ASSERT_TRUE(limited.GetRangeProps(&lo, &hi));
    EXPECT_EQ(Fmt(*lo) + " " + Fmt(*hi), "00:00:00:00 00:00:33:10");
    delete lo;
    delete hi;
}

TEST_F(TimePropertyTest, TimeOffsets)
{
    // Up to one beat an offset shows as signed ticks, and above it as a position: 121 is one beat
    // and one tick, counted from 1:01:000. Negative offsets stay in ticks, even at -240.
    const std::pair<int, const char*> formats[] = {{0, "0"}, {120, "+120"}, {-5, "-5"}, {-240, "-240"}, {121, "1:02:001"}};
    for (auto [v, text] : formats)
        EXPECT_EQ(Fmt(CPropTimeOfs(v, INT32_MIN, INT32_MAX)), text) << v;
    const std::pair<const char*, int> parses[] = {{"+5", 5}, {"-5", -5}, {"2:01:000", 480}, {"1:02:001", 121}, {"5+", 5}};
    for (auto [text, v] : parses) {
        CPropTimeOfs o(0, INT32_MIN, INT32_MAX);
        ASSERT_TRUE(o.Parse(text, m_song)) << text;
        EXPECT_EQ(o.m_value, v) << text;
    }
    // Within a beat the step is 10 ticks but stops at the beat, so 115 goes to 120 and not 125.
    // Beyond it the steps follow the beats, as 300 going back to 240 shows.
    EXPECT_EQ(Stepped(CPropTimeOfs(100, -1000, 1000), ']'), 110);
    EXPECT_EQ(Stepped(CPropTimeOfs(115, -1000, 1000), ']'), 120);
    EXPECT_EQ(Stepped(CPropTimeOfs(100, -1000, 1000), '['), 90);
    EXPECT_EQ(Stepped(CPropTimeOfs(300, -1000, 1000), '['), 240);
    EXPECT_EQ(Stepped(CPropTimeOfs(1000, -1000, 1000), '+'), 1000);
}

TEST_F(TimePropertyTest, WithoutASongNothingHappens)
{
    std::vector<std::unique_ptr<CProperty>> kinds;
    kinds.emplace_back(new CPropDur(100));
    kinds.emplace_back(new CPropTime(100, 0, 1000));
    kinds.emplace_back(new CPropMBT(100, 0, 1000));
    kinds.emplace_back(new CPropHMSF(100, 0, 1000));
    kinds.emplace_back(new CPropFrames(100, 0, 1000));
    kinds.emplace_back(new CPropTimeOfs(100, 0, 1000));
    // Without a song, Format must leave the string alone, Parse must fail and Step must do
    // nothing. The single check for 100 at the end covers both Parse and Step.
    for (auto& p : kinds) {
        std::string s = "untouched";
        p->Format(s, nullptr);
        EXPECT_EQ(s, "untouched") << typeid(*p).name();
        EXPECT_FALSE(p->Parse("5", nullptr)) << typeid(*p).name();
        p->Step(']', nullptr);
        EXPECT_EQ(Value(*p), 100) << typeid(*p).name();
    }
}

}  // namespace
