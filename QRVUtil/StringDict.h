// One module's cache of string-table texts: id to a heap copy of the text, kept for the
// program's life so that a pointer handed out never dangles.
#pragma once

#include <map>

class CStringDict {
public:
    CStringDict() = default;
    CStringDict(const CStringDict&) = delete;
    CStringDict& operator=(const CStringDict&) = delete;
    ~CStringDict() = default;  // texts are deliberately not freed (see above)

    bool Lookup(int id, const char** text) const;
    // Refused when the id is present.
    bool Add(int id, const char* text);
    int GetCount() const { return static_cast<int>(m_texts.size()); }

private:
    std::map<int, const char*> m_texts;
};
