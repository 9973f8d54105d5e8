/*
 * Sends both kinds of warning through one global hook, ids being turned into text first; the hook
 * must copy the text to keep it after the call.
 */
#include "editing/EditWarning.h"

#include <cstdio>

#include "QRVUtil/StringDictDict.h"

namespace {

EditWarningHook g_hook = nullptr;

} // namespace

void ShowEditWarningText(const std::string& text)
{
    if (g_hook)
        g_hook(text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void ShowEditWarning(int stringId)
{
    ShowEditWarningText(GetResString(GetResourceModule(), stringId));
}

EditWarningHook SetEditWarningHook(EditWarningHook hook)
{
    EditWarningHook old = g_hook;
    g_hook = hook;
    return old;
}
