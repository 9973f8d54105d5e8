// One of the program's name lists as a plug-in sees it (IMfxNameList).
// Threads: AddRef and Release from any thread (the count is atomic); the names are read only.
#pragma once

#include "engine/MfxInterfaces.h"

#include <atomic>

class CNameList;

class CIMfxNameList final : public IMfxNameList {
public:
    // Reference count 1; the list must outlive the object (name lists live while the engine is open).
    static CIMfxNameList* Create(const CNameList* list);

    MFXRESULT QueryInterface(const MfxGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    MFXRESULT GetTitle(char* buffer, int size) override;
    MFXRESULT GetCount(int* count) override;
    MFXRESULT GetName(int index, char* buffer, int size) override;

private:
    explicit CIMfxNameList(const CNameList* list) : m_list(list) {}
    ~CIMfxNameList() = default;

    std::atomic<uint32_t> m_refs{1};
    const CNameList* m_list;
};
