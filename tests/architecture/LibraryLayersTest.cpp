// The libraries' includes keep to the table of docs/ARCHITECTURE.md: a library includes only its own
// folder and the libraries below it that it depends on, and Qt or JACK only where its row says so.
// The table is read from the document, so the document stays the one place that says it.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string folder;   // "engine/core"; "views/*" stands for every folder under views
    std::string library;  // empty for a row that is no library (tools)
    std::set<std::string> deps;      // libraries
    std::set<std::string> outside;   // "Qt", "JACK"
};

std::vector<std::string> Backticked(const std::string& cell)
{
    std::vector<std::string> names;
    for (size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a)) {
        size_t b = cell.find('`', a + 1);
        if (b == std::string::npos)
            break;
        names.push_back(cell.substr(a + 1, b - a - 1));
        a = b + 1;
    }
    return names;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The rows of the table under "## Folders, bottom up", in order; problems go to *errors.
std::vector<Layer> ParseLayers(const std::string& markdown, std::vector<std::string>* errors)
{
    std::vector<Layer> layers;
    std::istringstream in(markdown);
    std::string line;
    bool inSection = false, inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (inSection)
                break;
            inSection = line.find("Folders, bottom up") != std::string::npos;
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        if (!inTable) {  // the header; the separator row follows
            inTable = true;
            std::getline(in, line);
            continue;
        }
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream row(line.substr(1));
        while (std::getline(row, cell, '|'))
            cells.push_back(Trim(cell));
        if (cells.size() < 4) {
            errors->push_back("a row without four cells: " + line);
            continue;
        }
        Layer l;
        std::vector<std::string> folders = Backticked(cells[0]);
        std::vector<std::string> libraries = Backticked(cells[1]);
        if (folders.size() != 1 || libraries.size() > 1) {
            errors->push_back("a row needs one folder and at most one library: " + line);
            continue;
        }
        l.folder = folders[0];
        if (!libraries.empty())
            l.library = libraries[0];
        for (const std::string& d : Backticked(cells[3]))
            l.deps.insert(d);
        if (cells[3].find("Qt") != std::string::npos)
            l.outside.insert("Qt");
        if (cells[3].find("JACK") != std::string::npos)
            l.outside.insert("JACK");
        layers.push_back(l);
    }
    if (layers.empty())
        errors->push_back("no table under \"## Folders, bottom up\"");
    // Every dependency is a library of a row above: the order is the proof that there is no circle.
    std::set<std::string> below;
    for (const Layer& l : layers) {
        for (const std::string& d : l.deps)
            if (!below.count(d))
                errors->push_back(l.folder + " depends on " + d + ", which is no library of a row above");
        if (!l.library.empty())
            below.insert(l.library);
    }
    return layers;
}

bool FolderMatches(const std::string& pattern, const std::string& folder)
{
    if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, "/*") == 0) {
        std::string parent = pattern.substr(0, pattern.size() - 1);  // "views/"
        return folder.size() > parent.size() && folder.compare(0, parent.size(), parent) == 0;
    }
    return folder == pattern || folder.rfind(pattern + "/", 0) == 0;
}

// The row owning a folder: the longest folder of the table that holds it; -1 for none.
int OwnerOf(const std::vector<Layer>& layers, const std::string& folder)
{
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string& f = layers[i].folder;
        if (FolderMatches(f, folder) && (best < 0 || f.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = f.size();
        }
    }
    return best;
}

// Libraries a row may include: its own and everything it depends on, directly or not.
std::set<std::string> Reachable(const std::vector<Layer>& layers, const Layer& from)
{
    std::map<std::string, const Layer*> byLibrary;
    for (const Layer& l : layers)
        if (!l.library.empty())
            byLibrary[l.library] = &l;
    std::set<std::string> seen{from.library};
    std::vector<std::string> todo(from.deps.begin(), from.deps.end());
    while (!todo.empty()) {
        std::string d = todo.back();
        todo.pop_back();
        if (!seen.insert(d).second || !byLibrary.count(d))
            continue;
        for (const std::string& next : byLibrary[d]->deps)
            todo.push_back(next);
    }
    return seen;
}

// Which outside library an angle include belongs to, or "" for the standard and system headers.
std::string OutsideLibraryOf(const std::string& header)
{
    if (header.rfind("jack/", 0) == 0)
        return "JACK";
    if (header.size() > 1 && header[0] == 'Q' && (std::isupper(static_cast<unsigned char>(header[1])) || header[1] == 't'))
        return "Qt";
    return "";
}

