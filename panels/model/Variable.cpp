// Named panel values: their reference count, their slot in the value block and how a change
// reaches what reads them.
#include "panels/model/Variable.h"

#include "panels/model/Panel.h"

CVariable::CVariable(CPanel* panel, const char* name) : CDependent(panel), m_name(name ? name : "")
{
    if (m_panel)
        m_panel->AddVariable(this);
}

CVariable::~CVariable()
{
    m_destroying = true;
    if (m_panel)
        m_panel->RemoveVariable(this);
}

int CVariable::AddRef()
{
    return ++m_refCount;
}

int CVariable::Release()
{
    // While being destroyed, the unlinking releases it once more: that must not delete again.
    if (m_destroying)
        return 0;
    int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int CVariable::SetValue(int32_t value, int notify, CDependent* source, int force)
{
    if (value == m_value)
        return 0;
    MarkPending();
    m_value = value;
    if (m_panel)
        m_panel->StoreSlot(m_blockOffset, value);
    NotifyDependents(notify, force);
    if (notify)
        Propagate(m_panel, source);
    return 1;
}

void CVariable::NotifyDependents(int /*notify*/, int force)
{
    const int32_t value = m_value;
    for (int pos = 1; pos <= GetLinkCount(); ++pos) {
        CDependent* d = GetDependent(pos);
        if (!d)
            continue;
        switch (d->GetKind()) {
        case kKindVariable:
            // Chains of aliases follow at once.
            d->SetValue(value, 0, nullptr, force);
            break;
        case kKindWidget:
            d->SourceVariableChanged(this, value, force);
            break;
        case kKindExpression:
        case kKindFormula:
        case kKindAction:
            d->MarkPending();
            break;
        default:
            break;
        }
    }
}

void CVariable::PrepareCode()
{
    m_codeEntry = -1;
    m_blockOffset = m_panel ? m_panel->GetValueSlot(this) : -1;
}
