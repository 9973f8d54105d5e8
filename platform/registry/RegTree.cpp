// The settings tree and its text form:
//   HEARTHDESK-SETTINGS 1
//   [Software\Maker\Product]         key path, components joined by "\"
//   class=<text>                     optional class string of the key
//   sz <name>=<text>                 text value (stored with its terminator)
//   dword <name>=<decimal>           32-bit number
//   hex <name>=<hex bytes>           binary block
//   type<N> <name>=<hex bytes>       anything else, byte for byte
// Names and texts are percent-encoded where a byte would break the line structure.
#include "platform/registry/RegTree.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Keeps a tree of named keys with typed values and converts it to and from line-based text. Parse
// empties the tree, then a "[path]" line finds or creates a node, and the value lines after it go
// into that node until the next "[" line. Format walks the tree depth first and encodes names so
// that Parse can split the lines again. Subkeys stay sorted by CompareNames, which the binary
// searches in FindSubkey and AddSubkey depend on. Nodes are held by shared pointers, so a removed
// one can outlive its place in the tree and carries a deleted flag.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool NeedsEscape(unsigned char c, bool inName)
{
    if (c < 0x20 || c == 0x7F || c == '%')
        return true;
    // In names these characters would end the name, split the path or look like the brackets of a
    // key line. Texts run to the end of the line and need no such care.
    return inName && (c == '=' || c == '\\' || c == '[' || c == ']');
}