// Folders at the top of the source tree that hold no library.
const std::set<std::string> kNotLibraries = {"build", "tests", "bench", "fuzz", "tools", "docs", "scripts", "cmake"};

// The sources (.h, .cpp) of the library folders under root, sorted.
std::vector<fs::path> LibrarySources(const fs::path& root)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = it->path().filename().string();
        if (it->is_directory() && it.depth() == 0 && (name[0] == '.' || kNotLibraries.count(name))) {
            it.disable_recursion_pending();
            continue;
        }
        std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every breach of the table in the source tree under root, one line each.
std::vector<std::string> CheckIncludes(const fs::path& root, const std::vector<Layer>& layers)
{
    std::vector<std::string> breaches;
    std::map<int, std::set<std::string>> reachable;
    const std::vector<fs::path> files = LibrarySources(root);
    std::set<std::string> unknownFolders;
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        const std::string folder = fs::path(rel).parent_path().generic_string();
        int owner = OwnerOf(layers, folder);
        if (owner < 0 || layers[owner].library.empty()) {
            if (unknownFolders.insert(folder).second)
                breaches.push_back(rel + ": the folder " + folder + " has no library row in the table");
            continue;
        }
        const Layer& layer = layers[owner];
        if (!reachable.count(owner))
            reachable[owner] = Reachable(layers, layer);
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::string text = Trim(line);
            if (text.rfind("#", 0) != 0)
                continue;
            text = Trim(text.substr(1));
            if (text.rfind("include", 0) != 0)
                continue;
            text = Trim(text.substr(7));
            if (text.size() < 2)
                continue;
            const char close = text[0] == '"' ? '"' : text[0] == '<' ? '>' : 0;
            const size_t end = close ? text.find(close, 1) : std::string::npos;
            if (end == std::string::npos)
                continue;
            const std::string header = text.substr(1, end - 1);
            const std::string where = rel + ":" + std::to_string(number) + ": " + header;
            if (close == '>') {
                std::string outside = OutsideLibraryOf(header);
                if (!outside.empty() && !layer.outside.count(outside))
                    breaches.push_back(where + ": " + layer.folder + " does not name " + outside);
                continue;
            }
            const std::string target = fs::path(header).parent_path().generic_string();
            if (target.empty())
                continue;  // a header beside the file
            int to = OwnerOf(layers, target);
            if (to < 0 || layers[to].library.empty())
                breaches.push_back(where + ": no library of the table holds " + target);
            else if (!reachable[owner].count(layers[to].library))
                breaches.push_back(where + ": " + layer.library + " does not depend on " + layers[to].library);
        }
    }
    return breaches;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += "  " + l + "\n";
    return s;
}

// The names by which a file would reach playback around the transport its document or the views'
// host hands it: the engine's and the audio engine's own classes, the song model's transport, and
// the installed faces and pause guards the play transport replaced.
const char* const kPlaybackRoutes[] = {
    "CEngine", "CAudTransport", "CAudChannels", "CPlayPauseGuard", "IDocEngine",
    "IRulerTransport", "GetSeqTransport", "IEditTransport", "CEditPauseGuard",
    "engine/PlayPauseGuard.h", "audio/AudTransport.h", "audio/AudChannels.h",
};

// Each line of a file under the folders that names one of the routes (comments aside), as
// "file:line: name".
std::vector<std::string> PlaybackRoutesIn(const fs::path& root, const std::vector<std::string>& folders,
                                          const std::vector<std::string>& routes = {std::begin(kPlaybackRoutes),
                                                                                    std::end(kPlaybackRoutes)})
{
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        if (!fs::exists(root / folder))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string rel = fs::relative(file, root).generic_string();
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string code = line.substr(0, line.find("//"));
                for (const std::string& name : routes)
                    if (code.find(name) != std::string::npos)
                        found.push_back(rel + ":" + std::to_string(number) + ": " + name);
            }
        }
    }
    return found;
}

