#include "EditFixture.h"

#include <algorithm>

#include "audio/AudEvent.h"
#include "editing/CmdQuantize.h"
#include "editing/QuantizeOptions.h"
#include "editing/QuantizeTime.h"
#include "platform/sys/File.h"
#include "song/MeterKeyMap.h"

namespace {

class QuantizeTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        GetQuantizeOptions() = QuantizeOptions();
    }
    void SetMeter(int beats)
    {
        MeterKeyEntry e;
        e.beats = beats;
        song->GetMeterKeyMap()->SetEntry(0, e, true);
    }
    CStream* Clip(std::vector<CEvent> events)
    {
        CTrack* t = CTrack::Create(song, 1);
        CStream* clip = CStream::Create(t, 16, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        Sel()->SelectAll();
        return clip;
    }
    bool Run(std::vector<std::string> args)
    {
        std::string error;
        return doc->RunCommandFromKsp(new CCmdQuantize, args, error);
    }
    static std::vector<std::pair<int, int>> TimesAndLengths(CStream* clip)
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            CEvent e;
            clip->GetEvent(e, i);
            out.emplace_back(e.GetTime(), e.GetType() == CEvent::Note ? e.GetDuration() : -1);
        }
        return out;
    }
};

TEST_F(QuantizeTest, GridCases)
{
    struct Case {
        int beats, t, resolution, strength, swing, window, offset;
        bool inside;
        int time;
    } cases[] = {
        {4, 61, 120, 100, 50, 100, 0, true, 120},   // nearer the later point
        {4, 59, 120, 100, 50, 100, 0, true, 0},
        {4, 60, 120, 100, 50, 100, 0, true, 120},   // halfway goes to the later point
        {4, 150, 120, 100, 66, 100, 0, true, 158},  // swing point of the pair at 240 * 66 / 100
        {4, 150, 120, 100, 50, 20, 0, false, 150},  // 30 ticks off, 24 is the limit
        {4, 144, 120, 100, 50, 20, 0, true, 120},   // 24 ticks off: inside
        {4, 160, 120, 50, 50, 100, 0, true, 140},   // 40 late at strength 50: 20 earlier
        {4, 161, 120, 50, 50, 100, 0, true, 141},   // 41 late: 20 (truncated)
        {4, 5, 120, 100, 50, 100, 10, true, 10},    // offset grid before the first measure
        {3, 1430, 480, 100, 60, 100, 0, true, 1536},// the 3/4 pair from 960 swings to 1536
        {3, 1450, 480, 100, 60, 100, 0, true, 1440},// measure 2 has its own grid
    };
    for (const Case& c : cases) {
        SetMeter(c.beats);
        SQuantizeResult r = QuantizeTime(*song->GetMeterKeyMap(), c.t, c.resolution, c.strength, c.swing, c.window,
                                         c.offset);
        EXPECT_EQ(r.inside, c.inside) << c.t;
        EXPECT_EQ(r.time, c.time) << c.t;
    }
    EXPECT_EQ(Blend(100, 200, 0), 100);
    EXPECT_EQ(Blend(100, 200, 100), 200);
    EXPECT_EQ(Blend(0, -41, 50), -20);
}

TEST_F(QuantizeTest, CommandMovesStartsAndLengthsAndUndoes)
{
    CEvent ctl;
    ctl.Init(CEvent::Control, 70);
    CStream* clip = Clip({Note(61, 60, 100, 10), Note(240, 62, 100, 10), Note(1010, 64, 100, 65535), ctl});
    auto before = TimesAndLengths(clip);
    ASSERT_TRUE(Run({"120", "100", "1", "1"}));
    clip = Sel()->GetStreamAt(0);
    // 61 -> 120 lasting one cell; 240 on the grid lasts one cell; a length past 65535 is clamped;
    // the controller is skipped while only notes, lyrics and audio are quantized.
    EXPECT_EQ(TimesAndLengths(clip), (std::vector<std::pair<int, int>>{{70, -1}, {120, 120}, {240, 120}, {960, 65535}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TimesAndLengths(Sel()->GetStreamAt(0)), before);

    // With only-notes off the controller's start is quantized too, its length left alone.
    ASSERT_TRUE(Run({"120", "100", "1", "0", "50", "100", "0", "0"}));
    auto after = TimesAndLengths(Sel()->GetStreamAt(0));
    EXPECT_NE(std::find(after.begin(), after.end(), std::make_pair(120, -1)), after.end());
}

TEST_F(QuantizeTest, RefusesBadArgumentsAndResolutionsBelowOne)
{
    CStream* clip = Clip({Note(61, 60)});
    auto before = TimesAndLengths(clip);
    for (auto args : std::vector<std::vector<std::string>>{
             {"120", "100", "1"}, {"120", "100", "1", "1", "50"}, {"0", "100", "1", "1"}, {"-5", "100", "1", "1"},
             {"120", "0", "1", "1"}, {"120", "100", "1", "1", "100", "100", "0"}}) {
        EXPECT_FALSE(Run(args)) << args[0] << " " << args.size();
        EXPECT_EQ(TimesAndLengths(Sel()->GetStreamAt(0)), before);
    }
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);

    // A legacy preset may carry a resolution of 0: it is taken, and the command refuses to run.
    uint8_t legacy[180] = {};
    int values[9] = {0, 100, 1, 1, 50, 100, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        legacy[20 * i + 8] = static_cast<uint8_t>(values[i]);
    CMemFile out;
    CCmdQuantize command;
    ASSERT_TRUE(command.ConvertLegacyPreset(legacy, sizeof legacy, out));
    EXPECT_EQ(GetQuantizeOptions().resolution.m_value, 0);
    EXPECT_FALSE(command.Do(Sel()));
    EXPECT_EQ(TimesAndLengths(Sel()->GetStreamAt(0)), before);
}

// (Stretching with the audio engine: StretchAudioEventTest.)
TEST_F(QuantizeTest, WithoutStretchAudioMovesByItsStart)
{
    CAudEvent* a = CAudEvent::Create();
    a->SetDuration(song->TicksToSamples(500) - song->TicksToSamples(61));
    CEvent audio;
    audio.InitAudio(a);
    audio.SetTime(61);
    CStream* clip = Clip({audio, Note(300, 60, 100, 10)});
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(Run({"120", "100", "1", "1", "50", "100", "0", "1", "0"}));
    EXPECT_EQ(TimesAndLengths(Sel()->GetStreamAt(0)), (std::vector<std::pair<int, int>>{{120, -1}, {360, 120}}));
}

} // namespace
