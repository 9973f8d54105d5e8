// Declarations and undef, the texts of message, pause and format, the prompts and error.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspHeap.h"
#include "ksp/KspRunState.h"
#include "ksp/KspSymbolTable.h"
#include "props/PropInt.h"
#include "props/PropWord.h"

#include <cstring>

namespace {

constexpr const char* kPromptCaption = "KSP";
constexpr int kPromptHelpId = 522;
constexpr size_t kMessageSize = 128;
constexpr size_t kFormatSize = 256;

// Compares with the four number types and takes any other name for a string, so a further type
// needs its own test before the last return.
EKspType DeclaredType(const char* name)
{
    if (std::strcmp(name, "int") == 0)
        return KSP_INT;
    if (std::strcmp(name, "word") == 0)
        return KSP_WORD;
    if (std::strcmp(name, "long") == 0)
        return KSP_LONG;
    if (std::strcmp(name, "dword") == 0)
        return KSP_DWORD;
    return KSP_STRING;
}

std::string FetchPrompt(const char* argument, CKspSymbolTable& table)
{
    KspValue prompt = KspFetch(KSP_STRING, argument, table);
    // The text is copied out before KspDrop gives up the value, so the caller's string does not
    // depend on it.
    std::string text = prompt.text;
    KspDrop(prompt);
    return text;
}

void ShowPrompt(const std::string& prompt, CProperty& property)
{
    IKspHost& host = IKspHost::Get();
    // Cancelling raises KSP_ERR_CANCEL, which skips the rest of the calling command: the KspAssign
    // after the prompt is not reached and the variable keeps its old value.
    if (!host.PromptProperty(kPromptCaption, prompt, property, kPromptHelpId))
        KspRaise(KSP_ERR_CANCEL, nullptr);
    host.SetWaitCursor();
}

}  // namespace

KspValue KspDeclare(int count, char** tokens, CKspSymbolTable& table)
{
    // The count includes the command itself: 2 is a type and a name, 3 adds an initial value.
    if (count != 2 && count != 3)
        KspRaise(KSP_ERR_ARG_COUNT, tokens[0]);
    EKspType type = DeclaredType(tokens[0]);
    // The value is fetched before the name exists, so it cannot refer to it.
    KspValue value;
    if (count == 3)
        value = KspFetch(type, tokens[2], table);
    else if (type == KSP_STRING)
        value = KspNewString("", 0);
    else
        value = KspValue::Make(type, 0);
    KspSymbol* symbol = table.Define(tokens[1], value, false);
    // The result is a copy, so the caller can drop it while the table keeps its own value.
    return KspCopyValue(symbol->value);
}

KspValue KspUndef(int, char** tokens, CKspSymbolTable& table)
{
    if (!table.Remove(tokens[1]))
        KspRaise(KSP_ERR_UNDEF, tokens[1]);
    return KspValue::Nil();
}

KspValue KspMessage(int count, char** tokens, CKspSymbolTable& table)
{
    std::string text = KspConcatArgs(kMessageSize, count, tokens, table);
    IKspHost::Get().SetStatusText(text.c_str());
    return KspValue::Nil();
}

KspValue KspPause(int count, char** tokens, CKspSymbolTable& table)
{
    std::string text = KspConcatArgs(kMessageSize, count, tokens, table);
    IKspHost& host = IKspHost::Get();
    if (!host.InfoOkCancel(text))
        KspRaise(KSP_ERR_CANCEL, nullptr);
    host.SetWaitCursor();
    return KspValue::Nil();
}

KspValue KspFormat(int count, char** tokens, CKspSymbolTable& table)
{
    // Joins the arguments as message and pause do, but with 256 as the size instead of 128, and
    // hands the text back as a new string value.
    std::string text = KspConcatArgs(kFormatSize, count, tokens, table);
    return KspNewString(text.data(), text.size());
}

KspValue KspGetInt(int, char** tokens, CKspSymbolTable& table)
{
    // Argument 1 is both the starting value and the variable assigned at the end, 2 is the prompt,
    // 3 and 4 are the bounds. All are fetched before the dialog opens, so an error in one of them
    // shows no prompt and assigns nothing.
    int16_t maximum = KspFetch(KSP_INT, tokens[4], table).AsInt();
    int16_t minimum = KspFetch(KSP_INT, tokens[3], table).AsInt();
    int16_t value = KspFetch(KSP_INT, tokens[1], table).AsInt();
    CPropInt property(value, minimum, maximum);
    ShowPrompt(FetchPrompt(tokens[2], table), property);
    KspValue entered = KspValue::Long(property.m_value);
    KspAssign(tokens[1], entered, table);
    return entered;
}

KspValue KspGetWord(int, char** tokens, CKspSymbolTable& table)
{
    uint16_t maximum = KspFetchWord(tokens[4], table, 0, 65535);
    uint16_t minimum = KspFetchWord(tokens[3], table, 0, 65535);
    uint16_t value = KspFetchWord(tokens[1], table, 0, 65535);
    CPropWord property(value, minimum, maximum);
    ShowPrompt(FetchPrompt(tokens[2], table), property);
    KspValue entered = KspValue::Word(property.m_value);
    KspAssign(tokens[1], entered, table);
    return entered;
}

KspValue KspGetTime(int, char** tokens, CKspSymbolTable& table)
{
    uint32_t value = KspFetch(KSP_DWORD, tokens[1], table).AsDword();
    // The bounds 0 to INT32_MAX are the values that int32_t and uint32_t have in common, so the
    // cast back to a dword keeps them unchanged.
    CPropInt property(static_cast<int32_t>(value), 0, INT32_MAX);
    ShowPrompt(FetchPrompt(tokens[2], table), property);
    KspValue entered = KspValue::Dword(static_cast<uint32_t>(property.m_value));
    KspAssign(tokens[1], entered, table);
    return entered;
}

// Ends in KspRaise and so has no value to return. Without an argument it passes null instead of
// reading tokens[1].
KspValue KspError(int count, char** tokens, CKspSymbolTable&)
{
    // The first argument as written, not evaluated: a string keeps its quotes.
    KspRaise(KSP_ERR_PROGRAM_ERROR, count > 1 ? tokens[1] : nullptr);
}
