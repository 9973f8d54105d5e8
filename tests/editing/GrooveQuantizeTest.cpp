#include "EditFixture.h"

#include <algorithm>

#include "settings/UserPath.h"
#include "editing/CmdGrooveQuantize.h"
#include "editing/GrooveFile.h"
#include "editing/GrooveOptions.h"
#include "editing/GroovePoint.h"
#include "platform/sys/File.h"
#include "song/MeterKeyMap.h"

namespace {

// Deltas of a pattern at 480 ticks per quarter note.
GroovePatternPtr Groove(std::vector<uint32_t> deltas, uint32_t length = 16, uint32_t divisions = 16)
{
    GroovePatternPtr p = NewGroovePattern(480, length, divisions, static_cast<uint32_t>(deltas.size()), "g", nullptr);
    for (size_t i = 0; i < deltas.size(); ++i)
        p->steps[i].delta = deltas[i];
    return p;
}

CStream* g_clipboardClip = nullptr;
CStream* ClipboardClip()
{
    return g_clipboardClip;
}

class GrooveQuantizeTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        GetGrooveOptions() = GrooveOptions();
        GrooveChosenFile().clear();
        GrooveChosenPattern().clear();
        SetCurrentGroovePattern(nullptr);
        GetGrooveFolder().SetPath(home.Path());
    }
    void TearDown() override
    {
        SetCurrentGroovePattern(nullptr);
        SetGrooveClipboardSource(nullptr);
        g_clipboardClip = nullptr;
        EditFixture::TearDown();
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
    // Runs with the pattern in the slot and the options set.
    bool Run(GroovePatternPtr pattern)
    {
        SetCurrentGroovePattern(std::move(pattern));
        auto* command = new CCmdGrooveQuantize;
        bool ok = command->Do(Sel());
        if (ok)
            doc->GetUndoHistory().Push(command);
        else
            delete command;
        return ok;
    }
    std::vector<CEvent> Events()
    {
        std::vector<CEvent> out;
        CStream* clip = Sel()->GetStreamAt(0);
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            CEvent e;
            clip->GetEvent(e, i);
            out.push_back(e);
        }
        return out;
    }
    const CMeterKeyMap& Map() { return *song->GetMeterKeyMap(); }
};

TEST_F(GrooveQuantizeTest, PointLookup)
{
    // One measure of 16 cells: points at 0, 100, 480, 1000, closing at 1920.
    GroovePatternPtr p = Groove({0, 100, 380, 520, 920});
    p->steps[2].duration = 333;
    p->steps[1].velocity = 80; // of point 0
    struct Case {
        int64_t time, point;
        int duration;
    } cases[] = {
        {7680 + 40, 7680 + 0, 100},     // measure 5 uses measure 5's points; the earlier point's gap
        {7680 + 50, 7680 + 100, 379},   // halfway goes to the later point: its next delta - 1
        {7680 + 300, 7680 + 480, 333},  // a stored length
        {7680 + 1900, 7680 + 1920, 99}, // past the last point: the next repetition's first
        {7680 + 1200, 7680 + 1000, 920},// the earlier point: the distance to the next one
    };
    for (const Case& c : cases) {
        SGroovePoint r = LookupGroovePoint(*p, Map(), c.time, 100);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.time, c.point) << c.time;
        EXPECT_EQ(r.duration, c.duration) << c.time;
    }
    EXPECT_EQ(LookupGroovePoint(*p, Map(), 10, 100).velocity, 80);
    // Relative velocities add in 8 bits: 246 acts as -10.
    p->flags |= grvRelativeVelocity;
    p->steps[1].velocity = 10;
    EXPECT_EQ(LookupGroovePoint(*p, Map(), 10, 100).velocity, 110);
    p->steps[1].velocity = 246;
    EXPECT_EQ(LookupGroovePoint(*p, Map(), 10, 100).velocity, 90);

    // Short or empty patterns and repetitions of no length hold no point, and the lookup ends.
    for (auto deltas : std::vector<std::vector<uint32_t>>{{}, {480}, {0, 0, 0}, {0, 0}}) {
        GroovePatternPtr q = Groove(deltas);
        EXPECT_FALSE(LookupGroovePoint(*q, Map(), 5000, 100).found);
    }
    // A one-tick repetition far into a long group is reached without walking every repetition.
    GroovePatternPtr tiny = Groove({0, 1}, 65535, 1);
    SGroovePoint far = LookupGroovePoint(*tiny, Map(), 16000000, 100);
    EXPECT_TRUE(far.found);
    EXPECT_EQ(far.time, 16000000);
}

