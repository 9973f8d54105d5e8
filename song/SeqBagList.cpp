// Finding, adding and removing named data items.
#include "song/SeqBagList.h"

#include <cstring>

#include "song/SeqBag.h"

bool CSeqBagList::Find(const char* name, CSeqBag** item) const
{
    if (!name)
        return false;
    for (int i = 0; i < m_items.GetCount(); ++i) {
        CSeqBag* bag = m_items.GetAt(i);
        // Stored names have at most 31 characters, so a 40-character name does not match the item
        // whose name was cut from it.
        if (std::strncmp(bag->GetName(), name, CSeqBag::NameField) == 0 &&
            strnlen(name, CSeqBag::NameField) < CSeqBag::NameField) {
            if (item)
                *item = bag;
            return true;
        }
    }
    return false;
}

bool CSeqBagList::Add(CSeqBag* item)
{
    if (!item || Find(item->GetName()))
        return false;
    // Index 0 keeps the newest item first.
    return m_items.InsertAt(0, item);
}

bool CSeqBagList::Remove(const char* name, bool destroy)
{
    CSeqBag* bag = nullptr;
    if (!Find(name, &bag))
        return false;
    // With destroy false the item passes to the caller, who needs its pointer from an earlier
    // Find.
    m_items.Remove(bag);
    if (destroy)
        CSeqBag::Destroy(bag);
    return true;
}

void CSeqBagList::RemoveAll(bool destroy)
{
    while (m_items.GetCount() > 0) {
        CSeqBag* bag = m_items.GetAt(0);
        // Taken out before it is destroyed, so the list holds no dangling pointer.
        m_items.RemoveAt(0);
        if (destroy)
            CSeqBag::Destroy(bag);
    }
}
