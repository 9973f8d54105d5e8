// A module's string table: the program's own, compiled in from resources/strings.tsv, or one
// built in memory. Module handles (HRESMODULE) are what GetResString and LoadFilterString take.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CResModule {
public:
    CResModule() = default;
    CResModule(const CResModule&) = delete;
    CResModule& operator=(const CResModule&) = delete;

    // Copies the text of id into buffer, cut to size - 1 bytes at a character boundary and
    // zero-terminated; answers the count copied, 0 for a missing id or an empty text.
    int LoadString(int id, char* buffer, int size) const;
    bool HasString(int id) const;

    void SetString(int id, std::string text);
    void RemoveString(int id);

    // Reads "id<TAB>text" lines (escapes \t \n \r \\ in the text; blank lines and lines
    // starting with "#" are skipped) and adds them. Each line that breaks the rules (bad id,
    // no tab, unknown escape, an id not above the one before it) is described in *problems
    // and, where it can be read at all, still added.
    void AddTable(std::string_view tsv, std::vector<std::string>* problems = nullptr);

private:
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_texts;
};

using HRESMODULE = const CResModule*;

// The program's resource module: the string table compiled into the program.
HRESMODULE GetResourceModule();
