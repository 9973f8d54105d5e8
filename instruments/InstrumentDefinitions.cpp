// Reader and writer of instrument definition files. A broken line never stops the reading: it is
// skipped and what follows is read as far as it is sound.
#include "instruments/InstrumentDefinitions.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/NameListArray.h"
#include "instruments/RealNameList.h"
#include "platform/sys/File.h"
#include "song/FileText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// Lines of a text held in memory; a line break is "\n" with any carriage returns before it.
class CLineCursor {
public:
    // Keeps pointers into the text and copies nothing: the text must outlive the cursor and each
    // view taken from Line().
    explicit CLineCursor(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Moves to the next line; false at the end of the text.
    bool Next()
    {
        // Tested before the search, so an empty text with null pointers never reaches memchr.
        if (m_p >= m_end) {
            m_have = false;
            return false;
        }
        const char* start = m_p;
        const char* nl = static_cast<const char*>(std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p)));
        const char* stop = nl ? nl : m_end;
        // The next start is fixed before the line is trimmed, so a NUL shortens this line only:
        // "a", NUL, "b\nc" reads as "a" and then "c".
        m_p = nl ? nl + 1 : m_end;
        // A line is a C string: a NUL byte ends it. Stray carriage returns before the end are
        // line-break debris, never text.
        if (const void* nul = std::memchr(start, 0, static_cast<size_t>(stop - start)))
            stop = static_cast<const char*>(nul);
        while (stop > start && stop[-1] == '\r')
            --stop;
        m_line = std::string_view(start, static_cast<size_t>(stop - start));
        m_have = true;
        return true;
    }
    bool Have() const { return m_have; }
    std::string_view Line() const { return m_line; }
    // The dot counts in the first column only; with a space before it the line is ordinary text.
    bool AtSectionLine() const { return m_have && !m_line.empty() && m_line[0] == '.'; }

private:
    const char* m_p;
    const char* m_end;
    std::string_view m_line;
    bool m_have = false;
};

// The first five values double as indexes into kListSections, so both must keep the same order.
enum ESection { secPatch, secNote, secController, secRpn, secNrpn, secInstruments, secOther };

struct SectionInfo {
    const char* name;
    ENameListKind kind;
    int size;
};

// Indexed by ESection when reading and by ENameListKind when exporting, so a row's position must
// equal its kind. An RPN or NRPN number has two 7-bit halves in MIDI, hence 128 * 128 = 16384
// entries.
constexpr SectionInfo kListSections[nlKindCount] = {
    {"Patch Names", nlPatch, 128},
    {"Note Names", nlNote, 128},
    {"Controller Names", nlController, 128},
    {"RPN Names", nlRpn, 16384},
    {"NRPN Names", nlNrpn, 16384},
};
constexpr const char* kInstrumentSection = "Instrument Definitions";

// Folds A to Z only and ignores the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Expects a line for which AtSectionLine is true: substr(1) drops the dot and would throw on an
// empty line. An unknown title gives secOther, whose lines ReadSections passes over.
ESection SectionOf(std::string_view line)
{
    std::string_view name = line.substr(1);
    for (int k = 0; k < nlKindCount; ++k)
        if (EqualsNoCase(name, kListSections[k].name))
            return static_cast<ESection>(k);
    if (EqualsNoCase(name, kInstrumentSection))
        return secInstruments;
    return secOther;
}

// The text between "[" and the first "]"; false when the line is no title line.
bool TitleOf(std::string_view line, std::string_view& title)
{
    if (line.empty() || line[0] != '[')
        return false;
    // The first "]" closes the title and the rest of the line is dropped: "[Piano] old" gives
    // "Piano", and "[]" gives an empty title.
    size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    title = line.substr(1, close - 1);
    return true;
}

bool IsDefSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal number read as atoi reads it, saturated to the int range instead of overflowing.
int ReadInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsDefSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Digits stop being added once v exceeds INT_MAX, so v stays below about 2.2e10 and cannot
        // overflow. "99999999999" stops at 9999999999 and is clamped to 2147483647; the remaining
        // digits are still stepped over.
        if (v <= INT_MAX)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

using NameFilter = std::vector<std::string>;

bool FilterHas(const NameFilter* filter, std::string_view name)
{
    // A null filter lets every name through, while an empty one lets none through. Import relies
    // on the difference for kinds that no chosen instrument uses.
    return !filter || std::find(filter->begin(), filter->end(), name) != filter->end();
}

