// INI parsing and writing with the usual profile-file rules.
#include "platform/profile/ProfileFile.h"

#include <algorithm>

namespace {
// Splits INI text into sections of lines, each line keeping its raw text and ending beside the
// parsed key and value. Lookups use the parsed fields and Format writes only the raw ones, so an
// edit must change both together. Parse puts a section without a header first, for lines ahead of
// the first "[" line, and searches by name pass it over. Sections with the same name stay apart in
// memory: reads and deletions go through all of them, while a new key goes into the first. Parse,
// even of empty text, must run before SetValue, which relies on there being a last section.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s)
{
    // The size test keeps a lone quote from counting as both ends. Only one pair goes, and quotes
    // that do not match stay.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The length 3 is given because the set contains a zero, at which a plain C string would end.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
} // namespace

bool CProfileFile::NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool CProfileFile::IsValidSectionName(std::string_view name)
{
    // Parse trims names, so one with outer blanks would not be found under the same name after the
    // file is read again. An empty name passes.
    return !HasLineBreakOrNul(name) && name.find(']') == std::string_view::npos &&
           Trim(name) == name;
}

bool CProfileFile::IsValidKeyName(std::string_view name)
{
    // A leading "[" would be read back as a section header and a leading ";" as a comment, and a
    // "=" would end the key early.
    return !name.empty() && !HasLineBreakOrNul(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';' && Trim(name) == name;
}

bool CProfileFile::IsValidValue(std::string_view value) { return !HasLineBreakOrNul(value); }

void CProfileFile::Parse(std::string_view text)
{
    m_sections.clear();
    m_sections.emplace_back();  // lines before the first section
    m_bom = text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF";
    if (m_bom)
        text.remove_prefix(3);
    size_t firstNl = text.find('\n');
    // The first line break decides the style for lines added later and for an unterminated line
    // that needs an ending.
    m_newline = (firstNl != std::string_view::npos && firstNl > 0 && text[firstNl - 1] == '\r') ? "\r\n" : "\n";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // Each line keeps its own ending, so lines the program does not change stay byte for byte.
        std::string eol = end == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            eol = "\r" + eol;
        }
        std::string_view t = Trim(line);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            Section s;
            // Text after "]" survives only in the raw header, so "[ Main ] x" is named "Main".
            // Without a "]" the rest of the line is the name.
            s.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            s.header = std::string(line);
            s.headerEol = eol;
            s.hasHeader = true;
            m_sections.push_back(std::move(s));
            continue;
        }
        Line l;
        l.raw = std::string(line);
        l.eol = eol;
        if (!t.empty() && t.front() != ';') {
            // The first "=" divides the line: "a = b = c" has the key "a" and the value "b = c".
            size_t eq = t.find('=');
            l.isEntry = true;
            if (eq == std::string_view::npos) {
                l.key = std::string(t);  // a bare word counts as a key without a value
            } else {
                l.key = std::string(Trim(t.substr(0, eq)));
                l.value = std::string(Trim(t.substr(eq + 1)));
            }
            // A line such as "=5" has no key to find it by, so it is only kept to be written back.
            if (l.key.empty())
                l.isEntry = false;
        }
        m_sections.back().lines.push_back(std::move(l));
    }
}

std::string CProfileFile::Format() const
{
    // Lines of all sections are gathered first, because only the very last line of the file may go
    // without a line break, whichever section it is in.
    std::vector<std::pair<const std::string*, const std::string*>> lines;
    for (const Section& s : m_sections) {
        if (s.hasHeader)
            lines.emplace_back(&s.header, &s.headerEol);
        for (const Line& l : s.lines)
            lines.emplace_back(&l.raw, &l.eol);
    }
    std::string out;
    if (m_bom)
        out = "\xEF\xBB\xBF";
    for (size_t i = 0; i < lines.size(); ++i) {
        out += *lines[i].first;
        const std::string& eol = *lines[i].second;
        if (i + 1 == lines.size() || (!eol.empty() && eol.back() == '\n'))
            out += eol;
        else  // the file's unterminated last line, no longer last
            out += eol.empty() ? m_newline : eol + "\n";
    }
    return out;
}

CProfileFile::Section* CProfileFile::FindSection(std::string_view name)
{
    for (Section& s : m_sections)
        if (s.hasHeader && NamesEqual(s.name, name))
            return &s;
    return nullptr;
}

const CProfileFile::Section* CProfileFile::FindSection(std::string_view name) const
{
    // The cast is sound because the search changes nothing, and the result is const again for the
    // caller.
    return const_cast<CProfileFile*>(this)->FindSection(name);
}

std::vector<std::string> CProfileFile::GetSectionNames() const
{
    std::vector<std::string> names;
    for (const Section& s : m_sections) {
        if (!s.hasHeader)
            continue;
        // The first spelling of a repeated name is the one listed.
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return NamesEqual(n, s.name); });
        if (!seen)
            names.push_back(s.name);
    }
    return names;
}

