// The dependency graph: link positions, marks, propagation order, the cycle rule, aborts and
// nested propagations.
#include "PanelFixture.h"

namespace {

// A dependent whose recalculation or commit can fail or start a nested propagation.
class CProbe : public CDependent {
public:
    explicit CProbe(CPanel* panel) : CDependent(panel) {}
    int32_t GetKind() const override { return kKindAction; }
    int Recalc() override
    {
        ++recalcs;
        CDependent::Recalc();
        return failRecalc ? 0 : 1;
    }
    int Commit(int32_t now) override
    {
        ++commits;
        if (nested)
            nestedAnswer = Propagate(GetPanel(), nullptr);
        return CDependent::Commit(now);
    }
    int recalcs = 0;
    int commits = 0;
    bool failRecalc = false;
    bool nested = false;
    int nestedAnswer = -1;
};

} // namespace

TEST_F(PanelFixture, LinkPositionsStayWhereTheyWere)
{
    CProbe a(&panel), b(&panel), c(&panel);
    EXPECT_EQ(a.AddLink(&b, kDepSource), 1);
    EXPECT_EQ(a.AddLink(&c, kDepBoth), 2);
    int32_t type = 0;
    EXPECT_EQ(b.GetLink(1, &type), &a);
    EXPECT_EQ(type, kDepDependent);
    EXPECT_EQ(c.GetLink(1, &type), &a);
    EXPECT_EQ(type, kDepBoth);
    EXPECT_EQ(a.GetSource(1), &b);
    EXPECT_EQ(a.GetDependent(1), nullptr);
    EXPECT_EQ(a.GetDependent(2), &c);

    EXPECT_EQ(a.RemoveLink(&b), 1);
    EXPECT_EQ(a.GetLink(1, &type), nullptr);
    EXPECT_EQ(type, kDepEmpty);
    EXPECT_EQ(a.GetLink(2, nullptr), &c);
    EXPECT_EQ(b.GetLink(1, nullptr), nullptr);
    EXPECT_EQ(a.AddLink(&b, kDepSource), 3);
    EXPECT_EQ(a.GetLink(4, nullptr), nullptr);
    EXPECT_EQ(a.GetLink(0, nullptr), nullptr);
    // Type 2 records only this side; a null other only this side too.
    EXPECT_EQ(c.AddLink(&b, kDepDependent), 2);
    EXPECT_EQ(b.GetLinkCount(), 2);
    EXPECT_EQ(a.RemoveLink(nullptr), 0);
}

TEST_F(PanelFixture, AnEqualValueQueuesNothing)
{
    CVariable* x = Var("x", 4);
    Expr("x * 2");
    EXPECT_EQ(x->SetValue(4, 0, nullptr, 0), 0);
    EXPECT_EQ(CDependent::GetPendingCount(), 0);
    EXPECT_EQ(x->SetValue(5, 0, nullptr, 0), 1);
    EXPECT_EQ(CDependent::GetPendingCount(), 2);
    EXPECT_EQ(CDependent::Propagate(&panel, nullptr), 1);
    EXPECT_EQ(CDependent::GetPendingCount(), 0);
    EXPECT_EQ(expressions[0]->GetStoredValue(), 10);
    EXPECT_FALSE(expressions[0]->IsQueued());
    EXPECT_FALSE(expressions[0]->IsRecalculated());
}

TEST_F(PanelFixture, FormulasThatFeedEachOtherEndAfterOneRoundEach)
{
    Formula("a = b + 1");
    Formula("b = a + 1");
    CVariable* a = panel.FindVariable("a");
    CVariable* b = panel.FindVariable("b");
    a->SetValue(5, 1, nullptr, 0);
    EXPECT_EQ(a->GetStoredValue(), 7);
    EXPECT_EQ(b->GetStoredValue(), 6);
    EXPECT_EQ(CDependent::GetPendingCount(), 0);
}

