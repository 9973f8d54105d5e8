// Formulas and expressions as dependents: the alias rule, targets, folding at compile time,
// checks that leave nothing behind, and the code's display texts.
#include "PanelFixture.h"

#include <algorithm>

TEST_F(PanelFixture, APlainNameIsAnAliasOfItsVariable)
{
    CExpression* alias = Expr("Volume");
    ASSERT_NE(alias, nullptr);
    CVariable* volume = panel.FindVariable("Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(alias->GetVariable(), volume);
    EXPECT_EQ(alias->GetSharedVariable(), volume);

    for (const char* text : {"(Volume)", "Volume + 0"}) {
        CExpression* e = Expr(text);
        ASSERT_NE(e, nullptr) << text;
        EXPECT_EQ(e->GetVariable(), nullptr) << text;
        EXPECT_EQ(e->GetSharedVariable(), nullptr) << text;
    }
    volume->SetValue(9, 0, nullptr, 0);
    EXPECT_EQ(Expr("(Volume)")->GetValue(), 9);
    EXPECT_EQ(alias->GetValue(), 9);

    // Names compare without regard to case.
    EXPECT_EQ(Expr("VOLUME")->GetVariable(), volume);
    EXPECT_EQ(Expr("volume")->GetVariable(), volume);
    EXPECT_EQ(panel.GetVariableCount(), 1);

    CExpression* constant = Expr("64");
    EXPECT_TRUE(constant->IsConstant());
    EXPECT_EQ(constant->GetValue(), 64);
    EXPECT_FALSE(alias->IsConstant());
}

TEST_F(PanelFixture, AFormulaAssignsItsTargetMadeWhenMissing)
{
    CFormula* f = Formula("Volume = 64");
    ASSERT_NE(f, nullptr);
    CVariable* volume = panel.FindVariable("volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(f->GetTarget(), volume);
    EXPECT_EQ(f->GetVariable(), volume);
    f->MarkPending();
    EXPECT_EQ(CDependent::Propagate(&panel, nullptr), 1);
    EXPECT_EQ(volume->GetStoredValue(), 64);

    CFormula* level = Formula("Level = (Fader * 127) / 100");
    ASSERT_NE(level, nullptr);
    panel.FindVariable("Fader")->SetValue(50, 1, nullptr, 0);
    EXPECT_EQ(panel.FindVariable("Level")->GetStoredValue(), 63);

    // Not formulas: the prefix must be a name and "=".
    EXPECT_EQ(CFormula::Compile(&panel, "1 = 2", nullptr), 0);
    EXPECT_EQ(CFormula::Compile(&panel, "x == 2", nullptr), 0);
    EXPECT_EQ(CFormula::Compile(&panel, "x = 2 +", nullptr), 0);
    EXPECT_EQ(GetExprErrorId(), 29216);
}

TEST_F(PanelFixture, FoldingHappensAtCompileTime)
{
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"2 * 3 + x", "6 x +"},
        {"-5", "-5"},
        {"1 + 2 + 3", "6"},
        {"x + -y", "x y -"},
        {"~~x", "x"},
        {"!!x", "x ! !"},
        {"- -x", "x neg neg"},
        {"x ? 1 : 2 / 0", "x 1 2147483647 ifelse"},
        {"x << 2 >> 1", "x 1 <<"},
        {"x && y || !x", "x y && x ! ||"},
        {"x == 1 != (x <= 2) >= 0 | x ^ 3 & x % 2", "x 1 x 2 <= 0 >= != == x 3 x 2 % & ^ |"},
    };
    for (const Case& c : cases) {
        CExpression* e = Expr(c.text);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->GetCode()->GetDisplayText(), c.code) << c.text;
    }
}

TEST_F(PanelFixture, ACheckLeavesNothingBehind)
{
    CAction action(&panel);
    // The root cluster's track text is the panel's one expression.
    const int rootExpressions = panel.GetExpressionCount();
    EXPECT_EQ(action.CheckText("fresh + other", 1), 1);
    EXPECT_EQ(action.CheckText("target = fresh * 2", 1), 1);
    EXPECT_EQ(panel.GetVariableCount(), 0);
    EXPECT_EQ(panel.GetExpressionCount(), rootExpressions);
    EXPECT_EQ(panel.GetFormulaCount(), 0);

    // A variable someone holds stays, with its value.
    Var("kept", 3);
    EXPECT_EQ(action.CheckText("kept + 1", 1), 1);
    ASSERT_NE(panel.FindVariable("kept"), nullptr);
    EXPECT_EQ(panel.FindVariable("kept")->GetStoredValue(), 3);
}

TEST_F(PanelFixture, TheLastReferenceGoneRemovesTheVariable)
{
    CExpression* a = Expr("x + 1");
    CExpression* b = Expr("x * 2");
    CFormula* f = Formula("x = 5");
    CVariable* x = panel.FindVariable("x");
    ASSERT_NE(x, nullptr);
    // One reference per link entry and code item, one for the target.
    EXPECT_EQ(x->GetRefCount(), 2 + 2 + 2);
    delete a;
    delete b;
    expressions.clear();
    EXPECT_NE(panel.FindVariable("x"), nullptr);
    f->SetTarget(nullptr);
    EXPECT_EQ(panel.FindVariable("x"), nullptr);
    EXPECT_EQ(panel.GetVariableCount(), 0);

    // A formula whose right side names its own target is linked to it both ways.
    CFormula* self = Formula("n = n + 1");
    CVariable* n = panel.FindVariable("n");
    n->SetValue(1, 1, nullptr, 0);
    EXPECT_EQ(n->GetStoredValue(), 2);
    n->SetValue(10, 1, nullptr, 0);
    EXPECT_EQ(n->GetStoredValue(), 11);
    delete self;
    formulas.erase(std::find(formulas.begin(), formulas.end(), self));
    EXPECT_EQ(panel.GetVariableCount(), 0);
}

TEST_F(PanelFixture, AParseWhileAnotherCodeHoldsTheScratchBufferReleasesEachOnce)
{
    CVariable* a = Var("a", 1);
    const int refs = a->GetRefCount();
    {
        CExprCode outer;
        ASSERT_FALSE(ParseExpressionText(&panel, "a = 1", outer));  // a formula: not an expression
        ASSERT_TRUE(ParseExpressionText(&panel, "a + 1", outer));
        // A compile takes the buffer over: the outer code lets go of its items first.
        ASSERT_NE(Formula("t = a * 2"), nullptr);
        EXPECT_EQ(outer.GetCount(), 0);
    }
    EXPECT_EQ(a->GetRefCount(), refs + 2);  // the formula's code item and link
}
