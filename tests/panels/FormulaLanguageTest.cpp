// The formula language from its texts: numbers, precedence and grouping, the 32-bit rules of
// every operator, and the error each malformed text reports with its position.
#include "PanelFixture.h"

#include "panels/model/ExprParser.h"

#include <climits>
#include <cstring>

namespace {

// Tables pair formula texts with the value or the error they must give, and the tests run them
// through the fixture's Expr or through CAction::CheckText. Expr makes an expression that stays on
// the panel, while CheckText returns 1 or 0 and must leave no variable behind. A failed check
// records its error outside the action, where GetExprErrorId, GetExprError and ShowExprError read
// it, so each test looks at the record before the next check.
struct ValueCase {
    const char* text;
    int32_t value;
};

// Operators of equal precedence group to the right: 10 - 4 - 3 is 10 - (4 - 3) = 9 and 100 / 10 /
// 5 is 100 / 2 = 50. Shift counts use their low five bits, so 1 << 33 is 1 << 1 = 2 and 1 << -1
// shifts by 31. A division or remainder by zero gives INT_MAX, numbers too large stop there, and a
// leading 0 does not mean octal.
const ValueCase kValues[] = {
    {"$FF", 255}, {"#ff", 255}, {"0xff", 255}, {"0XFF", 255}, {"0b101", 5}, {"0B11", 3},
    {"010", 10}, {"$", 0}, {"0x", 0}, {"99999999999", INT_MAX}, {"$FFFFFFFFF", INT_MAX},
    {"10 - 4 - 3", 9}, {"100 / 10 / 5", 50}, {"2 * 3 % 4", 6}, {"1 ? 2 : 0 ? 3 : 4", 2},
    {"0 ? 2 : 0 ? 3 : 4", 4}, {"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9},
    {"1 && 2", 1}, {"0 || 0", 0}, {"1 || 2", 1}, {"1 & 2", 0}, {"1 | 2", 3}, {"6 ^ 3", 5},
    {"7 / 0", INT_MAX}, {"7 % 0", INT_MAX}, {"-7 / 2", -3}, {"-7 % 2", -1}, {"7 % -2", 1},
    {"1 << 33", 2}, {"-8 >> 1", -4}, {"1 >> 32", 1}, {"1 << -1", INT_MIN},
    {"2147483647 + 1", INT_MIN}, {"-2147483647 - 2", INT_MAX}, {"65536 * 65536", 0},
    {"(-2147483647 - 1) / -1", INT_MIN}, {"(-2147483647 - 1) % -1", 0}, {"-(-2147483647 - 1)", INT_MIN},
    {"0 ? 1 / 0 : 5", 5}, {"!0", 1}, {"!7", 0}, {"~0", -1}, {"- -3", 3}, {"~~5", 5},
    {"3 < 4", 1}, {"4 <= 4", 1}, {"5 > 4", 1}, {"3 >= 4", 0}, {"3 == 3", 1}, {"3 != 3", 0},
    {"1 < 2 == 1", 1}, {"  42  ", 42}, {"\t1\n+\r2", 3},
};

struct ErrorCase {
    const char* text;
    int id;
    int offset;
    int tokenEnd;
};

// The offsets span the offending token: in "1 2" it is the second number, from 2 to 3. At the end
// of the text, or at a character that starts no token such as @, both offsets are equal.
const ErrorCase kErrors[] = {
    {"(1 + 2", 29219, 6, 6},
    {"1 +", 29216, 3, 3},
    {"a <", 29215, 3, 3},
    {"a ==", 29215, 4, 4},
    {"-", 29217, 1, 1},
    {"1 ? 2", 29210, 5, 5},
    {"1 ? 2 :", 29212, 7, 7},
    {"1 2", 29208, 2, 3},
    {"= 5", 29208, 0, 1},
    {"x =", 29208, 2, 3},
    {"1 + @", 29216, 4, 4},
    {"@", 29208, 0, 0},
    {"()", 29219, 1, 2},
    {"1 ? : 2", 29210, 4, 5},
};

} // namespace

class FormulaLanguage : public PanelFixture {};

TEST_F(FormulaLanguage, TextsEvaluateByThe32BitRules)
{
    for (const ValueCase& c : kValues) {
        CExpression* e = Expr(c.text);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->GetValue(), c.value) << c.text;
        // Constant texts fold to one number (the conditional is never folded): the folding
        // follows the same rules.
        if (!std::strchr(c.text, '?')) {
            EXPECT_TRUE(e->IsConstant()) << c.text;
        }
    }
}

TEST_F(FormulaLanguage, VariablesFollowTheSameRules)
{
    // With variables as operands the results have to come from evaluation and not from folding. a
    // - 4 - 3 is 7 - (4 - 3) = 6, and n >> a keeps the sign, so -1 stays -1.
    Var("a", 7);
    Var("z", 0);
    Var("m", INT_MIN);
    Var("n", -1);
    const ValueCase cases[] = {
        {"a / z", INT_MAX}, {"a % z", INT_MAX}, {"m / n", INT_MIN}, {"m % n", 0}, {"-m", INT_MIN},
        {"a << 33", 14}, {"n >> a", -1}, {"z ? a / z : a", 7}, {"a - 4 - 3", 6}, {"a > 3 && z", 0},
    };
    for (const ValueCase& c : cases) {
        CExpression* e = Expr(c.text);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->GetValue(), c.value) << c.text;
    }
}

