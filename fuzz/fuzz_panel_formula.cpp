// Panel formula texts through the scanner, the parser, the folding and the interpreter: the
// first 16 bytes give the variables a, b, c and d their values, every further line is a text.
// Folding must not change a value, a check must leave no variable behind, and every text must
// compile or fail without harm.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPanelHostDefaults host;
    CPanel panel(&host, nullptr);
    const char* names[4] = {"a", "b", "c", "d"};
    std::vector<CVariable*> held;
    for (int i = 0; i < 4; ++i) {
        int32_t v = 0;
        if (size >= 16)
            std::memcpy(&v, data + 4 * i, 4);
        CVariable* var = panel.GetVariable(names[i]);
        var->AddRef();
        var->SetValue(v, 1, nullptr, 0);
        held.push_back(var);
    }
    if (size >= 16) {
        data += 16;
        size -= 16;
    }
    std::vector<std::unique_ptr<CDependent>> made;
    CAction check(&panel);
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size() && made.size() < 64) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string text = all.substr(start, end - start);
        start = end + 1;
        text = text.c_str();  // a text ends at its first zero byte

        const int before = panel.GetVariableCount();
        const int ok = check.CheckText(text.c_str(), 1);
        Check(panel.GetVariableCount() == before);
        int offset = 0, tokenEnd = 0;
        if (!ok) {
            Check(GetExprError(&offset, &tokenEnd));
            Check(offset >= -1 && offset <= int(text.size()) && tokenEnd >= offset && tokenEnd <= int(text.size()));
            continue;
        }
        // The unfolded code and the folded one give the same value.
        if (CExprCode scratch; ParseExpressionText(&panel, text.c_str(), scratch)) {
            int32_t raw = 0, folded = 0;
            const int rawOk = scratch.Interpret(&raw);
            std::unique_ptr<CExprCode> code(scratch.Detach());
            Check(code != nullptr);
            if (rawOk && code->Interpret(&folded))
                Check(raw == folded);
        }
        CFormula* formula = nullptr;
        CExpression* expression = nullptr;
        if (CFormula::Compile(&panel, text.c_str(), &formula)) {
            made.emplace_back(formula);
            formula->MarkPending();
            CDependent::Propagate(&panel, nullptr);
        } else {
            ResetExprError();
            Check(CExpression::Compile(&panel, text.c_str(), &expression) == 1);
            made.emplace_back(expression);
            expression->GetValue();
        }
    }
    // Every change reaches what reads it without harm.
    for (size_t i = 0; i < held.size(); ++i)
        held[i]->SetValue(int32_t(uint32_t(held[i]->GetStoredValue()) + 1u), 1, nullptr, 0);
    made.clear();
    for (CVariable* v : held)
        v->Release();
    return 0;
}
