// Resource look-ups through the string-table cache.
#include "instruments/ResString.h"

#include "QRVUtil/StringDictDict.h"

const char* LoadResString(int id) { return GetResString(GetResourceModule(), id); }

HRESMODULE GetResourceHandle() { return GetResourceModule(); }