bool CProfileFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> CProfileFile::GetKeys(std::string_view section) const
{
    std::vector<std::string> keys;
    // A section repeated further down the file adds to the first one.
    for (const Section& s : m_sections) {
        if (!s.hasHeader || !NamesEqual(s.name, section))
            continue;
        for (const Line& l : s.lines) {
            if (!l.isEntry)
                continue;
            bool seen = std::any_of(keys.begin(), keys.end(),
                                    [&](const std::string& k) { return NamesEqual(k, l.key); });
            if (!seen)
                keys.push_back(l.key);
        }
    }
    return keys;
}

// The first match in file order wins, also across repeated sections, and SetValue changes that
// same line. A null value pointer only asks whether the key exists.
bool CProfileFile::GetValue(std::string_view section, std::string_view key, std::string* value) const
{
    for (const Section& s : m_sections) {
        if (!s.hasHeader || !NamesEqual(s.name, section))
            continue;
        for (const Line& l : s.lines) {
            if (l.isEntry && NamesEqual(l.key, key)) {
                // Quotes are removed only here; the stored value and GetSectionLines keep them.
                if (value)
                    *value = std::string(Unquote(l.value));
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> CProfileFile::GetSectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    for (const Section& s : m_sections) {
        if (!s.hasHeader || !NamesEqual(s.name, section))
            continue;
        for (const Line& l : s.lines) {
            if (!l.isEntry)
                continue;
            // The raw text is asked because "word" and "word=" both have an empty value, yet must
            // be listed differently.
            bool bare = Trim(l.raw).find('=') == std::string_view::npos;
            lines.push_back(bare ? l.key : l.key + "=" + l.value);
        }
    }
    return lines;
}

bool CProfileFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // All checks come before the first change, so a false result leaves the object untouched.
    if (!IsValidSectionName(section) || !IsValidKeyName(key) || !IsValidValue(value))
        return false;
    std::string raw = std::string(key) + "=" + std::string(value);
    for (Section& s : m_sections) {
        if (!s.hasHeader || !NamesEqual(s.name, section))
            continue;
        for (Line& l : s.lines) {
            if (l.isEntry && NamesEqual(l.key, key)) {
                // The line is built anew, so blanks around the "=" go: "Key = 1" set to 2 becomes
                // "Key=2".
                l.raw = l.key + "=" + std::string(value);  // the key keeps its spelling
                if (l.eol.empty() || l.eol.back() != '\n')
                    l.eol = m_newline;
                // Trimmed so that it equals what Parse would read back from the raw line.
                l.value = std::string(Trim(value));
                return true;
            }
        }
    }
    Line l;
    l.raw = raw;
    l.eol = m_newline;
    l.key = std::string(key);
    l.value = std::string(Trim(value));
    l.isEntry = true;
    Section* s = FindSection(section);
    if (!s) {
        // A new section is set off from the one before it by a blank line.
        Section& last = m_sections.back();
        // No blank line is added at the very start of a file or where the last line is already
        // blank.
        if (last.hasHeader || !last.lines.empty())
            if (last.lines.empty() || !Trim(last.lines.back().raw).empty())
                last.lines.push_back(Line{{}, m_newline, {}, {}, false});
        Section n;
        n.name = std::string(section);
        n.header = "[" + n.name + "]";
        n.headerEol = m_newline;
        n.hasHeader = true;
        m_sections.push_back(std::move(n));
        // push_back may move the sections, so the reference last must not be used from here on and
        // s is taken afresh.
        s = &m_sections.back();
    }
    // After the section's last entry, before any trailing blank lines.
    auto it = s->lines.end();
    // A comment stops the walk: after "a=1", "; note" and a blank line, the new entry goes between
    // the note and the blank.
    while (it != s->lines.begin() && !std::prev(it)->isEntry && Trim(std::prev(it)->raw).empty())
        --it;
    s->lines.insert(it, std::move(l));
    return true;
}

bool CProfileFile::DeleteKey(std::string_view section, std::string_view key)
{
    bool any = false;
    for (Section& s : m_sections) {
        if (!s.hasHeader || !NamesEqual(s.name, section))
            continue;
        // Every repeat goes, in every section of that name; otherwise a later line would show
        // through as the key's value on the next read.
        auto removed = std::remove_if(s.lines.begin(), s.lines.end(), [&](const Line& l) {
            return l.isEntry && NamesEqual(l.key, key);
        });
        // Must come before the erase, which changes the end that removed is compared with.
        any = any || removed != s.lines.end();
        s.lines.erase(removed, s.lines.end());
    }
    return any;
}

bool CProfileFile::DeleteSection(std::string_view section)
{
    auto removed = std::remove_if(m_sections.begin(), m_sections.end(), [&](const Section& s) {
        // The section without a header never matches, so the list does not become empty here.
        return s.hasHeader && NamesEqual(s.name, section);
    });
    bool any = removed != m_sections.end();
    m_sections.erase(removed, m_sections.end());
    return any;
}
