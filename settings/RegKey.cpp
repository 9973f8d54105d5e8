// The product-rooted settings key.
#include "settings/RegKey.h"

// With subkey "UserPaths" the path becomes kProductKey, a backslash and "UserPaths"; the separator
// is added only when a name follows.
CRegKey::CRegKey(const char* subkey, int mode, int rootCode, bool force)
{
    std::string path = kProductKey;
    if (subkey && *subkey) {
        path += '\\';
        path += subkey;
    }
    Open(path, mode, rootCode, force);
}

CRegKey::CRegKey(AbsolutePath, const char* path, int mode, int rootCode, bool force)
{
    Open(path ? path : "", mode, rootCode, force);
}
