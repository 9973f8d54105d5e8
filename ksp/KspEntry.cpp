// KspEvaluate, KspRunFile and KspLoadSettings.
#include "ksp/KspEntry.h"

#include "ksp/KspBuiltins.h"
#include "ksp/KspCodePage.h"
#include "ksp/KspHost.h"
#include "ksp/KspRun.h"
#include "ksp/KspSettings.h"
#include "QRVUtil/ResModule.h"
#include "settings/UserPath.h"

#include <fstream>
#include <iterator>
#include <new>

namespace {

// Starts programs, either from a text or from a file, and passes the start-up settings on. A file
// run settles the path, checks size and content, decodes the bytes and then goes through the same
// evaluation as a text, without a result buffer. The program folder is shared state: it is set
// just before the run and cleared right after it.
constexpr const char* kAutoexec = "AUTOEXEC.KSP";
// Far beyond any program; a larger file is refused before it is read.
constexpr std::streamoff kMaxProgramFileSize = 64 << 20;

// Tied to scope, so the cursor ends on every return and also when an exception passes through.
struct WaitCursor {
    WaitCursor() { IKspHost::Get().BeginWaitCursor(); }
    ~WaitCursor() { IKspHost::Get().EndWaitCursor(); }
};

}  // namespace

int KspEvaluate(CTunemillDoc* document, const char* text, char* out, size_t outLength, const char* hostName,
                int* hostValue)
{
    if (out && outLength > 0)
        out[0] = 0;
    // One less than the buffer, leaving a place for the closing NUL. With outLength 1 nothing is
    // left, and the run gets a null buffer.
    const size_t limit = out && outLength > 0 ? outLength - 1 : 0;
    WaitCursor wait;
    return KspRun(document, text, limit > 0 ? out : nullptr, limit, hostName, hostValue);
}

int KspRunFile(CTunemillDoc* document, const std::string& name)
{
    IKspHost& host = IKspHost::Get();
    CUserPath& folder = host.GetKspFolder();
    std::string path;
    bool quiet = false;
    if (name.empty()) {
        path = host.AskKspFile(folder.GetPath());
        if (path.empty())
            return 0;
    } else {
        path = name;
        if (name.find('/') == std::string::npos) {
            path = folder.GetDefault();
            if (!path.empty() && path.back() != '/')
                path += '/';
            path += name;
        }
        const size_t base = path.rfind('/') + 1;  // 0 when there is no "/"
        // Only the last part of the path counts: "/songs/.x" becomes "/songs/AUTOEXEC.KSP", and
        // "." alone means the file in the default folder. A path chosen in the dialog does not
        // come through here.
        if (base < path.size() && path[base] == '.') {
            path = path.substr(0, base) + kAutoexec;
            quiet = true;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!quiet)
            host.WarningMessageText("File not found");
        return 0;
    }
    // Set as soon as the file opens, so the folder is remembered even if the file is then refused
    // for its size.
    folder.SetPath(path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg answers -1, which is refused here as well, with the same message.
    if (size < 0 || size > kMaxProgramFileSize) {
        host.WarningMessage(kKspFileTooLargeText);
        return 0;
    }
    in.seekg(0);
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        host.WarningMessage(kKspOutOfMemoryText);
        return 0;
    }
    // The run reads up to the first NUL, as the editor loads; the text is the editor's too.
    if (const size_t nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    const std::string text = KspDecodeFileText(bytes);
    // A program waiting in a box keeps its own folder: this one would not run anyway.
    if (KspGetRunning())
        return 0;
    KspSetProgramFolder(KspFolderOf(path));
    const int result = KspEvaluate(document, text.c_str(), nullptr, 0, nullptr, nullptr);
    KspSetProgramFolder(std::string());
    return result;
}

void KspLoadSettings(const std::function<int(const char* key, int defaultValue)>& readInt)
{
    KspSortBuiltins();
    const SKspSettings defaults;
    SKspSettings s;
    // The defaults come from a freshly built SKspSettings, so they are kept in one place, the
    // struct itself.
    s.MaxEvalStack = readInt("MaxEvalStack", defaults.MaxEvalStack);
    s.HeapInitSize = readInt("HeapInitSize", defaults.HeapInitSize);
    s.KspSendMIDIRaw = readInt("KspSendMIDIRaw", defaults.KspSendMIDIRaw);
    KspSetSettings(s);
}