TEST(LibraryLayers, SourcesKeepToTheTableOfTheArchitectureDocument)
{
    const fs::path root = hd::test::SourcePath();
    std::ifstream in(root / "docs" / "ARCHITECTURE.md");
    ASSERT_TRUE(in) << "docs/ARCHITECTURE.md is missing";
    std::stringstream doc;
    doc << in.rdbuf();
    std::vector<std::string> errors;
    std::vector<Layer> layers = ParseLayers(doc.str(), &errors);
    EXPECT_TRUE(errors.empty()) << "the table of docs/ARCHITECTURE.md:\n" << Lines(errors);
    ASSERT_GT(layers.size(), 5u);
    std::vector<std::string> breaches = CheckIncludes(root, layers);
    EXPECT_TRUE(breaches.empty()) << "includes that the table of docs/ARCHITECTURE.md does not allow "
                                     "(change the code, or the table if the layering really changes):\n"
                                  << Lines(breaches);
}

// The checker itself, on a small tree: each kind of breach is found, and allowed includes are not.
TEST(LibraryLayers, TheCheckFindsEachKindOfBreach)
{
    const std::string table = "# Doc\n\n## Folders, bottom up\n\ntext\n\n"
                              "| folder | library | what | depends on |\n|---|---|---|---|\n"
                              "| `base` | `base` | x | — |\n"
                              "| `mid` | `mid` | x | `base`, JACK |\n"
                              "| `mid/sub` | `mid_sub` | x | `mid` |\n"
                              "| `top` | `top` | x | `mid_sub`, Qt 6 Widgets |\n"
                              "| `views/*` | `views_*` | x | `top` |\n"
                              "| `tools` | one program per subfolder | x | the libraries |\n\n## Next\n";
    std::vector<std::string> errors;
    std::vector<Layer> layers = ParseLayers(table, &errors);
    ASSERT_TRUE(errors.empty()) << Lines(errors);
    ASSERT_EQ(layers.size(), 6u);

    const struct {
        const char* file;
        const char* text;
        const char* breach;  // a part of the one expected report; null: allowed
    } cases[] = {
        {"base/A.cpp", "#include \"base/A.h\"\n#include <vector>\n", nullptr},
        {"mid/sub/B.cpp", "#include \"base/A.h\"\n#include \"mid/M.h\"\n", nullptr},  // through mid
        {"mid/M.cpp", "#include <jack/jack.h>\n#include \"M.h\"\n", nullptr},
        {"top/T.cpp", "#  include <QWidget>\n#include <QtWidgets/QtWidgets>\n", nullptr},
        {"views/track/V.cpp", "#include \"top/T.h\"\n#include \"base/A.h\"\n", nullptr},
        {"base/Up.cpp", "#include \"mid/M.h\"\n", "base does not depend on mid"},
        {"mid/Sub.cpp", "#include \"mid/sub/B.h\"\n", "mid does not depend on mid_sub"},
        {"mid/sub/Jack.cpp", "#include <jack/midiport.h>\n", "mid/sub does not name JACK"},
        {"base/Qt.h", "#include <QString>\n", "base does not name Qt"},
        {"top/Other.cpp", "#include \"nowhere/X.h\"\n", "no library of the table holds nowhere"},
        {"lost/L.cpp", "#include \"base/A.h\"\n", "the folder lost has no library row"},
        {"base/V.cpp", "#include \"views/track/V.h\"\n", "base does not depend on views_*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path root = fs::path(testing::TempDir()) / "hd_layers";
        fs::remove_all(root);
        fs::create_directories((root / c.file).parent_path());
        std::ofstream(root / c.file) << "// A file.\n" << c.text;
        fs::create_directories(root / "tools" / "x");  // no library: never checked
        std::ofstream(root / "tools" / "x" / "x.cpp") << "#include \"top/T.h\"\n#include \"x.h\"\n";
        std::vector<std::string> breaches = CheckIncludes(root, layers);
        if (!c.breach) {
            EXPECT_TRUE(breaches.empty()) << Lines(breaches);
        } else {
            ASSERT_EQ(breaches.size(), 1u) << Lines(breaches);
            EXPECT_NE(breaches[0].find(c.breach), std::string::npos) << breaches[0];
        }
        fs::remove_all(root);
    }

    const struct {
        const char* rows;
        const char* error;
    } badTables[] = {
        {"| `a` | `a` | x | `b` |\n| `b` | `b` | x | — |\n", "a depends on b, which is no library of a row above"},
        {"| `a` | `a` | x | `a` |\n", "a depends on a"},
        {"| `z` | `z` | x | — |\n| `a`, `b` | `a` | x | — |\n", "one folder"},
    };
    for (const auto& t : badTables) {
        std::vector<std::string> errs;
        ParseLayers(std::string("## Folders, bottom up\n\n| f | l | w | d |\n|---|---|---|---|\n") + t.rows, &errs);
        ASSERT_EQ(errs.size(), 1u) << t.rows << Lines(errs);
        EXPECT_NE(errs[0].find(t.error), std::string::npos) << errs[0];
    }
}

// Views and plug-in pages reach playback only through the play transport their document (or, for a
// window of no song, the views' host) hands them.
TEST(LibraryLayers, ViewsAndPlugInPagesReachPlaybackOnlyThroughTheirTransport)
{
    const std::vector<std::string> routes = PlaybackRoutesIn(hd::test::SourcePath(), {"views", "plugins"});
    EXPECT_TRUE(routes.empty()) << "playback reached around the document's transport (ask "
                                   "CTunemillDoc::Transport or ViewTransport.h instead):\n"
                                << Lines(routes);
    // The console's model, the edits and the panels ask whether a song plays, and send, through
    // the transport of the song's document too: the song model's own transport is the model's.
    const std::vector<std::string> asked =
        PlaybackRoutesIn(hd::test::SourcePath(), {"console", "editing", "panels"}, {"GetSeqTransport"});
    EXPECT_TRUE(asked.empty()) << "the song model's transport asked above the song model (ask the "
                                  "document's transport):\n"
                               << Lines(asked);

    // The scan itself, on a small tree: code is found, comments are not.
    const fs::path root = fs::path(testing::TempDir()) / "hd_routes";
    fs::remove_all(root);
    fs::create_directories(root / "views" / "x");
    fs::create_directories(root / "plugins");
    std::ofstream(root / "views" / "x" / "A.cpp") << "// CAudTransport in a comment\nint a = CAudChannels::GetInputCount();\n"
                                                   << "#include \"engine/PlayPauseGuard.h\"\n";
    std::ofstream(root / "views" / "x" / "B.h") << "IPlayTransport& t = doc.Transport(); // not CEngine\n";
    std::ofstream(root / "plugins" / "Page.cpp") << "int r = CAudTransport::GetDeviceRate();\n";
    EXPECT_EQ(PlaybackRoutesIn(root, {"views", "plugins"}),
              (std::vector<std::string>{"views/x/A.cpp:2: CAudChannels", "views/x/A.cpp:3: engine/PlayPauseGuard.h",
                                        "plugins/Page.cpp:1: CAudTransport"}));
    fs::remove_all(root);
}

// --- Static routes ----------------------------------------------------------------------------
// The audio transport and its channels are the engine's objects: outside engine/ and audio/
// nothing calls them as statics. And a library reaches what a higher one offers through an
// installed interface (CInstalled<>) only where a process really has one of a thing; a new one
// must join kInstalledAllowed with its reason, so that a new process-wide route is a decision.

const char* const kStaticAudioCalls[] = {"CAudTransport::", "CAudChannels::"};

// The interfaces the application installs once, each with why one per process is right.
const std::map<std::string, std::string> kInstalledAllowed = {
    {"IOptionsHost", "the option dialogs' one application"},
    {"IPulseMarksHost", "the one application's pulse marks"},
    {"IEditMessages", "the one application's message boxes, also for commands run by scripts"},
    {"IEditTransport", "the edits' pause and mixdown playback of the one engine"},
    {"IAuditionPlayer", "the one engine's audition of a command's dialog"},
    {"IPlayListLink", "the one play list window"},
    {"IPlayListAppHost", "the one application's play list"},
    {"IViewHost", "the one application the views live in"},
    {"IConsoleToolBarMaker", "the one main window's tool bars"},
    {"ISurfaceLink", "the one control surface link"},
    {"ILayoutHost", "the one application's window layouts"},
    {"ISoundFontHost", "the one program's SoundFont synths"},
    {"IWavePictureSource", "the one process's cache of wave pictures"},
    {"IJoystickDevices", "the machine's joysticks"},
    {"IPanelMetrics", "the one screen's metrics"},
    {"IPanelClipboard", "the one clipboard of the desktop"},
    {"IPlugInUiHost", "the one application's plug-in windows"},
};

// The text without comments and string literals, so that a name in words is no breach.
std::string CodeOnly(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else if (c == '"' || c == '\'') {
            out += c;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\')
                    ++i;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the code names "Class::" with nothing of an identifier before it.
bool NamesQualifier(const std::string& code, const std::string& name)
{
    for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1))
        if (at == 0 || !IsIdentifierChar(code[at - 1]))
            return true;
    return false;
}

std::vector<std::string> CheckStaticRoutes(const fs::path& root, const std::map<std::string, std::string>& allowed)
{
    std::vector<std::string> breaches;
    const std::vector<fs::path> files = LibrarySources(root);
    std::set<std::string> seen;
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        const std::string top = rel.substr(0, rel.find('/'));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = CodeOnly(text.str());
        if (top != "engine" && top != "audio")
            for (const char* name : kStaticAudioCalls)
                if (NamesQualifier(code, name))
                    breaches.push_back(rel + " calls " + name + " as a static");
        // "class IName : public CInstalled<": the name after "class".
        for (size_t at = code.find("public CInstalled<"); at != std::string::npos;
             at = code.find("public CInstalled<", at + 1)) {
            size_t cls = code.rfind("class ", at);
            if (cls == std::string::npos)
                continue;
            std::istringstream decl(code.substr(cls + 6, at - cls - 6));
            std::string interface;
            decl >> interface;
            seen.insert(interface);
            if (!allowed.count(interface))
                breaches.push_back(rel + " installs " + interface + " process-wide: hand it to its user, or "
                                   "add it to kInstalledAllowed with the reason one per process is right");
        }
    }
    for (const auto& [interface, reason] : allowed)
        if (!seen.count(interface))
            breaches.push_back(interface + " is allowed but no longer installed: take it off the list");
    return breaches;
}

