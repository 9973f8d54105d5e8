// The per-module string caches: module handle to that module's CStringDict, and the two
// look-ups every caller uses, GetResString and LoadFilterString.
#pragma once

#include "QRVUtil/Dict.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDict.h"

#include <mutex>

class CStringDictDict : public CDict<HRESMODULE, CStringDict*> {
public:
    CStringDictDict() : CDict(16, 0) {}
    ~CStringDictDict() override = default;  // caches live until the process ends

    // The module's cache, made on first use; null when it cannot be made.
    CStringDict* GetDict(HRESMODULE module);
    // The module's cache when it exists.
    CStringDict* FindDict(HRESMODULE module) const;

    std::mutex& Mutex() { return m_mutex; }

private:
    std::mutex m_mutex;
};

// The program-wide caches. Never destroyed, so cached texts outlive every caller.
CStringDictDict& GetStringDictDict();

// The text of id in the module's string table, loaded once and cut to 255 bytes; "" when the
// id is missing (nothing is cached then, so a later call tries again). Never null; the caller
// never frees it. Safe from any thread.
const char* GetResString(HRESMODULE module, int id);

// Loads a text whose parts are separated by '^' into buffer as zero-terminated parts followed
// by one more zero, the form file dialogs take. True when the number of parts is even; false
// for an odd number (the separators are still converted) or when loading fails.
bool LoadFilterString(HRESMODULE module, int id, char* buffer, int size);
