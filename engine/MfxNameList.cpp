// A name list for plug-ins (see MfxNameList.h).
#include "engine/MfxNameList.h"

#include "instruments/NameList.h"

#include <cstring>

namespace {
// Shows a name list to plug-ins as a reference-counted object whose texts are copied into the
// caller's buffer and always terminated on success.
MFXRESULT CopyText(const char* text, char* buffer, int size)
{
    if (!buffer)
        return MFX_E_POINTER;
    if (size <= 0)
        return MFX_E_INVALIDARG;
    // With size 5, "Piano" becomes "Pian" and a zero; size 1 gives just the zero.
    std::strncpy(buffer, text ? text : "", static_cast<size_t>(size - 1));
    buffer[size - 1] = 0;
    return MFX_S_OK;
}
}  // namespace

CIMfxNameList* CIMfxNameList::Create(const CNameList* list)
{
    try {
        return list ? new CIMfxNameList(list) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

MFXRESULT CIMfxNameList::QueryInterface(const MfxGuid& iid, void** out)
{
    if (!out)
        return MFX_E_POINTER;
    if (iid == IID_IMfxUnknown || iid == IID_IMfxNameList) {
        *out = static_cast<IMfxNameList*>(this);
        // The caller receives its own reference and must release it.
        AddRef();
        return MFX_S_OK;
    }
    *out = nullptr;
    return MFX_E_NOINTERFACE;
}

uint32_t CIMfxNameList::AddRef() { return m_refs.fetch_add(1) + 1; }

uint32_t CIMfxNameList::Release()
{
    // fetch_sub gives the count before the subtraction, so only the call that takes it from 1 to 0
    // deletes. The result is kept in a local because m_refs is gone after the delete.
    uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

MFXRESULT CIMfxNameList::GetTitle(char* buffer, int size) { return CopyText(m_list->GetName().c_str(), buffer, size); }

MFXRESULT CIMfxNameList::GetCount(int* count)
{
    if (!count)
        return MFX_E_POINTER;
    *count = m_list->GetCount();
    return MFX_S_OK;
}

MFXRESULT CIMfxNameList::GetName(int index, char* buffer, int size)
{
    // The index is checked before the buffer, so a bad index gives MFX_E_INVALIDARG even with a
    // null buffer.
    if (index < 0 || index >= m_list->GetCount())
        return MFX_E_INVALIDARG;
    return CopyText(m_list->LookupItem(index), buffer, size);
}
