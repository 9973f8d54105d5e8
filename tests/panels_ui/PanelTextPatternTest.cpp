// A text widget's label is file text used as a number pattern: only the first integer
// conversion takes the value, everything else is printed as it stands, never through printf.
#include "panels/ui/PanelTextPattern.h"

#include <gtest/gtest.h>

TEST(PanelTextPattern, OnlyTheFirstIntegerConversionTakesTheValue)
{
    struct SCase {
        const char* pattern;
        int32_t value;
        const char* shown;
    };
    const SCase cases[] = {
        {"%d", 64, "64"},
        {"Vol %03d dB", 7, "Vol 007 dB"},
        {"%-4d|", 5, "5   |"},
        {"%+d", 5, "+5"},
        {"%x %X %o %u", 255, "ff %X %o %u"},
        {"%ld and %hhd", -3, "-3 and %hhd"},
        {"%.3i", 4, "004"},
        {"%#d", 9, "9"},
        // What printf would read memory for, write through, or take a width from: as typed.
        {"%s %d", 1, "%s 1"},
        {"%n%d", 2, "%n2"},
        {"%*d", 3, "%*d"},
        {"%p %f %c", 4, "%p %f %c"},
        {"100%% %d", 5, "100% 5"},
        {"trailing %", 6, "trailing %"},
        {"no conversion", 7, "no conversion"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FormatPanelText(c.pattern, c.value), c.shown) << c.pattern;
}

TEST(PanelTextPattern, TheResultIsCutTo255BytesOfWholeCharacters)
{
    EXPECT_EQ(FormatPanelText("%99999999d", 1).size(), kPanelTextMax) << "a width beyond the cut";
    EXPECT_EQ(FormatPanelText(std::string(300, 'a'), 1).size(), kPanelTextMax);
    // "é" is two bytes: 254 of them fit whole, the 255th byte would split one.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    const std::string cut = FormatPanelText(accents, 0);
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(cut.substr(252), "\xC3\xA9");
}
