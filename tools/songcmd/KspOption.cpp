// A KSP host without windows: boxes are printed and answered OK, prompts keep their start value,
// Escape is never held and every menu command counts as disabled. FileNew and FileOpen replace the
// one song of the tool, which a later --save saves.
#include "KspOption.h"

#include "ksp/KspHost.h"
#include "ksp/KspRun.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The answers KspRun gets while a program runs. `failed` is set by either warning method and never
// cleared, so one warning fails the whole option, while status texts and boxes leave it alone.
struct CommandLineKspHost : IKspHost {
    explicit CommandLineKspHost(CTunemillDoc& d) : doc(d) {}
    CTunemillDoc& doc;
    bool failed = false;

    CTunemillDoc* OpenSongDocument(const std::string& path) override
    {
        // An empty path asks for a new song. Both cases refill the same document, so success
        // returns the document the tool already has and failure returns null.
        return (path.empty() ? OnNewDocument(doc) : OnOpenDocument(doc, path)) ? &doc : nullptr;
    }

    void SetStatusText(const char* text) override
    {
        if (text && *text)
            std::fprintf(stderr, "message: %s\n", text);
    }
    void WarningMessageText(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        failed = true;
    }
    void WarningMessage(int id) override
    {
        const char* text = GetResString(GetResourceModule(), id);
        std::fprintf(stderr, "%s\n", text ? text : "");
        failed = true;
    }
    bool InfoOkCancel(const std::string& text) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return true;
    }
    // Returning true stands for OK. The property is not touched, which is how the prompt keeps its
    // start value.
    bool PromptProperty(const char* caption, const std::string& prompt, CProperty&, int) override
    {
        std::fprintf(stderr, "%s: %s\n", caption, prompt.c_str());
        return true;
    }
};

bool ReadProgram(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool RunKspOption(CTunemillDoc& doc, const std::string& option, const std::string& value, bool& handled)
{
    handled = option == "--ksp" || option == "--ksp-text";
    if (!handled)
        return false;
    // For --ksp-text the value is the program itself; for --ksp it is a path, and ReadProgram
    // replaces it with the file's content.
    std::string program = value;
    if (option == "--ksp" && !ReadProgram(value, program)) {
        std::fprintf(stderr, "songcmd: cannot read \"%s\"\n", value.c_str());
        return false;
    }
    // include reads relative names in the program file's folder.
    std::string folder;
    if (option == "--ksp") {
        size_t slash = value.rfind('/');
        // a/b.ksp gives a, b.ksp gives the current folder, and /b.ksp gives / because a slash at
        // position 0 still keeps one character.
        folder = slash == std::string::npos ? "." : value.substr(0, slash ? slash : 1);
    }
    KspSetProgramFolder(folder);
    CommandLineKspHost host(doc);
    // The installed pointer is to a local object, so it has to be taken out again before the
    // function returns.
    IKspHost::Install(&host);
    // The buffer starts out zeroed, so the print below gives an empty line if the run writes
    // nothing into it.
    std::vector<char> out(4096);
    KspRun(&doc, program.c_str(), out.data(), out.size(), nullptr, nullptr);
    IKspHost::Install(nullptr);
    std::printf("%s\n", out.data());
    // Flushed so that the result is out before anything later options write to standard error.
    std::fflush(stdout);
    return !host.failed;
}
