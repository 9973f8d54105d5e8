// Class ids of plug-ins: LV2 plug-ins have none of their own, so theirs is the name-based (SHA-1,
// version 5) UUID of the plug-in URI in the URL namespace, stable across runs and machines.
#pragma once

#include "engine/MfxInterfaces.h"

#include <string>

MfxGuid ClassIdFromUri(const std::string& uri);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string ClassIdText(const MfxGuid& clsid);
// The 16 bytes as they lie in memory (the settings and preset stores name classes by them).
void ClassIdBytes(const MfxGuid& clsid, uint8_t out[16]);