// Appends to out without clearing it. As a name, " a=b" becomes "%20a%3Db".
void Encode(std::string& out, std::string_view s, bool inName)
{
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A leading or trailing blank would be lost by anyone who tidies the file by hand.
        bool edgeBlank = c == ' ' && (i == 0 || i + 1 == s.size());
        if (NeedsEscape(c, inName) || edgeBlank) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Decode(std::string_view s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two digits must follow the "%", so "%4" at the end of the text fails. After a failure
        // out holds only the part decoded so far.
        if (i + 2 >= s.size())
            return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool DecodeHex(std::string_view s, std::vector<uint8_t>& out)
{
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        // Blanks and commas may stand between bytes but not inside one: "0a,FF" gives two bytes,
        // "0 a" fails.
        if (s[i] == ' ' || s[i] == ',') {
            ++i;
            continue;
        }
        if (i + 1 >= s.size())
            return false;
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

void EncodeHex(std::string& out, const std::vector<uint8_t>& data)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ' ';
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
}

// True for exactly one zero, at the very end. The "sz" form drops that zero and Parse adds it
// back, so other data has to take the "type" form to come back byte for byte.
bool IsPlainText(const std::vector<uint8_t>& data)
{
    if (data.empty() || data.back() != 0)
        return false;
    return std::find(data.begin(), data.end() - 1, uint8_t(0)) == data.end() - 1;
}

bool ParseU32(std::string_view s, uint32_t& v)
{
    // Ten digits are enough for 4294967295 and keep the 64-bit sum from overflowing. "4294967296"
    // passes here and is refused by the range test below.
    if (s.empty() || s.size() > 10)
        return false;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + uint64_t(c - '0');
    }
    if (n > 0xFFFFFFFFull)
        return false;
    v = static_cast<uint32_t>(n);
    return true;
}

void FormatNode(std::string& out, const CRegTree::Node& node, const std::string& path)
{
    // Only the root has no parent within the tree, and it gets no line of its own. A key without
    // values still gets its line, so it is there again after Parse.
    if (node.parent) {
        out += '[';
        out += path;
        out += "]\n";
        if (!node.keyClass.empty()) {
            out += "class=";
            Encode(out, node.keyClass, false);
            out += '\n';
        }
        for (const CRegTree::Value& v : node.values) {
            std::string name;
            Encode(name, v.name, true);
            // The short forms need data that fits the type. A REG_DWORD that is not four bytes
            // long, for example, falls through to the "type" form.
            if (v.type == REG_SZ && IsPlainText(v.data)) {
                out += "sz " + name + "=";
                Encode(out, std::string_view(reinterpret_cast<const char*>(v.data.data()),
                                             v.data.size() - 1), false);
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                // The lowest byte comes first on every platform: 01 02 00 00 is written as 513.
                uint32_t n = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 |
                             uint32_t(v.data[2]) << 16 | uint32_t(v.data[3]) << 24;
                out += "dword " + name + "=" + std::to_string(n);
            } else if (v.type == REG_BINARY) {
                out += "hex " + name + "=";
                EncodeHex(out, v.data);
            } else {
                out += "type" + std::to_string(v.type) + " " + name + "=";
                EncodeHex(out, v.data);
            }
            out += '\n';
        }
    }
    for (const auto& sub : node.subkeys) {
        std::string subPath = path;
        if (node.parent)
            subPath += '\\';
        // Each component is encoded by itself while the separator is added plain, so a "\" inside
        // a name becomes "%5C" and does not split the path.
        Encode(subPath, sub->name, true);
        FormatNode(out, *sub, subPath);
    }
}

// Splits a key path at "\" and decodes each component; false when any is empty or bad.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts)
{
    parts.clear();
    size_t start = 0;
    while (true) {
        // The path is split before decoding, so "A\B%5CC" gives "A" and "B\C".
        size_t end = path.find('\\', start);
        std::string_view comp = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string name;
        // Empty components are refused, which rules out an empty path and a leading, doubled or
        // trailing "\".
        if (comp.empty() || !Decode(comp, name) || name.empty())
            return false;
        parts.push_back(std::move(name));
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}
} // namespace

bool CRegTree::NamesEqual(std::string_view a, std::string_view b)
{
    return CompareNames(a, b) == 0;
}

int CRegTree::CompareNames(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so that the order does not depend on whether char is signed
        // on the platform.
        unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal beginning the shorter name comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

CRegTree::Value* CRegTree::Node::FindValue(std::string_view valueName)
{
    for (Value& v : values)
        if (NamesEqual(v.name, valueName))
            return &v;
    return nullptr;
}

std::shared_ptr<CRegTree::Node> CRegTree::Node::FindSubkey(std::string_view keyName) const
{
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), keyName,
                               [](const std::shared_ptr<Node>& n, std::string_view k) {
                                   return CompareNames(n->name, k) < 0;
                               });
    // lower_bound gives the first name that is not less than keyName, which may be a different
    // one.
    if (it != subkeys.end() && NamesEqual((*it)->name, keyName))
        return *it;
    return nullptr;
}

std::shared_ptr<CRegTree::Node> CRegTree::Node::AddSubkey(std::string_view keyName,
                                                          std::string_view cls, bool* created)
{
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), keyName,
                               [](const std::shared_ptr<Node>& n, std::string_view k) {
                                   return CompareNames(n->name, k) < 0;
                               });
    // An existing key is returned unchanged and cls is ignored.
    if (it != subkeys.end() && NamesEqual((*it)->name, keyName)) {
        if (created)
            *created = false;
        return *it;
    }
    auto node = std::make_shared<Node>();
    node->name = std::string(keyName);
    node->keyClass = std::string(cls);
    node->parent = this;
    // Inserting at the place the search found keeps the subkeys sorted.
    subkeys.insert(it, node);
    if (created)
        *created = true;
    return node;
}

bool CRegTree::Node::RemoveSubkey(std::string_view keyName)
{
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        if (NamesEqual((*it)->name, keyName)) {
            (*it)->MarkDeleted();
            // The node is marked before this, as the erase may drop the last reference to it.
            subkeys.erase(it);
            return true;
        }
    }
    return false;
}

