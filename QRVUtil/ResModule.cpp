// String tables of modules and the compiled-in table of the program.
#include "QRVUtil/ResModule.h"

#include <cstring>

// Turned into a string_view without a length in GetResourceModule, so it must be zero-terminated,
// and a zero inside would end the table early.
extern const char g_hdStringTableTsv[];

namespace {
// Largest count <= n that does not end inside a UTF-8 sequence of text.
size_t CharBoundary(const std::string& text, size_t n)
{
    if (n >= text.size())
        return text.size();
    // Looks at the first byte that would be left out; while that is a continuation byte, the cut
    // lies inside a character. For C3 A9 and n = 1, text[1] is A9, so n drops to 0.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Never gives up on bad input: an unknown escape such as \q, or a lone backslash at the end, is
// kept as written and only turns the answer to false.
bool Unescape(std::string_view in, std::string& out)
{
    out.clear();
    bool ok = true;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            ok = ok && in[i] != '\\';
            out += in[i];
            continue;
        }
        switch (in[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            ok = false;
            out += '\\';
            out += in[i];
        }
    }
    return ok;
}
} // namespace

int CResModule::LoadString(int id, char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    // Held until the copy is done, as SetString or RemoveString could otherwise free the text
    // meanwhile.
    std::lock_guard lock(m_mutex);
    auto it = m_texts.find(id);
    if (it == m_texts.end()) {
        buffer[0] = 0;
        return 0;
    }
    size_t n = CharBoundary(it->second, static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

bool CResModule::HasString(int id) const
{
    std::lock_guard lock(m_mutex);
    return m_texts.count(id) != 0;
}

void CResModule::SetString(int id, std::string text)
{
    std::lock_guard lock(m_mutex);
    m_texts[id] = std::move(text);
}

void CResModule::RemoveString(int id)
{
    std::lock_guard lock(m_mutex);
    m_texts.erase(id);
}

void CResModule::AddTable(std::string_view tsv, std::vector<std::string>* problems)
{
    auto complain = [&](int lineNo, const std::string& what) {
        if (problems)
            problems->push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    size_t pos = 0;
    int lineNo = 0;
    // Starts below 0 so that id 0 is accepted as the first one.
    long long lastId = -1;
    std::string text;
    while (pos < tsv.size()) {
        size_t end = tsv.find('\n', pos);
        std::string_view line = tsv.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? tsv.size() : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            complain(lineNo, "no tab between id and text");
            continue;
        }
        std::string_view idText = line.substr(0, tab);
        long long id = 0;
        // Nine digits give at most 999999999, which fits the int that SetString takes.
        bool idOk = !idText.empty() && idText.size() <= 9;
        for (char c : idText)
            idOk = idOk && c >= '0' && c <= '9';
        if (!idOk) {
            complain(lineNo, "bad id \"" + std::string(idText) + "\"");
            continue;
        }
        for (char c : idText)
            id = id * 10 + (c - '0');
        if (id <= lastId)
            complain(lineNo, "id " + std::to_string(id) + " is not above the id before it");
        // Keeps the highest id so far: after 5, 9, 7 it is still 9, so a following 8 is reported
        // too.
        lastId = std::max(lastId, id);
        if (!Unescape(line.substr(tab + 1), text))
            complain(lineNo, "unknown escape in the text of id " + std::to_string(id));
        // Locks per line, so other threads can see a half-loaded table. A repeated id replaces the
        // earlier text.
        SetString(static_cast<int>(id), text);
    }
}

HRESMODULE GetResourceModule()
{
    // Initialisation of a local static runs once even when several threads arrive together, and
    // the later ones wait for the filled table.
    static const CResModule* module = [] {
        auto* m = new CResModule;  // lives as long as the program, like a loaded library
        m->AddTable(g_hdStringTableTsv);
        return m;
    }();
    return module;
}