TEST_F(GrooveQuantizeTest, WindowChoicesAndStrengths)
{
    GrooveOptions& o = GetGrooveOptions();
    o.resolution.m_value = 120;
    o.sensitivity.m_value = 50; // half-width 30
    o.durationStrength.m_value = 0;
    o.velocityStrength.m_value = 0;
    auto run = [&](int choice, std::vector<CEvent> events) {
        for (int i = 1; i < 20; ++i)
            if (CTrack* t = song->GetTrack(i))
                CTrack::Destroy(t);
        Clip(events);
        o.outside.m_value = choice;
        EXPECT_TRUE(Run(Groove({10, 470, 480, 480, 480})));
        std::vector<int32_t> times;
        for (const CEvent& e : Events())
            times.push_back(e.GetTime());
        return times;
    };
    // Points at 10, 480, 960, 1440. 41 is 31 ticks off (outside), 40 is 30 (inside).
    EXPECT_EQ(run(outsideDoNotChange, {Note(40, 60), Note(1000, 62)}), (std::vector<int32_t>{10, 1000}));
    EXPECT_EQ(run(outsideDoNotChange, {Note(41, 60)}), (std::vector<int32_t>{41}));
    EXPECT_EQ(run(outsideMoveToNearest, {Note(1000, 62)}), (std::vector<int32_t>{960}));
    EXPECT_EQ(run(outsideScaleTime, {Note(1000, 62)}), (std::vector<int32_t>{960}));
    // Quantize to Resolution moves by the duration strength on the grid, then by the time strength.
    EXPECT_EQ(run(outsideQuantize, {Note(1000, 62)}), (std::vector<int32_t>{1000}));
    o.durationStrength.m_value = 100;
    EXPECT_EQ(run(outsideQuantize, {Note(1000, 62)}), (std::vector<int32_t>{960}));
    EXPECT_EQ(run(outsideQuantize, {Note(1070, 62)}), (std::vector<int32_t>{1080}));
    o.durationStrength.m_value = 0;
    // Only notes, lyrics and audio on (the default) moves a controller too; off, it stays.
    CEvent ctl;
    ctl.Init(CEvent::Control, 20);
    EXPECT_EQ(run(outsideDoNotChange, {ctl}), (std::vector<int32_t>{10}));
    o.onlyNotes.m_value = 0;
    EXPECT_EQ(run(outsideDoNotChange, {ctl}), (std::vector<int32_t>{20}));
    EXPECT_EQ(o.outside.m_value, outsideDoNotChange);
    o.outside.m_value = 7; // out of range: reset
    o.timeStrength.m_value = 0;
    Run(Groove({10, 470, 480, 480, 480}));
    EXPECT_EQ(o.outside.m_value, outsideDoNotChange);
}

TEST_F(GrooveQuantizeTest, VelocitiesAndLengths)
{
    GrooveOptions& o = GetGrooveOptions();
    o.resolution.m_value = 120;
    GroovePatternPtr p = Groove({0, 480, 480, 480, 480});
    p->flags |= grvRelativeVelocity;
    p->steps[1].velocity = 10;
    p->steps[2].velocity = 246;
    Clip({Note(0, 60, 100, 200), Note(480, 62, 100, 100), Note(960, 64, 0, 100)});
    auto before = Events();
    ASSERT_TRUE(Run(std::move(p)));
    auto after = Events();
    EXPECT_EQ(after[0].GetVelocity(), 110);
    EXPECT_EQ(after[1].GetVelocity(), 90);
    EXPECT_EQ(after[2].GetVelocity(), 0); // velocity 0 stays 0
    // Lengths go to the gap to the next point (the end's point lies at the start's).
    EXPECT_EQ(after[0].GetDuration(), 479);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    auto undone = Events();
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(undone[i].GetWord0(), before[i].GetWord0());
        EXPECT_EQ(undone[i].GetWord1(), before[i].GetWord1());
    }

    // All three strengths 0: success, nothing changes.
    o.timeStrength.m_value = o.durationStrength.m_value = o.velocityStrength.m_value = 0;
    ASSERT_TRUE(Run(Groove({100, 380, 480, 480, 480})));
    auto same = Events();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(same[i].GetWord1(), before[i].GetWord1());
}

