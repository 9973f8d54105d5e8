// The drawing primitives on a recording device: key signatures by clef, flags and stems by length,
// ledger lines, rests on a percussion line, time signatures, beams, hyphens and the transport
// bar's preview.
#include "RecordingDC.h"
#include "notation/draw/NotationGlyphs.h"
#include "song/MeterKeyMap.h"

#include <gtest/gtest.h>

namespace {
// The staff space in pixels for these tests. Neighbouring lines are two steps apart, so a step is
// half of it.
constexpr int S = 8;

// Steps count note letters, seven to the octave: middle C is 35, C5 is 42 and F5, the treble
// staff's top line, is 45. y is the height of that top line.
StaffInfo Staff(int clef, int topLineStep, int y = 40)
{
    StaffInfo staff;
    staff.y = y;
    staff.clef = static_cast<int8_t>(clef);
    staff.topLineStep = static_cast<int8_t>(topLineStep);
    return staff;
}

// The accidental is hidden by default, because a plain ' ' draws a natural and would add a glyph
// to those the tests count.
NoteItem Note(int step, uint8_t accidental = ' ' | AccidentalHidden)
{
    NoteItem n{};
    n.step = static_cast<uint8_t>(step);
    n.accidental = accidental;
    return n;
}

// Keeps the drawing order, so comparing with a list checks the sequence as well as the places.
std::vector<int> Ys(const std::vector<DrawOp>& ops)
{
    std::vector<int> ys;
    for (const DrawOp& op : ops)
        ys.push_back(op.y1);
    return ys;
}
} // namespace

TEST(NotationGlyphs, KeySignaturesByClef)
{
    const int top = 40;
    struct Case {
        int clef, topLineStep, key;
        std::vector<int> steps; // of each symbol
        int symbol;
    };
    const Case cases[] = {
        {ClefTreble, 45, 2, {45, 42}, '#'},      // F5, C5
        {ClefAlto, 39, 2, {38, 35}, '#'},        // F4, C4
        {ClefTenor, 37, 2, {31, 35}, '#'},       // F3 an octave below the alto's, then C4
        {ClefBass, 31, -3, {27, 30, 26}, 'b'},   // B2, E3, A2
        {ClefTreble, 45, 0, {45, 42, 46}, 'n'},  // naturals on the sharps' places
        {ClefPercussionStaff, 39, 3, {}, '#'},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(S);
        const int count = static_cast<int>(c.steps.size());
        // The percussion case has no steps, so it asks for three symbols instead of none; an empty
        // result then shows that the clef suppresses them.
        DrawKeySignature(*canvas.dc, 10, c.clef, count ? count : 3, false, c.key, c.topLineStep, top, 9, S);
        const auto glyphs = canvas.dc->Ops('G');
        // Stops before the loop indexes a glyph that wasn't drawn.
        ASSERT_EQ(glyphs.size(), c.steps.size()) << "clef " << c.clef;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(glyphs[i].code, c.symbol);
            EXPECT_EQ(glyphs[i].x1, 10 + 9 * i);
            EXPECT_EQ(glyphs[i].y1, StepY(top, c.topLineStep, c.steps[i], S)) << "clef " << c.clef << " #" << i;
        }
    }
    // Naturals cancelling flats stand on the flats' places.
    RecordingCanvas canvas(S);
    // With key 0 the sign of the key can't tell what is cancelled; the flag before it does. It is
    // true here and picks the flats' steps, 41 (B4) and 44 (E5), where false gave the sharps'
    // places above.
    DrawKeySignature(*canvas.dc, 0, ClefTreble, 2, true, 0, 45, top, 9, S);
    EXPECT_EQ(Ys(canvas.dc->Ops('G')), (std::vector<int>{StepY(top, 45, 41, S), StepY(top, 45, 44, S)}));
}

