// Lyric property.
#include "props/PropLyric.h"

#include "props/PropText.h"

#include <typeinfo>

namespace {
// Replaces from left to right and resumes the search behind each inserted text, so a replacement
// is never itself searched. The text searched for must not be empty, or find would match at every
// position.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}
}  // namespace

bool CPropLyric::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropLyric&>(other);
    return true;
}

bool CPropLyric::SetVariant(const CVariant& in)
{
    CVariant v = in;
    // No length test here, unlike in Parse: m_maxLength does not limit a text set this way.
    if (!v.ChangeType(VT_BSTR))
        return false;
    m_text = v.bstrVal;
    return true;
}

void CPropLyric::Format(std::string& out, CSeq*) const
{
    out = ReplaceAll(m_text, "\n", kBreakMark);
}

bool CPropLyric::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    std::string s(text);
    // Counting before the marks are converted is exact, since a pilcrow and a line feed are one
    // character each.
    if (Utf8Length(s) > m_maxLength)
        return false;
    m_text = ReplaceAll(std::move(s), kBreakMark, "\n");
    return true;
}
