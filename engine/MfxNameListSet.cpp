// The name lists of one kind for plug-ins (see MfxNameListSet.h).
#include "engine/MfxNameListSet.h"

#include "engine/MfxNameList.h"
#include "instruments/NameListArray.h"

// Offers a plug-in the name lists of one kind through a reference-counted object. Create gathers
// pointers to the lists, not the lists themselves, so a list added later does not show up and the
// set deletes none of them. GetCount and GetNameList then work on those pointers until the last
// Release deletes the set.
CIMfxNameListSet* CIMfxNameListSet::Create(int kind)
{
    if (kind < 0 || kind >= nlKindCount)
        return nullptr;
    try {
        auto* set = new CIMfxNameListSet;
        CNameListArray& lists = GetNameLists(static_cast<ENameListKind>(kind));
        for (int i = 0; i < lists.GetCount(); ++i)
            set->m_lists.push_back(lists[i]);
        return set;
    } catch (...) {
        return nullptr;
    }
}

MFXRESULT CIMfxNameListSet::QueryInterface(const MfxGuid& iid, void** out)
{
    if (!out)
        return MFX_E_POINTER;
    if (iid == IID_IMfxUnknown || iid == IID_IMfxNameListSet) {
        *out = static_cast<IMfxNameListSet*>(this);
        AddRef();
        return MFX_S_OK;
    }
    *out = nullptr;
    return MFX_E_NOINTERFACE;
}

uint32_t CIMfxNameListSet::AddRef() { return m_refs.fetch_add(1) + 1; }

uint32_t CIMfxNameListSet::Release()
{
    uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

MFXRESULT CIMfxNameListSet::GetCount(int* count)
{
    if (!count)
        return MFX_E_POINTER;
    *count = static_cast<int>(m_lists.size());
    return MFX_S_OK;
}

// Each successful call makes a new wrapper object for the caller. A bad index leaves the output
// null, so no stale pointer stays behind.
MFXRESULT CIMfxNameListSet::GetNameList(int index, IMfxNameList** list)
{
    if (!list)
        return MFX_E_POINTER;
    *list = nullptr;
    if (index < 0 || index >= static_cast<int>(m_lists.size()))
        return MFX_E_INVALIDARG;
    *list = CIMfxNameList::Create(m_lists[static_cast<size_t>(index)]);
    return *list ? MFX_S_OK : MFX_E_OUTOFMEMORY;
}
