// Typed access to one key of the settings store, and key-tree copy and delete.
#include "QRVUtil/RegKeyBase.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {
// Consulted only while a key is being opened, so switching it on leaves objects that already hold
// a handle reading and writing as before. Atomic, so threads can set and read it without a lock.
std::atomic<bool> g_registryDisabled{false};

// Only null is refused; an empty name passes and goes to the store as it is.
bool IsValueName(const char* name) { return name != nullptr; }
} // namespace

void SetRegistryDisabled(bool disabled) { g_registryDisabled = disabled; }
bool GetRegistryDisabled() { return g_registryDisabled; }

// Joins both parts before opening: path "A" with section "B" gives "A\B", while an empty path
// gives plain "B" without a leading separator. A failed open is not reported here, so callers that
// care test IsOpen.
CRegKeyBase::CRegKeyBase(const char* path, const char* section, int mode, int rootCode, bool force)
{
    std::string full = path ? path : "";
    if (section && *section) {
        if (!full.empty())
            full += '\\';
        full += section;
    }
    Open(full, mode, rootCode, force);
}

CRegKeyBase::CRegKeyBase(const char* subkey, int mode, HREGKEY parent) : m_mode(mode)
{
    // The parent handle stays the caller's, since the destructor closes only m_hKey. This form has
    // no force argument, so while the registry is disabled the object stays closed.
    if (!parent || GetRegistryDisabled())
        return;
    std::string name = subkey ? subkey : "";
    if (RegOpenKey(parent, name, &m_hKey) != REG_OK && mode == modeCreate)
        RegCreateKey(parent, name, &m_hKey);
}

// Expects m_hKey to be null still, because the handle is written over without closing an earlier
// one.
void CRegKeyBase::Open(const std::string& fullPath, int mode, int rootCode, bool force)
{
    m_mode = mode;
    if (GetRegistryDisabled() && !force)
        return;
    HREGKEY root = RegRootKey(rootCode);
    if (!root)
        return;
    // Creation is tried only after a plain open has failed, so modeCreate takes an existing key as
    // it is.
    if (RegOpenKey(root, fullPath, &m_hKey) != REG_OK && mode == modeCreate)
        RegCreateKey(root, fullPath, &m_hKey);
}

CRegKeyBase::~CRegKeyBase()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
}