TEST(LibraryLayers, NoNewStaticRouteBetweenLibraries)
{
    std::vector<std::string> breaches = CheckStaticRoutes(hd::test::SourcePath(), kInstalledAllowed);
    EXPECT_TRUE(breaches.empty()) << "static routes between libraries:\n" << Lines(breaches);
}

TEST(LibraryLayers, TheStaticRouteCheckFindsEachKind)
{
    const struct {
        const char* file;
        const char* text;
        const char* breach;  // a part of the one expected report; null: allowed
    } cases[] = {
        {"engine/E.cpp", "void f() { CAudTransport::Stop(); }\n", nullptr},
        {"app/A.cpp", "// CAudChannels::GetInputCount() was static\nconst char* s = \"CAudTransport::\";\n", nullptr},
        {"app/A.cpp", "engine.GetAudioTransport().Stop();\nclass CAudTransportRoom;\nMyCAudTransport::X();\n", nullptr},
        {"views/a/H.h", "class IKnown : public CInstalled<IKnown> {};\n", nullptr},
        {"editing/C.cpp", "int n = CAudChannels::GetOutputCount();\n", "calls CAudChannels:: as a static"},
        {"ksp/K.cpp", "CAudTransport::SetPosition(0);\n", "calls CAudTransport:: as a static"},
        {"song/S.h", "class INew : public CInstalled<INew, void> {};\n", "installs INew process-wide"},
    };
    const fs::path root = fs::path(testing::TempDir()) / "hd_static_routes";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        fs::remove_all(root);
        fs::create_directories((root / c.file).parent_path());
        std::ofstream(root / c.file) << c.text;
        std::vector<std::string> breaches = CheckStaticRoutes(root, {{"IKnown", "a reason"}});
        breaches.erase(std::remove_if(breaches.begin(), breaches.end(),
                                      [](const std::string& b) { return b.rfind("IKnown is allowed", 0) == 0; }),
                       breaches.end());
        if (!c.breach) {
            EXPECT_TRUE(breaches.empty()) << Lines(breaches);
        } else {
            ASSERT_EQ(breaches.size(), 1u) << Lines(breaches);
            EXPECT_NE(breaches[0].find(c.breach), std::string::npos) << breaches[0];
        }
    }
    // An allowed interface that is gone is reported, so that the list stays true.
    fs::remove_all(root);
    fs::create_directories(root / "app");
    std::ofstream(root / "app" / "A.cpp") << "int a;\n";
    std::vector<std::string> stale = CheckStaticRoutes(root, {{"IGone", "a reason"}});
    ASSERT_EQ(stale.size(), 1u) << Lines(stale);
    EXPECT_NE(stale[0].find("IGone is allowed but no longer installed"), std::string::npos) << stale[0];
    fs::remove_all(root);
}

}  // namespace
