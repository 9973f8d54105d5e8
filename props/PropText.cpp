// Text property.
#include "props/PropText.h"

#include <cstring>
#include <typeinfo>

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: the two
// bytes C3 A9 count as one. The text property uses this count, not the byte size, to limit what
// Parse accepts.
size_t Utf8Length(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

bool CPropText::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropText&>(other);
    return true;
}

bool CPropText::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_BSTR))
        return false;
    m_text = v.bstrVal;
    return true;
}

bool CPropText::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    std::string s(text);
    // A text that is too long is refused whole rather than cut, and the old text stays.
    if (Utf8Length(s) > m_maxLength)
        return false;
    m_text = std::move(s);
    return true;
}
