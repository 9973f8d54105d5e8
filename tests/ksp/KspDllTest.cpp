// DLL on a small library built for the test: the arguments reach the C function as 16-bit ints
// and words, 32-bit longs and a text, and its 32-bit result comes back as a dword.
#include "KspFixture.h"
#include "support/TestPaths.h"

#include <string>

namespace {

using KspDllTest = KspFixture;

const std::string kLibrary = hd::test::BuildPath(HD_KSP_TEST_LIBRARY);

TEST_F(KspDllTest, CallsTheFunctionWithItsArgumentsInOrder)
{
    const std::string lib = "\"" + kLibrary + "\"";
    // -3 * 1000 + 65535 * 7 + 100000 * 3 + 3 * 100000 + 'a'
    EXPECT_EQ(Run("(DLL " + lib + " \"hd_ksp_mix\" (int i -3) (word w 65535) (long l 100000) \"abc\")"),
              std::to_string(uint32_t(-3000 + 65535 * 7 + 300000 + 300000 + 'a')) + " ");
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(Run("(DLL " + lib + " \"hd_ksp_answer\")"), "4000000000 ");
}

TEST_F(KspDllTest, RefusesBareNamesMissingLibrariesProceduresAndNil)
{
    const std::string lib = "\"" + kLibrary + "\"";
    const struct {
        std::string program, report;
    } cases[] = {
        {"(DLL \"libc.so.6\" \"abs\" -1)",
         "KSP Error 018:\n  Miscellaneous error\n\"libc.so.6\"\nA library is loaded only by its absolute path"},
        {"(DLL \"/nonexistent/lib.so\" \"f\")", "KSP Error 018:\n  Miscellaneous error\n\"/nonexistent/lib.so\""},
        {"(DLL " + lib + " \"no_such_proc\")", "KSP Error 018:\n  Miscellaneous error\n\"no_such_proc\""},
        {"(DLL " + lib + " \"hd_ksp_mix\" 1 2 3 NIL)", "KSP Error 010:\n  Types do not match\nDLL"},
        {"(DLL " + lib + ")", "KSP Error 003:\n  Wrong number of arguments\nDLL"},
        {"(DLL 5 \"f\")", "KSP Error 010:\n  Types do not match\n5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.program), "#ERROR#") << c.program;
        EXPECT_EQ(Report(), c.report) << c.program;
    }
}

// A fuzzer's host refuses files and libraries: neither include nor DLL reaches them.
TEST_F(KspDllTest, AHostThatRefusesFilesRefusesIncludeAndDll)
{
    host.allowsFiles = false;
    const std::string lib = "\"" + kLibrary + "\"";
    EXPECT_EQ(Run("(DLL " + lib + " \"hd_ksp_answer\")"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 018:\n  Miscellaneous error\n" + lib);
    // A file that exists: the test library itself, which include would otherwise try to read.
    EXPECT_EQ(Run("(include " + lib + ")"), "#ERROR#");
    EXPECT_EQ(Report().substr(0, 15), "KSP Error 023:\n");
}

}  // namespace
