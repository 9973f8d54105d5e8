// The shipped notation font: our glyph table against the font as fontTools reads it, the layout's
// default proportions against the font's outlines, glyph boxes from outlines and from drawn
// bitmaps, boxes under a scaled painter, and fonts refused for a device no painter can begin on.
#include "notation/StaffLayout.h"
#include "notation/draw/NotationFont.h"
#include "platform/ui/UiApp.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {
// Reads the command's standard output through a pipe and returns it as one string. fgets hands
// over at most 511 characters at a time, so a longer line arrives in pieces that join up again in
// out. An empty string comes back when the pipe can't be opened, and the exit status is not passed
// on, so the caller judges by the text.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

// The exit status is 0 when the interpreter starts and the import succeeds. The redirection keeps
// Python's error message out of the test log. The path is the one the font check itself runs, so
// both use the same installation.
bool HaveFontTools()
{
    return std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") == 0;
}

// Keeps the ids in the order reported, so a test can check both how many warnings came and which.
struct WarningHost : IStaffLayoutHost {
    void WarningMessage(int id) override { warnings.push_back(id); }
    std::vector<int> warnings;
};
} // namespace

// The code points of our table go to the script as hexadecimal arguments, and its answer is
// compared with our names and with the default proportions. The code list ends at a zero.
TEST(NotationFont, TableNamesTheIntendedGlyphsAndProportionsMatchTheFont)
{
    if (!HaveFontTools())
        GTEST_SKIP() << "python3-fonttools is not installed";
    std::string command = std::string("/usr/bin/python3 ") + hd::test::DataPath() + "/notation/font_check.py " +
                          hd::test::SourcePath("resources/fonts/emmentaler-20.otf");
    char hex[16];
    for (const int* c = NotationGlyphCodes(); *c; ++c) {
        std::snprintf(hex, sizeof hex, " %x", NotationGlyphCodePoint(*c));
        command += hex;
    }
    std::istringstream lines(RunCommand(command));
    std::map<std::string, std::string> names;
    std::map<std::string, int> values;
    std::string word;
    // The word "glyph" is followed by a code point and a name, any other word by its integer. Code
    // points are kept as text, so the script has to print them as %x does: lower case, without a
    // prefix, as in "e0ea" for 'q'.
    while (lines >> word) {
        if (word == "glyph") {
            std::string cp, name;
            lines >> cp >> name;
            names[cp] = name;
        } else {
            lines >> values[word];
        }
    }
    for (const int* c = NotationGlyphCodes(); *c; ++c) {
        std::snprintf(hex, sizeof hex, "%x", NotationGlyphCodePoint(*c));
        // A code point absent from the output yields an empty name here, which then fails against
        // the table's name.
        EXPECT_EQ(names[hex], NotationGlyphName(*c)) << "code " << char(*c);
    }
    // Fixed values pin the letters to their code points without the script's help; 'Z' has to give
    // 0.
    EXPECT_EQ(NotationGlyphCodePoint('q'), 0xE0EAu);
    EXPECT_EQ(NotationGlyphCodePoint('&'), 0xE085u);
    EXPECT_EQ(NotationGlyphCodePoint('P'), 0xE099u);
    EXPECT_EQ(NotationGlyphCodePoint('Z'), 0u);

    const StaffGlyphProportions p;
    const std::map<std::string, int> ours = {
        {"headWidth", p.headWidth},
        {"doubleFlatWidth", p.doubleFlatWidth}, {"doubleFlatHeight", p.doubleFlatHeight},
        {"halfHeadWidth", p.halfHeadWidth},     {"halfHeadHeight", p.halfHeadHeight},
        {"sharpWidth", p.sharpWidth},           {"sharpHeight", p.sharpHeight},
        {"bassClefWidth", p.bassClefWidth},     {"bassClefHeight", p.bassClefHeight},
        {"wholeHeadWidth", p.wholeHeadWidth},   {"wholeHeadHeight", p.wholeHeadHeight},
        {"pedalWidth", p.pedalWidth},           {"pedalHeight", p.pedalHeight},
    };
    // With the counts equal, a key the script prints but this map lacks can't slip by. A key
    // missing from the output would read as 0 in the loop below.
    ASSERT_EQ(values.size(), ours.size());
    for (const auto& [key, value] : ours)
        EXPECT_EQ(values[key], value) << key;
}

TEST(NotationFont, CompiledInFontIsTheShippedFile)
{
    CUiApp::Ensure();
    const QByteArray data = NotationFontData();
    // The lengths are compared, not the bytes; the next check shows that the data loads as a font.
    EXPECT_EQ(static_cast<std::uintmax_t>(data.size()), std::filesystem::file_size(hd::test::SourcePath("resources/fonts/emmentaler-20.otf")));
    EXPECT_TRUE(MakeNotationFont(32).isValid());
}

