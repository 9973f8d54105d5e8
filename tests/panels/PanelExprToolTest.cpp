// tools/panelexpr from outside: values, errors with their positions, persistence between lines,
// the postfix listing and the command line.
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTool = hd::test::BuildPath() + "/tools/panelexpr/panelexpr";

// The shell's printf turns each two-character \n in input into a line break. input sits in single
// quotes, so it must not hold one, while args stays unquoted and splits into words.
std::pair<std::string, int> RunTool(const std::string& args, const std::string& input)
{
    return RunCommandLine("printf '%b' '" + input + "' | " + kTool + " " + args + " 2>/dev/null");
}

} // namespace

TEST(PanelExprTool, AnswersEachLine)
{
    struct Case { std::string args, input, out; int status; };
    // 50 * 127 is 6350, and dividing by 100 drops the remainder to give 63. A shift by 40 is
    // expected to act as a shift by 8 (40 modulo 32), so 1 becomes 256.
    const Case cases[] = {
        {"", "1 + 2\\n$FF\\n", "value 3\nvalue 255\n", 0},
        {"--set Fader=50", "Level = (Fader * 127) / 100\\nLevel + 1\\n", "value 63\nvalue 64\n", 0},
        {"", "a = b + 1\\nb = a + 1\\na = 5\\nb\\n", "value 1\nvalue 2\nvalue 7\nvalue 6\n", 0},
        {"", "(1 + 2\\n= 5\\n\\n1 2\\n", "error 29219 6 6\nerror 29208 0 1\nerror 29209 -1 -1\nerror 29208 2 3\n", 1},
        {"--postfix --set x=4", "2 * 3 + x\\n", "postfix 6 x +\nvalue 10\n", 0},
        {"--set x=1 --set n=40", "x << n\\n", "value 256\n", 0},
        {"", "w + w + w + w + w + w + w + w + w + w + w + w + w + w + w + w + w + w + w + w\\n", "value 0\n", 0},
        {"--set 1x=2", "", "", 2},
        {"--frobnicate", "", "", 2},
        {"/nonexistent/file", "", "", 1},
    };
    for (const Case& c : cases) {
        auto [out, status] = RunTool(c.args, c.input);
        EXPECT_EQ(out, c.out) << c.args << " / " << c.input;
        EXPECT_EQ(status, c.status) << c.args << " / " << c.input;
    }
}

TEST(PanelExprTool, AnUnevaluableCodeFails)
{
    // The loop builds 301 operands, against 20 in the long sum above that still evaluates. The
    // expected answer is a bare "failed", with no error number or position.
    std::string wide = "w";
    for (int i = 0; i < 300; ++i)
        wide += "+w";
    auto [out, status] = RunTool("", wide + "\\n");
    EXPECT_EQ(out, "failed\n");
    EXPECT_EQ(status, 1);
}
