// Name lists whose texts are computed: pitch names and the three number ranges.
#pragma once

#include "instruments/NameList.h"

class CGeneratedNameList : public CNameList {
public:
    explicit CGeneratedNameList(std::string_view name) : CNameList(name, nullptr) {}

    CNameList* Clone(std::string_view) const override { return nullptr; }
    bool IsReadOnly() const override { return true; }
    bool SetItem(int, std::string_view) override { return false; }
    void Clear() override {}
};

// "Diatonic": pitch texts in the key of C from the registered IDiatonicString.
class CDiatonicNoteNames : public CGeneratedNameList {
public:
    CDiatonicNoteNames() : CGeneratedNameList("Diatonic") {}
    bool IsDiatonic() const override { return true; }
    int GetCount() const override { return 128; }
    const char* LookupItem(int n) const override;
};

// "0..127": the number itself.
class CNumericNames0to127 : public CGeneratedNameList {
public:
    CNumericNames0to127() : CGeneratedNameList("0..127") {}
    int GetCount() const override { return 128; }
    bool FindItem(std::string_view text, int& n) const override;
    const char* LookupItem(int n) const override;
};

// "1..128": the number plus one, as patch lists of gear that counts from 1.
class CNumericNames1to128 : public CGeneratedNameList {
public:
    CNumericNames1to128() : CGeneratedNameList("1..128") {}
    int GetCount() const override { return 128; }
    bool FindItem(std::string_view text, int& n) const override;
    const char* LookupItem(int n) const override;
};

// "0..16383": RPN and NRPN numbers.
class CNumericNames0to16383 : public CGeneratedNameList {
public:
    CNumericNames0to16383() : CGeneratedNameList("0..16383") {}
    int GetCount() const override { return 16384; }
    bool FindItem(std::string_view text, int& n) const override;
    const char* LookupItem(int n) const override;
};
