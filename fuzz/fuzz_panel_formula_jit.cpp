// Generated panel formula code against the interpreter: the first 16 bytes give the variables
// a, b, c and d their values, every further line is a text. Each text that compiles is run
// both ways, before and after the variables change; values and failures must agree.
#include "panels/model/Action.h"
#include "panels/model/ExprError.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class CCompilingHost : public CPanelHostDefaults {
public:
    int IsCompilationEnabled() override { return 1; }
};

void Compare(CPanel& panel, const std::vector<CExprCode*>& codes)
{
    for (CExprCode* code : codes) {
        int32_t interpreted = 0, run = 0;
        const int ok = code->Interpret(&interpreted);
        Check(code->Run(&run) == ok);
        if (ok)
            Check(run == interpreted);
        // Only codes the interpreter can evaluate get machine code.
        if (!ok)
            Check(code->GetCodeEntry() < 0 || !panel.GetCodeBuffer().IsEnabled());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCompilingHost host;
    CPanel panel(&host, nullptr);
    const char* names[4] = {"a", "b", "c", "d"};
    std::vector<CVariable*> held;
    int32_t values[4] = {};
    if (size >= 16) {
        std::memcpy(values, data, 16);
        data += 16;
        size -= 16;
    }
    for (int i = 0; i < 4; ++i) {
        CVariable* var = panel.GetVariable(names[i]);
        var->AddRef();
        var->SetValue(values[i], 1, nullptr, 0);
        held.push_back(var);
    }
    std::vector<std::unique_ptr<CDependent>> made;
    std::vector<CExprCode*> codes;
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size() && made.size() < 64) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string text = all.substr(start, end - start);
        start = end + 1;
        text = text.c_str();
        CFormula* formula = nullptr;
        CExpression* expression = nullptr;
        if (CFormula::Compile(&panel, text.c_str(), &formula)) {
            made.emplace_back(formula);
            codes.push_back(formula->GetCode());
        } else if (CExpression::Compile(&panel, text.c_str(), &expression)) {
            made.emplace_back(expression);
            codes.push_back(expression->GetCode());
        }
    }
    panel.CompileAll(0);
    Compare(panel, codes);
    // Changes reach the value block the code reads.
    for (int i = 0; i < 4; ++i)
        held[i]->SetValue(int32_t(uint32_t(values[i]) * 2654435761u), 1, nullptr, 0);
    Compare(panel, codes);
    // A new variable moves the slots: the interpreter takes over until the next compile-all.
    CVariable* added = panel.GetVariable("aa");
    added->AddRef();
    Compare(panel, codes);
    panel.CompileAll(0);
    Compare(panel, codes);
    added->Release();
    made.clear();
    for (CVariable* v : held)
        v->Release();
    return 0;
}
