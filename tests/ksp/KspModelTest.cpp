// The interpreter against a model of its numbers written from the language's tables
// (KspModel.py): a few thousand random nested arithmetic and comparison programs.
#include "KspFixture.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <sstream>

namespace {

using KspModelTest = KspFixture;

TEST_F(KspModelTest, AgreesOnRandomPrograms)
{
    for (int seed : {1, 2, 3}) {
        auto [cases, status] = RunCommandLine("python3 " + hd::test::SourcePath("tests/ksp/KspModel.py") + " " + std::to_string(seed) +
                                              " 1500");
        ASSERT_EQ(status, 0);
        std::istringstream lines(cases);
        std::string line;
        int count = 0, wrong = 0;
        while (std::getline(lines, line)) {
            size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos);
            std::string program = line.substr(0, tab), expected = line.substr(tab + 1);
            std::string got = Run(program);
            host.reports.clear();
            ++count;
            if (got != expected && ++wrong <= 10)
                ADD_FAILURE() << program << "\n  model: " << expected << "\n  interpreter: " << got;
        }
        EXPECT_EQ(count, 1500);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
