// Text conversions at the edge of Standard MIDI Files.
#include "song/SmfText.h"

// Turns a lone CR, a lone LF and a CR LF pair each into one CR LF, so text that already has CR LF
// comes back unchanged.
std::string SmfText::NormalizeLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Hyphens are dropped first, then the last character left decides the ending: "lo " becomes "lo",
// "Hel" becomes "Hel-", and a final CR becomes LF. Text of hyphens alone gives an empty string.
std::string SmfText::LyricFromFile(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    for (char c : text)
        if (c != '-')
            out += c;
    if (out.empty())
        return out;
    char last = out.back();
    if (last == ' ')
        out.pop_back();
    else if (last == '\r')
        out.back() = '\n';
    else if (last != '\n')
        out += '-';
    return out;
}

// The first entry is the leading syllable, with a space added when no hyphen follows, which
// LyricFromFile takes off again; empty text gives " ". The breaks follow as entries of their own.
std::vector<std::string> SmfText::LyricToFile(std::string_view text)
{
    std::vector<std::string> out;
    std::string syllable;
    size_t i = 0;
    for (; i < text.size() && syllable.size() < 255; ++i) {
        char c = text[i];
        if (c == '\0' || c == '\r' || c == '\n' || c == ' ')
            break;
        if (c == '-')
            break;
        syllable += c;
    }
    // A syllable cut at the limit ends before the character that does not fit whole: half a
    // character would read back as other text.
    if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        while (!syllable.empty() && (static_cast<unsigned char>(syllable.back()) & 0xC0) == 0x80)
            syllable.pop_back();
        if (!syllable.empty())
            syllable.pop_back();
    }
    // i still stands on the character that ended the syllable. A hyphen is not written, since
    // LyricFromFile adds it back to a syllable without a final space.
    bool hyphen = i < text.size() && text[i] == '-';
    if (!hyphen)
        syllable += ' ';
    out.push_back(std::move(syllable));
    bool first = true;
    // Scans from the start again, so breaks after a space or hyphen count too; "lo\r\n" gives "lo
    // ", "\r", "\n".
    for (char c : text) {
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            out.push_back(first ? "\r" : "\n");
            first = false;
        }
    }
    return out;
}

std::vector<std::string> SmfText::InfoTextLines(std::string_view text)
{
    if (!text.empty() && text.front() == '@')
        text.remove_prefix(1);
    return TextEventLines(text);
}

// Blank lines vanish, and longer lines are split: 300 letters give pieces of 254 and 46, each
// ended by LF. With utf8 the limit counts characters, so a piece can hold more bytes.
std::vector<std::string> SmfText::TextEventLines(std::string_view text, bool utf8)
{
    constexpr size_t limit = 254;
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        while (start < i) {
            size_t end = start;
            for (size_t n = 0; end < i && n < limit; ++n) {
                ++end;
                // A character's continuation bytes stay with it.
                while (utf8 && end < i && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                    ++end;
            }
            lines.emplace_back(text.substr(start, end - start));
            lines.back() += '\n';
            start = end;
        }
    }
    return lines;
}
