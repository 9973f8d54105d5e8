// The string-table cache, filter strings, and the compiled-in table's own rules.
#include "QRVUtil/StringDictDict.h"

#include <gtest/gtest.h>

#include <cstring>

// Fills CResModule objects through SetString or AddTable and reads the texts back in several ways.
// GetResString answers from a cache keyed by module and id, so a text changed after its first use
// stays as first loaded. LoadFilterString copies a text into the caller's buffer and turns its '^'
// separators into zero bytes. The table tests count the problems AddTable reports for faulty lines
// and expect none for the compiled-in table.
extern const char g_hdStringTableTsv[];  // resources/strings.tsv as compiled in

TEST(StringTable, CacheHandsOutOneStablePointerPerModuleAndId)
{
    CResModule a, b;
    a.SetString(100, "from a");
    b.SetString(100, "from b");
    const char* first = GetResString(&a, 100);
    EXPECT_STREQ(first, "from a");
    // Compares the addresses, not the characters: the same pointer has to come back.
    EXPECT_EQ(GetResString(&a, 100), first);
    EXPECT_STREQ(GetResString(&b, 100), "from b");
    // Texts are loaded once: a later change of the table is not seen during the run.
    a.SetString(100, "changed");
    EXPECT_EQ(GetResString(&a, 100), first);
    EXPECT_STREQ(first, "from a");
    EXPECT_STREQ(GetResString(nullptr, 100), "");
}

TEST(StringTable, MissingIdIsNotCached)
{
    CResModule m;
    EXPECT_STREQ(GetResString(&m, 7), "");
    const char* text = nullptr;
    CStringDict* dict = GetStringDictDict().FindDict(&m);
    ASSERT_NE(dict, nullptr);
    // The miss must leave no entry, or the text set next would stay hidden behind a cached empty
    // one. An empty text, as for id 8, is not cached either.
    EXPECT_FALSE(dict->Lookup(7, text));
    m.SetString(7, "now here");
    EXPECT_STREQ(GetResString(&m, 7), "now here");
    m.SetString(8, "");
    EXPECT_STREQ(GetResString(&m, 8), "");
    EXPECT_FALSE(dict->Lookup(8, text));
}

TEST(StringTable, LongTextsAreCutTo255BytesOnACharacterBoundary)
{
    CResModule m;
    m.SetString(1, std::string(300, 'x'));
    m.SetString(2, std::string(254, 'x') + "\xC3\xA9" + "tail");  // é straddles the cut
    EXPECT_EQ(std::strlen(GetResString(&m, 1)), 255u);
    // The two-byte character would end at byte 256, so it is dropped whole and 254 bytes remain.
    EXPECT_EQ(std::string(GetResString(&m, 2)), std::string(254, 'x'));
}

TEST(StringTable, FilterStrings)
{
    CResModule m;
    struct Case { const char* text; int size; bool result; const char* expected; size_t expectedLen; };
    const Case cases[] = {
        {"Sysx Binary^*.syx^All Files^*.*", 64, true, "Sysx Binary\0*.syx\0All Files\0*.*\0\0", 33},
        {"Wave^*.wav^", 64, true, "Wave\0*.wav\0\0", 12},  // ends in '^': no extra zero needed
        {"A^B^C", 64, false, "A\0B\0C\0\0", 7},            // odd: separators still converted
        {"Wave^*.wav", 11, false, "Wave\0*.wav", 10},       // no room for the second zero
        {"Wave^*.wav", 12, true, "Wave\0*.wav\0\0", 12},
    };
    int id = 1;
    for (const Case& c : cases) {
        m.SetString(id, c.text);
        char buf[64];
        // The filler shows that the zeros compared below were really written and were not in the
        // buffer before.
        std::memset(buf, 'z', sizeof buf);
        EXPECT_EQ(LoadFilterString(&m, id, buf, c.size), c.result) << c.text;
        // The length is given because the texts contain zeros. "Wave^*.wav" has 10 characters, so
        // a size of 11 holds one closing zero and 12 holds both.
        EXPECT_EQ(std::string(buf, c.expectedLen), std::string(c.expected, c.expectedLen)) << c.text;
        ++id;
    }
    char buf[8];
    EXPECT_FALSE(LoadFilterString(&m, 999, buf, sizeof buf));
}

TEST(StringTable, TableFileRulesAndEscapes)
{
    CResModule m;
    std::vector<std::string> problems;
    m.AddTable("# comment\n"
               "10\tTab\\there\\nand\\\\back\r\n"
               "\n"
               "9\tnot ascending\n"
               "x1\tbad id\n"
               "11 no tab\n"
               "12\tbad \\q escape\n"
               "13\t\n",
               &problems);
    char buf[64];
    m.LoadString(10, buf, sizeof buf);
    EXPECT_STREQ(buf, "Tab\there\nand\\back");
    EXPECT_TRUE(m.HasString(9));
    EXPECT_TRUE(m.HasString(13));
    EXPECT_EQ(problems.size(), 4u);
}

TEST(StringTable, CompiledTableIsWellFormed)
{
    CResModule check;
    std::vector<std::string> problems;
    check.AddTable(g_hdStringTableTsv, &problems);
    for (const std::string& p : problems)
        ADD_FAILURE() << "resources/strings.tsv " << p;
    EXPECT_STREQ(GetResString(GetResourceModule(), 17146), "Out of memory.");
}