// Reads the lines of one name-list section up to the next section line. False when memory ran out.
bool ReadNameListSection(CNameListArray& array, CLineCursor& cursor, int size, const NameFilter* filter)
{
    // Names are copied and paired with their lists here, to be looked up once the whole section
    // has been read.
    std::vector<std::pair<CNameList*, std::string>> basedOn;
    CNameList* current = nullptr;
    bool ok = true;
    // ok is tested before Next, so a failure reads no further line. On a normal end the cursor
    // rests on the next section line, which ReadSections then handles without advancing.
    while (ok && cursor.Next() && !cursor.AtSectionLine()) {
        std::string_view line = cursor.Line();
        std::string_view title;
        if (TitleOf(line, title)) {
            // Reset before the filter and lookup, so the entries of a skipped or refused list
            // cannot land in the list before it.
            current = nullptr;
            if (!FilterHas(filter, title))
                continue;
            CNameList* list = nullptr;
            if (array.FindByName(title, list)) {
                // A generated list of that name takes no entries: its lines change nothing.
                if (list->IsReadOnly())
                    continue;
                // An existing list is emptied and refilled in place, which keeps the pointers that
                // instruments hold to it valid.
                list->Clear();
                list->SetBasedOn(nullptr);
                current = list;
            } else {
                CRealNameList* made = new (std::nothrow) CRealNameList(size, title);
                if (!made) {
                    ok = false;
                    break;
                }
                // The array takes the new list only when AddSorted succeeds; otherwise it is
                // deleted and its entries are skipped, as current is still null.
                if (array.AddSorted(made))
                    current = made;
                else
                    delete made;
            }
            continue;
        }
        // Drops entries that stand before the first title or under a skipped one.
        if (!current || line.empty())
            continue;
        // "60=Kick" sets item 60 to "Kick". The text after the first "=" is kept as it stands,
        // further "=" signs included.
        if (line[0] >= '0' && line[0] <= '9') {
            size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                continue;
            if (!current->SetItem(ReadInt(line.substr(0, eq)), line.substr(eq + 1)))
                ok = false;
        } else if (StartsWithNoCase(line, "BasedOn")) {
            size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                continue;
            // The first BasedOn line of a list counts; later ones for the same list are ignored.
            bool seen = std::any_of(basedOn.begin(), basedOn.end(), [&](const auto& p) { return p.first == current; });
            if (!seen)
                basedOn.emplace_back(current, std::string(line.substr(eq + 1)));
        }
    }
    // BasedOn may name a list defined later in the section, so it is resolved at the end.
    for (auto& [list, name] : basedOn) {
        CNameList* target = nullptr;
        // A base that is missing, read-only or the list itself leaves the list without one. This
        // loop also runs after a failure, for the lines read so far.
        if (array.FindByName(name, target) && target != list && !target->IsReadOnly())
            list->SetBasedOn(target);
        else
            list->SetBasedOn(nullptr);
    }
    return ok;
}

enum EKey { keyNone, keyPatch, keyKey, keyDrum, keyBankSel, keyNotesAsCtrl, keyControl, keyRpn, keyNrpn };

// value is a view into the parsed line and is valid only as long as that line's text. key stays
// keyNone until the whole line has proved sound, so callers can ignore a half-filled bank or
// patch.
struct KeyLine {
    EKey key = keyNone;
    int bank = 0;
    int patch = 0;
    std::string_view value;
};

// One bracketed number up to ",", "=" or "]": "*" means any (-1). terminator is the character
// that ended it, or 0 at the line end.
int ReadBracketNumber(std::string_view& rest, char& terminator)
{
    size_t stop = rest.find_first_of(",=]");
    std::string_view token = rest.substr(0, stop);
    terminator = stop == std::string_view::npos ? 0 : rest[stop];
    // Moves rest past the terminator, so the next call starts at the next number. From "0,*]=Kit"
    // the first call returns 0 with "," and leaves "*]=Kit"; the second returns -1 with "]" and
    // leaves "=Kit".
    rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop + 1);
    if (!token.empty() && token[0] == '*')
        return -1;
    return ReadInt(token);
}

