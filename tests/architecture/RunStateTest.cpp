// engine/ and audio/ keep the state of a run in the objects that own it (the engine and its parts,
// the audio engine's objects, the SoundFont synth), never in a variable of a file or a function's
// static: two engines, or two test suites in one process, must not find what another left behind.
// The check reads the sources. Constants and immutable tables stay; what a process really has one
// of, and what each thread has its own of (a thread_local, found like any variable of a file), is
// listed below with its reason.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What may stay, as "file: name", each with why the process (not a run) owns it, or each thread.
const std::map<std::string, std::string> kAllowed = {
    // Of the process, for good.
    {"engine/MidiFxRegistry.cpp: g_lock", "guards the MIDI-effect classes below"},
    {"engine/MidiFxRegistry.cpp: g_scanned",
     "MIDI-effect plug-in libraries are loaded once per process; their classes are the process's"},
    {"engine/MidiFxRegistry.cpp: g_classes", "the process's MIDI-effect classes (above)"},
    {"engine/MidiFxRegistry.cpp: g_libraries", "plug-in libraries, never closed while any object may live"},
    {"engine/EngineThread.cpp: lock", "guards the threads that would not end at close (below)"},
    {"engine/EngineThread.cpp: kept",
     "a thread that would not end at close keeps what it uses for the process's life, never freed"},
    {"engine/Engine.cpp: g_kept",
     "a core whose threads would not end at close is kept with what they use for the process's life, never freed"},
    {"engine/core/JackThreadNames.cpp: once", "JACK's thread-creation hook is one per process"},
    {"engine/core/JackServer.cpp: g_quiet", "JACK's message function is one per process"},
    {"engine/MidiFxHost.cpp: host", "the song model's MIDI host has no members: behaviour, no state"},
    {"audio/AudEvent.cpp: g_nextId", "clip ids are unique in the process: clips move between songs"},
    {"audio/AudPeaks.cpp: builder",
     "peak files are a cache of files on disk, built by one thread for the process"},
    {"audio/AudStore.cpp: g_lock", "guards the store's folder, open files and identities (below)"},
    {"audio/AudStore.cpp: g_folder",
     "the audio folder (the program's setting \"WavFileFolder\"): every store writer (imports, effects, bundles, "
     "mixdowns, the recorder, on whatever thread) writes there, as the store's files are shared by every song"},
    {"audio/AudStore.cpp: g_files",
     "a store file is opened once in the process however many songs use it (weak references)"},
    {"audio/AudStore.cpp: g_lastIds",
     "the last identity handed out in each folder: an identity is never used twice in a folder, whichever engine "
     "or song writes"},
    // Each thread's own (thread_local), as errno is, for operations that are handed no transport.
    {"audio/AudEngine.cpp: g_lastError",
     "each thread's own last error: set by every clip and file operation (imports, store writers, effects, "
     "mixdowns, the disk thread's takes) and read by the song files, edit commands and the application right "
     "after the call on the same thread, none of which holds a transport; a mixdown capture hands the disk "
     "thread's failure over in Finish"},
    {"audio/AudProgress.cpp: g_progressSink",
     "each thread's own sink (the user-interface thread installs the program's, other threads have none): taken "
     "where each long operation begins (CAudProgressScope in imports, bundles, effects, mixdowns, video imports, "
     "plug-ins), none of which holds a transport; the edit commands swap it around nested operations"},
};

// One lexical unit of a source text. The text of a literal is reduced to its two quotes, so words
// inside strings can't pass for code, and line is the 1-based line on which the token starts.
struct Token {
    std::string text;
    int line;
};

