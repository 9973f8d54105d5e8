// Text conversions at the edge of Standard MIDI Files.
#include "song/SmfText.h"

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
    bool hyphen = i < text.size() && text[i] == '-';
    if (!hyphen)
        syllable += ' ';
    out.push_back(std::move(syllable));
    bool first = true;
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
    std::vector<std::string> lines;
    if (!text.empty() && text.front() == '@')
        text.remove_prefix(1);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        for (size_t at = start; at < i; at += 254) {
            size_t n = i - at < 254 ? i - at : 254;
            lines.emplace_back(text.substr(at, n));
            lines.back() += '\n';
        }
    }
    return lines;
}