KeyLine ParseKeyLine(std::string_view line)
{
    KeyLine out;
    size_t i = 0;
    while (i < line.size() && IsDefSpace(line[i]))
        ++i;
    line = line.substr(i);
    // The line may come straight from a caller of ParseInstrumentKey, not from the cursor, so a
    // line break can still be in it.
    size_t cut = line.find_first_of("\r\n");
    if (cut != std::string_view::npos)
        line = line.substr(0, cut);
    // Whichever of "[" and "=" comes first ends the key word, so a bracket inside a value does no
    // harm: "Control=My [x]" has the key "Control" and the value "My [x]".
    size_t delim = line.find_first_of("[=");
    if (delim == std::string_view::npos)
        return out;
    std::string_view key = line.substr(0, delim);
    std::string_view rest = line.substr(delim + 1);
    bool bracket = line[delim] == '[';

    if (EqualsNoCase(key, "Patch")) {
        if (!bracket)
            return out;
        char t = 0;
        out.bank = ReadBracketNumber(rest, t);
        if (t != ']' || rest.empty() || rest[0] != '=')
            return out;
        out.value = rest.substr(1);
        out.key = keyPatch;
    } else if (EqualsNoCase(key, "Key") || EqualsNoCase(key, "Drum")) {
        if (!bracket)
            return out;
        char t = 0;
        out.bank = ReadBracketNumber(rest, t);
        // Key and Drum need two numbers: "Key[0]=Kit" ends its first number at "]" and is dropped,
        // while "Key[0,*]=Kit" gives bank 0, patch -1 and value "Kit".
        if (t != ',')
            return out;
        out.patch = ReadBracketNumber(rest, t);
        if (t != ']' || rest.empty() || rest[0] != '=')
            return out;
        out.value = rest.substr(1);
        out.key = EqualsNoCase(key, "Key") ? keyKey : keyDrum;
    } else {
        out.value = rest;
        if (EqualsNoCase(key, "BankSelMethod"))
            out.key = keyBankSel;
        else if (EqualsNoCase(key, "UsesNotesAsControllers"))
            out.key = keyNotesAsCtrl;
        else if (EqualsNoCase(key, "Control"))
            out.key = keyControl;
        else if (EqualsNoCase(key, "RPN"))
            out.key = keyRpn;
        else if (EqualsNoCase(key, "NRPN"))
            out.key = keyNrpn;
    }
    return out;
}

CNameList* FindList(ENameListKind kind, std::string_view name)
{
    // Null when no list has that name; callers then leave the instrument's setting as it was.
    CNameList* list = nullptr;
    return GetNameLists(kind).FindByName(name, list) ? list : nullptr;
}

// Reads the lines of one instrument section. False when an instrument could not be made.
bool ReadInstrumentSection(CLineCursor& cursor, const NameFilter* filter)
{
    CInstrument* current = nullptr;
    while (cursor.Next() && !cursor.AtSectionLine()) {
        std::string_view line = cursor.Line();
        std::string_view title;
        if (TitleOf(line, title)) {
            current = nullptr;
            if (!FilterHas(filter, title))
                continue;
            CInstrumentArray& instruments = GetInstruments();
            CInstrument* existing = nullptr;
            if (instruments.FindByName(title, existing)) {
                // The default instrument is never replaced from a file. current stays null, so the
                // lines under its title are ignored too.
                if (existing == GetDefaultInstrument())
                    continue;
                // The old instrument must go first, since Add refuses a second one of the same
                // name. Remove only takes the pointer out, so the object is deleted here.
                instruments.Remove(existing);
                delete existing;
            }
            CInstrument* made = new (std::nothrow) CInstrument(title);
            if (!made)
                return false;
            if (instruments.Add(made))
                current = made;
            else
                delete made;
            continue;
        }
        // Skips lines that belong to no accepted instrument, blank lines and ";" comments.
        if (current && !line.empty() && line[0] != ';' && line[0] != '\r')
            ParseInstrumentKey(line, current);
    }
    return true;
}

// Unchanged, these options read everything: null filters let all names through, and the standard
// lists become the defaults.
struct ReadOptions {
    const NameFilter* listFilters[nlKindCount] = {};
    const NameFilter* instrumentFilter = nullptr;
    bool setDefaults = true;
};