TEST(NotationFont, OutlineAndBitmapBoxesAgreeWithinAPixel)
{
    CUiApp::Ensure();
    // Height, ascent and advance are compared at three sizes, with a pixel of slack for rounding.
    for (int size : {28, 40, 64}) {
        const QRawFont font = MakeNotationFont(size);
        for (const int* c = NotationGlyphCodes(); *c; ++c) {
            const GlyphBox outline = GetGlyphBox(font, *c);
            const GlyphBox scanned = ScanGlyphBox(font, *c);
            SCOPED_TRACE(std::string("code ") + char(*c) + " size " + std::to_string(size));
            EXPECT_NEAR(outline.height, scanned.height, 1);
            EXPECT_NEAR(outline.ascent, scanned.ascent, 1);
            EXPECT_NEAR(outline.advance, scanned.advance, 1);
        }
    }
}

TEST(NotationFont, TextFontBoxesComeFromTheDrawnBitmap)
{
    CUiApp::Ensure();
    // The system may substitute another face for this name, so the bounds below are loose and hold
    // for ordinary text fonts.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(40);
    const GlyphBox m = ScanGlyphBox(font, QLatin1Char('M'));
    const GlyphBox dot = ScanGlyphBox(font, QLatin1Char('.'));
    EXPECT_GT(m.height, 20);
    EXPECT_LE(m.height, 40);
    EXPECT_NEAR(m.ascent, m.height, 2); // a capital stands on the baseline
    EXPECT_LT(dot.height, 10);
    EXPECT_LE(dot.ascent, dot.height + 1);
}

// A font of 4 * 32 = 128 pixels measured under a fourfold scale must give the box of the 32 pixel
// font, within the pixel lost to rounding.
TEST(NotationFont, ScaledPainterReportsLogicalUnits)
{
    CUiApp::Ensure();
    const QTransform x4 = QTransform::fromScale(4, 4);
    const QRawFont device = MakeNotationFont(4 * 32);
    const QRawFont logical = MakeNotationFont(32);
    for (int code : {'q', 'h', 'w', '#', '?', 'a', 'P'}) {
        const GlyphBox a = GetGlyphBox(device, code, x4), b = GetGlyphBox(logical, code);
        EXPECT_NEAR(a.width, b.width, 1) << char(code);
        EXPECT_NEAR(a.height, b.height, 1) << char(code);
    }
    CStaffDoc settings;
    CNotationFonts plain, scaled;
    ASSERT_TRUE(plain.Create(settings, 26, 96));
    ASSERT_TRUE(scaled.Create(settings, 26, 96, nullptr, nullptr, x4));
    // The staff space must agree exactly, while the measured widths may differ by a pixel.
    EXPECT_EQ(plain.metrics.staffSpace, scaled.metrics.staffSpace);
    EXPECT_NEAR(plain.metrics.headWidth, scaled.metrics.headWidth, 1);
    EXPECT_NEAR(plain.metrics.wholeHeadWidth, scaled.metrics.wholeHeadWidth, 1);
}

TEST(NotationFont, FontsForADeviceAndTheirMetrics)
{
    CUiApp::Ensure();
    CStaffDoc settings;
    CNotationFonts fonts;
    QImage image(10, 10, QImage::Format_RGB32);
    WarningHost host;
    ASSERT_TRUE(fonts.Create(settings, 26, 96, &image, &host));
    EXPECT_TRUE(host.warnings.empty());
    // 26 points at 96 dpi: the original font 35 pixels high, Emmentaler's staff space 0.19 of it.
    EXPECT_EQ(fonts.metrics.staffSpace, 7);
    // The font's pixel size is four staff spaces, 4 * 7 = 28. The head is then about 28 * 0.326 =
    // 9.1 pixels wide, so 9 or 10 passes.
    EXPECT_EQ(fonts.notation.pixelSize(), 28);
    EXPECT_NEAR(fonts.metrics.headWidth, 28 * 0.326, 1);
    // The measured metrics agree with the proportions the layout uses without a font.
    const StaffMetrics estimate = StaffMetrics::ForPointSize(26, 96);
    EXPECT_EQ(estimate.staffSpace, fonts.metrics.staffSpace);
    EXPECT_NEAR(estimate.headWidth, fonts.metrics.headWidth, 1);
    EXPECT_NEAR(estimate.sharpWidth, fonts.metrics.sharpWidth, 1);
    EXPECT_NEAR(estimate.pedalWidth, fonts.metrics.pedalWidth, 1);
    EXPECT_EQ(fonts.text[StaffFontExpr].weight(), QFont::Normal);
    EXPECT_EQ(fonts.boldExpression.weight(), QFont::Bold);
    // 3 * 7 / 2 is 10.5, rounded up to 11.
    EXPECT_EQ(fonts.parenthesis.pixelSize(), 11); // 3/2 staff space

    // A device no painter can begin on: the string table's sentence, not an identifier.
    QImage none;
    // The first Create left this host without warnings, so the single one counted below comes from
    // this call.
    EXPECT_FALSE(fonts.Create(settings, 26, 96, &none, &host));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], 17183);
}
