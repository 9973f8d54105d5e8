// The reader and the tokenizer.
#include "ksp/KspReader.h"

#include "ksp/KspError.h"
#include "ksp/KspHost.h"

#include <cctype>

namespace {

bool IsBlank(char c)
{
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // above 127 can have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool KspReadLine(std::string& buffer, const char* text, size_t& position)
{
    // String and comment state start anew with each line, so an open quote does not reach into the
    // next one.
    bool inString = false;
    bool comment = false;
    for (;;) {
        char c = text[position];
        // The position stays on the terminating NUL, so another call at the end answers false
        // again.
        if (c == 0)
            return false;
        ++position;
        if (c == '\n')
            break;
        // Comment characters are skipped before the quote test, so a quote in a comment does not
        // open a string.
        if (c == '\r' || comment)
            continue;
        if (c == ';' && !inString) {
            comment = true;
            continue;
        }
        if (c == '"')
            inString = !inString;
        buffer += c;
    }
    if (!buffer.empty() && !IsBlank(buffer.back()))
        buffer += ' ';
    return true;
}

std::optional<std::string> KspReadForm(const char* text, size_t& position, bool required)
{
    while (IsBlank(text[position]))
        ++position;
    std::string buffer;
    long balance = 0;
    bool nonBlank = false;
    for (;;) {
        // Just the part this line added is counted, and its comments are already gone, so
        // parentheses in comments do not matter.
        size_t start = buffer.size();
        bool lineFeed = KspReadLine(buffer, text, position);
        for (size_t i = start; i < buffer.size(); ++i) {
            char c = buffer[i];
            if (!IsBlank(c))
                nonBlank = true;
            // Parentheses inside strings count too.
            if (c == '(')
                ++balance;
            else if (c == ')')
                --balance;
        }
        if (lineFeed) {
            // The balance is judged only at line ends: for "(do", "(beep)", ")" on three lines it
            // is 1, 1 and 0, and the form ends with the third. Blank and comment lines before a
            // form leave nonBlank false, so reading goes on.
            if (nonBlank && balance <= 0)
                break;
            continue;
        }
        // The last line may end without a line feed and still complete a form.
        if (nonBlank && balance <= 0)
            break;
        if (nonBlank)
            IKspHost::Get().WarningMessage(kKspMissingParenText);
        else if (required)
            IKspHost::Get().WarningMessage(kKspUnexpectedEndText);
        return std::nullopt;
    }
    // The blank a line break leaves at the end would make a top-level atom another name.
    while (!buffer.empty() && IsBlank(buffer.back()))
        buffer.pop_back();
    return buffer;
}

int KspTokenize(char* form, char** tokens)
{
    // Separators are overwritten with NULs, and the tokens point into the form, so its buffer must
    // outlive them. Only the outer parentheses and the blanks at depth 0 or 1 are cut; nested
    // forms stay whole: "(+ 1 (* 2 3))" gives "+", "1" and "(* 2 3)".
    bool inString = false;
    int depth = 0;
    char* p = form;
    for (; *p; ++p) {
        char c = *p;
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (inString)
            continue;
        if (c == '(') {
            if (++depth == 1)
                *p = 0;
        } else if (c == ')') {
            if (depth == 1)
                *p = 0;
            --depth;
        } else if (c == ';') {
            *p = 0;
            if (p[1])
                *++p = 0;
            ++p;
            break;
        } else if (depth <= 1 && IsBlank(c)) {
            *p = 0;
        }
    }
    if (inString)
        KspRaise(KSP_ERR_CLOSING_QUOTE, nullptr);
    if (depth != 0)
        KspRaise(KSP_ERR_PARENTHESES, nullptr);
    int count = 0;
    // The walk is bounded by p, since the form now has NULs inside and the first one no longer
    // marks its end.
    for (char* q = form; q < p;) {
        if (!*q) {
            ++q;
            continue;
        }
        // Tested before the store, so token 256 raises the error instead of being written.
        if (count == kKspMaxTokens)
            KspRaise(KSP_ERR_TOO_COMPLEX, nullptr);
        tokens[count++] = q;
        while (q < p && *q)
            ++q;
    }
    return count;
}
