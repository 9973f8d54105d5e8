// A module's text cache.
#include "QRVUtil/StringDict.h"

bool CStringDict::Lookup(int id, const char** text) const
{
    auto it = m_texts.find(id);
    if (it == m_texts.end())
        return false;
    if (text)
        *text = it->second;
    return true;
}

bool CStringDict::Add(int id, const char* text)
{
    // An id already present keeps its old text and gives false, so the caller still owns the
    // rejected pointer.
    return m_texts.emplace(id, text).second;
}
