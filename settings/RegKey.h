// The application's settings key: a registry key rooted at the product's settings key.
#pragma once

#include "QRVUtil/RegKeyBase.h"

// The product's settings key, below the current user's or the local machine's root.
inline constexpr const char* kProductKey = "Software\\Tunemill Music Software\\Tunemill Hearthdesk Demo\\8.0";
// The maker's key, shared with its other programs ("MIDI Filters", "Tools Menu", ...).
inline constexpr const char* kMakerKey = "Software\\Tunemill Music Software";

class CRegKey : public CRegKeyBase {
public:
    struct AbsolutePath {};

    // The subkey below the product key (the product key itself for none or ""). Mode 1 creates
    // missing keys; root -1 local machine, -2 current user, -3 classes; force opens even while
    // settings access is turned off.
    explicit CRegKey(const char* subkey = nullptr, int mode = modeOpen,
                     int rootCode = REG_ROOT_CURRENT_USER, bool force = false);
    // A path under the root without the product prefix.
    CRegKey(AbsolutePath, const char* path, int mode = modeOpen,
            int rootCode = REG_ROOT_CURRENT_USER, bool force = false);
    ~CRegKey() override = default;
};
