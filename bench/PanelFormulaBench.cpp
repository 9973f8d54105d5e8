// Panel formulas: a change travelling down an alias chain and out to many expressions, one
// evaluation of a 20-item formula by the interpreter, by generated code and as C++ compiled by
// the compiler of this build (the bound), and compile-all of 1000 formulas.
#include "panels/model/ExprArith.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CBenchHost : public CPanelHostDefaults {
public:
    int IsCompilationEnabled() override { return 1; }
};

// One SetValue at the head of a chain of n aliases, each following the one before it.
void BM_PanelAliasChain(benchmark::State& state)
{
    CBenchHost host;
    CPanel panel(&host, nullptr);
    const int n = int(state.range(0));
    std::vector<CVariable*> chain;
    for (int i = 0; i < n; ++i) {
        CVariable* v = panel.GetVariable(("v" + std::to_string(i)).c_str());
        v->AddRef();
        if (!chain.empty())
            v->AddLink(chain.back(), kDepSource);
        chain.push_back(v);
    }
    int32_t value = 0;
    for (auto _ : state) {
        chain[0]->SetValue(++value, 1, nullptr, 0);
        benchmark::DoNotOptimize(chain.back()->GetStoredValue());
    }
    state.SetComplexityN(n);
    // Variables linked to each other hold each other: unlink before letting go.
    for (size_t i = 1; i < chain.size(); ++i)
        chain[i]->RemoveLink(chain[i - 1]);
    for (CVariable* v : chain)
        v->Release();
}
BENCHMARK(BM_PanelAliasChain)->RangeMultiplier(2)->Range(250, 2000)->Complexity(benchmark::oN);

// One SetValue on a variable that n expressions read.
void BM_PanelFanOut(benchmark::State& state)
{
    CBenchHost host;
    CPanel panel(&host, nullptr);
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<CExpression>> exprs;
    for (int i = 0; i < n; ++i) {
        CExpression* e = nullptr;
        CExpression::Compile(&panel, ("x * 3 + " + std::to_string(i)).c_str(), &e);
        exprs.emplace_back(e);
    }
    CVariable* x = panel.FindVariable("x");
    int32_t value = 0;
    for (auto _ : state) {
        x->SetValue(++value, 1, nullptr, 0);
        benchmark::DoNotOptimize(exprs.back()->GetStoredValue());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PanelFanOut)->RangeMultiplier(2)->Range(250, 2000)->Complexity(benchmark::oN);

// 20 items after folding: 6 variables, 4 numbers, 10 operators.
const char* const kFormula20 = "(a * 3 + b) ^ (c - d / 7) + (e << 2 & f) - 5 + (a | c)";

int32_t g_slots[6] = {11, 22, 33, 44, 55, 66};

// The same expression in C++, with the wrapping and the zero divisor rule of the formulas.
int32_t NativeFormula20(const int32_t* s)
{
    auto u = [](int32_t v) { return uint32_t(v); };
    const int32_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5];
    uint32_t left = u(a) * 3u + u(b);
    uint32_t right = u(c) - u(ExprBinary('/', d, 7));
    uint32_t shifted = (u(e) << 2) & u(f);
    return int32_t((left ^ right) + (shifted - 5u + (u(a) | u(c))));
}

struct Formula20 {
    CBenchHost host;
    CPanel panel{&host, nullptr};
    std::unique_ptr<CExpression> expr;
    std::vector<CVariable*> vars;
    Formula20()
    {
        CExpression* e = nullptr;
        CExpression::Compile(&panel, kFormula20, &e);
        expr.reset(e);
        const char* names[] = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < 6; ++i) {
            vars.push_back(panel.FindVariable(names[i]));
            vars.back()->SetValue(g_slots[i], 0, nullptr, 0);
        }
        CDependent::Propagate(&panel, nullptr);
        panel.CompileAll(0);
    }
};

void BM_Formula20Interpreter(benchmark::State& state)
{
    Formula20 f;
    state.counters["items"] = f.expr->GetCode()->GetCount();
    int32_t v = 0;
    for (auto _ : state) {
        f.expr->GetCode()->Interpret(&v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Formula20Interpreter);

void BM_Formula20Generated(benchmark::State& state)
{
    Formula20 f;
    if (!f.panel.GetCodeBuffer().IsEnabled()) {
        SkipRun(state, "no generated code in this build");
        return;
    }
    int32_t v = 0;
    for (auto _ : state) {
        f.expr->GetCode()->Run(&v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Formula20Generated);

void BM_Formula20Native(benchmark::State& state)
{
    int32_t* slots = g_slots;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slots);
        benchmark::DoNotOptimize(NativeFormula20(slots));
    }
}
BENCHMARK(BM_Formula20Native);

void BM_PanelCompileAll1000(benchmark::State& state)
{
    CBenchHost host;
    CPanel panel(&host, nullptr);
    std::vector<std::unique_ptr<CFormula>> formulas;
    for (int i = 0; i < 1000; ++i) {
        CFormula* f = nullptr;
        std::string text = "t" + std::to_string(i) + " = (a * " + std::to_string(i) + " + b) ^ (c - d / 7) + (e << 2 & f)";
        CFormula::Compile(&panel, text.c_str(), &f);
        formulas.emplace_back(f);
    }
    for (auto _ : state)
        panel.CompileAll(0);
    state.counters["bytes"] = panel.GetCodeBuffer().GetOffset();
}
BENCHMARK(BM_PanelCompileAll1000)->Unit(benchmark::kMicrosecond);

} // namespace