void ReadSections(std::string_view text, const ReadOptions& options)
{
    CLineCursor cursor(text);
    // Loads the first line; from here on the loop looks at the current line before it moves. The
    // section readers stop on a section line, so advancing after them would lose that section.
    cursor.Next();
    while (cursor.Have()) {
        if (!cursor.AtSectionLine()) {
            cursor.Next();
            continue;
        }
        ESection section = SectionOf(cursor.Line());
        if (section == secInstruments) {
            if (!ReadInstrumentSection(cursor, options.instrumentFilter))
                return;
        } else if (section != secOther) {
            const SectionInfo& info = kListSections[section];
            CNameListArray& array = GetNameLists(info.kind);
            bool ok = ReadNameListSection(array, cursor, info.size, options.listFilters[info.kind]);
            // Done right after the section, even a failed one, so instrument sections further down
            // already see the new defaults. A kind without a standard name, or whose standard list
            // is absent, keeps its default.
            if (options.setDefaults) {
                const char* standard = info.kind == nlPatch ? "General MIDI"
                                       : (info.kind == nlController || info.kind == nlRpn) ? "Standard"
                                                                                           : nullptr;
                if (standard)
                    if (CNameList* list = FindList(info.kind, standard))
                        SetDefaultNames(info.kind, list);
            }
            if (!ok)
                return;
        } else {
            // Steps over the title of an unknown section; the first branch of the loop then drops
            // its lines up to the next section.
            cursor.Next();
        }
    }
}

// Files of earlier programs are in Windows-1252; memory and our own files hold UTF-8.
bool ReadText(const std::string& path, std::string& text)
{
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data))
        return false;
    text = FileTextToUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return true;
}

// Counterpart of ReadBracketNumber: -1 is written as "*", which reads back as -1.
void AppendBankOrPatch(std::string& out, int v)
{
    if (v == -1)
        out += '*';
    else
        out += std::to_string(v);
}

bool SaveText(const std::string& path, const std::string& text)
{
    return WriteWholeFileSafely(path, text.data(), text.size());
}

} // namespace

void ParseInstrumentKey(std::string_view line, CInstrument* instrument)
{
    KeyLine k = ParseKeyLine(line);
    switch (k.key) {
    case keyPatch:
        // The name is looked up at once, so the list must already be in its array when this line
        // is read. That is why the writers put the list sections before the instruments.
        if (CNameList* list = FindList(nlPatch, k.value))
            instrument->SetPatchNames(k.bank, list);
        break;
    case keyKey:
        if (CNameList* list = FindList(nlNote, k.value))
            instrument->SetNoteNames(k.bank, k.patch, list);
        break;
    case keyDrum: {
        // The first character decides: "1", "T" or "Y" in either case sets the flag, and anything
        // else, an empty value included, clears it.
        char c = k.value.empty() ? 0 : k.value[0];
        instrument->SetDrumPatch(k.bank, k.patch, c == '1' || c == 'T' || c == 't' || c == 'Y' || c == 'y');
        break;
    }
    case keyBankSel: {
        int method = ReadInt(k.value);
        // A number outside 0 to 3 leaves the method as it was, but a value without digits reads as
        // 0 and is applied.
        if (method >= 0 && method <= 3)
            instrument->SetBankSelMethod(method);
        break;
    }
    case keyNotesAsCtrl: instrument->SetUsesNotesAsControllers(ReadInt(k.value) != 0); break;
    case keyControl:
        if (CNameList* list = FindList(nlController, k.value))
            instrument->SetControllerNames(list);
        break;
    case keyRpn:
        if (CNameList* list = FindList(nlRpn, k.value))
            instrument->SetRpnNames(list);
        break;
    case keyNrpn:
        if (CNameList* list = FindList(nlNrpn, k.value))
            instrument->SetNrpnNames(list);
        break;
    case keyNone: break;
    }
}

bool ReadInstrumentDefinitions(const std::string& path)
{
    std::string text;
    if (!ReadText(path, text))
        return false;
    ReadSections(text, ReadOptions{});
    return true;
}

void ReadInstrumentDefinitionsText(std::string_view text)
{
    // A temporary returned by the conversion lives until this full expression ends, so the
    // cursor's pointers stay valid for the whole of ReadSections.
    ReadSections(FileTextToUtf8(text), ReadOptions{});
}

bool ListFileInstruments(const std::string& path, std::vector<std::string>& names)
{
    std::string text;
    if (!ReadText(path, text))
        return false;
    CLineCursor cursor(text);
    bool inInstruments = false;
    while (cursor.Next()) {
        if (cursor.AtSectionLine()) {
            // Each section line sets the flag anew, so instrument titles are gathered from several
            // such sections and list titles are left out.
            inInstruments = SectionOf(cursor.Line()) == secInstruments;
            continue;
        }
        std::string_view title;
        // Titles are appended to what names already holds, and a title that occurs twice is listed
        // twice.
        if (inInstruments && TitleOf(cursor.Line(), title))
            names.emplace_back(title);
    }
    return true;
}