TEST(NotationGlyphs, StemsAndFlagsByLength)
{
    const StaffMetrics m = StaffMetrics::FromStaffSpace(S);
    struct Case {
        int length, flags;
        int head;      // glyph of the head, 0 none
        bool dot;
    };
    // Lengths are in 32nds of a whole note, so 8 is a quarter and 12 = 8 + 4 a dotted one. The
    // flags column is the return value: 0 to 3 with a stem, 0xFFFF for a whole note or for 5,
    // which is neither plain nor dotted, and -1 for length 0, which has a head but no stem.
    const Case cases[] = {
        {1, 3, 'q', false}, {2, 2, 'q', false}, {3, 2, 'q', true}, {4, 1, 'q', false}, {6, 1, 'q', true},
        {8, 0, 'q', false}, {12, 0, 'q', true}, {16, 0, 'h', false}, {24, 0, 'h', true},
        {32, 0xFFFF, 'w', false}, {48, 0xFFFF, 'w', true}, {0, -1, 'q', false}, {5, 0xFFFF, 0, false},
    };
    const StaffInfo staff = Staff(ClefTreble, 45);
    for (const Case& c : cases) {
        RecordingCanvas canvas(S);
        // Without a device the call just works out the flags, and the answer has to match that of
        // the drawing call.
        EXPECT_EQ(DrawStemAndFlag(nullptr, m, 20, 60, 30, Note(40), c.length, true, true, true), c.flags);
        const int flags = DrawStemAndFlag(canvas.dc.get(), m, 20, 60, 30, Note(40), c.length, true, true, true);
        EXPECT_EQ(flags, c.flags);
        const auto rules = canvas.dc->Ops('R');
        // Leaves out both -1 and 0xFFFF, the two results that come without a stem.
        const bool stem = c.flags >= 0 && c.flags <= 3;
        EXPECT_EQ(rules.size(), stem ? 1u : 0u) << "length " << c.length;
        if (stem) {
            EXPECT_EQ(rules[0].x1, 20 + m.headWidth - 1); // an upward stem at the head's right
            EXPECT_EQ(rules[0].y1, 30);
        }
        const int flagGlyphs = static_cast<int>(canvas.dc->Ops('G').size());
        // Two or three flags are a single glyph too, not one glyph repeated.
        EXPECT_EQ(flagGlyphs, c.flags > 0 && c.flags <= 3 ? 1 : 0);
        if (c.flags == 3) {
            EXPECT_EQ(canvas.dc->Ops('G')[0].code, 'j');
        }

        // A fresh canvas keeps the head's glyph and dot apart from the flag counted above.
        RecordingCanvas heads(S);
        DrawNoteHead(*heads.dc, m, staff, Note(40), c.length, 20, 20, 0, RGB(0, 0, 0), true);
        const auto glyphs = heads.dc->Ops('G');
        ASSERT_EQ(glyphs.size(), c.head ? 1u : 0u) << "length " << c.length;
        if (c.head) {
            EXPECT_EQ(glyphs[0].code, c.head);
        }
        EXPECT_EQ(heads.dc->Ops('E').size(), c.dot ? 1u : 0u) << "length " << c.length;
    }
    // A downward stem stands at the group's x, its flag at the stem's bottom.
    RecordingCanvas down(S);
    // y grows downwards, so this stem runs from 30 to 60 and the flag hangs at 60.
    DrawStemAndFlag(down.dc.get(), m, 20, 30, 60, Note(40), 4, false, true, true);
    EXPECT_EQ(down.dc->Ops('R')[0].x1, 20);
    EXPECT_EQ(down.dc->Ops('G')[0].code, 'd');
    EXPECT_EQ(down.dc->Ops('G')[0].y1, 60);
}

TEST(NotationGlyphs, LedgerLinesAboveAndBelow)
{
    const StaffMetrics m = StaffMetrics::FromStaffSpace(S);
    const int top = 60;
    struct Case {
        int clef, topLineStep, step;
        std::vector<int> ledgerSteps;
    };
    // The treble staff's lines run from step 45 down to 37, so ledger lines fall on 47, 49, 51
    // above and 35, 33 below, listed from the staff outwards. A head in a space gets the lines up
    // to the one before it: step 50 needs 47 and 49, step 32 needs 35 and 33.
    const Case cases[] = {
        {ClefTreble, 45, 51, {47, 49, 51}},  // three lines above: +2, +4, +6
        {ClefTreble, 45, 50, {47, 49}},
        {ClefTreble, 45, 46, {}},            // the space above the staff
        {ClefTreble, 45, 35, {35}},          // middle C
        {ClefTreble, 45, 32, {35, 33}},
        {ClefTreble, 45, 36, {}},
        {ClefPercussionLine, 39, 37, {37}},  // one below the single line
        {ClefPercussionLine, 39, 38, {}},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(S, 400, 300);
        DrawNoteHead(*canvas.dc, m, Staff(c.clef, c.topLineStep, top), Note(c.step), 8, 100, 100, 0, 0, true);
        std::vector<int> expected;
        for (int k : c.ledgerSteps)
            expected.push_back(StepY(top, c.topLineStep, k, S));
        const auto rules = canvas.dc->Ops('R');
        EXPECT_EQ(Ys(rules), expected) << "step " << c.step;
        for (const DrawOp& r : rules) {
            // The line sticks out two fifths of a head on both sides, and the + 2 rounds to the
            // nearest pixel. A head 10 wide gives 22 / 5 = 4, a line from 96 to 114.
            EXPECT_EQ(r.x1, 100 - (m.headWidth * 2 + 2) / 5);
            EXPECT_EQ(r.x2, 100 + m.headWidth + (m.headWidth * 2 + 2) / 5);
        }
    }
}

