// instdef: a command-line look into instrument definition files and pitch names, for tests and
// checks from outside the program.
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "instruments/PitchStr.h"
#include "tools/ToolArgs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs one command per call on instrument definitions, pitch names or key signatures. main sets up
// the instrument tables and pitch texts, picks the command by its name and argument count, and
// tears both down again after it returns. Commands that read a definition file load it into shared
// lists, which the name lookup and the writer then use. Results go to standard output and
// complaints to standard error; the exit code is 0 for success, 1 for a failed command and 2 for
// wrong usage.
const char kUsage[] =
    "usage: instdef list FILE                      instruments of a definition file, one a line\n"
    "       instdef names FILE KIND LIST [--all]   the named entries of a list (KIND: patch, note,\n"
    "                                              controller, rpn, nrpn); --all prints every entry\n"
    "       instdef write IN OUT                   read IN and write it back to OUT\n"
    "       instdef pitch N [options]              the name of pitch N (0..139)\n"
    "       instdef parse TEXT [options]           the pitch of a name, and its spelling\n"
    "       instdef keysig K                       the name of key signature K (-7..7)\n"
    "options: --key K  --spelling 0..3  --base-octave B  --any-octave\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

struct PitchOptions {
    int key = 0;
    int spelling = 0;
    int baseOctave = 0;
    bool anyOctave = false;
};

// Reads options from argv[first] on; those with a value take two arguments, so "--key -3" sets key
// to -3. An unknown option, a missing value or a bad number gives false, and a repeated option
// overwrites the earlier one.
bool ParsePitchOptions(int argc, char** argv, int first, PitchOptions& o)
{
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--any-octave") {
            o.anyOctave = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        int* target = a == "--key" ? &o.key : a == "--spelling" ? &o.spelling : a == "--base-octave" ? &o.baseOctave : nullptr;
        if (!target || !ParseInt(argv[++i], *target))
            return false;
    }
    // Pitch casts spelling straight to an enum, so its range must be held here.
    return o.key >= -7 && o.key <= 7 && o.spelling >= 0 && o.spelling <= 3;
}

bool KindOf(const std::string& text, ENameListKind& kind)
{
    // The position of a name is cast to ENameListKind, so the order must match the enum. A kind
    // added there needs its name here, or the comparison meets a null pointer.
    const char* names[nlKindCount] = {"patch", "note", "controller", "rpn", "nrpn"};
    for (int k = 0; k < nlKindCount; ++k)
        if (text == names[k]) {
            kind = static_cast<ENameListKind>(k);
            return true;
        }
    return false;
}

bool ReadOrComplain(const char* path)
{
    if (ReadInstrumentDefinitions(path))
        return true;
    std::fprintf(stderr, "instdef: cannot read %s\n", path);
    return false;
}

int List(const char* path)
{
    std::vector<std::string> names;
    if (!ListFileInstruments(path, names)) {
        std::fprintf(stderr, "instdef: cannot read %s\n", path);
        return 1;
    }
    for (const std::string& name : names)
        std::printf("%s\n", name.c_str());
    return 0;
}

int Names(const char* path, const char* kindText, const char* listName, bool all)
{
    ENameListKind kind;
    // The kind is checked before the file is read, so a wrong kind gives exit code 2 even if the
    // file is unreadable.
    if (!KindOf(kindText, kind))
        return Usage();
    if (!ReadOrComplain(path))
        return 1;
    CNameList* list = nullptr;
    if (!GetNameLists(kind).FindByName(listName, list)) {
        std::fprintf(stderr, "instdef: no %s list named %s\n", kindText, listName);
        return 1;
    }
    for (int n = 0; n < list->GetCount(); ++n) {
        std::string text = list->GetItemName(n);
        // Entries whose text is just their own number count as unnamed: item 7 reading "7" is
        // printed only with --all.
        if (all || text != std::to_string(n))
            std::printf("%d=%s\n", n, text.c_str());
    }
    return 0;
}

int Write(const char* in, const char* out)
{
    // IN is read completely first, so a failed read leaves OUT untouched.
    if (!ReadOrComplain(in))
        return 1;
    if (!WriteInstrumentDefinitions(out)) {
        std::fprintf(stderr, "instdef: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Pitch(const char* pitchText, const PitchOptions& o)
{
    int pitch = 0;
    if (!ParseInt(pitchText, pitch))
        return Usage();
    CPitchStr ps;
    ps.SetBaseOctave(o.baseOctave);
    char text[CPitchStr::TextSize];
    int ok = ps.PitchToString(pitch, o.key, text, static_cast<IDiatonicString::EnharmonicSpelling>(o.spelling));
    // The text is printed even when the conversion reports failure; the exit code carries that.
    std::printf("%s\n", text);
    return ok ? 0 : 1;
}

int Parse(const char* text, const PitchOptions& o)
{
    CPitchStr ps;
    ps.SetBaseOctave(o.baseOctave);
    IDiatonicString::EnharmonicSpelling spelling = IDiatonicString::spellByKey;
    int pitch = ps.StringToPitch(text, o.anyOctave, o.key, &spelling);
    if (pitch < 0) {
        std::printf("-1\n");
        return 1;
    }
    std::printf("%d spelling %d\n", pitch, static_cast<int>(spelling));
    return 0;
}

int KeySig(const char* keyText)
{
    int key = 0;
    char name[64];
    if (!ParseInt(keyText, key))
        return Usage();
    // ParseInt lets a number such as 12 through; the range is judged here, giving exit code 1 and
    // not 2.
    if (!CPitchStr::GetKeySigName(key, name, sizeof name)) {
        std::fprintf(stderr, "instdef: no key signature %d\n", key);
        return 1;
    }
    std::printf("%s\n", name);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Ensures argv[2] exists for the commands below, and returns before anything needs tearing
    // down.
    if (argc < 3)
        return Usage();
    InitInstruments();
    InstallPitchTexts(true);
    std::string command = argv[1];
    int rc;
    PitchOptions options;
    if (command == "list" && argc == 3)
        rc = List(argv[2]);
    else if (command == "names" && (argc == 5 || (argc == 6 && std::strcmp(argv[5], "--all") == 0)))
        rc = Names(argv[2], argv[3], argv[4], argc == 6);
    else if (command == "write" && argc == 4)
        rc = Write(argv[2], argv[3]);
    else if (command == "pitch" && ParsePitchOptions(argc, argv, 3, options))
        rc = Pitch(argv[2], options);
    else if (command == "parse" && ParsePitchOptions(argc, argv, 3, options))
        rc = Parse(argv[2], options);
    else if (command == "keysig" && argc == 3)
        rc = KeySig(argv[2]);
    else
        rc = Usage();
    // Undone in reverse order of setup. Commands return their code instead of exiting, so that
    // control reaches this point.
    InstallPitchTexts(false);
    ExitInstruments();
    return rc;
}
