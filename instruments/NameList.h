// A name list: the text of each number of one kind of MIDI value (patches, notes, controllers,
// RPNs or NRPNs). Real lists hold texts; generated lists compute them.
#pragma once

#include "instruments/DiatonicString.h"

#include <string>
#include <string_view>

class CNameList {
public:
    CNameList(std::string_view name, CNameList* basedOn);
    virtual ~CNameList();
    CNameList(const CNameList&) = delete;
    CNameList& operator=(const CNameList&) = delete;

    virtual CNameList* Clone(std::string_view newName) const = 0;
    virtual bool IsReadOnly() const = 0;
    // The list itself holds a text for entry n.
    virtual bool HasItem(int n) const;
    virtual bool HasItems() const;
    // The generated pitch-name list.
    virtual bool IsDiatonic() const;
    virtual int GetCount() const = 0;
    // Sets the list's own text of entry n; an empty text removes it. False when memory ran out.
    virtual bool SetItem(int n, std::string_view text) = 0;
    // The number whose text equals text without regard to case; n is untouched when none does.
    virtual bool FindItem(std::string_view text, int& n) const;
    // Iterates the list's own entries: start with pos -1.
    virtual bool NextItem(int& pos, int& n, const char*& text) const;
    virtual void Clear() = 0;
    // The list's own text of entry n, or an empty text.
    virtual const char* LookupItem(int n) const = 0;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string_view name);
    CNameList* GetBasedOn() const { return m_basedOn; }
    // A list is never based on itself nor on a read-only list.
    void SetBasedOn(CNameList* list);
    void DropBasedOn(CNameList* list);
    bool IsTransient() const { return m_transient; }
    void SetTransient(bool transient) { m_transient = transient; }

    // The text to show for entry n: "---" for -1, own text, inherited text, else the number.
    // A computed text stays valid until the next such call.
    const char* GetItemName(int n) const;
    // Pitch text of note n through the registered IDiatonicString, else the number.
    const char* GetPitchName(int n, IDiatonicString::EnharmonicSpelling spelling, int keySig) const;
    // The name under which plug-in hosts walk the entries.
    bool EnumItems(int& pos, int& n, const char*& text) const { return NextItem(pos, n, text); }

    // How many BasedOn lists a look-up asks at most.
    static constexpr int MaxBasedOnDepth = 8;

private:
    std::string m_name;
    bool m_transient = false;
    CNameList* m_basedOn = nullptr;
};

// Trims white space and replaces "=", ";", double quotes and line breaks so that the name can be
// written as a section title or key value of a definition file.
std::string CleanName(std::string_view name);

// Registers the maker of pitch texts (or null).
void SetDiatonicString(IDiatonicString* diatonic);
IDiatonicString* GetDiatonicString();

// Case-insensitive ASCII comparison used for every name look-up.
bool NameEqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
