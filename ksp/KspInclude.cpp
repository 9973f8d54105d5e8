// include: the forms of another program file run in the run's own symbol table.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspReader.h"
#include "ksp/KspRun.h"
#include "ksp/KspRunState.h"
#include "settings/UserPath.h"

#include <sys/stat.h>

#include <fstream>
#include <new>
#include <iterator>
#include <optional>
#include <string>

namespace {

// The folder a relative name is read from: the running file's folder, else the KSP folder's
// current path (never the process's current folder, which is wherever the program was started).
std::string BaseFolder()
{
    const std::string& folder = KspState().folder;
    return folder.empty() ? IKspHost::Get().GetKspFolder().GetPath() : folder;
}

}  // namespace

KspValue KspInclude(int, char** tokens, CKspSymbolTable& table)
{
    KspValue name = KspFetch(KSP_STRING, tokens[1], table);
    const std::string written = name.text;
    KspDrop(name);
    if (!IKspHost::Get().AllowsFilesAndLibraries())
        KspRaise(KSP_ERR_INCLUDE, written.c_str());
    std::string path = written;
    if (path.empty() || path[0] != '/')
        path = BaseFolder() + "/" + path;
    // Only a regular file: reading a FIFO or a device would hold the user-interface thread.
    struct stat info {};
    std::ifstream in;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        in.open(path, std::ios::binary);
    if (!in.is_open())
        KspRaise(KSP_ERR_INCLUDE, written.c_str());
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    }
    if (in.bad())
        KspRaise(KSP_ERR_INCLUDE, written.c_str());
    // Relative names inside the included file are its own folder's.
    SKspRunState& state = KspState();
    std::string outer = state.folder;
    state.folder = KspFolderOf(path);
    struct Restore {
        std::string& folder;
        std::string value;
        ~Restore() { folder = value; }
    } restore{state.folder, outer};
    size_t position = 0;
    while (std::optional<std::string> form = KspReadForm(text.c_str(), position, false))
        KspEvalAndDrop(form->c_str(), table);
    return KspValue::Nil();
}

std::string KspFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
}
