// The application object: start-up and exit in their order, the command router, the open
// documents and their windows, idle work, the settings file helpers and warnings.
#pragma once

#include "views/base/CmdTarget.h"
#include "app/transport/TransportState.h"
#include "app/TunemillCommandLineInfo.h"

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CEngine;
class CMidiPorts;
class IPlayTransport;
class CKeyBindings;
class CMainFrame;
class CSeq;
class CSingleInstance;
class CSplashWnd;
class CTunemillDoc;
class QObject;

class QApplication;

class CTunemillApp : public CCmdTarget {
public:
    CTunemillApp();
    ~CTunemillApp() override;
    CTunemillApp(const CTunemillApp&) = delete;
    CTunemillApp& operator=(const CTunemillApp&) = delete;

    static CTunemillApp* Get();

    // The whole program: start, message loop, exit; the exit code.
    int Main(int argc, char** argv);
    // SIGTERM, SIGINT and SIGHUP end the program with its JACK clients closed.
    void WatchEndSignals(QApplication& qapp);
    // False ends the start (a second instance that handed its file over ends here too).
    bool InitApplication(const std::vector<std::string>& args);
    bool InitInstance();
    int ExitInstance();
    // The same-user service for other programs (docs/server.md): started before the message
    // loop, stopped after it (and by ExitInstance); both written to the trace.
    bool DdeStart();
    void DdeStop();
    class CDdeServer* GetDdeServer() const { return m_dde.get(); }
    // The object scripts drive the program through ("Application"), made on first use.
    class CAppAutomation* GetAutomation();
    // True when InitApplication ended because another instance took the start.
    bool ForwardedToFirstInstance() const { return m_forwarded; }

    // Commands: the active child frame's document, then the application. ui null runs the
    // command; otherwise its update handler answers. True when some target handles the id.
    bool RouteCommand(int id, CCmdUI* ui);
    // Runs the command when it is enabled; writes it to the trace.
    bool RunCommand(int id);
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    CMainFrame* GetMainFrame() const { return m_mainFrame; }
    CChildFrame* GetActiveChildFrame() const;
    bool IsActiveChildMaximized() const;
    CTunemillDoc* GetActiveTunemillDoc() const;
    CSeq* GetActiveSong() const;
    CEngine* GetEngine() const { return m_engine.get(); }
    // The engine's MIDI ports; null without an engine.
    CMidiPorts* GetMidiPorts() const;
    // The play transport every document is handed, also for the dialogs that belong to no song.
    IPlayTransport& GetPlayTransport();
    const std::vector<CTunemillDoc*>& GetDocuments() const { return m_docs; }
    CChildFrame* GetFrameOf(CTunemillDoc* doc) const;

    // Opens a file (empty path: a new song) through the song template's rules; null on failure.
    // A file already open is not read again: its document is activated and returned. afterOpenSteps
    // false (the play list's songs) skips the window layout, the File Info view, the question
    // about auto-send banks and the hardware state.
    CTunemillDoc* OpenDocumentFile(const std::string& path, bool afterOpenSteps = true);
    // The open song document of the file, whatever name the path gives it; null when none.
    CTunemillDoc* FindOpenDocument(const std::string& path) const;
    // The document's first window comes forward (restored when minimised) and takes the focus.
    void ActivateDocument(CTunemillDoc* doc);
    // The main window comes forward, out of an icon into its maximised or normal state.
    void BringMainWindowForward();
    // A ".SET" file goes to the play list, a KSP program to its editor, a panel file to the song
    // (the active one when none is given), anything else opens as a song; false on failure.
    bool OpenAnyFile(const std::string& path, CTunemillDoc* song = nullptr);
    // Whether the file opens beside a song (a play list, a KSP program, a panel) and not as one.
    static bool IsOpenedBesideASong(const std::string& path);
    // Asks to save a modified document; false when the user cancels or the save fails.
    bool SaveModified(CTunemillDoc* doc);
    // Save (path "" asks for a name when the document has none) or Save As (askName).
    bool DoSave(CTunemillDoc* doc, bool askName);
    // Every save ends here, from the menus or from a KSP program: the open views store their state
    // and the window layout into the song, the song is written under the path, the document takes
    // it and it goes first in the recent-file list.
    bool SaveDocumentAs(CTunemillDoc* doc, const std::string& path);
    bool CloseDocument(CTunemillDoc* doc);
    // Closes the document and its windows; a modified one is not offered for saving.
    void CloseDocumentWithoutAsking(CTunemillDoc* doc) { RemoveDocument(doc); }
    bool CloseDocumentOfFrame(CChildFrame* frame);
    bool CanCloseMainWindow();
    void UpdateMainTitle();

