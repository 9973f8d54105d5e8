// The reader (forms out of a program text), the tokenizer and the literals.
#include "ksp/KspError.h"
#include "ksp/KspHeap.h"
#include "ksp/KspHost.h"
#include "ksp/KspLiteral.h"
#include "ksp/KspReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the path from program text to values: cutting a text into top-level forms, splitting a
// form into tokens, and turning a token into a typed value whose text lives in a CKspHeap. The
// reader reports trouble as warnings to the installed host, so its tests put a recording host in
// place and compare the ids it received. The tokenizer and the literal parser throw ErrorCode
// instead, and their tests compare the code. The heap is tested last and on its own, for reuse and
// for its limit.
struct WarningHost : IKspHost {
    std::vector<int> warnings;
    void WarningMessage(int id) override { warnings.push_back(id); }
};

struct ReaderTest : ::testing::Test {
    WarningHost host;
    void SetUp() override { IKspHost::Install(&host); }
    // The host is a member of this fixture, so the installed pointer must be dropped before the
    // fixture is destroyed.
    void TearDown() override { IKspHost::Install(nullptr); }

    std::vector<std::string> Forms(const char* text)
    {
        std::vector<std::string> forms;
        size_t at = 0;
        // KspReadForm moves at past what it read and returns no value at the end. Its last
        // argument is true only until a first form is found, which is why an empty rest after a
        // good form gives no warning.
        while (auto form = KspReadForm(text, at, forms.empty()))
            forms.push_back(*form);
        return forms;
    }
};

TEST_F(ReaderTest, CutsTopLevelForms)
{
    // A line break becomes one blank and the indentation stays: a break followed by two blanks
    // before (int x 1) gives three blanks in the form.
    struct {
        const char* text;
        std::vector<std::string> forms;
    } const cases[] = {
        {"(+ 2 3)", {"(+ 2 3)"}},
        {"; a new program\n\n\n(do\n  (int x 1)\n  x)\n", {"(do   (int x 1)   x)"}},
        {"(message \"a;b\") ; comment\r\n(beep)", {"(message \"a;b\")", "(beep)"}},
        // Unindented lines that begin with "(" still join with a blank between them.
        {"(do\n(+ 1 2)\n(+ 3 4))", {"(do (+ 1 2) (+ 3 4))"}},
        // Two forms on one line are one top-level form.
        {"(a 1) (b 2)\n(c)", {"(a 1) (b 2)", "(c)"}},
        // Whatever follows the balancing line on that line belongs to the form.
        {"(a\n 1) x", {"(a  1) x"}},
        {"  x\n", {"x"}},
    };
    for (const auto& c : cases) {
        host.warnings.clear();
        EXPECT_EQ(Forms(c.text), c.forms) << c.text;
        EXPECT_TRUE(host.warnings.empty()) << c.text;
    }
}

TEST_F(ReaderTest, WarnsAboutUnbalancedAndEmptyPrograms)
{
    // The parenthesis of do never closes, so even the balanced (+ 1 2) inside it does not come
    // back as a form.
    EXPECT_TRUE(Forms("(do (+ 1 2)\n (beep)").empty());
    EXPECT_EQ(host.warnings, std::vector<int>{kKspMissingParenText});
    host.warnings.clear();
    EXPECT_TRUE(Forms("  ; nothing\n\n").empty());
    EXPECT_EQ(host.warnings, std::vector<int>{kKspUnexpectedEndText});
    // A later form that is missing is no warning.
    host.warnings.clear();
    EXPECT_EQ(Forms("(beep)\n\n").size(), 1u);
    EXPECT_TRUE(host.warnings.empty());
}

std::vector<std::string> Tokens(const std::string& form)
{
    // The tokenizer wants a writable buffer, so it gets a copy, and the tokens are turned into
    // strings before that copy goes away.
    std::string copy = form;
    char* tokens[kKspTokenSlots];
    int n = KspTokenize(copy.data(), tokens);
    return std::vector<std::string>(tokens, tokens + n);
}

// Returns 0 when nothing is thrown, so a form that is wrongly accepted fails the comparison with
// its expected code.
int TokenizeError(const std::string& form)
{
    try {
        Tokens(form);
    } catch (const ErrorCode& e) {
        return e.GetCode();
    }
    return 0;
}

TEST(KspTokenize, SplitsOutsideStringsAndNestedForms)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens("(+ 2 3)"), (V{"+", "2", "3"}));
    // Only the outer parentheses are taken off: a nested form or a string stays one token, blanks
    // included.
    EXPECT_EQ(Tokens("(if (< a 1) \"a b\" (do x y))"), (V{"if", "(< a 1)", "\"a b\"", "(do x y)"}));
    EXPECT_EQ(Tokens("(a 1) (b 2)"), (V{"a", "1", "b", "2"}));
    EXPECT_EQ(Tokens("(format \"x\"y)"), (V{"format", "\"x\"y"}));
    EXPECT_EQ(Tokens("()"), V{});
    EXPECT_EQ(Tokens("(\t\n)"), V{});
}