TEST_F(FormulaLanguage, MalformedTextsReportTheFurthestError)
{
    CAction action(&panel);
    for (const ErrorCase& c : kErrors) {
        EXPECT_EQ(action.CheckText(c.text, 1), 0) << c.text;
        int offset = 0, end = 0;
        EXPECT_TRUE(GetExprError(&offset, &end)) << c.text;
        EXPECT_EQ(GetExprErrorId(), c.id) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
        EXPECT_EQ(end, c.tokenEnd) << c.text;
    }
    // Some of the failed texts name variables, "a <" for one; none of them may stay on the panel.
    EXPECT_EQ(panel.GetVariableCount(), 0);
}

TEST_F(FormulaLanguage, BlankTextsAreMissingOnlyWhereRequired)
{
    CAction action(&panel);
    // The second argument says whether a text is required: blank passes with 0 and fails with 1.
    // That error belongs to no place in the text, so both offsets are -1.
    EXPECT_EQ(action.CheckText("  ", 0), 1);
    EXPECT_EQ(action.CheckText("", 1), 0);
    int offset = 0, end = 0;
    EXPECT_TRUE(GetExprError(&offset, &end));
    EXPECT_EQ(GetExprErrorId(), 29209);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(end, -1);
    // Without a panel even a valid text is refused.
    CAction orphan(nullptr);
    EXPECT_EQ(orphan.CheckText("1", 1), 0);
}

TEST_F(FormulaLanguage, NamesAreCutAfter47Characters)
{
    const std::string name47(47, 'n');
    CExpression* e = Expr(name47.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->GetVariable()->GetName(), name47.c_str());
    const std::string name60(60, 'n');
    CAction action(&panel);
    // The name ends after 47 characters and the other 13 are read as a second token. The error is
    // therefore the one "1 2" gives, at offset 47.
    EXPECT_EQ(action.CheckText(name60.c_str(), 1), 0);
    int offset = 0;
    GetExprError(&offset, nullptr);
    EXPECT_EQ(GetExprErrorId(), 29208);
    EXPECT_EQ(offset, 47);
}

TEST_F(FormulaLanguage, ShowsTheRecordedMessageThroughTheBox)
{
    std::string caption, text;
    SetExprErrorBox([&](const char* c, const char* t) { caption = c; text = t; });
    CAction action(&panel);
    action.CheckText("1 +", 1);
    EXPECT_TRUE(ShowExprError());
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(text, "Operator is missing right operand");
    // The callback writes to locals of this test, so it has to be removed before they go out of
    // scope. With no box installed, ShowExprError returns false.
    SetExprErrorBox(nullptr);
    EXPECT_FALSE(ShowExprError());
}

// Texts come from files: they must fail cleanly however they nest or however long they are.
TEST_F(FormulaLanguage, DeepAndLongTextsFailWithTheirOwnMessages)
{
    CAction action(&panel);
    auto nested = [](int depth, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        s += "1";
        // An empty close adds nothing, which lets the same helper build prefix chains: depth 2
        // with "-" gives "--1".
        for (int i = 0; i < depth && *close; ++i)
            s += close;
        return s;
    };
    EXPECT_EQ(action.CheckText(nested(256, "(", ")").c_str(), 1), 1);
    EXPECT_EQ(action.CheckText(nested(256, "-", "").c_str(), 1), 1);
    const std::string deep = nested(257, "(", ")");
    EXPECT_EQ(action.CheckText(deep.c_str(), 1), 0);
    int offset = 0, end = 0;
    GetExprError(&offset, &end);
    EXPECT_EQ(GetExprErrorId(), 29208);
    // The first 256 parentheses are accepted; the error points at the 257th, which spans 256 to
    // 257.
    EXPECT_EQ(offset, 256);
    EXPECT_EQ(end, 257);
    EXPECT_EQ(action.CheckText(nested(100000, "!", "").c_str(), 1), 0);
    EXPECT_EQ(GetExprErrorId(), 29208);

    // 512 + 511 items fit, one more does not: it fails instead of being cut.
    std::string sum = "x";
    for (int i = 1; i < 512; ++i)
        sum += "+x";
    EXPECT_EQ(action.CheckText(sum.c_str(), 1), 1);
    // One minus brings the 1023 items to 1024, the most that fit; the second makes 1025 and fails
    // with no position.
    EXPECT_EQ(action.CheckText(("-" + sum).c_str(), 1), 1);
    EXPECT_EQ(action.CheckText(("--" + sum).c_str(), 1), 0);
    EXPECT_EQ(GetExprErrorId(), 29207);
    GetExprError(&offset, &end);
    EXPECT_EQ(offset, -1);
    // This sum would fold to a single number, yet its length alone makes it fail.
    std::string huge = "1";
    for (int i = 0; i < 100000; ++i)
        huge += "+1";
    EXPECT_EQ(action.CheckText(huge.c_str(), 1), 0);
    EXPECT_EQ(GetExprErrorId(), 29207);
    EXPECT_EQ(panel.GetVariableCount(), 0);
}