bool ImportInstrumentDefinitions(const std::string& path, const std::vector<std::string>& names)
{
    std::string text;
    if (!ReadText(path, text))
        return false;
    // One set per kind, in the order of kListSections. "General MIDI" and "Standard" are read even
    // when no chosen instrument names them; an empty set means no list of that kind is read.
    NameFilter sets[nlKindCount] = {{"General MIDI"}, {}, {"Standard"}, {}, {}};
    auto addName = [&](ENameListKind kind, std::string_view name) {
        if (std::find(sets[kind].begin(), sets[kind].end(), name) == sets[kind].end())
            sets[kind].emplace_back(name);
    };

    // First pass: the lists that the chosen instruments name.
    CLineCursor cursor(text);
    // A separate pass is needed because the list sections usually precede the instruments that
    // name them, so the filters must be complete before any list is read.
    bool inInstruments = false;
    bool chosen = false;
    while (cursor.Next()) {
        if (cursor.AtSectionLine()) {
            inInstruments = SectionOf(cursor.Line()) == secInstruments;
            chosen = false;
            continue;
        }
        if (!inInstruments)
            continue;
        std::string_view title;
        if (TitleOf(cursor.Line(), title)) {
            chosen = FilterHas(&names, title);
            continue;
        }
        if (!chosen)
            continue;
        KeyLine k = ParseKeyLine(cursor.Line());
        switch (k.key) {
        case keyPatch: addName(nlPatch, k.value); break;
        case keyKey: addName(nlNote, k.value); break;
        case keyControl: addName(nlController, k.value); break;
        case keyRpn: addName(nlRpn, k.value); break;
        case keyNrpn: addName(nlNrpn, k.value); break;
        // Drum, bank-select and notes-as-controllers lines name no list.
        default: break;
        }
    }

    // Second pass: only those lists and instruments; the defaults stay as they are.
    ReadOptions options;
    // The options point to the local sets and the caller's names; both outlive the ReadSections
    // call that uses them.
    for (int k = 0; k < nlKindCount; ++k)
        options.listFilters[k] = &sets[k];
    options.instrumentFilter = &names;
    options.setDefaults = false;
    ReadSections(text, options);
    return true;
}

void WriteSectionHeader(std::string& out, std::string_view section)
{
    out += "\n; ";
    // The ruler starts with ";", so the readers ignore it; the dot before the section name is what
    // they recognise.
    out.append(70, '-');
    out += "\n\n.";
    out += section;
    out += "\n\n";
}

void WriteNameList(const CNameList* list, std::string& out)
{
    // Tested here as well as in WriteNameListArray, because export calls this function directly.
    if (list->IsReadOnly())
        return;
    out += "\n[";
    out += list->GetName();
    out += "]\n";
    if (CNameList* basedOn = list->GetBasedOn()) {
        out += "BasedOn=";
        out += basedOn->GetName();
        out += '\n';
    }
    int count = list->GetCount();
    // NextItem starts from -1 and keeps its place in pos, so pos must not be changed between
    // calls.
    int pos = -1;
    int n = 0;
    const char* text = nullptr;
    while (list->NextItem(pos, n, text)) {
        // Entries outside 0 to count - 1 are not written.
        if (n < 0 || n >= count)
            continue;
        out += std::to_string(n);
        out += '=';
        out += text;
        out += '\n';
    }
}