TEST(KspTokenize, RaisesForBrokenForms)
{
    EXPECT_EQ(TokenizeError("(message \"abc)"), KSP_ERR_CLOSING_QUOTE);
    // A missing and a surplus closing parenthesis share one code.
    EXPECT_EQ(TokenizeError("(a (b c)"), KSP_ERR_PARENTHESES);
    EXPECT_EQ(TokenizeError("(a))"), KSP_ERR_PARENTHESES);
    EXPECT_EQ(TokenizeError("(a b ; c)"), KSP_ERR_PARENTHESES);
}

TEST(KspTokenize, HoldsAtMost255Tokens)
{
    std::string form = "(do";
    // The loop adds 254 ones, which with do makes 255 tokens; one more raises.
    for (int i = 1; i < 255; ++i)
        form += " 1";
    EXPECT_EQ(Tokens(form + ")").size(), 255u);
    EXPECT_EQ(TokenizeError(form + " 1)"), KSP_ERR_TOO_COMPLEX);
}

struct LiteralCase {
    const char* token;
    EKspType type;
    int64_t number;
};

TEST(KspParseLiteral, TypesNumbersBySizeAndSign)
{
    CKspHeap heap(4096, CKspHeap::kDefaultLimit);
    // Without a sign, 65535 is still a WORD and 65536 becomes a DWORD. A minus gives a LONG, but
    // -0 and a lone minus give INT 0. Decimal reading stops at the first other character, so 12ab
    // is 12.
    const LiteralCase cases[] = {
        {"0", KSP_WORD, 0},
        {"-0", KSP_INT, 0},
        {"-1", KSP_LONG, -1},
        {"65535", KSP_WORD, 65535},
        {"65536", KSP_DWORD, 65536},
        {"0xFFFF", KSP_WORD, 65535},
        {"0x10000", KSP_DWORD, 65536},
        {"0Xff", KSP_WORD, 255},
        {"0x", KSP_WORD, 0},
        {"12ab", KSP_WORD, 12},
        {"-", KSP_INT, 0},
        {"4294967295", KSP_DWORD, 2147483647},    // clamped as a 32-bit conversion
        {"-9999999999", KSP_LONG, -2147483647 - 1},
        {"1234567890123456789", KSP_DWORD, 2147483647},
        {"'a'", KSP_INT, 'a'},
        {"'\xE9'", KSP_INT, -23},                 // the character's code, a signed byte
        {"'a'b", KSP_INT, 'a'},
    };
    for (const auto& c : cases) {
        KspValue v = KspParseLiteral(c.token, heap);
        EXPECT_EQ(v.type, c.type) << c.token;
        EXPECT_EQ(v.Number(), c.number) << c.token;
    }
}

TEST(KspParseLiteral, StringsAndSyntaxErrors)
{
    CKspHeap heap(4096, CKspHeap::kDefaultLimit);
    KspValue s = KspParseLiteral("\"hello\"world", heap);
    ASSERT_EQ(s.type, KSP_STRING);
    EXPECT_STREQ(s.text, "hello");
    // Length counts as well as spelling: the 19 digits in the table above are clamped, while 20
    // are a syntax error. A stray letter ends a decimal number but spoils a hexadecimal one.
    for (const char* bad : {"\"open", "0x1G", "12345678901234567890", "0x123456789012345678", "name", "'", "'a",
                            "''", "+5"}) {
        try {
            KspParseLiteral(bad, heap);
            ADD_FAILURE() << bad;
        } catch (const ErrorCode& e) {
            EXPECT_EQ(e.GetCode(), KSP_ERR_SYNTAX) << bad;
            EXPECT_EQ(KspLastErrorDetail(), bad);
        }
    }
}

TEST(KspHeap, ReusesFreedBlocksAndRefusesBeyondItsLimit)
{
    CKspHeap heap(4096, 1 << 20);
    void* a = heap.Alloc(100);
    heap.Free(a);
    // The request for 90 bytes fits the freed block of 100, so the same address must come back.
    EXPECT_EQ(heap.Alloc(90), a);
    size_t reserved = heap.GetReserved();
    // Each copy is freed at once, so 100000 rounds must not reserve anything beyond what the heap
    // already had.
    for (int i = 0; i < 100000; ++i)
        heap.Free(heap.CopyText("some text", 9));
    EXPECT_EQ(heap.GetReserved(), reserved);
    // Twice the limit of 1 MiB is refused with a null pointer, not an exception; the loop below
    // ends on that same answer.
    EXPECT_EQ(heap.Alloc(2 << 20), nullptr);
    while (heap.Alloc(1000)) {
    }
    EXPECT_LE(heap.GetReserved(), size_t(1) << 20);
}

}  // namespace
