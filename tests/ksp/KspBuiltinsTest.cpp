// The built-in table: its order after the sort and the bisection's answers.
#include "ksp/KspBuiltins.h"
#include "ksp/KspError.h"

#include <gtest/gtest.h>

#include <cstring>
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
    EXPECT_EQ(names.size(), 108u);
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

}  // namespace
