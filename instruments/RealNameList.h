// A name list whose texts come from a definition file or from editing; texts live in the shared
// name-text store.
#pragma once

#include "QRVUtil/Dict.h"
#include "instruments/NameList.h"

class CRealNameList : public CNameList {
public:
    // size: 128 for patch, note and controller lists, 16384 for RPN and NRPN lists.
    CRealNameList(int size, std::string_view name, CNameList* basedOn = nullptr);
    ~CRealNameList() override;

    CNameList* Clone(std::string_view newName) const override;
    bool IsReadOnly() const override { return false; }
    bool HasItem(int n) const override;
    bool HasItems() const override { return m_texts.GetCount() > 0; }
    int GetCount() const override { return m_size; }
    bool SetItem(int n, std::string_view text) override;
    // Searches the list's own texts only, in number order.
    bool FindItem(std::string_view text, int& n) const override;
    bool NextItem(int& pos, int& n, const char*& text) const override;
    void Clear() override { m_texts.RemoveAll(); }
    const char* LookupItem(int n) const override;

private:
    int m_size;
    CDict<int, const char*> m_texts;
};
