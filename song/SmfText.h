// Text conversions at the edge of Standard MIDI Files: line breaks of the information text,
// lyric syllables in the hyphen-less style, and the information text cut into text events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SmfText {
    // Every line break (CR LF, a lone CR or a lone LF) becomes CR LF.
    static std::string NormalizeLineBreaks(std::string_view text);

    // A lyric read in the hyphen-less style: hyphens removed, then a trailing blank (word end) is
    // removed, a trailing CR becomes LF, a trailing LF stays, anything else gets a hyphen (the
    // word goes on).
    static std::string LyricFromFile(std::string_view text);

    // A lyric written in the hyphen-less style: the syllable (at most 255 bytes, cut before a
    // character that does not fit whole; ended by NUL, CR, LF or blank with one blank appended,
    // or by a hyphen that is dropped), then one more lyric per CR or LF in the text: CR for the
    // first, LF for each further one.
    static std::vector<std::string> LyricToFile(std::string_view text);

    // The information text (already in the file's code page) as text events: a leading '@' is
    // dropped, then the rest as TextEventLines.
    static std::vector<std::string> InfoTextLines(std::string_view text);

    // Text as lines of text events: split at CR and LF with empty lines skipped, each at most
    // 254 bytes and ended by LF; longer lines go on in the next event. With utf8 the limit counts
    // characters, as many as the bytes of the text's form in the information text's one-byte
    // code page.
    static std::vector<std::string> TextEventLines(std::string_view text, bool utf8 = false);
};
