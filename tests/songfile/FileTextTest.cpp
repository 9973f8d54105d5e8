// Texts at the edge of song files: cuts that never split a character, the information text's code
// page both ways, and older files' bytes taken as Windows-1252.
#include "song/FileText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

TEST(FileText, ConversionsAtTheFilesEdge)
{
    struct Case { std::string_view text; size_t max; std::string_view cut; };
    const Case cuts[] = {
        {"abc", 5, "abc"}, {"abc", 2, "ab"}, {"a\xC3\xA9", 2, "a"}, {"a\xE2\x82\xAC" "b", 3, "a"},
        {"a\xE2\x82\xAC" "b", 4, "a\xE2\x82\xAC"}, {"", 0, ""},
    };
    for (const Case& c : cuts)
        EXPECT_EQ(CutUtf8(c.text, c.max), c.cut) << c.text << " " << c.max;

    // The information text's code page: what is read is written back to the same bytes.
    std::string oem = "caf\x82 \x9C";  // café £ in IBM 437
    EXPECT_EQ(OemToUtf8(oem), "caf\xC3\xA9 \xC2\xA3");
    EXPECT_EQ(Utf8ToOem(OemToUtf8(oem)), oem);
    EXPECT_EQ(Utf8ToOem("\xE2\x82\xAC!"), "?!");  // the euro sign is not in the OEM page

    // Other texts: UTF-8 is kept, bytes of earlier programs are taken as Windows-1252.
    EXPECT_EQ(FileTextToUtf8("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(FileTextToUtf8("Gr\xFC\xDF"), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(FileTextToUtf8("\xC0\x80"), "\xC3\x80\xE2\x82\xAC");  // overlong form is not UTF-8

    // A field's text: a Windows-1252 name read from a full field takes more bytes as UTF-8, and is
    // written back in its own bytes so that it reads back the same; text that page cannot hold
    // is cut on a character boundary.
    const std::string fromField = std::string(3, '\xFF') + "ab";  // 5 bytes in the file
    const std::string read = FileTextToUtf8(fromField);                // 8 bytes in memory
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(FitFileText(read, 5), fromField);
    EXPECT_EQ(FileTextToUtf8(FitFileText(read, 5)), read);
    EXPECT_EQ(FitFileText(read, 8), read);                              // fits as UTF-8
    EXPECT_EQ(FitFileText("\xE2\x82\xAC\xE4\xB8\x80", 4), "\xE2\x82\xAC");  // no page holds both
}
