// Room for accidentals: a shown accidental stands clear of everything the note before it drew (its
// head, stem, flag and dot, a displaced head, a rest) and of the bar line, in a table of cases that
// paint a short melody and compare the ink boxes of what was drawn. Pictures of the cases go to
// build/test/test-output/staff.
#include "PaintFixture.h"
#include "notation/draw/NotationFont.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Ink {
    int left, top, right, bottom;
    char kind;
    int code;
};

bool IsAccidental(const DrawOp& op)
{
    return op.kind == 'G' && (op.code == '#' || op.code == 'b' || op.code == 'n' || op.code == 'a' || op.code == '!');
}

// The boxes of the glyphs (from their outlines), of the dots and of the vertical rules (stems and
// bar lines) a painting drew; staff and ledger lines are left out, which accidentals may cross.
std::vector<Ink> InkBoxes(const RecordingDC& dc, std::vector<Ink>* accidentals)
{
    std::vector<Ink> out;
    for (const DrawOp& op : dc.ops) {
        if (op.kind == 'G') {
            const GlyphBox b = dc.GetGlyphBox(op.code);
            if (b.width <= 0 || b.height <= 0)
                continue;
            const Ink ink{op.x1 + b.left, op.y1 - b.ascent, op.x1 + b.left + b.width, op.y1 - b.ascent + b.height, 'G',
                          op.code};
            (IsAccidental(op) && accidentals ? *accidentals : out).push_back(ink);
        } else if (op.kind == 'E') {
            out.push_back({op.x1, op.y1, op.x2, op.y2, 'E', 0});
        } else if (op.kind == 'R' && op.x2 - op.x1 <= 1 && op.y2 - op.y1 > 1) {
            out.push_back({op.x1, op.y1, op.x2 + 1, op.y2, 'R', 0});
        }
    }
    return out;
}

bool Overlap(const Ink& a, const Ink& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const Ink& i)
{
    std::ostringstream s;
    s << i.kind;
    if (i.code)
        s << " '" << static_cast<char>(i.code) << "'";
    s << " [" << i.left << ", " << i.right << ") x [" << i.top << ", " << i.bottom << ")";
    return s.str();
}

using AccidentalRoomTest = PaintFixture;

} // namespace

// Ticks of 120 a quarter, 4/4, C major: each case draws at least one accidental, and no
// accidental's box meets another box of the picture.
TEST_F(AccidentalRoomTest, AnAccidentalStandsClearOfTheNoteBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<NoteSpec> notes;
    };
    const Case cases[] = {
        // The sharp before a quarter after an eighth (stem up, flag): it covered the E's head.
        {"e4-eighth-f#4-quarter", {{0, 64, 60}, {60, 66, 120}, {180, 67, 300}}},
        {"e4-sixteenth-f#4", {{0, 64, 30}, {30, 66, 90}, {120, 64, 360}}},
        {"dotted-eighth-then-sharp", {{0, 64, 90}, {90, 66, 30}, {120, 67, 360}}},
        {"eighths-beamed-with-sharps", {{0, 64, 60}, {60, 66, 60}, {120, 68, 60}, {180, 69, 60}, {240, 71, 240}}},
        {"flat-beside-a-stem", {{0, 64, 60}, {60, 70, 120}, {180, 69, 300}}},
        {"natural-after-the-sharp", {{0, 66, 60}, {60, 65, 120}, {180, 64, 300}}},
        {"stems-down-high", {{0, 81, 60}, {60, 82, 120}, {180, 84, 300}}},
        {"second-in-a-chord-then-sharp", {{0, 72, 60}, {0, 74, 60}, {60, 75, 120}, {180, 72, 300}}},
        {"rest-then-sharp", {{60, 66, 60}, {120, 68, 360}}},
        {"triplet-eighths", {{0, 64, 40}, {40, 66, 40}, {80, 68, 40}, {120, 69, 360}}},
        {"sharp-first-in-the-measure", {{0, 64, 480}, {480, 66, 480}}},
        {"whole-then-sharp", {{0, 64, 480}, {480, 66, 120}, {600, 64, 360}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddTrack(1, c.notes, ClefTreble);
        Lay({1});
        RecordingDC& dc = Paint(200);
        std::vector<Ink> accidentals;
        const std::vector<Ink> others = InkBoxes(dc, &accidentals);
        EXPECT_FALSE(accidentals.empty()) << "no accidental drawn";
        for (const Ink& a : accidentals) {
            for (const Ink& o : others)
                EXPECT_FALSE(Overlap(a, o)) << Describe(a) << " meets " << Describe(o);
            for (const Ink& b : accidentals)
                EXPECT_TRUE(&a == &b || !Overlap(a, b)) << Describe(a) << " meets " << Describe(b);
        }
        Save(QStringLiteral("accidental-%1.png").arg(QString::fromLatin1(c.name)), 360);
        m_painter.reset();
        m_layout.reset();
        m_doc.reset();
    }
}
