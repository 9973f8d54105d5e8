/*
 * Makes plain command names from menu texts, copying into a buffer first and cleaning there, so
 * the command table stays untouched.
 */
#include "editing/CommandText.h"

#include <cstring>

#include "resources/CommandTable.h"

void CleanMenuText(char* text)
{
    // "&Transpose...\tCtrl+T" becomes "Transpose".
    char* cut = std::strstr(text, "...");
    if (!cut)
        cut = std::strchr(text, '\t');
    if (!cut)
        cut = std::strchr(text, '\b');
    if (cut)
        *cut = 0;
    char* out = text;
    // The write position never passes the read position, so the text can be compacted in place.
    for (char* in = text; *in; ++in)
        if (*in != '&')
            *out++ = *in;
    *out = 0;
}

void CopyTextCut(char* buffer, size_t size, const char* text)
{
    if (size == 0)
        return;
    size_t n = std::strlen(text);
    if (n >= size) {
        n = size - 1;
        // Never end inside a multi-byte character: back off over continuation bytes.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

const char* GetCommandMenuText(int id)
{
    // The next call overwrites this buffer; copy a name that must last.
    static char buffer[128];
    const SCommandInfo* info = FindCommandInfo(id);
    CopyTextCut(buffer, sizeof buffer, info ? info->menuText : "");
    CleanMenuText(buffer);
    return buffer;
}
