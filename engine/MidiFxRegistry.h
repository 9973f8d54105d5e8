// Discovery of MIDI-effect plug-ins: the shared libraries in the program's plug-in folders ("mfx"
// under the program-data folder and under each share folder) and the classes each one makes. A
// plug-in is only ever created from a class found here.
#pragma once

#include "engine/MfxInterfaces.h"

#include <string>
#include <vector>

class CMidiFxRegistry {
public:
    // Scans the folders again (libraries already loaded stay loaded).
    static void Rescan();
    static int CountMidiFilters();
    static bool GetMidiFilterClsid(int index, MfxGuid& clsid);
    static bool GetClassUserType(const MfxGuid& clsid, char* buffer, int size);
    // A new object of a discovered class asked for the interface; error when none was found.
    static MFXRESULT CreateInstance(const MfxGuid& clsid, const MfxGuid& iid, void** out);
    static std::vector<std::string> GetFolders();
};