TEST_F(PanelFixture, ChangesTravelBreadthFirstThroughFormulasAndAliases)
{
    // x feeds an alias at once and a formula chain pass by pass.
    CVariable* x = Var("x", 0);
    CVariable* alias = Var("alias", 0);
    alias->AddLink(x, kDepSource);
    Formula("y = x * 2");
    Formula("z = y + 1");
    CExpression* watch = Expr("z * 10");
    x->SetValue(3, 1, nullptr, 0);
    EXPECT_EQ(alias->GetStoredValue(), 3);
    EXPECT_EQ(panel.FindVariable("y")->GetStoredValue(), 6);
    EXPECT_EQ(panel.FindVariable("z")->GetStoredValue(), 7);
    EXPECT_EQ(watch->GetStoredValue(), 70);
    alias->RemoveLink(x);  // variables linked to each other hold each other
}

TEST_F(PanelFixture, ADependentIsRecalculatedOncePerPropagation)
{
    // z is queued by the alias in the first pass and computed before y changes in it; the
    // change of y later in the pass does not queue z again.
    CVariable* x = Var("x", 0);
    CVariable* alias = Var("alias", 0);
    alias->AddLink(x, kDepSource);
    Formula("y = x * 2");
    Formula("z = y + alias");
    x->SetValue(3, 1, nullptr, 0);
    EXPECT_EQ(panel.FindVariable("y")->GetStoredValue(), 6);
    EXPECT_EQ(panel.FindVariable("z")->GetStoredValue(), 3);
    alias->RemoveLink(x);
}

TEST_F(PanelFixture, AnAbortedPropagationLeavesNoMarks)
{
    CVariable* x = Var("x", 0);
    CProbe probe(&panel);
    probe.AddLink(x, kDepSource);
    probe.failRecalc = true;
    EXPECT_EQ(x->SetValue(1, 0, nullptr, 0), 1);
    EXPECT_EQ(CDependent::Propagate(&panel, nullptr), 0);
    EXPECT_EQ(CDependent::GetPendingCount(), 0);
    EXPECT_FALSE(probe.IsQueued());
    EXPECT_FALSE(probe.IsRecalculated());
    EXPECT_FALSE(x->IsQueued() || x->IsRecalculated());
    // The next change reaches it again.
    probe.failRecalc = false;
    x->SetValue(2, 1, nullptr, 0);
    EXPECT_EQ(probe.recalcs, 2);
    EXPECT_EQ(probe.commits, 1);

    // An expression that cannot be evaluated aborts the propagation the same way.
    std::string wide = "w";
    for (int i = 0; i < 300; ++i)
        wide += " + w";
    CExpression* e = Expr(wide.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetValue(), 0);
    panel.FindVariable("w")->SetValue(1, 0, nullptr, 0);
    EXPECT_EQ(CDependent::Propagate(&panel, nullptr), 0);
    EXPECT_FALSE(e->IsQueued() || e->IsRecalculated() || e->IsListed());
}

TEST_F(PanelFixture, ANestedPropagationAnswersOneAndIsHandledOutside)
{
    CVariable* x = Var("x", 0);
    CProbe outer(&panel), later(&panel);
    outer.AddLink(x, kDepSource);
    outer.nested = true;
    x->SetValue(1, 1, nullptr, 0);
    EXPECT_EQ(outer.nestedAnswer, 1);
    EXPECT_EQ(outer.commits, 1);
}

TEST_F(PanelFixture, TheSourceIsRecalculatedButNotCommitted)
{
    CVariable* x = Var("x", 0);
    CProbe source(&panel), other(&panel);
    source.AddLink(x, kDepSource);
    other.AddLink(x, kDepSource);
    x->SetValue(1, 1, &source, 0);
    EXPECT_EQ(source.recalcs, 1);
    EXPECT_EQ(source.commits, 0);
    EXPECT_EQ(other.commits, 1);
}
