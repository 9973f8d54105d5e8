// Actions: registration and the text check of the property dialogs.
#include "panels/model/Action.h"

#include "panels/model/ExprError.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"

#include <cctype>

CAction::CAction(CPanel* panel) : CDependent(panel)
{
    if (m_panel)
        m_panel->AddAction(this);
}

CAction::~CAction()
{
    if (m_panel)
        m_panel->RemoveAction(this);
}

int CAction::CheckText(const char* text, int required)
{
    if (!m_panel)
        return 0;
    ResetExprError();
    if (!required) {
        bool blank = true;
        for (const char* p = text ? text : ""; *p && blank; ++p)
            blank = std::isspace(static_cast<unsigned char>(*p)) != 0;
        if (blank)
            return 1;
    }
    if (CFormula::Compile(m_panel, text, nullptr))
        return 1;
    ResetExprError();
    return CExpression::Compile(m_panel, text, nullptr);
}