// Digits count here, so a number becomes a token of the same kind as a word; IsIdent tells them
// apart later by the first character. The cast is needed because isalnum is undefined for a
// negative char.
bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The tokens of a source text without comments and preprocessor lines; a string or character
// literal is one token.
std::vector<Token> Tokenize(const std::string& src)
{
    std::vector<Token> tokens;
    int line = 1;
    // True until a token has been read on the current line. Blanks and comments leave it alone, so
    // an indented # still opens a directive, while a # behind other code is an ordinary character.
    bool lineStart = true;
    for (size_t i = 0; i < src.size();) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (src.compare(i, 2, "//") == 0) {
            // Stops on the newline, not behind it, so that the newline branch counts the line and
            // sets lineStart again.
            i = src.find('\n', i);
            if (i == std::string::npos)
                i = src.size();
        } else if (src.compare(i, 2, "/*") == 0) {
            size_t end = src.find("*/", i + 2);
            end = end == std::string::npos ? src.size() : end + 2;
            // The jump to end passes over the newlines inside the comment, so they are counted
            // here; otherwise every later finding would carry too small a line number.
            line += static_cast<int>(std::count(src.begin() + i, src.begin() + end, '\n'));
            i = end;
        } else if (c == '#' && lineStart) {  // a directive, with its continued lines
            while (i < src.size() && src[i] != '\n') {
                // A backslash before the newline carries the directive on to the next line, so
                // both are passed and the line is counted. The last newline is left to the main
                // loop.
                if (src[i] == '\\' && i + 1 < src.size() && src[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"' && (i == 0 || !IsIdentChar(src[i - 1]) ||
                                                                            src[i - 1] == '8' || src[i - 1] == 'L' ||
                                                                            src[i - 1] == 'u' || src[i - 1] == 'U')) {
            const size_t open = src.find('(', i + 2);
            // A raw string ends only at its own delimiter, so quotes, backslashes and newlines
            // inside it mean nothing. For R"x(a)x" the text between the quote and the parenthesis
            // is x, and the end searched for is )x".
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open);
            end = end == std::string::npos ? src.size() : end + close.size();
            // Pushed before the newlines of the literal are counted, so the token carries the line
            // on which the literal begins.
            tokens.push_back({"\"\"", line});
            line += static_cast<int>(std::count(src.begin() + i, src.begin() + end, '\n'));
            i = end;
            lineStart = false;
        } else if (c == '"' || c == '\'') {
            size_t j = i + 1;
            // A backslash takes the next character with it, so an escaped quote doesn't end the
            // literal.
            while (j < src.size() && src[j] != c && src[j] != '\n')
                j += src[j] == '\\' ? 2 : 1;
            tokens.push_back({std::string(2, c), line});
            i = j + 1;
            lineStart = false;
        } else if (IsIdentChar(c)) {
            size_t j = i;
            while (j < src.size() && IsIdentChar(src[j]))
                ++j;
            tokens.push_back({src.substr(i, j - i), line});
            i = j;
            lineStart = false;
        } else {
            // "::" and "->" stay whole, so a lone ":" can be recognised as the end of an access
            // label, and the ">" of an arrow never closes a template bracket. ">>" is deliberately
            // two tokens: in map<int, vector<int>> each one closes a level.
            const bool pair = src.compare(i, 2, "::") == 0 || src.compare(i, 2, "->") == 0;
            tokens.push_back({src.substr(i, pair ? 2 : 1), line});
            i += pair ? 2 : 1;
            lineStart = false;
        }
    }
    return tokens;
}

// One variable that keeps mutable state. The line is that of the first token of its statement,
// after any template header or attributes, and the name includes its qualifiers, as in
// "CFoo::s_count".
struct Finding {
    int line;
    std::string name;
    std::string where;  // "file scope", "class static", "function static"
};

