// Hyphenation for the lyrics view on libhyphen and the dictionaries of the hyphen-* packages. The
// setting "HyphenDir" names a dictionary file or a language ("en_US", "en-US", "en"); an empty
// value means no hyphenation, and the view offers "Hyphenate" only when a dictionary loads.
#pragma once

#include <string>
#include <string_view>

struct _HyphenDict;

class CLyricsHyphenator {
public:
    CLyricsHyphenator() = default;
    ~CLyricsHyphenator();
    CLyricsHyphenator(const CLyricsHyphenator&) = delete;
    CLyricsHyphenator& operator=(const CLyricsHyphenator&) = delete;

    // The dictionary file a setting names; "" when none is installed.
    static std::string FindDictionary(std::string_view setting);
    bool Load(std::string_view setting);
    bool IsLoaded() const { return m_dict != nullptr; }

    // The word with a '-' at each syllable break.
    std::string HyphenateWord(std::string_view word) const;
    // Every word of the text (runs of at most 64 characters between tabs, line breaks, spaces,
    // commas, periods and dashes) hyphenated, the separators kept; false, with out unchanged,
    // when the result would reach the lyrics text's limit.
    bool HyphenateText(std::string_view text, std::string& out) const;

private:
    _HyphenDict* m_dict = nullptr;
};
