// Painting a laid-out row on a recording device: beam grouping by meter, rests under beams, stubs,
// stems and ties of one and two voices, tuplet numbers and brackets, highlight colours, the
// highlight repaint, and dynamics written in two fonts.
#include "PaintFixture.h"
#include "notation/draw/NotationGlyphs.h"

#include <gtest/gtest.h>

namespace {
// Beam bars at one y joined into spans.
struct Span {
    int x1, x2, y;
};

std::vector<Span> Spans(std::vector<DrawOp> bars)
{
    std::sort(bars.begin(), bars.end(), [](const DrawOp& a, const DrawOp& b) {
        return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1;
    });
    std::vector<Span> spans;
    for (const DrawOp& b : bars) {
        if (!spans.empty() && spans.back().y == b.y1 && b.x1 <= spans.back().x2 + 1)
            spans.back().x2 = std::max(spans.back().x2, b.x2);
        else
            spans.push_back({b.x1, b.x2, b.y1});
    }
    return spans;
}
} // namespace

using StaffPainterTest = PaintFixture;

TEST_F(StaffPainterTest, BeamGroupsFollowTheMeter)
{
    struct Case {
        const char* what;
        int beats, beatValue;
        std::vector<int> ticks; // eighths (60 ticks) at these times
        int primarySpans;
    };
    const Case cases[] = {
        {"4/4 four eighths from beat 1: one beam", 4, 2, {0, 60, 120, 180}, 1},
        {"4/4 four eighths from beat 2: two beams", 4, 2, {120, 180, 240, 300}, 2},
        {"3/4 six eighths: one group", 3, 2, {0, 60, 120, 180, 240, 300}, 1},
        {"6/8 six eighths: two groups", 6, 3, {0, 60, 120, 180, 240, 300}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SetMeter(1, c.beats, c.beatValue);
        std::vector<NoteSpec> notes;
        for (int t : c.ticks)
            notes.push_back({t, 72, 60});
        AddTrack(1, notes, ClefTreble);
        Lay({1});
        RecordingDC& dc = Paint();
        const int slot2 = m_layout->GetSlot(2).xOrigin - m_layout->GetSlot(2).leadIn;
        std::vector<DrawOp> bars;
        for (const DrawOp& b : Beams(dc))
            if (b.x1 < slot2)
                bars.push_back(b);
        EXPECT_EQ(static_cast<int>(Spans(bars).size()), c.primarySpans);
        // Beamed eighths have no flags.
        EXPECT_TRUE(dc.Glyphs('c').empty() && dc.Glyphs('d').empty());
        Save(QString::fromLatin1("beams-%1-%2-%3.png").arg(c.beats).arg(1 << c.beatValue).arg(c.ticks[0]));
    }
}

TEST_F(StaffPainterTest, RestsSplitBeamsUnlessBeamRests)
{
    for (bool beamRests : {false, true}) {
        SCOPED_TRACE(beamRests ? "BeamRests on" : "BeamRests off");
        SetUp();
        SetMeter(1, 6, 3);
        AddTrack(1, {{0, 72, 60}, {120, 72, 60}}, ClefTreble); // eighth, eighth rest, eighth
        Lay({1}, [&](CStaffDoc& d) { d.beamRests = beamRests; });
        RecordingDC& dc = Paint();
        const int slot2 = m_layout->GetSlot(2).xOrigin - m_layout->GetSlot(2).leadIn;
        std::vector<DrawOp> bars;
        for (const DrawOp& b : Beams(dc))
            if (b.x1 < slot2)
                bars.push_back(b);
        EXPECT_EQ(Spans(bars).size(), beamRests ? 1u : 0u);
        EXPECT_EQ(dc.Glyphs('s').size(), 1u); // the eighth rest is drawn either way
        EXPECT_EQ(dc.Glyphs('c').size() + dc.Glyphs('d').size(), beamRests ? 0u : 2u);
    }
}

TEST_F(StaffPainterTest, SixteenthBeforeDottedEighthGetsAForwardStub)
{
    AddTrack(1, {{0, 72, 30}, {30, 72, 90}}, ClefTreble);
    Lay({1});
    ASSERT_EQ(Voices(1)[0].substr(0, 12), "2:42 6:42 8r");
    RecordingDC& dc = Paint();
    const int slot2 = m_layout->GetSlot(2).xOrigin - m_layout->GetSlot(2).leadIn;
    std::vector<DrawOp> bars;
    for (const DrawOp& b : Beams(dc))
        if (b.x1 < slot2)
            bars.push_back(b);
    const auto spans = Spans(bars);
    ASSERT_EQ(spans.size(), 2u);
    const int w = m_fonts.metrics.headWidth;
    const int x0 = m_painter->PositionX(1, 0, 32), x1 = m_painter->PositionX(1, 2, 32);
    // Stems go down on a note above the middle line: the primary bar from stem to stem, the stub
    // one head long forward from the sixteenth's stem.
    const Span& primary = spans[0].x2 - spans[0].x1 > spans[1].x2 - spans[1].x1 ? spans[0] : spans[1];
    const Span& stub = &primary == &spans[0] ? spans[1] : spans[0];
    EXPECT_EQ(primary.x1, x0);
    EXPECT_EQ(primary.x2, x1 + 1);
    EXPECT_EQ(stub.x1, x0);
    EXPECT_EQ(stub.x2, x0 + w + 1);
    Save(QStringLiteral("stub.png"));
}

TEST_F(StaffPainterTest, StemsAndTiesOfOneAndTwoVoices)
{
    // Two voices on one staff: the lower on the first channel (the first voice), tied over the bar.
    AddTrack(1, {{0, 72, 120, 1}, {120, 72, 120, 1}, {240, 72, 120, 1}, {360, 72, 120, 1},
                 {0, 62, 240}, {240, 62, 120}, {360, 62, 240}}, ClefTreble);
    Lay({1});
    ASSERT_EQ(Voices(1), (std::vector<std::string>{"16:36 8:36 8:36~", "8:42 8:42 8:42 8:42"}));
    RecordingDC& dc = Paint();
    const StaffInfo& st = m_layout->GetStaff(0);
    const int s = m_fonts.metrics.staffSpace;
    const int yUpper = StepY(st.y, st.topLineStep, 42, s), yLower = StepY(st.y, st.topLineStep, 36, s);
    // Stems run from the stem's end to the head: the upper voice's end above its heads, the lower's
    // below.
    int upperUp = 0, lowerDown = 0, other = 0;
    const int slot2 = m_layout->GetSlot(2).xOrigin - m_layout->GetSlot(2).leadIn;
    for (const DrawOp& stem : Stems(dc)) {
        if (stem.x1 >= slot2 || stem.x1 < m_layout->GetSlot(1).xOrigin - m_fonts.metrics.headWidth)
            continue;
        if (std::abs(stem.y2 - yUpper) <= s && stem.y1 < yUpper - s)
            ++upperUp;
        else if (std::abs(stem.y1 - yLower) <= s && stem.y2 > yLower + s)
            ++lowerDown;
        else
            ++other;
    }
    EXPECT_EQ(upperUp, 4);
    EXPECT_EQ(lowerDown, 3);
    EXPECT_EQ(other, 0);
    // The lower voice's tie curves below its head.
    const auto arcs = dc.Ops('A');
    ASSERT_FALSE(arcs.empty());
    for (const DrawOp& a : arcs)
        EXPECT_GT(a.code, (a.y1 + a.y2) / 2) << "tie above its head";
    Save(QStringLiteral("two-voices.png"));
    SaveZoom(QStringLiteral("two-voices-zoom.png"));

    // One voice low on the staff: stems up, and its tie still below.
    SetUp();
    AddTrack(1, {{360, 62, 240}}, ClefTreble);
    Lay({1});
    RecordingDC& single = Paint();
    const auto tie = single.Ops('A');
    ASSERT_EQ(tie.size(), 1u);
    EXPECT_GT(tie[0].code, (tie[0].y1 + tie[0].y2) / 2);
}

TEST_F(StaffPainterTest, TripletNumbersWithAndWithoutBracket)
{
    for (bool quarters : {false, true}) {
        SCOPED_TRACE(quarters ? "triplet quarters" : "triplet eighths");
        SetUp();
        const int d = quarters ? 80 : 40;
        AddTrack(1, {{0, 67, d}, {d, 69, d}, {2 * d, 71, d}}, ClefTreble);
        Lay({1});
        RecordingDC& dc = Paint();
        std::vector<DrawOp> threes;
        for (const DrawOp& t : dc.Ops('T'))
            if (t.text == "3")
                threes.push_back(t);
        ASSERT_EQ(threes.size(), 1u);
        // Bracket: short horizontal rules beside the number.
        int bracket = 0;
        for (const DrawOp& r : dc.Ops('R'))
            if (r.y2 == r.y1 && r.x2 - r.x1 < 200 && std::abs(r.y1 - threes[0].y1) < 3 * m_fonts.metrics.staffSpace)
                ++bracket;
        EXPECT_EQ(bracket, quarters ? 2 : 0);
        EXPECT_EQ(Spans(Beams(dc)).empty(), quarters);
        Save(quarters ? QStringLiteral("triplet-quarters.png") : QStringLiteral("triplet-eighths.png"));
    }
}

TEST_F(StaffPainterTest, HighlightColoursAndTheMinimumDuration)
{
    AddTrack(1, {{0, 72, 10}, {240, 74, 200}}, ClefTreble);
    CStaffPainter& p = Lay({1});
    CStream* clip = m_song->GetTrack(1)->GetStreams().GetAt(0);
    const COLORREF on = GetScreenColor(scNoteOn), black = RGB(0, 0, 0);
    EXPECT_EQ(p.NoteColor(clip, 0, 5), black); // not playing
    p.playing = true;
    struct Case {
        int minimum;
        int32_t now;
        COLORREF expected;
    };
    // Grid 30 ticks: half a grid step + 1 = 16 without a setting.
    for (const Case& c : {Case{0, 0, on}, {0, 12, on}, {0, 15, on}, {0, 16, black}, {50, 40, on}, {50, 50, black},
                          {5, 9, on}, {5, 10, black}}) {
        m_doc->minHighlightTicks = static_cast<uint16_t>(c.minimum);
        EXPECT_EQ(p.NoteColor(clip, 0, c.now), c.expected) << c.minimum << " at " << c.now;
    }
    p.playing = false;
    p.scrubbing = true;
    EXPECT_EQ(p.NoteColor(clip, 1, 300), on);
    p.draggedClip = clip;
    p.draggedIndex = 1;
    EXPECT_EQ(p.NoteColor(clip, 1, 300), RGB(128, 128, 128));
    p.printing = true;
    EXPECT_EQ(p.NoteColor(clip, 1, 300), black);
}

TEST_F(StaffPainterTest, HighlightRepaintRedrawsOnlyWhatChangedColour)
{
    AddTrack(1, {{0, 72, 120}, {120, 74, 120}, {240, 76, 120}, {360, 77, 120}}, ClefTreble);
    CStaffPainter& p = Lay({1});
    Paint();
    p.playing = true;
    RecordingDC& dc = *m_canvas->dc;
    struct Case {
        int32_t from, to;
        bool full;
        size_t heads;
    };
    for (const Case& c : {Case{0, 0, false, 0}, {0, 130, false, 2}, {130, 250, false, 2}, {0, 60, false, 0},
                          {250, 250, true, 4}}) {
        dc.ops.clear();
        p.RepaintHighlights(dc, c.from, c.to, c.full, false);
        EXPECT_EQ(dc.Glyphs('q').size(), c.heads) << c.from << " -> " << c.to;
    }
    p.paintDeferred = true;
    dc.ops.clear();
    p.RepaintHighlights(dc, 0, 130, false, false);
    EXPECT_TRUE(dc.ops.empty());
    EXPECT_TRUE(p.repaintPending);
}

TEST_F(StaffPainterTest, DynamicsAreWrittenInTwoFonts)
{
    AddTrack(1, {{0, 72, 480}}, ClefTreble);
    AddText(1, CEvent::Expression, 0, "mf");
    AddText(1, CEvent::Expression, 240, "dolce");
    Lay({1});
    RecordingDC& dc = Paint();
    std::vector<std::pair<std::string, bool>> texts;
    for (const DrawOp& t : dc.Ops('T'))
        if (t.text == " " || t.text.find_first_of("mfdo") != std::string::npos)
            texts.push_back({t.text, t.code != 0});
    const std::vector<std::pair<std::string, bool>> expected = {
        {" ", true}, {"m", false}, {"f ", true}, {" dolce ", false}};
    EXPECT_EQ(texts, expected);
    Save(QStringLiteral("dynamics.png"));
}

TEST_F(StaffPainterTest, TrackNamesTakeOneLineClearOfTheStaffsLeftEdgeAndOfTheNotes)
{
    // A name longer than the room before the first note, a name under a staff with a lyric at its
    // first note, and one under an empty first measure.
    AddTrack(1, {{0, 72, 480}}, ClefTreble)->SetName("Melody with a rather long name that would wrap many times");
    AddTrack(2, {{0, 64, 480}}, ClefTreble)->SetName("Voice");
    AddText(2, CEvent::Lyric, 0, "Gloria");
    AddTrack(3, {{1920, 48, 480}}, ClefBass)->SetName("Bass comes later");
    Lay({1, 2, 3});
    RecordingDC& dc = Paint(500);
    const int lineHeight = [&] {
        dc.SetTextFont(m_fonts.text[StaffFontTrack]);
        return dc.TextExtent(QStringLiteral("0")).height();
    }();
    // The line joining the staves at their left edge: the leftmost rule from staff 0 down.
    int edge = INT32_MAX;
    for (const DrawOp& r : dc.Ops('R'))
        if (r.x2 - r.x1 <= 1 && r.y1 <= m_layout->GetStaff(0).y && r.y2 >= m_layout->GetStaff(2).y)
            edge = std::min(edge, r.x1);
    ASSERT_NE(edge, INT32_MAX);
    const int firstNote = m_layout->GetSlot(1).xOrigin;
    std::vector<DrawOp> labels;
    for (const DrawOp& t : dc.Ops('T'))
        if (t.text.find(": ") != std::string::npos)
            labels.push_back(t);
    ASSERT_EQ(labels.size(), 3u);
    dc.SetTextFont(m_fonts.text[StaffFontTrack]);
    const std::string ellipsis = "\u2026";
    for (const DrawOp& t : labels) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(t.y2 - t.y1, lineHeight) << "one line";
        EXPECT_GT(t.x1, edge + 1) << "clear of the staves' left edge";
    }
    const int width0 = dc.TextExtent(QString::fromStdString(labels[0].text)).width();
    EXPECT_LE(labels[0].x1 + width0, firstNote) << "clear of the first note";
    EXPECT_EQ(labels[0].text.rfind("2: Mel", 0), 0u);
    EXPECT_EQ(labels[0].text.substr(labels[0].text.size() - ellipsis.size()), ellipsis) << "cut with an ellipsis";
    // The lyric under the first note ends the second label's room; the third runs on whole.
    int lyricLeft = INT32_MAX;
    for (const DrawOp& t : dc.Ops('T'))
        if (t.text.find("Gloria") != std::string::npos) {
            dc.SetTextFont(m_fonts.text[StaffFontLyric]);
            lyricLeft = t.x1 - dc.TextExtent(QString::fromStdString(t.text)).width() / 2;
        }
    ASSERT_NE(lyricLeft, INT32_MAX);
    dc.SetTextFont(m_fonts.text[StaffFontTrack]);
    EXPECT_LT(labels[1].x1 + dc.TextExtent(QString::fromStdString(labels[1].text)).width(), lyricLeft);
    EXPECT_EQ(labels[2].text, "4: Bass comes later");
    Save(QStringLiteral("track_names.png"), 400);
}
