// The program's name lists of one kind as a plug-in sees them (IMfxNameListSet).
// Threads: AddRef and Release from any thread (the count is atomic); the set is read only once made.
#pragma once

#include "engine/MfxInterfaces.h"

#include <atomic>
#include <vector>

class CNameList;

class CIMfxNameListSet final : public IMfxNameListSet {
public:
    // Reference count 1; kind as in instruments/NameListArray.h. Null when out of memory.
    static CIMfxNameListSet* Create(int kind);

    MFXRESULT QueryInterface(const MfxGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    MFXRESULT GetCount(int* count) override;
    MFXRESULT GetNameList(int index, IMfxNameList** list) override;

private:
    CIMfxNameListSet() = default;
    ~CIMfxNameListSet() = default;

    std::atomic<uint32_t> m_refs{1};
    std::vector<const CNameList*> m_lists;
};
