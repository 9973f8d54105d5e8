// Text conversions of Standard MIDI Files: hyphen-less lyrics both ways, information text lines,
// line-break normalisation.
#include "song/SmfText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(SmfText, LyricsReadInHyphenLessStyle)
{
    struct Case {
        const char* file;
        const char* song;
    } cases[] = {
        {"ba", "ba-"},       // the word goes on
        {"na ", "na"},       // a word ends
        {"na-", "na-"},      // a hyphen the file kept is not doubled
        {"a-b", "ab-"},      // hyphens inside are dropped
        {"end\r", "end\n"},  // a line break read as CR is kept as LF
        {"end\n", "end\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmfText::LyricFromFile(c.file), c.song) << c.file;
}

TEST(SmfText, LyricsWrittenInHyphenLessStyle)
{
    EXPECT_EQ(SmfText::LyricToFile("ba-"), (Strings{"ba"}));
    EXPECT_EQ(SmfText::LyricToFile("na"), (Strings{"na "}));
    EXPECT_EQ(SmfText::LyricToFile("na\n"), (Strings{"na ", "\r"}));
    EXPECT_EQ(SmfText::LyricToFile("na\r\n"), (Strings{"na ", "\r", "\n"}));
    EXPECT_EQ(SmfText::LyricToFile(std::string(300, 'x')), (Strings{std::string(255, 'x') + " "}));
    // A two-byte character across the limit is left out whole; one that ends on it stays.
    std::string across;
    for (int i = 0; i < 150; ++i)
        across += "\xC3\xA9";
    EXPECT_EQ(SmfText::LyricToFile(across), (Strings{across.substr(0, 254) + " "}));
    const std::string ending = "x" + across;
    EXPECT_EQ(SmfText::LyricToFile(ending), (Strings{ending.substr(0, 255) + " "}));
}

TEST(SmfText, LyricsSurviveWriteAndRead)
{
    // What the writer makes of a song lyric reads back as the same lyric, line breaks included
    // (the reader appends a lone CR or LF lyric to the lyric before it).
    for (const char* lyric : {"ba-", "na", "na\n", "la-"}) {
        Strings pieces = SmfText::LyricToFile(lyric);
        std::string back = SmfText::LyricFromFile(pieces[0]);
        for (size_t i = 1; i < pieces.size(); ++i)
            back += SmfText::LyricFromFile(pieces[i]);
        EXPECT_EQ(back, lyric);
    }
}

TEST(SmfText, InformationTextBecomesLines)
{
    EXPECT_EQ(SmfText::InfoTextLines("one\r\ntwo\r\nthree"), (Strings{"one\n", "two\n", "three\n"}));
    EXPECT_EQ(SmfText::InfoTextLines("@shown\r\n\r\n\n\rlast\r\n"), (Strings{"shown\n", "last\n"}));
    EXPECT_EQ(SmfText::InfoTextLines(""), Strings{});
    Strings longLine = SmfText::InfoTextLines(std::string(300, 'a'));
    ASSERT_EQ(longLine.size(), 2u);
    EXPECT_EQ(longLine[0], std::string(254, 'a') + "\n");
    EXPECT_EQ(longLine[1], std::string(46, 'a') + "\n");
}

TEST(SmfText, TextCutIntoLinesOfTextEvents)
{
    // No leading '@' is dropped: only the information text's start carries the mark.
    EXPECT_EQ(SmfText::TextEventLines("@a\r\rb\n"), (Strings{"@a\n", "b\n"}));
    EXPECT_EQ(SmfText::TextEventLines("\r\n"), Strings{});
    // Counted in characters, a line of 300 two-byte characters is cut after 254 of them, where
    // its one-byte code page form is cut.
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "\xC3\xA9";
    Strings lines = SmfText::TextEventLines(wide, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], wide.substr(0, 508) + "\n");
    EXPECT_EQ(lines[1], wide.substr(508) + "\n");
}

TEST(SmfText, LineBreaksBecomeCrLf)
{
    EXPECT_EQ(SmfText::NormalizeLineBreaks("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(SmfText::NormalizeLineBreaks("\n\n"), "\r\n\r\n");
}

} // namespace
