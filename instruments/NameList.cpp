// Name-list base: names, BasedOn chains, look-up with fall-backs, and leaving the arrays on delete.
#include "instruments/NameList.h"

#include "instruments/InstrumentArray.h"
#include "instruments/NameListArray.h"
#include "instruments/PitchStr.h"

#include <cstdio>

namespace {

// Not owned here: whoever registers an object must keep it alive until another, or null, takes its
// place.
IDiatonicString* g_diatonic = nullptr;

char LowerNameChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsNameSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

bool NameEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerNameChar(a[i]) != LowerNameChar(b[i]))
            return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Comparing as unsigned bytes puts characters above 0x7F after ASCII whether or not char
        // is signed on the platform.
        unsigned char ca = static_cast<unsigned char>(LowerNameChar(a[i]));
        unsigned char cb = static_cast<unsigned char>(LowerNameChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one name is the start of the other, the shorter sorts first: "Bass" comes before "Bass
    // 2".
    return a.size() < b.size() ? -1 : 1;
}

std::string CleanName(std::string_view name)
{
    // Without a NUL, find gives npos and substr keeps the whole name.
    name = name.substr(0, name.find('\0'));
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && IsNameSpace(name[begin]))
        ++begin;
    while (end > begin && IsNameSpace(name[end - 1]))
        --end;
    // Trimming comes before the replacements, so line breaks at the ends vanish while inner ones
    // turn into blanks: " a=b\n" becomes "a-b".
    std::string out(name.substr(begin, end - begin));
    for (char& c : out) {
        // A line break inside a name would split its line of the file and lose what follows.
        if (c == '\r' || c == '\n')
            c = ' ';
        else if (c == '=')
            c = '-';
        else if (c == ';')
            c = ',';
        else if (c == '"')
            c = '\'';
    }
    return out;
}

void SetDiatonicString(IDiatonicString* diatonic) { g_diatonic = diatonic; }
IDiatonicString* GetDiatonicString() { return g_diatonic; }

CNameList::CNameList(std::string_view name, CNameList* basedOn) : m_name(CleanName(name))
{
    SetBasedOn(basedOn);
}

// By now the derived part is already destroyed, so the calls below may use this list only as a
// pointer to compare, not for its texts.
CNameList::~CNameList()
{
    // A default that goes away would leave every instrument pointing at freed memory: fall back
    // to the generated list of that kind first.
    for (int k = 0; k < nlKindCount; ++k) {
        ENameListKind kind = static_cast<ENameListKind>(k);
        if (GetDefaultNames(kind) == this) {
            CNameList* fallback = GetGeneratedDefault(kind);
            // When the generated list itself is being deleted there is nothing to fall back to,
            // and the default becomes null.
            SetDefaultNames(kind, fallback == this ? nullptr : fallback);
        }
    }
    if (CInstrumentArray* instruments = FindInstruments())
        instruments->ReleaseNameList(this);
    // One list can stand in several arrays, and lists of another array may be based on it, so all
    // kinds are visited.
    for (int k = 0; k < nlKindCount; ++k)
        GetNameLists(static_cast<ENameListKind>(k)).ReleaseNameList(this);
}

bool CNameList::HasItem(int) const { return false; }
bool CNameList::HasItems() const { return false; }
bool CNameList::IsDiatonic() const { return false; }
bool CNameList::NextItem(int&, int&, const char*&) const { return false; }

bool CNameList::FindItem(std::string_view text, int& n) const
{
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        // This compares the shown text, so inherited texts count, and "60" finds entry 60 if that
        // entry has no text. The lowest matching number wins.
        if (NameEqualsNoCase(text, GetItemName(i))) {
            n = i;
            return true;
        }
    }
    return false;
}

void CNameList::SetName(std::string_view name) { m_name = CleanName(name); }

void CNameList::SetBasedOn(CNameList* list)
{
    // Only direct self-reference is refused here. Longer loops such as A on B on A can be built,
    // and GetItemName has to cope with them.
    m_basedOn = (list == this || (list && list->IsReadOnly())) ? nullptr : list;
}

void CNameList::DropBasedOn(CNameList* list)
{
    if (m_basedOn == list)
        m_basedOn = nullptr;
}

const char* CNameList::GetItemName(int n) const
{
    if (n == -1)
        return "---";
    const char* text = LookupItem(n);
    if (text && *text)
        return text;
    const CNameList* list = m_basedOn;
    // A loop leading back to this list stops at the test against this; one that bypasses it (this
    // on B, B on C, C on B) stops at the depth limit.
    for (int depth = 0; list && list != this && depth < MaxBasedOnDepth; ++depth) {
        text = list->LookupItem(n);
        if (text && *text)
            return text;
        list = list->m_basedOn;
    }
    // The buffer is per thread and is overwritten by the next number made on that thread, so copy
    // the text to keep it. Sixteen bytes hold even "-2147483648".
    thread_local char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    return number;
}

const char* CNameList::GetPitchName(int n, IDiatonicString::EnharmonicSpelling spelling, int keySig) const
{
    // Convert is not told the buffer size, so any registered object must stay within
    // CPitchStr::TextSize.
    thread_local char text[CPitchStr::TextSize];
    if (g_diatonic)
        g_diatonic->Convert(n, spelling, keySig, text);
    else
        std::snprintf(text, sizeof text, "%d", n);
    return text;
}