// Tells words from numbers, literals and punctuation by the first character. Keywords pass as
// well, so callers that care must sort them out themselves.
bool IsIdent(const std::string& t)
{
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// The statement without a leading template header and attributes.
std::vector<Token> Stripped(const std::vector<Token>& stmt)
{
    size_t i = 0;
    // Goes round again after each part removed, since a template header may be followed by
    // attributes or by a second header. The first token that opens neither ends the loop.
    for (bool again = true; again && i < stmt.size();) {
        again = false;
        if (stmt[i].text == "template" && i + 1 < stmt.size() && stmt[i + 1].text == "<") {
            int depth = 0;
            for (i = i + 1; i < stmt.size(); ++i) {
                // Counts nested brackets, so the ">" of a default argument such as A<B> doesn't
                // end the header. "template <class T> static int x" leaves "static int x".
                depth += stmt[i].text == "<" ? 1 : stmt[i].text == ">" ? -1 : 0;
                if (depth == 0)
                    break;
            }
            ++i;
            again = true;
        } else if (stmt[i].text == "[" && i + 1 < stmt.size() && stmt[i + 1].text == "[") {
            while (i < stmt.size() && !(stmt[i].text == "]" && i + 1 < stmt.size() && stmt[i + 1].text == "]"))
                ++i;
            i += 2;
            again = true;
        }
    }
    // The steps over closing brackets can carry i past the end when a header or attribute isn't
    // closed, so it is capped; the result is then empty.
    return std::vector<Token>(stmt.begin() + std::min(i, stmt.size()), stmt.end());
}

// A macro of capitals that annotates a declaration (GUARDED_BY, ACQUIRED_AFTER).
bool IsAnnotation(const std::string& t)
{
    // Demands a capital, no small letter, an underscore and at least three characters. GUARDED_BY
    // passes, but a name such as TEST doesn't, and a parenthesis after it is read as that of a
    // function.
    bool letter = false;
    for (char c : t) {
        if (std::islower(static_cast<unsigned char>(c)))
            return false;
        letter = letter || std::isupper(static_cast<unsigned char>(c));
    }
    return letter && t.size() > 2 && t.find('_') != std::string::npos;
}

// A declaration whose storage outlives a call: the name of the variable if it may change, "" for a
// constant, a function, a type or anything else.
std::string MutableVariable(const std::vector<Token>& stmt)
{
    // Looked up by the first word only, so the caller must have removed static, inline and
    // thread_local before. An extern declaration is passed over because the variable is found
    // where it is defined.
    static const std::set<std::string> kNotVariables = {
        "using", "typedef", "namespace", "friend", "static_assert", "extern", "class", "struct",
        "union",  "enum",    "concept",   "return", "template",      "operator"};
    if (stmt.empty() || kNotVariables.count(stmt[0].text))
        return "";
    // The declarator part: up to the initializer, at the outer level of brackets.
    std::vector<std::string> decl;
    // Both count open brackets. A parenthesis at the outer level either leaves the loop or is
    // skipped with its annotation, so parens rises only inside template arguments, as in
    // std::function<void(int)>.
    int angles = 0, parens = 0;
    bool pointerToFunction = false;
    std::string name;
    for (size_t i = 0; i < stmt.size(); ++i) {
        const std::string& t = stmt[i].text;
        // The name stands before the initializer, the array bounds or the next declarator, so
        // nothing after these matters. Inside template arguments the same characters don't stop
        // the scan: the comma of std::map<int, std::string> is passed over.
        if (parens == 0 && angles == 0 && (t == "=" || t == "{" || t == "[" || t == ","))
            break;
        if (t == "<")
            ++angles;
        else if (t == ">" && angles > 0)
            --angles;
        else if (t == "(") {
            if (parens == 0 && angles == 0 && i > 0 && IsAnnotation(stmt[i - 1].text)) {
                // GUARDED_BY(lock) and the like: no part of the declarator.
                for (int depth = 0; i < stmt.size(); ++i) {
                    depth += stmt[i].text == "(" ? 1 : stmt[i].text == ")" ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                // The macro's name was taken for a word of the declarator one turn earlier and is
                // removed again. For "g_list GUARDED_BY(g_lock)" this leaves g_list as the last
                // word; without it the variable would be called GUARDED_BY.
                if (!decl.empty())
                    decl.pop_back();
                continue;
            }
            if (parens == 0 && angles == 0) {
                if (i + 1 < stmt.size() && (stmt[i + 1].text == "*" || stmt[i + 1].text == "&")) {
                    pointerToFunction = true;  // void (*s_hook)(int)
                    // Takes the last word before the closing parenthesis. The name is then
                    // settled, and the search through decl below is skipped.
                    for (size_t j = i + 2; j < stmt.size() && stmt[j].text != ")"; ++j)
                        if (IsIdent(stmt[j].text))
                            name = stmt[j].text;
                    break;
                }
                return "";  // a function's declaration
            }
            ++parens;
        } else if (t == ")")
            --parens;
        else if (angles == 0 && parens == 0 && (t == "const" || t == "constexpr"))
            return "";
        else if (t == "operator")
            return "";
        // Template arguments are left out, so that their words can't be taken for the variable's
        // name: "std::vector<int> g_list" gives std, ::, vector, >, g_list.
        if (angles == 0 && parens == 0)
            decl.push_back(t);
    }
    if (!pointerToFunction) {
        // The declarator's name with its qualifiers: "CFoo::s_count".
        for (size_t i = decl.size(); i-- > 0;) {
            if (!IsIdent(decl[i]))
                continue;
            // This also drops the "class-type" placeholder that FindMutableState leaves after a
            // class body when no variable follows, as in "struct S { ... };".
            if (i == 0)
                return "";  // a statement of one word is no declaration
            name = decl[i];
            // Walks back over pairs of "::" and a word. From "int CFoo::s_count" it starts with
            // s_count, puts "CFoo::" before it and stops at int, which has no "::" behind it.
            for (size_t j = i; j >= 2 && decl[j - 1] == "::" && IsIdent(decl[j - 2]); j -= 2)
                name = decl[j - 2] + "::" + name;
            break;
        }
    }
    static const std::set<std::string> kKeywords = {"default", "delete", "break", "continue", "goto"};
    return kKeywords.count(name) ? "" : name;
}

// Passes over the leading storage words in whatever order they stand and sets after to their
// number. Only static and thread_local make the result true, since inline alone gives a class
// member or a local no lasting storage: "inline static int s_next" gives true and 2.
bool StartsWithStorage(const std::vector<Token>& stmt, size_t* after)
{
    size_t i = 0;
    bool storage = false;
    static const std::set<std::string> kWords = {"static", "inline", "thread_local"};
    while (i < stmt.size() && kWords.count(stmt[i].text)) {
        storage = storage || stmt[i].text != "inline";
        ++i;
    }
    *after = i;
    return storage;
}

// Every variable of a source text that keeps mutable state beyond a call: at namespace scope, as
// a class's static member, or as a function's static.
std::vector<Finding> FindMutableState(const std::string& source)
{
    // What the innermost open brace belongs to. Function stands for a function's body and for each
    // block within it. The bottom entry is the file itself and is never popped, so scopes.back()
    // is valid throughout.
    enum Scope { Namespace, Class, Function };
    std::vector<Scope> scopes{Namespace};
    // Runs in step with the Class entries of scopes: both get an entry when a class body opens and
    // lose it when that body closes.
    std::vector<bool> typedefs;  // of each open class body: whether a typedef named it
    std::vector<Finding> found;
    // The tokens gathered since the last boundary, which is a semicolon, an access label or a
    // brace that opens or closes a body.
    std::vector<Token> stmt;
    const std::vector<Token> tokens = Tokenize(source);

    // Judges the statement gathered so far, at its semicolon. It empties stmt before the first
    // return, so no path lets old tokens run into the next statement.
    auto classify = [&] {
        std::vector<Token> s = Stripped(stmt);
        stmt.clear();
        if (s.empty())
            return;
        size_t after = 0;
        const bool storage = StartsWithStorage(s, &after);
        const Scope scope = scopes.back();
        // In a class or a function only static or thread_local makes a variable outlast the object
        // or the call. At namespace scope every variable does, so there the word isn't asked for.
        if (scope != Namespace && !storage)
            return;  // an object's member or a function's automatic variable
        // In each scope the storage words end up removed, here or just below, because
        // MutableVariable judges a statement by its first word.
        std::vector<Token> rest(s.begin() + (scope == Namespace ? 0 : after), s.end());
        if (scope == Namespace)
            rest.erase(rest.begin(), rest.begin() + after);
        std::string name = MutableVariable(rest);
        if (!name.empty())
            found.push_back({s[0].line, name,
                             scope == Namespace ? "file scope" : scope == Class ? "class static" : "function static"});
    };
    // Skips a braced initializer from the '{' at tokens[i]; the statement goes on after it.
    auto skipBraces = [&](size_t i) {
        // Returns the index of the matching "}", which the caller stores in i so that its loop
        // goes on behind it. The braces are kept in stmt, where MutableVariable stops at the first
        // one, and the semicolon that follows still ends the statement.
        int depth = 0;
        for (; i < tokens.size(); ++i) {
            stmt.push_back(tokens[i]);
            depth += tokens[i].text == "{" ? 1 : tokens[i].text == "}" ? -1 : 0;
            if (depth == 0)
                break;
        }
        return i;
    };
    // What may stand before the brace of a function's body. The words in it look like a variable's
    // name, so without the list "void Run() const noexcept {" would be taken for a braced
    // initializer.
    static const std::set<std::string> kBodyAfter = {")",     "const",   "noexcept", "override",
                                                     "final", "mutable", "try",      "}"};
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].text;
        if (t == ";") {
            classify();
        } else if (t == ":" && stmt.size() == 1 &&
                   (stmt[0].text == "public" || stmt[0].text == "private" || stmt[0].text == "protected")) {
            // The label has to go, or it would lead the next statement and hide its static: in
            // "public: inline static int s_next" the storage words must come first.
            stmt.clear();
        } else if (t == "}") {
            const bool classBody = scopes.size() > 1 && scopes.back() == Class;
            // A surplus closing brace leaves the file's own scope in place.
            if (scopes.size() > 1)
                scopes.pop_back();
            stmt.clear();
            if (classBody) {
                // "struct S { ... } g_s;" declares a variable of the type just closed.
                if (!typedefs.back())
                    stmt.push_back({"class-type", tokens[i].line});
                typedefs.pop_back();
            }
        } else if (t == "{") {
            // The tokens before the brace decide what it opens: a namespace, a class, an
            // initializer or a function's body or block. A wrong choice would give everything
            // inside the wrong scope.
            const std::vector<Token> s = Stripped(stmt);
            size_t after = 0;
            const bool storage = StartsWithStorage(s, &after);
            const std::string first = s.empty() ? "" : s[0].text;
            const std::string last = s.empty() ? "" : s.back().text;
            bool assigns = false, arrow = false, op = false;
            int parens = 0;
            for (const Token& k : s) {
                parens += k.text == "(" ? 1 : k.text == ")" ? -1 : 0;
                // Only an "=" outside parentheses counts, so the default argument in "void F(int a
                // = 0) {" doesn't turn the function into a variable.
                assigns = assigns || (parens == 0 && k.text == "=");
                arrow = arrow || (parens == 0 && k.text == "->");
                op = op || k.text == "operator";
            }
            assigns = assigns && !op;  // operator=, operator==
            if (scopes.back() == Function) {
                // A static with a braced initializer, such as "v{1}", must stay one statement to
                // be judged at its semicolon. Other braces in a function open a block, which may
                // hold statics of its own.
                if (storage) {
                    i = skipBraces(i);
                } else {
                    scopes.push_back(Function);
                    stmt.clear();
                }
            } else if (first == "namespace" || first == "extern") {
                // The contents of an extern "C" block are at namespace scope too, so its variables
                // are judged like those of the file.
                scopes.push_back(Namespace);
                stmt.clear();
            } else if ((first == "class" || first == "struct" || first == "union" ||
                        (first == "typedef" && s.size() > 1 && s[1].text != "enum")) &&
                       !assigns) {
                scopes.push_back(Class);
                typedefs.push_back(first == "typedef");
                stmt.clear();
            } else if (first == "enum" || first == "typedef" || assigns ||
                       (!arrow && !op && (IsIdent(last) || last == "]" || last == ">") && !kBodyAfter.count(last))) {
                i = skipBraces(i);  // an enumeration's or a variable's braces
            } else {
                scopes.push_back(Function);
                stmt.clear();
            }
        } else {
            stmt.push_back(tokens[i]);
        }
    }
    return found;
}

