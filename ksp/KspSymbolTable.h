// The variables of one run: 64 hash chains of symbols on the run's private heap. Names compare
// byte by byte, case-sensitive; a new symbol goes to the head of its chain.
#pragma once

#include "ksp/KspValue.h"

class CKspHeap;
class CTunemillDoc;

struct KspSymbol {
    KspValue value;  // a string variable owns its heap text
    KspSymbol* next;
    bool constant;   // refuses assignment (error 6)
    char name[1];    // NUL-terminated, in the same allocation
};

class CKspSymbolTable {
public:
    static constexpr int kChains = 64;

    CKspSymbolTable(CKspHeap& heap, CTunemillDoc* document);
    CKspSymbolTable(const CKspSymbolTable&) = delete;
    CKspSymbolTable& operator=(const CKspSymbolTable&) = delete;

    // (length + first character + second character, 0 for a one-character name) modulo 64, the
    // characters as unsigned bytes.
    static int Hash(const char* name);

    CTunemillDoc* GetDocument() const { return m_document; }
    // FileNew and FileOpen: the run goes on with the document they made.
    void SetDocument(CTunemillDoc* document) { m_document = document; }
    CKspHeap& GetHeap() const { return m_heap; }
    // This table, then the outer ones; null when absent.
    KspSymbol* Find(const char* name) const;
    // A new symbol in this table taking the value (a string's text becomes the symbol's); error 11
    // (detail the name) when this table has the name, error 7 when the heap refuses.
    KspSymbol* Define(const char* name, const KspValue& value, bool constant);
    // Removes and frees the symbol (and a string's text); false when this table has no such name.
    bool Remove(const char* name);

private:
    CKspHeap& m_heap;
    CTunemillDoc* m_document;
    CKspSymbolTable* m_outer = nullptr;  // a run has a single table
    KspSymbol* m_chains[kChains] = {};
};
