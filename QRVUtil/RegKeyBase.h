// One open key of the settings store with typed reads and writes. Every read takes the caller's
// default and answers it whenever the key is not open, the value is missing or has another type,
// so callers never test for errors when they read settings.
#pragma once

#include "platform/registry/Registry.h"

#include <cstdint>
#include <string>

// Program-wide switch that turns settings access off (keys then open only when forced).
void SetRegistryDisabled(bool disabled);
bool GetRegistryDisabled();

class CRegKeyBase {
public:
    enum EMode { modeOpen = 0, modeCreate = 1 };

    // Opens path, followed by "\" and section when that is neither null nor empty, under the
    // root (-1 local machine, -2 current user, -3 classes); mode 1 creates what is missing.
    CRegKeyBase(const char* path, const char* section, int mode, int rootCode, bool force = false);
    // The same for a subkey of an open key.
    CRegKeyBase(const char* subkey, int mode, HREGKEY parent);
    virtual ~CRegKeyBase();
    CRegKeyBase(const CRegKeyBase&) = delete;
    CRegKeyBase& operator=(const CRegKeyBase&) = delete;

    bool IsOpen() const { return m_hKey != nullptr; }
    HREGKEY GetHandle() const { return m_hKey; }
    operator HREGKEY() const { return m_hKey; }

    // Writes: nonzero status and nothing written when the key is not open; 0 on success.
    long SetString(const char* name, const char* text);
    long SetDword(const char* name, uint32_t value);
    long SetBinary(const char* name, const void* data, uint32_t size);
    long DeleteValue(const char* name);

    // The stored text in buffer and its length; otherwise the default (cut to fit) and its
    // length. The buffer always ends up zero-terminated.
    int GetString(const char* name, const char* defaultText, char* buffer, int size) const;
    void GetStringEx(const char* name, const char* defaultText, std::string& out) const;
    std::string GetStringEx(const char* name, const char* defaultText = "") const;
    uint32_t GetDword(const char* name, uint32_t defaultValue) const;
    // Stored size of a binary value; 0 when missing or of another type.
    uint32_t GetBinarySize(const char* name) const;
    // Reads a binary value only when its stored size equals size exactly, answering size;
    // otherwise 0 with the buffer as it was.
    uint32_t GetBinary(const char* name, void* buffer, uint32_t size) const;

    // Deletes the named subkey with everything below it.
    long DeleteSubKeyTree(const char* name);

protected:
    CRegKeyBase() = default;
    // Opens the full path under the root as the constructors do.
    void Open(const std::string& fullPath, int mode, int rootCode, bool force);

    HREGKEY m_hKey = nullptr;
    int m_mode = modeOpen;
};

// Copies every value and subkey of source into destination, recursively; values present in
// the destination are overwritten, nothing there is deleted. Refused (REG_ERR_INVALID_PARAMETER)
// when destination lies inside source, which would copy without end.
long CopyKeyTree(HREGKEY source, HREGKEY destination);

// Deletes name under parent with all its subkeys. 0 on success, REG_ERR_BADKEY (1010) when the
// name is null or empty, otherwise the first error met (the tree then stays partly deleted).
long DeleteKeyTree(HREGKEY parent, const char* name);
