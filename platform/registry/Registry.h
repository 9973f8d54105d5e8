// The program's typed settings store: three roots of keys holding text, 32-bit and binary
// values, each root kept in a text file under the program-data folder and saved atomically.
// Operations answer a status (0 success, otherwise one of the codes below) like the platform
// calls the settings code was written against; they are safe to call from any thread.
#pragma once

#include "platform/registry/RegTree.h"

#include <cstdint>
#include <string>

struct SRegKey;
using HREGKEY = SRegKey*;

// Root codes.
enum : int { REG_ROOT_LOCAL_MACHINE = -1, REG_ROOT_CURRENT_USER = -2, REG_ROOT_CLASSES = -3 };

// Statuses.
enum : long {
    REG_OK = 0,
    REG_ERR_NOT_FOUND = 2,
    REG_ERR_ACCESS_DENIED = 5,
    REG_ERR_INVALID_HANDLE = 6,
    REG_ERR_INVALID_PARAMETER = 87,
    REG_ERR_MORE_DATA = 234,
    REG_ERR_NO_MORE_ITEMS = 259,
    REG_ERR_BADKEY = 1010,
    REG_ERR_CANTWRITE = 1013,
    REG_ERR_KEY_DELETED = 1018,
};

// The predefined handle of a root; null for any other code. Root handles need no closing.
HREGKEY RegRootKey(int rootCode);

// Opens an existing key below parent; path components are separated by "\" and an empty path
// opens parent itself again. *out is null on failure.
long RegOpenKey(HREGKEY parent, const std::string& path, HREGKEY* out);
// Opens or creates the key with every missing key on the way; keyClass applies to created keys.
long RegCreateKey(HREGKEY parent, const std::string& path, HREGKEY* out,
                  const std::string& keyClass = {}, bool* created = nullptr);
// Closes a handle; a root whose keys changed is saved when its last changed handle closes.
long RegCloseKey(HREGKEY key);

long RegSetValue(HREGKEY key, const std::string& name, uint32_t type, const void* data, uint32_t size);
// With data null only *type and *size are answered. When *size is too small the status is
// REG_ERR_MORE_DATA with the needed size in *size and data untouched.
long RegQueryValue(HREGKEY key, const std::string& name, uint32_t* type, void* data, uint32_t* size);
long RegDeleteValue(HREGKEY key, const std::string& name);

// Enumeration by index from 0; REG_ERR_NO_MORE_ITEMS past the end. Values come in the order
// they were made, subkeys in name order.
long RegEnumValue(HREGKEY key, uint32_t index, std::string* name);
long RegEnumKey(HREGKEY key, uint32_t index, std::string* name, std::string* keyClass = nullptr);

// Deletes one subkey that has no subkeys of its own (REG_ERR_ACCESS_DENIED otherwise); an empty
// name is refused with REG_ERR_BADKEY, never taken as the parent itself.
long RegDeleteKey(HREGKEY parent, const std::string& name);

// True when key is inner or the same key as outer, or lies below it.
bool RegIsSameOrBelow(HREGKEY inner, HREGKEY outer);

// Writes the key's root to its file now.
long RegFlushKey(HREGKEY key);

// Between these, closing handles saves nothing; the end saves every changed root once. For
// work that opens and closes many keys (copying or deleting whole trees). They nest.
void RegBeginBatch();
void RegEndBatch();

class CRegBatch {
public:
    CRegBatch() { RegBeginBatch(); }
    ~CRegBatch() { RegEndBatch(); }
    CRegBatch(const CRegBatch&) = delete;
    CRegBatch& operator=(const CRegBatch&) = delete;
};

// Saves every changed root and forgets the loaded trees; the next use reads the files again
// from the then current program-data folder. Handles still open see their keys as deleted.
void RegUnloadAll();

// True when the root's file held lines that could not be read at its last load. Such a file is
// reported once on stderr and kept beside the store as "<file>.damaged" before it is rewritten.
bool RegRootWasDamaged(int rootCode);

// The file that holds a root: "settings-user.reg", "settings-machine.reg", "settings-classes.reg".
std::string RegRootFilePath(int rootCode);
