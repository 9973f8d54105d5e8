// Every interface a library below the application asks it for, made and installed in one place
// as the program starts (once the engine is open) and taken out at exit, so that no part of the
// running program falls back to a library's do-nothing default: the views' host, the edits'
// transport, messages and audition, the clips pane's waveform pictures and the window layouts'
// host; and the services (the play transport) every document is handed when it is made.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDocServices;
class CTunemillApp;

class CAppInterfaces {
public:
    explicit CAppInterfaces(CTunemillApp& app);
    ~CAppInterfaces();
    CAppInterfaces(const CAppInterfaces&) = delete;
    CAppInterfaces& operator=(const CAppInterfaces&) = delete;

    // Installs every one; the engine must be open.
    void Install();
    // Restores each library's default where ours is still installed.
    void Uninstall();
    // Only those that reach the engine, before it closes (the rest serve until the windows are gone).
    void UninstallEngineParts();

    // What every document of the program is handed when it is made.
    CDocServices& Services();

    // Each interface by name and whether a real one (not the library's default) is installed.
    static std::vector<std::pair<std::string, bool>> Report();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
