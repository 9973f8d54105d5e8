// Binding a built-in's arguments to properties, as the program-command built-ins do.
#include "KspFixture.h"
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHeap.h"
#include "ksp/KspRunState.h"
#include "ksp/KspSymbolTable.h"
#include "props/PropInt.h"
#include "props/PropText.h"

namespace {

// The run state a built-in finds while a program is evaluated.
class KspBindTest : public KspFixture {
protected:
    // The run state only points at this fixture's heap, table and stack. With raising set,
    // argument errors are thrown, which Bind relies on to turn them into codes.
    void SetUp() override
    {
        KspFixture::SetUp();
        SKspRunState& s = KspState();
        s.heap = &heap;
        s.table = &table;
        s.stack = &stack;
        s.raising = true;
        KspDefinePredefined(table, nullptr, 0);
    }
    void TearDown() override
    {
        // The pointers are cleared here because the members they refer to are destroyed right
        // after TearDown.
        SKspRunState& s = KspState();
        s.heap = nullptr;
        s.table = nullptr;
        s.stack = nullptr;
        s.raising = false;
        KspFixture::TearDown();
    }
    // Returns 0 or the code of the error thrown. The form is taken by value because the tokens are
    // writable pointers into its strings, which must live through the call. Its first token is the
    // procedure's name, and a null ends the list of properties.
    int Bind(std::vector<std::string> form, CPropInt& number, CPropText& text)
    {
        std::vector<char*> tokens;
        for (std::string& t : form)
            tokens.push_back(t.data());
        try {
            KspBindArguments(static_cast<int>(tokens.size()), tokens.data(), table, &number, &text, nullptr);
        } catch (const ErrorCode& e) {
            return e.GetCode();
        }
        return 0;
    }

    // The heap stays declared first: the table and the stack are built on it and are destroyed
    // before it.
    CKspHeap heap{4096, CKspHeap::kDefaultLimit};
    CKspSymbolTable table{heap, nullptr};
    CKspEvalStack stack{heap, 8};
};

TEST_F(KspBindTest, ArgumentsGoToThePropertiesInOrder)
{
    CPropInt number(0, -10, 10);
    CPropText text("", 20);
    // The nested form is evaluated before it is stored, 2 - 5 = -3, and the text loses its quotes.
    EXPECT_EQ(Bind({"TrackName", "(- 2 (long x 5))", "\"Bass\""}, number, text), 0);
    EXPECT_EQ(number.m_value, -3);
    EXPECT_EQ(text.m_text, "Bass");
    EXPECT_EQ(Bind({"TrackName", "TRUE"}, number, text), KSP_ERR_ARG_COUNT);
    EXPECT_EQ(KspLastErrorDetail(), "TrackName");
    // 11 is above the property's highest value of 10. The detail is the refused argument, where a
    // wrong count gives the procedure's name, and the number keeps its earlier -3.
    EXPECT_EQ(Bind({"TrackName", "11", "\"x\""}, number, text), KSP_ERR_RANGE);
    EXPECT_EQ(KspLastErrorDetail(), "11");
    EXPECT_EQ(number.m_value, -3);
}

TEST_F(KspBindTest, ArgumentErrorsRaiseOnlyWhileAProgramRuns)
{
    EXPECT_THROW(KspArgumentError("EditSlide40"), ErrorCode);
    // With raising off, the same call returns 0 to its caller instead of throwing.
    KspState().raising = false;
    EXPECT_EQ(KspArgumentError("EditSlide40"), 0);
}

}  // namespace
