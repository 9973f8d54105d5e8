// CSeqBagList: the song's named data items, newest first, found by exact name.
#pragma once

#include "QRVUtil/WArray.h"

class CSeqBag;

class CSeqBagList {
public:
    CSeqBagList() = default;
    ~CSeqBagList() { RemoveAll(true); }
    CSeqBagList(const CSeqBagList&) = delete;
    CSeqBagList& operator=(const CSeqBagList&) = delete;

    bool Find(const char* name, CSeqBag** item = nullptr) const;
    // Takes ownership; false (the item stays the caller's) when the name is already there.
    bool Add(CSeqBag* item);
    bool Remove(const char* name, bool destroy);
    void RemoveAll(bool destroy);
    int GetCount() const { return m_items.GetCount(); }
    CSeqBag* GetAt(int i) const { return m_items.GetAt(i); }

private:
    CWArray<CSeqBag*> m_items{16, 0};
};
