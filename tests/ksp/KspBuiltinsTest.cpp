// The built-in table: its order after the sort and the bisection's answers.
#include "ksp/KspBuiltins.h"
#include "ksp/KspError.h"
#include "editing/Command.h"
#include "editing/CommandRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

int FindError(const char* name)
{
    try {
        KspFindBuiltin(name);
    } catch (const ErrorCode& e) {
        return e.GetCode();
    }
    return 0;
}

TEST(KspBuiltins, SortedInByteOrderAndEveryRowFound)
{
    KspSortBuiltins();
    const KspBuiltin* rows = KspGetBuiltins();
    std::set<std::string> names;
    for (int i = 0; i < kKspBuiltinCount; ++i) {
        names.insert(rows[i].name);
        if (i > 0) {
            EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
        }
        EXPECT_EQ(&KspFindBuiltin(rows[i].name), &rows[i]) << rows[i].name;
    }
    EXPECT_EQ(names.size(), 114u);
    // Punctuation first, then upper-case names, then lower-case ones; "||" sorts after letters.
    EXPECT_STREQ(rows[0].name, "!=");
    EXPECT_STREQ(rows[kKspBuiltinCount - 1].name, "||");
    EXPECT_LT(std::strcmp(KspFindBuiltin("TrackPan").name, KspFindBuiltin("beep").name), 0);
}

TEST(KspBuiltins, OtherNamesAreUnknownProcedures)
{
    for (const char* name : {"", "!", "Beep", "IF", "While", "zzz", "AAA", "word2", "TrackKey", "+==", "~"}) {
        EXPECT_EQ(FindError(name), KSP_ERR_UNKNOWN_PROCEDURE) << name;
        EXPECT_EQ(KspLastErrorDetail(), name);
    }
}

// Every form the program records for a command replays: the command's KSP name is a row.
TEST(KspBuiltins, EveryNameTheProgramRecordsIsARow)
{
    int count = 0;
    const SCommandMaker* makers = GetCommandMakers(&count);
    int named = 0;
    for (int i = 0; i < count; ++i) {
        if (!*makers[i].kspName)
            continue;
        ++named;
        EXPECT_EQ(FindError(makers[i].kspName), 0) << makers[i].kspName;
        // The name the command itself records its runs under, where it has one.
        std::unique_ptr<CCommand> command(makers[i].make());
        ASSERT_TRUE(command) << makers[i].kspName;
        if (*command->GetKspName())
            EXPECT_EQ(FindError(command->GetKspName()), 0) << command->GetKspName();
    }
    EXPECT_GT(named, 20);
}

}  // namespace