bool CRegTree::Node::RemoveValue(std::string_view valueName)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (NamesEqual(it->name, valueName)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// Flags the whole branch, so that a holder of a node deep inside it can tell too. parent is a
// plain pointer and is cleared because the node above may be freed first.
void CRegTree::Node::MarkDeleted()
{
    deleted = true;
    parent = nullptr;
    for (auto& sub : subkeys)
        sub->MarkDeleted();
}

CRegTree::CRegTree() : m_root(std::make_shared<Node>()) {}

void CRegTree::Clear()
{
    // Marks the old nodes for those who still hold them; the tree then continues with a fresh
    // root.
    m_root->MarkDeleted();
    m_root = std::make_shared<Node>();
}

// A line that cannot be read is skipped and sets the damaged flag, while the rest is still loaded.
// Empty text gives an empty tree and no damage.
void CRegTree::Parse(std::string_view text, bool* damaged)
{
    Clear();
    bool bad = false;
    Node* current = nullptr;  // null: no sound key line yet, values are skipped
    size_t pos = 0;
    bool first = true;
    std::vector<std::string> parts;
    std::string name, decoded;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            if (line == kSignature)
                continue;
            bad = true;  // a file without our signature is read as far as its lines make sense
        }
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Reset before the path is checked, so that values below a broken key line are skipped
            // instead of landing in the previous key.
            current = nullptr;
            // A line of just "[" fails the first test, so the length size - 2 is not computed for
            // it.
            if (line.back() != ']' || !SplitKeyPath(line.substr(1, line.size() - 2), parts)) {
                bad = true;
                continue;
            }
            Node* node = m_root.get();
            // Missing keys along the path are created, and a path that appears twice leads to the
            // same node.
            for (const std::string& p : parts)
                node = node->AddSubkey(p, {}, nullptr).get();
            current = node;
            continue;
        }
        if (!current) {
            bad = true;
            continue;
        }
        // Tested before the general form, which needs a blank ahead of the "=" and would reject
        // this line.
        if (line.substr(0, 6) == "class=") {
            if (Decode(line.substr(6), decoded))
                current->keyClass = decoded;
            else
                bad = true;
            continue;
        }
        // The first blank ends the kind and the first "=" ends the name. "sz My Name=a=b" has sp 2
        // and eq 10, which gives the name "My Name" and the text "a=b".
        size_t sp = line.find(' ');
        size_t eq = line.find('=');
        if (sp == std::string_view::npos || eq == std::string_view::npos || eq < sp ||
            !Decode(line.substr(sp + 1, eq - sp - 1), name)) {
            bad = true;
            continue;
        }
        std::string_view kind = line.substr(0, sp);
        std::string_view body = line.substr(eq + 1);
        Value v;
        v.name = name;
        bool ok = true;
        if (kind == "sz") {
            // An encoded zero inside the text is refused, since "sz" stands for a text with its
            // only zero at the end.
            ok = Decode(body, decoded) && decoded.find('\0') == std::string::npos;
            if (ok) {
                v.type = REG_SZ;
                v.data.assign(decoded.begin(), decoded.end());
                v.data.push_back(0);
            }
        } else if (kind == "dword") {
            uint32_t n = 0;
            ok = ParseU32(body, n);
            v.type = REG_DWORD;
            // Lowest byte first, matching FormatNode: 513 becomes 01 02 00 00.
            v.data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        } else if (kind == "hex") {
            v.type = REG_BINARY;
            ok = DecodeHex(body, v.data);
        } else if (kind.substr(0, 4) == "type") {
            ok = ParseU32(kind.substr(4), v.type) && DecodeHex(body, v.data);
        } else {
            ok = false;
        }
        if (!ok) {
            bad = true;
            continue;
        }
        // For a repeated name the last line wins, but the value keeps its first position.
        if (Value* existing = current->FindValue(v.name))
            *existing = std::move(v);
        else
            current->values.push_back(std::move(v));
    }
    if (damaged)
        *damaged = bad;
}

std::string CRegTree::Format() const
{
    std::string out = kSignature;
    out += '\n';
    FormatNode(out, *m_root, std::string());
    return out;
}
