// One INI file in memory: sections of key=value lines, found without regard to ASCII case.
// Lines it does not change (comments, blank lines, unusual lines) are written back as read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CProfileFile {
public:
    void Parse(std::string_view text);
    std::string Format() const;

    // Section names in file order, each once.
    std::vector<std::string> GetSectionNames() const;
    bool HasSection(std::string_view section) const;
    // Keys of a section in file order, each once (the first line of a repeated key wins).
    std::vector<std::string> GetKeys(std::string_view section) const;
    // The value with surrounding blanks and one pair of matching quotes removed.
    bool GetValue(std::string_view section, std::string_view key, std::string* value) const;
    // The section's lines as "key=value" (blanks around both removed), comments left out.
    std::vector<std::string> GetSectionLines(std::string_view section) const;

    // False when a name or value would break the file's line structure.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    static bool NamesEqual(std::string_view a, std::string_view b);
    static bool IsValidSectionName(std::string_view name);
    static bool IsValidKeyName(std::string_view name);
    static bool IsValidValue(std::string_view value);

private:
    struct Line {
        std::string raw;   // without its line ending
        std::string eol;   // the ending as read; empty for lines the program added
        std::string key;   // empty for comments and blank lines
        std::string value;
        bool isEntry = false;
    };
    struct Section {
        std::string name;
        std::string header;  // the "[name]" line as read; empty for the lines before any section
        std::string headerEol;
        bool hasHeader = false;
        std::vector<Line> lines;
    };

    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> m_sections;
    std::string m_newline = "\n";
    bool m_bom = false;
};
