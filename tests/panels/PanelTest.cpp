// The panel's registers, value block and compile-all.
#include "PanelFixture.h"

// Checks the panel's variable list, the value block laid out from it, and compile-all. The list is
// kept in name order, which also decides a variable's place in the block, so a new name can move
// the others and drops the block. Formulas must give the same results with compiling off,
// cancelled or finished.
TEST_F(PanelFixture, VariablesAreSortedWithoutRegardToCase)
{
    for (const char* name : {"b", "C", "a", "B2", "_z"})
        Var(name, 0);
    std::string order;
    for (int i = 0; i < panel.GetVariableCount(); ++i)
        order += std::string(panel.GetVariableAt(i)->GetName()) + " ";
    EXPECT_EQ(order, "_z a b B2 C ");
    EXPECT_EQ(panel.GetVariableAt(5), nullptr);
    EXPECT_EQ(panel.GetVariable("c"), panel.FindVariable("C"));
    // A slot is a byte offset: b is third in order, at index 2, and 2 * 4 bytes is 8.
    EXPECT_EQ(panel.GetValueSlot(panel.FindVariable("b")), 8);
}

TEST_F(PanelFixture, TheValueBlockIsFilledFromTheVariablesAndFreedByANewOne)
{
    Var("a", 1);
    CVariable* c = Var("c", 3);
    int32_t* block = panel.GetValueBlock();
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 3);
    // Not laid out by a compile-all: the variable leaves the block alone.
    c->SetValue(4, 0, nullptr, 0);
    EXPECT_EQ(panel.GetValueBlock()[1], 3);
    Var("b", 2);
    EXPECT_FALSE(panel.HasValueBlock());
    block = panel.GetValueBlock();
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 2);
    // The new block reads the variables afresh, so c shows the 4 set earlier, and b has moved it
    // from index 1 to 2.
    EXPECT_EQ(block[2], 4);
}

TEST_F(PanelFixture, CompileAllOffOrCancelledLeavesTheBufferEmpty)
{
    Var("x", 2);
    CFormula* f = Formula("y = x * 3 + x");
    CExpression* e = Expr("y - x");

    panel.CompileAll(1);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(panel.GetCodeBuffer().GetOffset(), 0);
    EXPECT_FALSE(panel.GetCodeBuffer().IsEnabled());
    panel.FindVariable("x")->SetValue(5, 1, nullptr, 0);
    // 5 * 3 + 5 is 20, and 20 - 5 gives the expression 15.
    EXPECT_EQ(f->GetTarget()->GetStoredValue(), 20);
    EXPECT_EQ(e->GetValue(), 15);

    host.compile = 1;
    host.cancelAt = 3;
    panel.CompileAll(1);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress[0].text, "Compiling Panelcraft...");
    // Two of the test's and the root cluster's track text.
    EXPECT_EQ(host.progress[0].total, panel.GetVariableCount() + 2 + 1);
    // Nothing is reported after the step that was cancelled.
    EXPECT_EQ(host.progress.back().done, 3);
    EXPECT_EQ(panel.GetCodeBuffer().GetOffset(), 0);
    EXPECT_FALSE(panel.GetCodeBuffer().IsEnabled());
    panel.FindVariable("x")->SetValue(1, 1, nullptr, 0);
    EXPECT_EQ(f->GetTarget()->GetStoredValue(), 4);
    EXPECT_EQ(e->GetValue(), 3);

    host.cancelAt = -1;
    host.progress.clear();
    panel.CompileAll(1);
    // A finished run closes with a step whose total is 0.
    EXPECT_EQ(host.progress.back().total, 0);
    // Without a compiler on this platform the buffer stays off, and the values below must still be
    // right.
    EXPECT_EQ(panel.GetCodeBuffer().IsEnabled(), CExprCompiler::IsAvailable());
    panel.FindVariable("x")->SetValue(6, 1, nullptr, 0);
    EXPECT_EQ(f->GetTarget()->GetStoredValue(), 24);
    EXPECT_EQ(e->GetValue(), 18);
}