    // The settings file "TUNEMILL.INI" in the program-data folder; section "WINTUNE" by default.
    const std::string& GetIniPath();
    int GetIniInt(const char* key, int defaultValue, const char* section = nullptr);
    std::string GetIniString(const char* key, const char* defaultValue = nullptr, const char* section = nullptr);
    bool WriteIniInt(const char* key, unsigned long value, const char* section = nullptr);
    bool WriteIniString(const char* key, const char* text, const char* section = nullptr);
    std::vector<std::string> GetIniKeyNames(const char* section = nullptr);

    void WarningMessage(int stringId, int helpContext = 0);
    void WarningMessageText(const std::string& text, int helpContext = 0);
    void SetStatusText(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Idle work: the Now values of the followed documents and the transport's step. Count 0: a
    // pass something started (the commands' states are updated too); more: the running
    // transport's further passes with no event between.
    bool OnIdle(int count);
    // The transport as the commands started it (not the engine's own flag): see STransportState.
    bool IsTransportRunning() const;
    // The auto-save intervals in minutes and in changes (0: off).
    void GetAutoSave(int& minutes, int& changes) const { minutes = m_autoSaveMinutes; changes = m_autoSaveChanges; }
    void SetAutoSave(int minutes, int changes) { m_autoSaveMinutes = minutes; m_autoSaveChanges = changes; }
    STransportState& GetTransportState() { return m_transportState; }
    // The transport commands and operations (start, stop, the idle step, recording).
    class CTransportCommands& GetTransport();
    // The idle transport step while the transport runs.
    void PollTransport();
    void StopTransport();
    void PlayOrStop();

    // What asks the user for a file name (tests answer it): save or open, and the suggested
    // name; "" means cancelled.
    using FileNameHook = std::function<std::string(bool save, const std::string& suggested)>;
    static void SetFileNameHook(FileNameHook hook);

    const CTunemillCommandLineInfo& GetCommandLine() const { return m_cmdInfo; }

    // The user's key bindings, kept in the program-data folder's "KeyBindings.txt".
    CKeyBindings* GetKeyBindings() const { return m_keyBindings.get(); }
    static std::string KeyBindingsPath();

private:
    void OnFileNew(int id);
    void OnFileOpen(int id);
    void OnFileClose(int id);
    void OnFileSave(int id);
    void OnFileSaveAs(int id);
    void OnAppExit(int id);
    void OnUpdateNeedsDoc(CCmdUI* ui);
    void OnUpdateFileSave(CCmdUI* ui);
    void OnUpdateFileNew(CCmdUI* ui);
    void OnUpdateFileClose(CCmdUI* ui);
    void OnOpenRecentFile(int id);
    void OnUpdateRecentFile(CCmdUI* ui);

    void OpenEngine();
    void ReadOptions();
    void AutoConfigureMidi();
    void ApplyMainPlacement();
    void RemoveDocument(CTunemillDoc* doc);
    std::string AskFileName(bool save, const std::string& suggested);
    bool IsSingleDocMode() const;

    static const SCmdEntry<CTunemillApp> kCommands[];

    std::unique_ptr<CEngine> m_engine;
    STransportState m_transportState;
    std::unique_ptr<class CTransportCommands> m_transport;
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<class IDdeHost> m_ddeHost;
    std::unique_ptr<class CDdeServer> m_dde;
    std::unique_ptr<class CAppAutomation> m_automation;
    std::unique_ptr<CKeyBindings> m_keyBindings;
    std::unique_ptr<class CAppBindingHost> m_bindingHost;
    std::unique_ptr<class CAppInterfaces> m_interfaces;
    std::unique_ptr<class CRecentFileList> m_recentFiles;
    CMainFrame* m_mainFrame = nullptr;
    CSplashWnd* m_splash = nullptr;
    std::vector<CTunemillDoc*> m_docs;
    CTunemillCommandLineInfo m_cmdInfo;
    std::vector<std::string> m_args;
    std::string m_iniPath;
    bool m_forwarded = false;
    bool m_engineOpen = false;
    bool m_exiting = false;
    int m_lastNow = 2147483647;
    int m_lastActiveNow = 2147483647;
    QObject* m_idleHook = nullptr;

    // Options read at start-up.
    bool m_eatFirstClick = true;
    bool m_cachePatchesOff = false;
    int m_autoSaveMinutes = 0;
    int m_autoSaveChanges = 0;
    int m_auditionSeconds = 3;
};
