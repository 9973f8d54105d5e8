// What the option sheets ask of the application: the program-wide state it keeps (the status
// bar, one-project mode, auto-save, the user folders, the activity monitor, the wallpaper) and
// the song that plays. The application installs its own; the default keeps plain values, so the pages run in
// tests and tools without an application.
#pragma once

#include "QRVUtil/Installed.h"

#include <string>

class CTunemillDoc;
class CUserPath;

class IOptionsHost : public CInstalled<IOptionsHost> {
public:
    virtual ~IOptionsHost() = default;

    virtual bool IsPlaying() { return false; }
    // The document whose song plays; null when none plays.
    virtual CTunemillDoc* GetPlayingDocument() { return nullptr; }
    // The document of the active song window; null when none.
    virtual CTunemillDoc* GetActiveDocument() { return nullptr; }

    virtual bool IsStatusBarVisible() { return m_statusBar; }
    virtual void ShowStatusBar(bool show) { m_statusBar = show; }
    // The bars take the new tool-tip switch.
    virtual void ApplyToolTipsToBars() {}

    virtual bool GetSingleDocMode() { return m_singleDoc; }
    // Stores the switch and "SingleDocMode".
    virtual void SetSingleDocMode(bool on) { m_singleDoc = on; }
    // Another part of the program has suspended the mode for its own work.
    virtual bool IsSingleDocModeSuspended() { return false; }

    virtual void GetAutoSave(int& minutes, int& changes) { minutes = m_autoSaveMinutes; changes = m_autoSaveChanges; }
    // The application's auto-save takes both values (already written to the settings).
    virtual void SetAutoSave(int minutes, int changes) { m_autoSaveMinutes = minutes; m_autoSaveChanges = changes; }

    // The folder of a value name under "UserPaths" ("SqpFolder", ...); null when unknown.
    virtual CUserPath* GetUserFolder(const char*) { return nullptr; }

    // The main window's wallpaper: 0 the program's own, 1 none, 2 the picture file.
    virtual void ApplyWallpaper(int, const std::string&) {}

    virtual bool IsActivityMonitorOn() { return m_monitor; }
    virtual void ToggleActivityMonitor() { m_monitor = !m_monitor; }

private:
    bool m_statusBar = true;
    bool m_singleDoc = false;
    int m_autoSaveMinutes = 0, m_autoSaveChanges = 0;
    bool m_monitor = false;
};
