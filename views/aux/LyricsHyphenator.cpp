/*
 * Puts hyphens into UTF-8 text at the breaks libhyphen finds. Load turns a setting into a
 * dictionary file and opens it; HyphenateText then cuts the text into words and passes them one by
 * one to HyphenateWord. With no dictionary loaded, words come back as they went in. The object
 * owns the dictionary, and a new Load or the destructor frees it.
 */
#include "views/aux/LyricsHyphenator.h"

#include "editing/LyricsText.h"

#include <hyphen.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr size_t kMaxWord = 64;
constexpr const char* kDictionaryFolder = "/usr/share/hyphen";

bool IsSeparator(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '.' || c == '-';
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// UTF-16 units of UTF-8 text, as the edit counts them.
int Utf16Units(std::string_view text)
{
    int units = 0;
    for (char c : text) {
        // Continuation bytes add nothing; a lead byte counts for its whole character. From 0xF0 up
        // the sequence has four bytes and becomes a surrogate pair, hence 2.
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

CLyricsHyphenator::~CLyricsHyphenator()
{
    if (m_dict)
        hnj_hyphen_free(m_dict);
}

std::string CLyricsHyphenator::FindDictionary(std::string_view setting)
{
    namespace fs = std::filesystem;
    // With an error code passed in, a path that cannot be examined counts as not found instead of
    // throwing.
    std::error_code error;
    if (setting.empty())
        return {};
    if (setting.find('/') != std::string_view::npos)
        return fs::is_regular_file(fs::path(setting), error) ? std::string(setting) : std::string();
    std::string language(setting);
    std::replace(language.begin(), language.end(), '-', '_');
    // "en_US" first, then the language alone.
    for (const std::string& name : {language, language.substr(0, language.find('_'))}) {
        const fs::path path = fs::path(kDictionaryFolder) / ("hyph_" + name + ".dic");
        if (fs::is_regular_file(path, error))
            return path.string();
    }
    return {};
}

bool CLyricsHyphenator::Load(std::string_view setting)
{
    // The old dictionary goes first, so after a failed load none is left, not the previous one.
    if (m_dict) {
        hnj_hyphen_free(m_dict);
        m_dict = nullptr;
    }
    const std::string path = FindDictionary(setting);
    if (!path.empty())
        m_dict = hnj_hyphen_load(path.c_str());
    return m_dict != nullptr;
}

std::string CLyricsHyphenator::HyphenateWord(std::string_view word) const
{
    if (!m_dict || word.empty())
        return std::string(word);
    // The patterns are lower case.
    std::string lower(word);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<char> hyphens(word.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed = hnj_hyphen_hyphenate3(m_dict, lower.c_str(), static_cast<int>(lower.size()), hyphens.data(),
                                             nullptr, &rep, &pos, &cut, 2, 2, 2, 2);
    // The library allocates these arrays only for dictionaries with spelling changes at a break;
    // they are the caller's to free.
    if (rep) {
        for (size_t i = 0; i < word.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    if (failed)
        return std::string(word);
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        out += word[i];
        // A break only between characters, never inside one.
        if ((hyphens[i] & 1) && i + 1 < word.size() && !IsContinuation(word[i + 1]))
            out += '-';
    }
    return out;
}

bool CLyricsHyphenator::HyphenateText(std::string_view text, std::string& out) const
{
    std::string result;
    for (size_t i = 0; i < text.size();) {
        if (IsSeparator(text[i])) {
            result += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]) && end - i < kMaxWord)
            ++end;
        // A run cut at 64 bytes may end inside a character. If its last byte would be the first
        // half of a two-byte character, the run shrinks to 63. Keeping at least one byte makes
        // sure the outer loop advances.
        while (end < text.size() && end > i + 1 && IsContinuation(text[end]))
            --end;
        result += HyphenateWord(text.substr(i, end - i));
        i = end;
    }
    if (Utf16Units(result) > kLyricsTextLimit)
        return false;
    out = std::move(result);
    return true;
}
