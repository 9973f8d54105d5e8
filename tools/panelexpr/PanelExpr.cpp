// panelexpr: each line of the input is checked as a property dialog checks a text (formula
// first, then expression) and compiled into one panel whose variables persist; the tool prints
// the value or the error (see docs/panelexpr.md).
#include "panels/model/Action.h"
#include "panels/model/ExprError.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A host with default answers except for one: whether the panel may compile to generated code.
// `compile` is 0 unless --compile sets it, which happens while the arguments are read and before
// the panel exists.
class CToolHost : public CPanelHostDefaults {
public:
    int IsCompilationEnabled() override { return compile; }
    int compile = 0;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: panelexpr [--set NAME=VALUE]... [--postfix] [--compile] [FILE]\n"
                 "  Reads one formula or expression per line (from FILE or standard input) and prints\n"
                 "  'value N' or 'error ID OFFSET TOKENEND' for each.\n");
    return 2;
}

// Accepts a whole 32-bit number and leaves *out alone on failure. Base 0 follows the C prefixes,
// so 0x10 is 16 and 010 is 8.
bool ParseInt(const std::string& text, int32_t* out)
{
    // strtoll sets errno on overflow but does not clear it, so an old value would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 0);
    // The range is tested in the wider type, so 2147483648 is refused instead of wrapping to a
    // negative value. The empty text needs its own test because strtoll takes it without an error.
    if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}

// Whether the code ran as generated code.
bool RanCompiled(CPanel& panel, const CExprCode* code)
{
    // A text that is just a variable has a direct variable and counts as interpreted. A negative
    // entry means that no code was generated for this text.
    return code && !code->GetDirectVariable() && code->GetCodeEntry() >= 0 && panel.GetCodeBuffer().IsEnabled();
}

} // namespace

int main(int argc, char** argv)
{
    CToolHost host;
    std::vector<std::pair<std::string, int32_t>> sets;
    bool postfix = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--set" && i + 1 < argc) {
            std::string s = argv[++i];
            // The first '=' splits name from value, so X=1=2 fails on the number "1=2" and =5
            // fails for its empty name.
            size_t eq = s.find('=');
            int32_t v = 0;
            if (eq == std::string::npos || eq == 0 || !ParseInt(s.substr(eq + 1), &v))
                return Usage();
            sets.emplace_back(s.substr(0, eq), v);
        } else if (arg == "--postfix") {
            postfix = true;
        } else if (arg == "--compile") {
            host.compile = 1;
        } else if (!arg.empty() && arg[0] != '-' && !file) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    std::ifstream in;
    if (file) {
        in.open(file);
        if (!in) {
            std::fprintf(stderr, "panelexpr: cannot read %s\n", file);
            return 1;
        }
    }
    std::istream& input = file ? in : std::cin;

    int status = 0;
    {
        // The inner block bounds the panel's life: the formulas, the held variables and the panel
        // are all gone before the final flush, and the host outlives them.
        CPanel panel(&host, nullptr);
        std::vector<CVariable*> held;  // the --set variables, held as a widget would hold them
        std::vector<std::unique_ptr<CDependent>> made;
        for (auto& [name, value] : sets) {
            CExpression* e = nullptr;
            // The name is compiled like any expression and must come out as a bare variable. A+1
            // compiles but gives no variable, so it is refused.
            if (!CExpression::Compile(&panel, name.c_str(), &e) || !e->GetVariable()) {
                delete e;
                std::fprintf(stderr, "panelexpr: not a variable name: %s\n", name.c_str());
                return 2;
            }
            CVariable* v = e->GetVariable();
            // The reference is taken before the expression is deleted; otherwise the variable
            // could go with it and lose the value set below.
            v->AddRef();
            held.push_back(v);
            delete e;
            v->SetValue(value, 1, nullptr, 0);
        }
        CAction check(&panel);
        std::string line;
        while (std::getline(input, line)) {
            // getline strips only the line feed, so a file with CRLF line ends would leave a
            // carriage return in every text.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!check.CheckText(line.c_str(), 1)) {
                int offset = -1, end = -1;
                GetExprError(&offset, &end);
                std::printf("error %d %d %d\n", GetExprErrorId(), offset, end);
                status = 1;
                continue;
            }
            CFormula* formula = nullptr;
            CExpression* expression = nullptr;
            ResetExprError();
            // The error state is cleared before each attempt, so an ID printed below comes from
            // the expression attempt and not from the failed formula.
            if (!CFormula::Compile(&panel, line.c_str(), &formula)) {
                ResetExprError();
                CExpression::Compile(&panel, line.c_str(), &expression);
            }
            CExprCode* code = formula ? formula->GetCode() : expression ? expression->GetCode() : nullptr;
            if (!code) {
                // The text passed the check but did not compile, so there is no position to report
                // and both offsets are -1.
                std::printf("error %d -1 -1\n", GetExprErrorId());
                status = 1;
                continue;
            }
            // Owns the formula or expression until the input ends, so earlier formulas are still
            // in the panel when later lines run.
            made.emplace_back(formula ? static_cast<CDependent*>(formula) : expression);
            if (postfix)
                std::printf("postfix %s\n", code->GetDisplayText().c_str());
            if (host.compile)
                panel.CompileAll(0);
            int32_t value = 0;
            // The first evaluation decides between value and failure. For a formula the number is
            // then replaced by what its target variable stores after propagation, so the output
            // shows the stored result and not just the computed one.
            const bool evaluated = code->Evaluate(&value) != 0;
            if (evaluated && formula) {
                formula->MarkPending();
                CDependent::Propagate(&panel, nullptr);
                value = formula->GetTarget()->GetStoredValue();
            }
            const char* ran = "";
            if (host.compile)
                ran = RanCompiled(panel, code) ? " compiled" : " interpreted";
            if (evaluated) {
                std::printf("value %d%s\n", value, ran);
            } else {
                std::printf("failed%s\n", ran);
                status = 1;
            }
        }
        // The formulas and expressions go first, then the references on the --set variables, and
        // the panel last at the closing brace, as all of them belong to it.
        made.clear();
        for (CVariable* v : held)
            v->Release();
    }
    std::fflush(stdout);
    return status;
}