void WriteInstrument(const CInstrument* instrument, std::string& out)
{
    out += "\n[";
    out += instrument->GetName();
    out += "]\n";
    if (instrument->GetBankSelMethod() != 0)
        out += "BankSelMethod=" + std::to_string(instrument->GetBankSelMethod()) + "\n";
    if (instrument->GetUsesNotesAsControllers())
        out += "UsesNotesAsControllers=1\n";
    // Compares pointers, not names or contents: a list that is the current default gets no line.
    // The RPN and NRPN lines follow the same rule.
    if (instrument->GetControllerNames() != GetDefaultControllerNames())
        out += "Control=" + instrument->GetControllerNames()->GetName() + "\n";
    if (instrument->GetRpnNames() != GetDefaultRpnNames())
        out += "RPN=" + instrument->GetRpnNames()->GetName() + "\n";
    if (instrument->GetNrpnNames() != GetDefaultNrpnNames())
        out += "NRPN=" + instrument->GetNrpnNames()->GetName() + "\n";
    const CDict<int, CNameList*>& patches = instrument->GetBankPatchLists();
    for (int i = 0; i < patches.GetCount(); ++i) {
        out += "Patch[";
        // Each key packs bank and patch into one int, which KeyBank and KeyPatch take apart. Bank
        // -1 comes out as "Patch[*]=" and bank 0 with any patch as "Key[0,*]=".
        AppendBankOrPatch(out, CInstrument::KeyBank(patches.GetKeyAt(i)));
        out += "]=";
        out += patches.GetValueAt(i)->GetName();
        out += '\n';
    }
    const CDict<int, CNameList*>& notes = instrument->GetNoteNameLists();
    for (int i = 0; i < notes.GetCount(); ++i) {
        out += "Key[";
        AppendBankOrPatch(out, CInstrument::KeyBank(notes.GetKeyAt(i)));
        out += ',';
        AppendBankOrPatch(out, CInstrument::KeyPatch(notes.GetKeyAt(i)));
        out += "]=";
        out += notes.GetValueAt(i)->GetName();
        out += '\n';
    }
    const CDict<int, int>& drums = instrument->GetDrumFlags();
    for (int i = 0; i < drums.GetCount(); ++i) {
        // A flag stored as 0 gets no line.
        if (!drums.GetValueAt(i))
            continue;
        out += "Drum[";
        AppendBankOrPatch(out, CInstrument::KeyBank(drums.GetKeyAt(i)));
        out += ',';
        AppendBankOrPatch(out, CInstrument::KeyPatch(drums.GetKeyAt(i)));
        out += "]=1\n";
    }
}

void WriteNameListArray(const CNameListArray& lists, std::string& out)
{
    for (int i = 0; i < lists.GetCount(); ++i) {
        const CNameList* list = lists.GetAt(i);
        // Transient lists are left out here but not in WriteNameList, so exporting an instrument
        // still writes a transient list that it uses.
        if (!list->IsTransient() && !list->IsReadOnly())
            WriteNameList(list, out);
    }
}

void WriteInstrumentsSection(std::string& out)
{
    const CInstrumentArray& instruments = GetInstruments();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        const CInstrument* instrument = instruments.GetAt(i);
        // The reader would skip a "<default>" entry anyway, so none is written.
        if (!instrument->IsTransient() && instrument != GetDefaultInstrument())
            WriteInstrument(instrument, out);
    }
}

std::string FormatInstrumentDefinitions()
{
    std::string out;
    // Lists come first so that the names in the instrument lines can be found on reading. A
    // section without entries still gets its header.
    for (int k = 0; k < nlKindCount; ++k) {
        WriteSectionHeader(out, kListSections[k].name);
        WriteNameListArray(GetNameLists(kListSections[k].kind), out);
    }
    WriteSectionHeader(out, kInstrumentSection);
    WriteInstrumentsSection(out);
    return out;
}

bool WriteInstrumentDefinitions(const std::string& path)
{
    return SaveText(path, FormatInstrumentDefinitions());
}

bool ExportInstrumentDefinition(const std::string& path, std::string_view instrumentName)
{
    CInstrument* instrument = nullptr;
    if (!GetInstruments().FindByName(instrumentName, instrument))
        return false;
    std::string out;
    // Several banks may share one list, so written remembers those already put out. The default
    // list is skipped, though WriteInstrument still writes the lines that name it.
    auto writeDistinct = [&](const CDict<int, CNameList*>& dict, CNameList* skip) {
        std::vector<const CNameList*> written;
        for (int i = 0; i < dict.GetCount(); ++i) {
            const CNameList* list = dict.GetValueAt(i);
            if (list == skip || std::find(written.begin(), written.end(), list) != written.end())
                continue;
            written.push_back(list);
            WriteNameList(list, out);
        }
    };
    WriteSectionHeader(out, kListSections[nlPatch].name);
    writeDistinct(instrument->GetBankPatchLists(), GetDefaultPatchNames());
    WriteSectionHeader(out, kListSections[nlNote].name);
    writeDistinct(instrument->GetNoteNameLists(), GetDefaultNoteNames());
    const std::pair<ENameListKind, CNameList*> singles[] = {
        {nlController, instrument->GetControllerNames()},
        {nlRpn, instrument->GetRpnNames()},
        {nlNrpn, instrument->GetNrpnNames()},
    };
    for (const auto& [kind, list] : singles) {
        // Unlike the patch and note sections, which get their headers regardless, these appear
        // only when the list differs from the default.
        if (list == GetDefaultNames(kind))
            continue;
        WriteSectionHeader(out, kListSections[kind].name);
        WriteNameList(list, out);
    }
    WriteSectionHeader(out, kInstrumentSection);
    WriteInstrument(instrument, out);
    return SaveText(path, out);
}
