// include: the forms of another file run in the run's own table; relative names are read in the
// running program's folder, and only regular files are read.
#include "KspFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class KspIncludeTest : public KspFixture {
protected:
    void SetUp() override
    {
        KspFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("hd-ksp-include-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "lib");
    }
    void TearDown() override
    {
        KspSetProgramFolder("");
        std::filesystem::remove_all(dir);
        KspFixture::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(KspIncludeTest, DeclarationsOfTheIncludedFileStayForTheRun)
{
    std::string defs = Write("lib/defs.ksp", "; shared\n(int step 12)\n(string who \"lib\")\n(include \"more.ksp\")\n");
    Write("lib/more.ksp", "(long big 70000)\n");
    EXPECT_EQ(Run("(do (include \"" + defs + "\") (format who \" \" step big))"), "lib 12 70000 ");
    EXPECT_EQ(Report(), "");
    // A relative name is read in the running program's folder; the included file's own relative
    // names in its folder.
    KspSetProgramFolder(dir.string());
    EXPECT_EQ(Run("(do (include \"lib/defs.ksp\") (+ step 1))"), "13 ");
    EXPECT_EQ(Report(), "");
}

TEST_F(KspIncludeTest, WhatCannotBeReadIsError23WithThePath)
{
    std::string fifo = (dir / "pipe.ksp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string self = Write("self.ksp", "(include \"self.ksp\")\n");
    KspSetProgramFolder(dir.string());
    const struct {
        std::string program, report;
    } cases[] = {
        {"(include \"missing.ksp\")", "KSP Error 023:\n  Cannot open include file\nmissing.ksp"},
        {"(include \"" + fifo + "\")", "KSP Error 023:\n  Cannot open include file\n" + fifo},
        {"(include \"lib\")", "KSP Error 023:\n  Cannot open include file\nlib"},
        {"(include 5)", "KSP Error 010:\n  Types do not match\n5"},
        // A file including itself runs out of evaluation stack.
        {"(include \"self.ksp\")", "KSP Error 012:\n  Evaluation stack overflow\n(include \"self.ksp\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.program), "#ERROR#") << c.program;
        EXPECT_EQ(Report(), c.report) << c.program;
    }
    // An error in an included form ends the whole run.
    Write("bad.ksp", "(int a 1)\n(+ a nothing)\n");
    EXPECT_EQ(Run("(do (include \"bad.ksp\") 5)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 001:\n  Syntax error\nnothing");
}

}  // namespace