TEST_F(GrooveQuantizeTest, PatternFromClip)
{
    for (int duration : {479, 480}) {
        CTrack* t = CTrack::Create(song, 5);
        CStream* clip = CStream::Create(t, 16, true);
        for (int time : {0, 480, 960, 1440})
            clip->AppendEvent(Note(time, 60, 90, duration));
        GroovePatternPtr p = MakeGrooveFromClip(*clip, 480, 480, nullptr);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->divisions, 4u);
        EXPECT_EQ(p->flags, static_cast<uint32_t>(grvDefaultFlags));
        std::vector<uint32_t> deltas;
        for (const GrooveStep& s : p->steps)
            deltas.push_back(s.delta);
        if (duration == 479) {
            EXPECT_EQ(p->length, 4u);
            EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 480, 480, 480, 480}));
        } else {
            EXPECT_EQ(p->length, 5u);
            EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 480, 480, 480, 960}));
        }
        EXPECT_EQ(p->steps[0].duration, static_cast<uint32_t>(duration));
        EXPECT_EQ(p->steps[0].velocity, 0);
        EXPECT_EQ(p->steps[1].velocity, 90);
        EXPECT_EQ(p->steps.back().velocity, 90);
        CTrack::Destroy(t);
    }
}

TEST_F(GrooveQuantizeTest, ScriptRunReadsTheGrooveFileOrTheClipboard)
{
    GroovePatternPtr p = Groove({10, 470, 480, 480, 480});
    ASSERT_TRUE(WriteGroovePattern(home.File("mine.grv"), *p, true));
    Clip({Note(40, 60), Note(500, 62)});
    std::string error;
    ASSERT_TRUE(doc->RunCommandFromKsp(new CCmdGrooveQuantize,
                                       {"120", "100", "100", "0", "0", "0", "mine", "g", "1"}, error))
        << error;
    EXPECT_EQ(Events()[0].GetTime(), 10);
    EXPECT_EQ(Events()[1].GetTime(), 480);
    // Wrong counts, a missing pattern and an escaping file name are refused.
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdGrooveQuantize, {"120", "100"}, error));
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdGrooveQuantize,
                                        {"120", "100", "100", "0", "0", "0", "mine", "nope", "1"}, error));
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdGrooveQuantize,
                                        {"120", "100", "100", "0", "0", "0", "../mine", "g", "1"}, error));
    // Empty names: the clipboard's first clip with a note, when there is one.
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdGrooveQuantize, {"120", "100", "100", "0", "0", "0", "", "", "1"}, error));
    CTrack* other = CTrack::Create(song, 9);
    g_clipboardClip = CStream::Create(other, 16, true);
    for (int time : {0, 240, 480, 720})
        g_clipboardClip->AppendEvent(Note(time, 60, 90, 100));
    SetGrooveClipboardSource(ClipboardClip);
    ASSERT_TRUE(doc->RunCommandFromKsp(new CCmdGrooveQuantize, {"240", "100", "100", "0", "0", "0", "", "", "1"}, error));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 2);
}

TEST_F(GrooveQuantizeTest, LegacyPresetNamesAreBounded)
{
    // Ten 20-byte slots, then the file name and the pattern name, each with a 32-bit length.
    std::vector<uint8_t> block(200, 0);
    block[8] = 120;          // resolution
    block[20 + 8] = 60;      // sensitivity
    auto put = [&](uint32_t length, size_t bytes) {
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<uint8_t>(length >> (8 * i)));
        block.insert(block.end(), bytes, 'x');
    };
    put(3, 3);
    put(1000, 1000);
    CMemFile out;
    CCmdGrooveQuantize command;
    ASSERT_TRUE(command.ConvertLegacyPreset(block.data(), block.size(), out));
    EXPECT_EQ(GetGrooveOptions().resolution.m_value, 120);
    EXPECT_EQ(GetGrooveOptions().sensitivity.m_value, 60);
    EXPECT_EQ(GetGrooveOptions().fileName.m_text, "xxx");
    EXPECT_EQ(GetGrooveOptions().patternName.m_text.size(), 260u);
    // A length past the block's end is refused, not read.
    GetGrooveOptions() = GrooveOptions();
    block.resize(200);
    put(0xFFFFFFF0u, 4);
    EXPECT_FALSE(command.ConvertLegacyPreset(block.data(), block.size(), out));
    EXPECT_EQ(GetGrooveOptions().resolution.m_value, 0);
    EXPECT_FALSE(command.ConvertLegacyPreset(block.data(), 150, out));
}

} // namespace
