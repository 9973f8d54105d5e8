// Numbered texts as heap copies in a dictionary.
#include "song/SeqStringTable.h"

#include <cstdlib>
#include <cstring>

// A miss leaves text untouched. A hit points it at the table's own copy, valid until that number
// is set or removed or the table is emptied.
bool CSeqStringTable::Get(int number, const char*& text) const
{
    char* found = nullptr;
    if (!m_texts.Lookup(number, found))
        return false;
    text = found;
    return true;
}

bool CSeqStringTable::Set(int number, const char* text)
{
    // The old text goes first, so a failed copy or add leaves the number without one.
    Remove(number);
    char* copy = strdup(text ? text : "");
    if (!copy)
        return false;
    if (!m_texts.Add(number, copy)) {
        std::free(copy);
        return false;
    }
    return true;
}

void CSeqStringTable::Remove(int number)
{
    char* old = nullptr;
    if (m_texts.Lookup(number, old)) {
        m_texts.RemoveKey(number);
        std::free(old);
    }
}

void CSeqStringTable::RemoveAll()
{
    for (int i = 0; i < m_texts.GetCount(); ++i)
        std::free(m_texts.GetValueAt(i));
    m_texts.RemoveAll();
}