TEST(NotationGlyphs, AccidentalsAndPercussionShapes)
{
    const StaffMetrics m = StaffMetrics::FromStaffSpace(S);
    const StaffInfo staff = Staff(ClefTreble, 45);
    // Each accidental's glyph ends a quarter head left of the head, further by a displacement.
    for (auto [accidental, glyph] : {std::pair{'#', '#'}, {'b', 'b'}, {' ', 'n'}, {'"', 'a'}, {'x', '!'}}) {
        RecordingCanvas canvas(S);
        DrawNoteHead(*canvas.dc, m, staff, Note(41, static_cast<uint8_t>(accidental)), 8, 100, 100, -9, 0, true);
        const auto g = canvas.dc->Glyphs(glyph);
        ASSERT_EQ(g.size(), 1u) << accidental;
        const GlyphBox b = canvas.dc->GetGlyphBox(glyph);
        // The ink's right edge is compared, not the glyph's origin. With a head 10 wide the gap is
        // 12 / 4 = 3, so the edge stands at 100 - 3 - 9 = 88.
        EXPECT_EQ(g[0].x1 + b.left + b.width, 100 - (m.headWidth + 2) / 4 - 9);
    }
    RecordingCanvas hidden(S);
    DrawNoteHead(*hidden.dc, m, staff, Note(41, '#' | AccidentalHidden), 8, 100, 100, 0, 0, true);
    EXPECT_TRUE(hidden.dc->Glyphs('#').empty());

    // A cross head, an accent mark below an upward stem, circled and in parentheses.
    NoteItem n = Note(41);
    // One field packs the head shape in its low bits, the mark above them and two flags. The shape
    // gives two lines, the mark and the circle one ellipse apiece, the parentheses two texts.
    n.percussion = 1 | (1 << PercMarkShift) | PercCircled | PercParenthesized;
    RecordingCanvas perc(S);
    // The return value is the head's height, and a larger y lies lower. The mark is expected
    // before the circle, hence circles[0].
    const int y = DrawNoteHead(*perc.dc, m, staff, n, 8, 100, 100, 0, RGB(255, 0, 0), true);
    EXPECT_TRUE(perc.dc->Glyphs('q').empty());
    EXPECT_EQ(perc.dc->Ops('L').size(), 2u);
    const auto circles = perc.dc->Ops('E');
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_GT((circles[0].y1 + circles[0].y2) / 2, y); // the mark below the head
    EXPECT_EQ(circles[0].color, RGB(255, 0, 0));
    const auto texts = perc.dc->Ops('T');
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "(");
    EXPECT_EQ(texts[1].text, ")");
}