long CRegKeyBase::SetString(const char* name, const char* text)
{
    if (!m_hKey)
        return REG_ERR_INVALID_HANDLE;
    if (!IsValueName(name) || !text)
        return REG_ERR_INVALID_PARAMETER;
    // The stored size counts the terminator: "abc" is written as 4 bytes. GetString takes that
    // byte off again.
    return RegSetValue(m_hKey, name, REG_SZ, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

long CRegKeyBase::SetDword(const char* name, uint32_t value)
{
    if (!m_hKey)
        return REG_ERR_INVALID_HANDLE;
    if (!IsValueName(name))
        return REG_ERR_INVALID_PARAMETER;
    // Splitting by shifts fixes the stored order as lowest byte first on every machine: 0x01020304
    // becomes 04 03 02 01. GetDword joins the bytes in the same order, so the two must change
    // together.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return RegSetValue(m_hKey, name, REG_DWORD, bytes, 4);
}

long CRegKeyBase::SetBinary(const char* name, const void* data, uint32_t size)
{
    if (!m_hKey)
        return REG_ERR_INVALID_HANDLE;
    // A null pointer is accepted when size is 0, which stores an empty value.
    if (!IsValueName(name) || (size && !data))
        return REG_ERR_INVALID_PARAMETER;
    return RegSetValue(m_hKey, name, REG_BINARY, data, size);
}

long CRegKeyBase::DeleteValue(const char* name)
{
    if (!m_hKey)
        return REG_ERR_INVALID_HANDLE;
    if (!IsValueName(name))
        return REG_ERR_INVALID_PARAMETER;
    return RegDeleteValue(m_hKey, name);
}

int CRegKeyBase::GetString(const char* name, const char* defaultText, char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    if (m_hKey && IsValueName(name)) {
        uint32_t type = 0;
        uint32_t stored = static_cast<uint32_t>(size);
        // The size goes in as the room in buffer and comes back as the stored length. "abc" with
        // its terminator gives 4 and n = 3; without it, 3 and again n = 3. When n equals size
        // there is no room for the terminator, and the default is used instead.
        if (RegQueryValue(m_hKey, name, &type, buffer, &stored) == REG_OK && type == REG_SZ) {
            // A text stored without its terminator still comes back terminated.
            int n = stored == 0 ? 0 : static_cast<int>(stored) - (buffer[stored - 1] == 0 ? 1 : 0);
            if (n < size) {
                buffer[n] = 0;
                // Measured again rather than answering n, because a text with a zero inside ends
                // there for the caller.
                return static_cast<int>(std::strlen(buffer));
            }
        }
    }
    // The default is cut to the buffer rather than written past it.
    const char* def = defaultText ? defaultText : "";
    size_t n = std::min(std::strlen(def), static_cast<size_t>(size - 1));
    // memmove, since the caller's default may overlap the buffer.
    std::memmove(buffer, def, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

void CRegKeyBase::GetStringEx(const char* name, const char* defaultText, std::string& out) const
{
    if (m_hKey && IsValueName(name)) {
        uint32_t type = 0, size = 0;
        if (RegQueryValue(m_hKey, name, &type, nullptr, &size) == REG_OK && type == REG_SZ) {
            // The extra zeroed byte ends the text even when it was stored without a terminator, so
            // the assign below cannot run past the data.
            std::vector<char> data(size + 1, 0);
            if (RegQueryValue(m_hKey, name, &type, data.data(), &size) == REG_OK && type == REG_SZ) {
                out.assign(data.data());  // up to the terminator
                return;
            }
        }
    }
    out = defaultText ? defaultText : "";
}

std::string CRegKeyBase::GetStringEx(const char* name, const char* defaultText) const
{
    std::string s;
    GetStringEx(name, defaultText, s);
    return s;
}

uint32_t CRegKeyBase::GetDword(const char* name, uint32_t defaultValue) const
{
    if (!m_hKey || !IsValueName(name))
        return defaultValue;
    uint8_t bytes[4];
    uint32_t type = 0, size = 4;
    // The length is checked as well as the type: a shorter value would leave some of the four
    // bytes unset.
    if (RegQueryValue(m_hKey, name, &type, bytes, &size) != REG_OK || type != REG_DWORD || size != 4)
        return defaultValue;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// An empty binary value also gives 0, so this answer cannot tell it from a missing one.
uint32_t CRegKeyBase::GetBinarySize(const char* name) const
{
    if (!m_hKey || !IsValueName(name))
        return 0;
    uint32_t type = 0, size = 0;
    if (RegQueryValue(m_hKey, name, &type, nullptr, &size) != REG_OK || type != REG_BINARY)
        return 0;
    return size;
}

uint32_t CRegKeyBase::GetBinary(const char* name, void* buffer, uint32_t size) const
{
    if (!m_hKey || !IsValueName(name) || !buffer || GetBinarySize(name) != size || size == 0)
        return 0;
    uint32_t type = 0, got = size;
    // Read into a scratch copy so that a failed read leaves the caller's buffer as it was.
    std::vector<uint8_t> data(size);
    // Type and length are tested again because the value may have changed since GetBinarySize
    // looked at it.
    if (RegQueryValue(m_hKey, name, &type, data.data(), &got) != REG_OK || type != REG_BINARY || got != size)
        return 0;
    std::memcpy(buffer, data.data(), size);
    return size;
}

long CRegKeyBase::DeleteSubKeyTree(const char* name)
{
    if (!m_hKey)
        return REG_ERR_INVALID_HANDLE;
    return DeleteKeyTree(m_hKey, name);
}

long CopyKeyTree(HREGKEY source, HREGKEY destination)
{
    if (!source || !destination)
        return REG_ERR_INVALID_HANDLE;
    if (RegIsSameOrBelow(destination, source))
        return REG_ERR_INVALID_PARAMETER;
    CRegBatch batch;  // one save for the whole tree
    std::string name;
    for (uint32_t i = 0; RegEnumValue(source, i, &name) == REG_OK; ++i) {
        uint32_t type = 0, size = 0;
        // A value that cannot be read is skipped, and the copy goes on with the next index.
        if (RegQueryValue(source, name, &type, nullptr, &size) != REG_OK)
            continue;
        std::vector<uint8_t> data(size);
        if (RegQueryValue(source, name, &type, data.data(), &size) != REG_OK)
            continue;
        // Uses the size set by the second query, so the length written is that of the data
        // actually read.
        RegSetValue(destination, name, type, data.data(), size);
    }
    std::string keyClass;
    for (uint32_t i = 0; RegEnumKey(source, i, &name, &keyClass) == REG_OK; ++i) {
        HREGKEY from = nullptr, to = nullptr;
        if (RegOpenKey(source, name, &from) != REG_OK)
            continue;
        // The class string of the source key is handed on, so the new key is created with the same
        // one.
        if (RegCreateKey(destination, name, &to, keyClass) == REG_OK) {
            CopyKeyTree(from, to);
            RegCloseKey(to);
        }
        RegCloseKey(from);
    }
    return REG_OK;
}

long DeleteKeyTree(HREGKEY parent, const char* name)
{
    if (!name || !*name)
        return REG_ERR_BADKEY;
    CRegBatch batch;  // one save for the whole tree
    HREGKEY key = nullptr;
    // A name that does not exist ends here with the status of the open, not with success.
    long status = RegOpenKey(parent, name, &key);
    if (status != REG_OK)
        return status;
    while (status == REG_OK) {
        std::string child;
        // Index 0 each time, because deleting a child moves the rest down. With children A and B,
        // the first pass deletes A, the second finds B at 0, and the third finds none and deletes
        // the key itself. Counting upwards would step over B.
        long e = RegEnumKey(key, 0, &child);
        if (e == REG_ERR_NO_MORE_ITEMS) {
            status = RegDeleteKey(parent, name);
            break;
        }
        if (e != REG_OK) {
            status = e;
            break;
        }
        status = DeleteKeyTree(key, child.c_str());
    }
    RegCloseKey(key);
    return status;
}
