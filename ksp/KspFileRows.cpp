// The File rows with arguments: FileNew, FileOpen and FileSaveAs on the run's document, FileMerge
// and FileExtract on the active one. Each answers a long 1 for success or 0.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspSymbolTable.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/DocFile.h"
#include "document/DocFileMerge.h"
#include "document/EnsureExtension.h"
#include "document/TunemillDoc.h"
#include "props/PropText.h"
#include "settings/UserPath.h"
#include "song/Seq.h"

#include <cstring>
#include <string>

namespace {

constexpr int kNormalTemplateText = 16643;  // "Normal"
constexpr int kTemplateExtension = 16715;   // ".tpl"

// The optional file name (bound as a text); error 3 for more than one argument. A host that
// refuses files (a fuzzer's) ends the program here: nothing outside the song is touched.
std::string FileArgument(int count, char** tokens, CKspSymbolTable& table)
{
    if (count - 1 > 1)
        KspRaise(KSP_ERR_ARG_COUNT, tokens[0]);
    if (!IKspHost::Get().AllowsFilesAndLibraries())
        KspRaise(KSP_ERR_MISC, tokens[0]);
    CPropText name{std::string(), 4096};
    if (count - 1 == 1)
        KspBindArguments(count, tokens, table, &name, nullptr);
    return name.m_text;
}

KspValue Result(bool ok)
{
    return KspValue::Long(ok ? 1 : 0);
}

KspValue FileNew(int count, char** tokens, CKspSymbolTable& table)
{
    std::string name = FileArgument(count, tokens, table);
    // A plain name in the templates folder: a path or ".." would leave it.
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.empty() || name == "." || name == "..")
        name = GetResString(GetResourceModule(), kNormalTemplateText);
    std::string folder = CUserPath(0, "TplFolder").GetDefault();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string path = EnsureExtension(folder + name, GetResString(GetResourceModule(), kTemplateExtension), true);
    CTunemillDoc* document = IKspHost::Get().OpenSongDocument(std::string());
    if (!document)
        return Result(false);
    table.SetDocument(document);
    // A missing "NORMAL.TPL" gives the empty song.
    return Result(LoadTemplate(*document, path));
}

KspValue FileOpen(int count, char** tokens, CKspSymbolTable& table)
{
    const std::string path = FileArgument(count, tokens, table);
    CTunemillDoc* document = path.empty() ? nullptr : IKspHost::Get().OpenSongDocument(path);
    if (document)
        table.SetDocument(document);
    return Result(document != nullptr);
}

KspValue FileSaveAs(int count, char** tokens, CKspSymbolTable& table)
{
    const std::string path = FileArgument(count, tokens, table);
    CTunemillDoc* document = table.GetDocument();
    if (!document || !document->GetSong() || path.empty())
        return Result(false);
    if (HasExtension(path, ".mid"))
        document->GetSong()->SetFileKind(CSeq::Smf1);
    else if (HasExtension(path, ".rmi"))
        document->GetSong()->SetFileKind(CSeq::Riff1);
    return Result(IKspHost::Get().SaveSongDocument(*document, path));
}

KspValue FileMergeOrExtract(int count, char** tokens, CKspSymbolTable& table, bool merge)
{
    std::string path = FileArgument(count, tokens, table);
    IKspHost& host = IKspHost::Get();
    CTunemillDoc* document = host.GetActiveSongDocument();
    if (!document)
        document = table.GetDocument();
    if (path.empty())
        path = merge ? host.AskMergeFile() : host.AskExtractFile();
    if (path.empty())
        return Result(false);
    if (!merge)
        return Result(ExtractClipboardToFile(path));
    return Result(document && MergeFileIntoClipboard(*document, path));
}

}  // namespace

KspValue KspFileRow(int count, char** tokens, CKspSymbolTable& table)
{
    const char* name = tokens[0] + std::strlen("File");
    if (std::strcmp(name, "New") == 0)
        return FileNew(count, tokens, table);
    if (std::strcmp(name, "Open") == 0)
        return FileOpen(count, tokens, table);
    if (std::strcmp(name, "SaveAs") == 0)
        return FileSaveAs(count, tokens, table);
    return FileMergeOrExtract(count, tokens, table, std::strcmp(name, "Merge") == 0);
}
