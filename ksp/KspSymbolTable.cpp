// The run's symbol table.
#include "ksp/KspSymbolTable.h"

#include "ksp/KspError.h"
#include "ksp/KspHeap.h"

#include <cstddef>
#include <cstring>

// Stores a run's names in hash chains whose symbols live on the run's heap. Lookup continues into
// outer tables, while defining and removing touch this table alone. Symbols still present at the
// end are not freed one by one; their memory goes with the heap.
CKspSymbolTable::CKspSymbolTable(CKspHeap& heap, CTunemillDoc* document) : m_heap(heap), m_document(document) {}

int CKspSymbolTable::Hash(const char* name)
{
    auto* s = reinterpret_cast<const unsigned char*>(name);
    size_t length = std::strlen(name);
    // For "NIL" this is 3 + 78 + 73 = 154, chain 26; an empty name lands in chain 0.
    unsigned sum = static_cast<unsigned>(length) + (length > 0 ? s[0] : 0) + (length > 1 ? s[1] : 0);
    return static_cast<int>(sum % kChains);
}

KspSymbol* CKspSymbolTable::Find(const char* name) const
{
    int chain = Hash(name);
    for (const CKspSymbolTable* table = this; table; table = table->m_outer)
        for (KspSymbol* s = table->m_chains[chain]; s; s = s->next)
            if (std::strcmp(s->name, name) == 0)
                return s;
    return nullptr;
}

KspSymbol* CKspSymbolTable::Define(const char* name, const KspValue& value, bool constant)
{
    int chain = Hash(name);
    // Checked before allocating, so a duplicate leaves the table and heap unchanged.
    for (KspSymbol* s = m_chains[chain]; s; s = s->next)
        if (std::strcmp(s->name, name) == 0)
            KspRaise(KSP_ERR_REDEFINED, name);
    size_t length = std::strlen(name);
    auto* symbol = static_cast<KspSymbol*>(m_heap.Alloc(offsetof(KspSymbol, name) + length + 1));
    if (!symbol)
        KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    symbol->value = value;
    symbol->constant = constant;
    std::memcpy(symbol->name, name, length + 1);
    symbol->next = m_chains[chain];
    m_chains[chain] = symbol;
    return symbol;
}

bool CKspSymbolTable::Remove(const char* name)
{
    // Walking the links rather than the symbols lets the head and a middle entry be unhooked the
    // same way.
    for (KspSymbol** link = &m_chains[Hash(name)]; *link; link = &(*link)->next) {
        KspSymbol* s = *link;
        if (std::strcmp(s->name, name) == 0) {
            *link = s->next;
            // The text must go first, as its only pointer here is inside the symbol.
            if (s->value.type == KSP_STRING)
                m_heap.Free(s->value.text);
            m_heap.Free(s);
            return true;
        }
    }
    return false;
}