TEST(NotationGlyphs, RestsOnStaffAndPercussionLine)
{
    const StaffMetrics m = StaffMetrics::FromStaffSpace(S);
    MeasureSlot slot{};
    slot.beats = 4;
    slot.beatLength = 8;
    // 256 pixels for a whole of 32 units make 8 pixels a unit.
    slot.pixelsPerWhole = 256;
    const StaffInfo five = Staff(ClefTreble, 45, 40), line = Staff(ClefPercussionLine, 39, 40);
    RecordingCanvas a(S), b(S);
    DrawRest(*a.dc, m, slot, five, 0, 1, 32, 10, 0x80);
    DrawRest(*b.dc, m, slot, line, 0, 1, 32, 10, 0x80);
    ASSERT_EQ(a.dc->Glyphs('u').size(), 1u);
    ASSERT_EQ(b.dc->Glyphs('u').size(), 1u);
    EXPECT_EQ(a.dc->Glyphs('u')[0].y1, 40 + 2 * S); // the middle line
    EXPECT_EQ(b.dc->Glyphs('u')[0].y1, 40 - S);     // a staff space above the single line

    struct Case {
        int length, glyph;
        bool dot;
    };
    // Glyph 0 marks the half and whole rests, which are drawn as a filled block instead of a font
    // glyph.
    for (const Case& c : {Case{2, 't', false}, {3, 't', true}, {4, 's', false}, {6, 's', true}, {8, 'r', false},
                          {12, 'r', true}, {16, 0, false}, {24, 0, true}, {32, 0, false}, {48, 0, true}}) {
        RecordingCanvas r(S);
        DrawRest(*r.dc, m, slot, five, 8, c.length, 32, 10, 0x80);
        // The rest starts 8 units into the measure: (2048 + 16) >> 5 is 64, so x is 74. Adding 16,
        // half of 32, rounds to the nearest pixel.
        const int x = 10 + ((8 * 256 + 16) >> 5);
        if (c.glyph) {
            ASSERT_EQ(r.dc->Glyphs(c.glyph).size(), 1u);
            EXPECT_EQ(r.dc->Glyphs(c.glyph)[0].x1, x);
        } else {
            const auto blocks = r.dc->Ops('R');
            ASSERT_EQ(blocks.size(), 1u) << c.length;
            EXPECT_EQ(blocks[0].x1, x);
            EXPECT_EQ(blocks[0].x2 - blocks[0].x1, m.headWidth);
            // A half rest sits on the middle line, a whole rest hangs from the line above.
            EXPECT_EQ(c.length <= 24 ? blocks[0].y2 : blocks[0].y1, c.length <= 24 ? 40 + 2 * S : 40 + S);
        }
        EXPECT_EQ(r.dc->Ops('E').size(), c.dot ? 1u : 0u) << c.length;
    }
    // A half rest above the staff gets its ledger line.
    RecordingCanvas high(S);
    DrawRest(*high.dc, m, slot, five, 0, 16, 32, 10, 47);
    EXPECT_EQ(high.dc->Ops('R').size(), 2u);
    // Other lengths draw nothing.
    RecordingCanvas none(S);
    DrawRest(*none.dc, m, slot, five, 0, 5, 32, 10, 0x80);
    EXPECT_TRUE(none.dc->ops.empty());
}

TEST(NotationGlyphs, TimeSignatureDigits)
{
    const int w = 10, middle = 80;
    RecordingCanvas c(S);
    // The field is 2 * w wide, which puts its centre at 110. The digits of 12 meet there with a
    // pixel on either side: the 1 ends at 109 by its advance and the 2 starts at 111. A single
    // digit is centred by half its advance.
    DrawTimeSignature(*c.dc, 100, middle, 12, 8, w, 2 * w, S);
    const auto g = c.dc->Ops('G');
    ASSERT_EQ(g.size(), 3u);
    const int cx = 100 + w, gap = 1;
    EXPECT_EQ(g[0].code, '1');
    EXPECT_EQ(g[0].x1 + c.dc->GetGlyphBox('1').advance, cx - gap);
    EXPECT_EQ(g[1].code, '2');
    EXPECT_EQ(g[1].x1, cx + gap);
    EXPECT_EQ(g[2].code, '8');
    EXPECT_EQ(g[2].x1, cx - c.dc->GetGlyphBox('8').advance / 2);
    EXPECT_LT(g[0].y1, middle + 1); // the numerator above the middle line, the denominator below
    EXPECT_GT(g[2].y1, middle);

    RecordingCanvas big(S);
    // A numerator of three digits is left out, and the denominator is still drawn.
    DrawTimeSignature(*big.dc, 100, middle, 128, 4, w, 2 * w, S);
    ASSERT_EQ(big.dc->Ops('G').size(), 1u);
    EXPECT_EQ(big.dc->Ops('G')[0].code, '4');
}