// Every finding under the folders, as "file:line: name (where)", less the allowed ones; and every
// allowed name that is no longer found, so that the list keeps to what is there ("file: *" stands
// for a whole file and is never reported).
std::vector<std::string> CheckTree(const fs::path& root, const std::vector<std::string>& folders,
                                   const std::map<std::string, std::string>& allowed)
{
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        // A missing folder is passed over without a word, but allowed names under it are then
        // reported as no longer there.
        if (!fs::exists(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting gives the same report on each run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> breaches;
    std::set<std::string> seen;
    for (const fs::path& file : files) {
        // Written with forward slashes on every platform, as the keys of the allowed list are.
        const std::string rel = fs::relative(file, root).generic_string();
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        for (const Finding& f : FindMutableState(text.str())) {
            // Noted before the allowed list is consulted, since the check for stale entries below
            // needs the allowed names that were found. The key has no line number, so moving a
            // variable within its file keeps its entry valid.
            seen.insert(rel + ": " + f.name);
            if (allowed.count(rel + ": " + f.name) || allowed.count(rel + ": *"))
                continue;
            breaches.push_back(rel + ":" + std::to_string(f.line) + ": " + f.name + " (" + f.where + ")");
        }
    }
    for (const auto& [entry, reason] : allowed)
        if (entry.compare(entry.size() - 3, 3, ": *") != 0 && !seen.count(entry))
            breaches.push_back(entry + ": allowed, but no longer there (remove it from the list)");
    return breaches;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += "  " + l + "\n";
    return s;
}

// Fails on stale entries of kAllowed as well as on new variables, so removing an allowed variable
// means removing its entry in the same change.
TEST(RunState, EngineAndAudioKeepNoMutableStateOutsideTheirObjects)
{
    const std::vector<std::string> breaches = CheckTree(hd::test::SourcePath(), {"engine", "audio"}, kAllowed);
    EXPECT_TRUE(breaches.empty())
        << "variables of a file, a class's statics or a function's statics that keep mutable state in "
           "engine/ or audio/ (move them into the object that owns them, make them constant, or add them "
           "to the allowed list of this test with the reason the process owns them):\n"
        << Lines(breaches);
}

// The scanner itself: each kind of state is found, and constants, members, functions and automatic
// variables are not.
TEST(RunState, TheScannerTellsStateFromConstantsAndFunctions)
{
    // Each text is scanned as a file of its own. A text with a finding must yield exactly that
    // one, so the functions, members and constants placed beside it are tested as well.
    const struct {
        const char* text;
        const char* found;  // "name (where)" of the one finding; null: none
    } cases[] = {
        {"static int g_count = 0;\n", "g_count (file scope)"},
        {"namespace {\nstd::map<int, std::string> names;\n}\n", "names (file scope)"},
        {"namespace a::b {\nstatic std::atomic<bool> s_on{false};\n}\n", "s_on (file scope)"},
        {"std::vector<int> g_list{1, 2, 3};\n", "g_list (file scope)"},
        {"static void (*s_hook)(int) = nullptr;\n", "s_hook (file scope)"},
        {"std::vector<int> g_list GUARDED_BY(g_lock);\nvoid Scan() REQUIRES(g_lock);\n", "g_list (file scope)"},
        {"bool g_on GUARDED_BY(g_lock) = false;\nvoid Scan(int a) REQUIRES(g_lock)\n{\n}\n", "g_on (file scope)"},
        {"static std::function<void(int)> s_hook;\n", "s_hook (file scope)"},
        {"int CFoo::s_count = 0;\n", "CFoo::s_count (file scope)"},
        {"class CFoo {\npublic:\n    inline static int s_next = 1;\n    int m_value;\n};\n", "s_next (class static)"},
        {"struct S {\n    static std::mutex s_lock;\n    static int Count();\n};\n", "s_lock (class static)"},
        {"int& Get()\n{\n    static int value;\n    return value;\n}\n", "value (function static)"},
        {"void F() {\n  if (x) {\n    static auto* lock = new CCritSec;\n  }\n}\n", "lock (function static)"},
        {"void F() {\n  static thread_local std::vector<int> v{1};\n}\n", "v (function static)"},
        {"namespace {\nthread_local SAudError g_last;\n}\n", "g_last (file scope)"},
        {"static thread_local CSink* g_sink = nullptr;\n", "g_sink (file scope)"},
        {"struct S {\n    static thread_local int s_depth;\n};\n", "s_depth (class static)"},
        {"CA::CA() : m_a(1), m_b{2}\n{\n    static State s;\n}\n", "s (function static)"},
        {"extern \"C\" {\nint g_c;\n}\n", "g_c (file scope)"},
        {"struct SReader {\n    ~SReader() { Stop(); }\n} g_reader;\n", "g_reader (file scope)"},
        // Nothing to find.
        {"static const int kA = 1;\nconstexpr int kB = 2;\nstatic const char* kNames[] = {\"a\", \"b\"};\n", nullptr},
        {"inline constexpr std::string_view kName = \"x\";\nconst std::map<int, int> kTable{{1, 2}};\n", nullptr},
        {"static int Twice(int a);\nstatic int Twice(int a) { return 2 * a; }\nint Sum(int a, int b);\n", nullptr},
        {"class C {\n    int m_a = 0;\n    std::mutex m_lock;\n    static C* Create();\n};\n", nullptr},
        {"void F()\n{\n    int a = 0;\n    static const auto* const fn = Find();\n    static constexpr int k = 3;\n}\n",
         nullptr},
        {"typedef struct {\n    int a;\n} SPoint;\nstruct S {\n    int b;\n};\n", nullptr},
        {"using T = int;\ntypedef int U;\nenum class E { A = 1, B };\nstruct S;\nnamespace n = std::chrono;\n",
         nullptr},
        {"// static int g_comment;\n/* int g_block; */\n#define X static int g_macro;\nconst char* s = \"int g_q;\";\n",
         nullptr},
        {"auto F() -> int\n{\n    return 1;\n}\nauto G = [](int a) { static_cast<void>(a); };\n", "G (file scope)"},
        {"bool operator==(const A& a, const A& b) { return a.x == b.x; }\nstatic int g_after;\n",
         "g_after (file scope)"},
        {"CFoo::CFoo() = default;\nvoid CFoo::Run() const noexcept\n{\n    for (int i = 0; i < 3; ++i) {\n    }\n}\n",
         nullptr},
    };
    for (const auto& c : cases) {
        // Adds the scanned text to a failure's message; the expectations alone wouldn't tell which
        // case failed.
        SCOPED_TRACE(c.text);
        const std::vector<Finding> found = FindMutableState(c.text);
        if (!c.found) {
            // The message is built only when the expectation fails, which means found has an
            // element to read.
            EXPECT_TRUE(found.empty()) << found[0].name << " (" << found[0].where << ")";
        } else {
            // Must be an ASSERT: it leaves the test when the count is wrong, before found[0] is
            // read from an empty list.
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].name + " (" + found[0].where + ")", c.found);
        }
    }

    // The allowed list is by file and name, so that a new variable beside an allowed one is found.
    const fs::path root = fs::path(testing::TempDir()) / "hd_run_state";
    // A failed ASSERT further down returns before the final clean-up, so files of an earlier run
    // may still be here.
    fs::remove_all(root);
    fs::create_directories(root / "engine" / "core");
    fs::create_directories(root / "audio");
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before CheckTree reads it.
    std::ofstream(root / "engine" / "core" / "A.cpp") << "static int g_kept;\n\nstatic int g_new;\n";
    std::ofstream(root / "audio" / "B.cpp") << "int g_any;\n";
    const std::vector<std::string> breaches = CheckTree(
        root, {"engine", "audio"},
        {{"engine/core/A.cpp: g_kept", "why"}, {"engine/core/A.cpp: g_gone", "why"}, {"audio/B.cpp: *", "why"}});
    ASSERT_EQ(breaches.size(), 2u) << Lines(breaches);
    // The order is fixed: CheckTree lists the variables found in the files first and the stale
    // entries after them.
    EXPECT_EQ(breaches[0], "engine/core/A.cpp:3: g_new (file scope)");
    EXPECT_EQ(breaches[1], "engine/core/A.cpp: g_gone: allowed, but no longer there (remove it from the list)");
    fs::remove_all(root);
}

}  // namespace
