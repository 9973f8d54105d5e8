// The song's numbered texts, kept with the project file.
#pragma once

#include "QRVUtil/Dict.h"

class CSeqStringTable {
public:
    CSeqStringTable() = default;
    ~CSeqStringTable() { RemoveAll(); }
    CSeqStringTable(const CSeqStringTable&) = delete;
    CSeqStringTable& operator=(const CSeqStringTable&) = delete;

    bool Get(int number, const char*& text) const;
    // Replaces the text of the number; false when out of memory (the old text is gone then).
    bool Set(int number, const char* text);
    void Remove(int number);
    void RemoveAll();
    int GetCount() const { return m_texts.GetCount(); }
    int GetNumberAt(int i) const { return m_texts.GetKeyAt(i); }
    const char* GetTextAt(int i) const { return m_texts.GetValueAt(i); }

private:
    CDict<int, char*> m_texts;
};
