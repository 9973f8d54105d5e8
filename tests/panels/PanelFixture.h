// A panel on a host without a document, with the helpers the formula tests share.
#pragma once

#include "panels/model/Action.h"
#include "panels/model/ExprError.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Gives formula tests a panel over a scripted host. The host logs each progress step and can
// answer cancel, and the fixture's helpers compile text against the panel and remember the
// results, so a test need not free them. Compiled objects and held variables go in TearDown, while
// the panel they were made from still exists.
class CTestPanelHost : public CPanelHostDefaults {
public:
    int IsCompilationEnabled() override { return compile; }
    int ShowProgress(CView*, int done, int total, const char* text, int) override
    {
        progress.push_back({done, total, text ? text : ""});
        // The step is logged before it is answered, so a cancelled step is in the log too: with
        // cancelAt 3, done 2 goes on and done 3 cancels.
        return cancelAt < 0 || done < cancelAt;
    }
    struct Step { int done, total; std::string text; };
    int compile = 0;
    int cancelAt = -1;  // the progress answers cancel from this step on
    std::vector<Step> progress;
};

class PanelFixture : public ::testing::Test {
protected:
    // Null when the text does not compile; nothing is then queued for deletion.
    CExpression* Expr(const char* text)
    {
        CExpression* e = nullptr;
        if (!CExpression::Compile(&panel, text, &e))
            return nullptr;
        expressions.push_back(e);
        return e;
    }

    CFormula* Formula(const char* text)
    {
        CFormula* f = nullptr;
        if (!CFormula::Compile(&panel, text, &f))
            return nullptr;
        formulas.push_back(f);
        return f;
    }

    // Keeps a variable alive for the test, as a widget's link would.
    CVariable* Var(const char* name, int32_t value)
    {
        CVariable* v = panel.GetVariable(name);
        v->AddRef();
        held.push_back(v);
        v->SetValue(value, 1, nullptr, 0);
        return v;
    }

    void ReleaseHeld()
    {
        for (CVariable* v : held)
            v->Release();
        held.clear();
    }

    void TearDown() override
    {
        for (auto& e : expressions)
            delete e;
        expressions.clear();
        for (auto& f : formulas)
            delete f;
        formulas.clear();
        ReleaseHeld();
    }

    // Must stay declared before the panel, which holds its address: members are destroyed in
    // reverse order.
    CTestPanelHost host;
    CPanel panel{&host, nullptr};
    std::vector<CExpression*> expressions;
    std::vector<CFormula*> formulas;
    std::vector<CVariable*> held;
};