TEST(NotationGlyphs, BeamsHyphensAndExtenders)
{
    const StaffMetrics m = StaffMetrics::FromStaffSpace(S);
    // p is the distance from one beam to the next, three quarters of a staff space: 8 * 6 / 8 = 6
    // pixels.
    const int t = BeamThickness(S), p = S * 6 / 8;
    RecordingCanvas up(S);
    DrawBeams(*up.dc, m, 10, 50, 40, 2, true);
    auto bars = up.dc->Ops('R');
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].x1, 10 + m.headWidth - 1);
    EXPECT_EQ(bars[0].x2, 40 + m.headWidth);
    // With stems up the first bar ends at the stem tips at y 50 and further bars follow below,
    // towards the heads.
    EXPECT_EQ(bars[0].y1, 50 - t);
    EXPECT_EQ(bars[1].y1, 50 - t + p);
    RecordingCanvas down(S);
    DrawBeams(*down.dc, m, 10, 50, 40, 9, false); // at most four bars
    bars = down.dc->Ops('R');
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].x1, 10);
    // With stems down the bars climb from 50 instead, the fourth at 50 - 18 = 32.
    EXPECT_EQ(bars[3].y1, 50 - 3 * p);

    const int w = m.headWidth;
    RecordingCanvas h(S);
    // A gap of eleven head widths holds two hyphens five widths apart, placed evenly about its
    // middle.
    DrawHyphens(*h.dc, m, 0, 11 * w, 30);
    const auto hyphens = h.dc->Ops('T');
    ASSERT_EQ(hyphens.size(), 2u);
    EXPECT_EQ(hyphens[1].x1 - hyphens[0].x1, 5 * w);
    EXPECT_EQ((hyphens[0].x1 + hyphens[1].x1) / 2, 11 * w / 2);
    RecordingCanvas one(S);
    // A gap of two pixels, narrower than a head, still gets its one hyphen.
    DrawHyphens(*one.dc, m, 10, 12, 30);
    EXPECT_EQ(one.dc->Ops('T').size(), 1u);

    RecordingCanvas e(S);
    // The line starts an eighth of a head after its x, rounded by the + 4, and ends a full head
    // width past its end x. Both calls share a canvas, so the single rule counted below comes from
    // this one.
    DrawExtender(*e.dc, m, 0, 50, 30);
    DrawExtender(*e.dc, m, 50, 50, 30); // starts at its end: nothing
    ASSERT_EQ(e.dc->Ops('R').size(), 1u);
    EXPECT_EQ(e.dc->Ops('R')[0].x1, (w + 4) / 8);
    EXPECT_EQ(e.dc->Ops('R')[0].x2, 50 + w);
}

TEST(NotationGlyphs, SignaturePreviewFitsItsRectangle)
{
    MeterKeyEntry entry;
    entry.beats = 6;
    // The beat value is an exponent of two: 3 means 2 * 2 * 2 = 8, the denominator looked for
    // below.
    entry.beatValue = 3;
    entry.key = -2;
    RecordingCanvas c(S);
    const CRect r(10, 5, 100, 45);
    ASSERT_TRUE(DrawSignaturePreview(*c.dc, r, entry));
    const auto rules = c.dc->Ops('R');
    ASSERT_EQ(rules.size(), 5u);
    const int s = rules[1].y1 - rules[0].y1;
    EXPECT_GE(s, 2);
    // The rectangle is 40 high, so the staff space is at most 39 / 6 = 6 pixels.
    EXPECT_LE(s, (r.Height() - 1) / 6);
    EXPECT_LE(rules[4].y1, r.bottom);
    EXPECT_EQ(c.dc->Glyphs('b').size(), 2u);
    EXPECT_EQ(c.dc->Glyphs('6').size(), 1u);
    EXPECT_EQ(c.dc->Glyphs('8').size(), 1u);
    for (const DrawOp& g : c.dc->Ops('G'))
        EXPECT_LT(g.x1, r.right);
    // Too small for any font: nothing.
    RecordingCanvas tiny(S);
    // By the bound above, a height of 4 would leave 3 / 6 = 0 pixels for a staff space. The call
    // has to return false before it draws anything.
    EXPECT_FALSE(DrawSignaturePreview(*tiny.dc, CRect(0, 0, 5, 4), entry));
    EXPECT_TRUE(tiny.dc->ops.empty());
}
