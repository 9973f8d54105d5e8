/*
 * Loads an encoder library at run time and fetches its six entry points. The constructor checks
 * the path, the load and the symbols in that order; the first check that fails stores a readable
 * reason in m_error and ends the attempt.
 */
#include "app/RealAudioEncoder.h"

#include <dlfcn.h>

CRealAudioEncoderDll::CRealAudioEncoderDll(const std::string& path)
{
    const std::string where = std::string("\"") + kRealAudioEncoderSetting + "\" in the [WINTUNE] section of TUNEMILL.INI";
    if (path.empty()) {
        m_error = "RealAudio files cannot be written: no RealAudio encoder library is installed. Name one by its "
                  "absolute path as " + where + ".";
        return;
    }
    if (path[0] != '/') {
        m_error = "RealAudio files cannot be written: the RealAudio encoder library \"" + path +
                  "\" is not named by an absolute path (" + where + ").";
        return;
    }
    // RTLD_NOW resolves the library's function references at once, so a missing dependency fails
    // here and not in the middle of encoding. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        // dlerror clears its message when read, so it is called once and the result kept; it may
        // be null.
        const char* why = dlerror();
        m_error = "RealAudio files cannot be written: the RealAudio encoder library \"" + path +
                  "\" could not be loaded" + (why ? std::string(" (") + why + ")" : std::string()) + ".";
        return;
    }
    auto entry = [this](const char* name) { return dlsym(m_handle, name); };
    void* init = entry("DoInit");
    void* abort = entry("DoAbort");
    void* end = entry("DoEnd");
    void* encode = entry("DoEncode");
    // Stored without a cast and before the check; if another entry is missing, Free clears it
    // again.
    GetWaveInfo = entry("GetWaveInfo");
    void* fileName = entry("GetBWNFileName");
    if (!init || !abort || !end || !encode || !GetWaveInfo || !fileName) {
        m_error = "RealAudio files cannot be written: the library \"" + path +
                  "\" is no RealAudio encoder (it lacks DoInit, DoAbort, DoEnd, DoEncode, GetWaveInfo or "
                  "GetBWNFileName).";
        Free();
        return;
    }
    DoInit = reinterpret_cast<int (*)(void*)>(init);
    DoAbort = reinterpret_cast<int (*)()>(abort);
    DoEnd = reinterpret_cast<int (*)()>(end);
    DoEncode = reinterpret_cast<int (*)(SRealAudioProgress*, SRealAudioRequest*)>(encode);
    GetBWNFileName = reinterpret_cast<const char* (*)(int32_t)>(fileName);
}

CRealAudioEncoderDll::~CRealAudioEncoderDll()
{
    Free();
}

void CRealAudioEncoderDll::Free()
{
    // Unloading makes the function pointers invalid, so they are cleared with the handle. The null
    // handle also makes a second call harmless, as when the destructor follows a failed symbol
    // check.
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    DoInit = nullptr;
    DoAbort = nullptr;
    DoEnd = nullptr;
    DoEncode = nullptr;
    GetWaveInfo = nullptr;
    GetBWNFileName = nullptr;
}
