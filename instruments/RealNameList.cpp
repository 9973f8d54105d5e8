// Real name lists: a sorted dictionary from entry number to a text in the name-text store.
#include "instruments/RealNameList.h"

#include "instruments/NameTextArena.h"

#include <new>

CRealNameList::CRealNameList(int size, std::string_view name, CNameList* basedOn)
    : CNameList(name, basedOn), m_size(size)
{
    CNameTextArena::AddUser();
}

CRealNameList::~CRealNameList()
{
    m_texts.RemoveAll();
    CNameTextArena::ReleaseUser();
}

CNameList* CRealNameList::Clone(std::string_view newName) const
{
    CRealNameList* copy = new (std::nothrow) CRealNameList(m_size, newName, GetBasedOn());
    if (!copy)
        return nullptr;
    for (int i = 0; i < m_texts.GetCount(); ++i) {
        if (!copy->SetItem(m_texts.GetKeyAt(i), m_texts.GetValueAt(i))) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

bool CRealNameList::HasItem(int n) const { return m_texts.Contains(n); }

bool CRealNameList::SetItem(int n, std::string_view text)
{
    m_texts.RemoveKey(n);
    // Texts are C strings: whatever follows a NUL byte could never be shown or written.
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return true;
    char* stored = CNameTextArena::Store(text.data(), text.size());
    if (!stored)
        return false;
    // An entry is one line of a definition file: a line break in it would corrupt the file.
    for (char* c = stored; *c; ++c)
        if (*c == '\r' || *c == '\n')
            *c = ' ';
    return m_texts.SetAt(n, stored);
}

bool CRealNameList::FindItem(std::string_view text, int& n) const
{
    for (int i = 0; i < m_texts.GetCount(); ++i) {
        if (NameEqualsNoCase(text, m_texts.GetValueAt(i))) {
            n = m_texts.GetKeyAt(i);
            return true;
        }
    }
    return false;
}

bool CRealNameList::NextItem(int& pos, int& n, const char*& text) const
{
    if (pos < -1)
        return false;
    ++pos;
    if (pos >= m_texts.GetCount())
        return false;
    n = m_texts.GetKeyAt(pos);
    text = m_texts.GetValueAt(pos);
    return true;
}

const char* CRealNameList::LookupItem(int n) const
{
    const char* text = nullptr;
    return m_texts.Lookup(n, text) ? text : "";
}
