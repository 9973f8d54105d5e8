// The rows that run an edit or track command of the registry with the program's arguments, as
// songcmd --do runs them, and the older argument layouts that set the range and filter first.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspRunState.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "editing/Command.h"
#include "editing/CommandRegistry.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An evaluated argument as songcmd --do is handed it: numbers in decimal, strings as text, nil empty.
std::string ArgumentText(const char* token, CKspSymbolTable& table)
{
    KspValue v = KspEval(token, table);
    char number[16];
    switch (v.type) {
    case KSP_INT: std::snprintf(number, sizeof number, "%d", v.AsInt()); break;
    case KSP_WORD: std::snprintf(number, sizeof number, "%u", v.AsWord()); break;
    case KSP_LONG: std::snprintf(number, sizeof number, "%ld", static_cast<long>(v.AsLong())); break;
    case KSP_DWORD: std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(v.AsDword())); break;
    case KSP_STRING: {
        std::string text = v.text;
        KspDrop(v);
        return text;
    }
    default: return "";
    }
    return number;
}

CTunemillDoc& CommandDocument(CKspSymbolTable& table, const char* name)
{
    CTunemillDoc* document = table.GetDocument();
    if (!document || !document->GetSelection())
        KspRaise(KSP_ERR_MISC, name);
    return *document;
}

// Runs the registry's command of that name with the arguments; written holds each argument as
// the program wrote it (the detail of a refused one). A wrong count raises error 3 with the name,
// a refused argument error 14 with its text; a command that does not run is no error. rowName is
// the built-in the program called.
void RunRegistryCommand(const char* name, const std::vector<std::string>& args, const std::vector<const char*>& written,
                        CKspSymbolTable& table, const char* rowName)
{
    CTunemillDoc& document = CommandDocument(table, rowName);
    const SCommandMaker* maker = FindCommandMaker(name);
    CCommand* command = maker && maker->kspName && *maker->kspName ? maker->make() : nullptr;
    if (!command)
        KspRaise(KSP_ERR_OUT_OF_MEMORY, name);
    std::string error;
    if (!command->KspBindArguments(args, error)) {
        delete command;
        int refused = KspRefusedArgument(error, args);
        if (refused == 0) {
            KspArgumentError(rowName);
            return;
        }
        KspRaise(KSP_ERR_RANGE, written[static_cast<size_t>(refused - 1)]);
    }
    document.RunCommandFromKsp(command, args, error);
}

void RunWithTokens(const char* name, int first, int count, char** tokens, CKspSymbolTable& table)
{
    std::vector<std::string> args;
    std::vector<const char*> written;
    for (int i = first; i < count; ++i) {
        args.push_back(ArgumentText(tokens[i], table));
        written.push_back(tokens[i]);
    }
    RunRegistryCommand(name, args, written, table, tokens[0]);
}

// The older layouts: arguments 1 and 2 the range, argument 3 the selection's filter flag, which
// is cleared on every way out (else later edits would silently see only filtered events).
class CFilterFlag {
public:
    CFilterFlag(CTrkEvtSelection& selection, char** tokens, CKspSymbolTable& table) : m_selection(selection)
    {
        uint32_t thru = KspFetchDword(tokens[2], table);
        uint32_t from = KspFetchDword(tokens[1], table);
        selection.SelectTimeRange(static_cast<int32_t>(std::min<uint32_t>(from, INT32_MAX)),
                                  static_cast<int32_t>(std::min<uint32_t>(thru, INT32_MAX)));
        m_selection.SetFilterActive(KspFetchInt(tokens[3], table) != 0);
    }
    ~CFilterFlag() { m_selection.SetFilterActive(false); }

private:
    CTrkEvtSelection& m_selection;
};

}  // namespace

KspValue KspRunCommand(int count, char** tokens, CKspSymbolTable& table)
{
    // The rows without a menu command reach here inside a body too: the command would be swapped
    // into the song while the walk holds copies of it.
    if (KspState().insideBody)
        KspRaise(KSP_ERR_NOT_IN_BODY, tokens[0]);
    RunWithTokens(tokens[0], 1, count, tokens, table);
    return KspValue::Nil();
}

KspValue KspRunCommandInRange(int count, char** tokens, CKspSymbolTable& table)
{
    if (count - 1 < 3)
        KspRaise(KSP_ERR_ARG_COUNT, tokens[0]);
    CTrkEvtSelection& selection = *CommandDocument(table, tokens[0]).GetSelection();
    CFilterFlag flag(selection, tokens, table);
    const std::string name = std::string(tokens[0]) + "40";
    RunWithTokens(name.c_str(), 4, count, tokens, table);
    return KspValue::Nil();
}

KspValue KspCopyOrCutInRange(int count, char** tokens, CKspSymbolTable& table)
{
    const bool cut = std::strcmp(tokens[0], "EditCut") == 0;
    if (count - 1 != (cut ? 8 : 7))
        KspRaise(KSP_ERR_ARG_COUNT, nullptr);
    CTrkEvtSelection& selection = *CommandDocument(table, tokens[0]).GetSelection();
    CFilterFlag flag(selection, tokens, table);
    // Argument 3, the filter flag, is also the first option; argument 4 is not used.
    std::vector<const char*> written = {tokens[3]};
    for (int i = 5; i < count; ++i)
        written.push_back(tokens[i]);
    std::vector<std::string> args;
    for (const char* token : written)
        args.push_back(ArgumentText(token, table));
    RunRegistryCommand(cut ? "EditCut40" : "EditCopy40", args, written, table, tokens[0]);
    return KspValue::Nil();
}

KspValue KspPasteInRange(int count, char** tokens, CKspSymbolTable& table)
{
    const bool toTrack = std::strcmp(tokens[0], "EditPasteToTrack") == 0;
    // Its paste would be swapped into the song while the walk holds copies, and the walk's own
    // swap would overwrite it.
    if (KspState().insideBody)
        KspRaise(KSP_ERR_NOT_IN_BODY, tokens[0]);
    if (count - 1 != (toTrack ? 8 : 7))
        KspRaise(KSP_ERR_ARG_COUNT, nullptr);
    CTunemillDoc& document = CommandDocument(table, tokens[0]);
    CClipboardSong& clipboard = CClipboardSong::Get();
    if (!clipboard.HasData())
        return KspValue::Nil();
    // The clipboard's length in the document's ticks; 64 bits, as long clips times the timebase
    // overflow 32.
    const int64_t length = static_cast<int64_t>(clipboard.GetLength()) * document.GetSong()->GetTimebase() /
                           std::max(1, clipboard.GetSong()->GetTimebase());
    const std::string current = std::to_string(document.GetCurrentTrack());
    const std::string lengthText = std::to_string(length);
    // TRUE and FALSE as the paste's one-track flag and method take them.
    std::vector<const char*> written = {tokens[1], toTrack ? tokens[8] : current.c_str(), toTrack ? "1" : "0",
                                        tokens[2], lengthText.c_str(), "0", tokens[4], tokens[5], tokens[6],
                                        tokens[7]};
    std::vector<std::string> args;
    for (size_t i = 0; i < written.size(); ++i) {
        const bool evaluated = i == 0 || i == 3 || i >= 6 || (i == 1 && toTrack);
        args.push_back(evaluated ? ArgumentText(written[i], table) : std::string(written[i]));
    }
    RunRegistryCommand("EditPaste40", args, written, table, tokens[0]);
    return KspValue::Nil();
}
