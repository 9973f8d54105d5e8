// The program-wide string caches and the look-ups over them.
#include "QRVUtil/StringDictDict.h"

#include <cstring>
#include <new>

namespace {
const char g_empty[] = "";
}

// Takes no lock itself: GetResString holds Mutex() around the call, which makes the find and the
// add one step.
CStringDict* CStringDictDict::GetDict(HRESMODULE module)
{
    if (CStringDict* d = FindDict(module))
        return d;
    auto* d = new (std::nothrow) CStringDict;
    if (!d)
        return nullptr;
    if (!Add(module, d)) {
        // The dictionary did not take the new cache, so it is still owned here.
        delete d;
        return nullptr;
    }
    return d;
}

CStringDict* CStringDictDict::FindDict(HRESMODULE module) const
{
    CStringDict* d = nullptr;
    return Lookup(module, d) ? d : nullptr;
}

CStringDictDict& GetStringDictDict()
{
    static CStringDictDict* dicts = new CStringDictDict;
    return *dicts;
}

const char* GetResString(HRESMODULE module, int id)
{
    if (!module)
        return g_empty;
    CStringDictDict& all = GetStringDictDict();
    // Held until return, so two threads asking for the same new id cannot both load and add it.
    std::lock_guard lock(all.Mutex());
    CStringDict* dict = all.GetDict(module);
    if (!dict)
        return g_empty;
    const char* text = nullptr;
    if (dict->Lookup(id, text))
        return text;
    char buffer[256];
    int n = module->LoadString(id, buffer, sizeof buffer);
    if (n <= 0)
        return g_empty;
    // n leaves out the terminating zero: a text of 5 characters gets a 6-byte copy.
    char* copy = new (std::nothrow) char[static_cast<size_t>(n) + 1];
    if (!copy)
        return g_empty;
    std::memcpy(copy, buffer, static_cast<size_t>(n) + 1);
    if (!dict->Add(id, copy)) {
        delete[] copy;
        return g_empty;
    }
    return copy;
}

bool LoadFilterString(HRESMODULE module, int id, char* buffer, int size)
{
    if (!module || !buffer || size <= 0)
        return false;
    int count = module->LoadString(id, buffer, size);
    if (count <= 0 || count > size)
        return false;
    int parts = 0;
    // "All^*.*^" has two separators, so it becomes two terminated parts here and skips the block
    // below.
    for (int i = 0; i < count; ++i) {
        if (buffer[i] == '^' || buffer[i] == 0) {
            buffer[i] = 0;
            ++parts;
        }
    }
    // "All^*.*" gives count 7 and one part so far; the list's end goes to index 8 and the part
    // count becomes 2, so size must be at least 9.
    if (buffer[count - 1] != 0) {
        // The last part has no '^' after it: it needs its own end and the list's end.
        if (count >= size - 1)
            return false;
        buffer[count + 1] = 0;
        ++parts;
    }
    return parts % 2 == 0;
}
