// What a view asks of the application: the program's settings, the transport, command routing,
// status text, the active document and the main window. The application installs its own at
// start-up, so no view names the application; a view tested alone runs without one
// (GetInstalled() is null) and does what it did without an application.
#pragma once

#include "QRVUtil/Installed.h"
#include "document/PlayTransport.h"

#include <string>

class CChildFrame;
class CKeyBindings;
class CCmdUI;
class CTunemillDoc;
class QMdiArea;
class QMenu;
class QWidget;

class IViewHost : public CInstalled<IViewHost, void> {
public:
    virtual ~IViewHost() = default;

    // Settings: a value of the program's INI file; section null for the program's own section.
    virtual int GetIniInt(const char* key, int defaultValue, const char* section = nullptr) = 0;
    virtual std::string GetIniString(const char* key, const char* defaultValue = nullptr,
                                     const char* section = nullptr) = 0;

    // The transport of the program, for a view without a document (a view's document hands its
    // own, the same one); that of a program without an engine by default. Playing, stopping and
    // whether the transport runs are asked of it.
    virtual IPlayTransport& Transport() { return IPlayTransport::None(); }

    // Commands as the menus route them: the active document, its frame, then the application. ui
    // null runs the command; otherwise its update handler answers. True when some target handles it.
    virtual bool RouteCommand(int id, CCmdUI* ui) = 0;
    // Runs the command when it is enabled.
    virtual bool RunCommand(int id) = 0;

    // A warning in a message box, as the program shows its own.
    virtual void WarningMessageText(const std::string& text, int helpContext = 0) = 0;

    // The document of the active song window; null when none.
    virtual CTunemillDoc* GetActiveDocument() const = 0;

    // The main window and the area of its song windows; null before the main window is made.
    virtual QWidget* GetMainWindow() const = 0;
    virtual QMdiArea* GetMdiArea() const = 0;
    // The main window's title after a song window's title changed.
    virtual void UpdateMainTitle() = 0;
    // Closing the last window of a song closes its document (which may ask to save); false keeps it.
    virtual bool CloseDocumentOfFrame(CChildFrame* frame) = 0;

    // A context menu's effect plug-ins: each placeholder item it holds ("AUDIO PLUGIN ROOT",
    // "MIDI PLUGIN ROOT") becomes that kind's popup, enabled as the commands' update handlers say,
    // or goes when no such plug-in exists. The items carry their command ids as data; the view runs
    // the chosen one through RunCommand. A view without an application keeps its placeholders.
    virtual void AddPlugInPopups(QMenu* menu) { (void)menu; }

    // The program's key bindings; null without an application.
    virtual CKeyBindings* GetKeyBindings() { return nullptr; }
    // A panel records widget moves: the Record command shows it pressed.
    virtual void SetPanelRecording(bool on) { (void)on; }
    // Sends the document's state to the outside world now (play song, banks), as before
    // playback; nothing while the transport runs.
    virtual void UpdateHardwareState(CTunemillDoc* doc) { (void)doc; }
    // The program's trace for checks from outside it (HEARTHDESK_TRACE): whether one is written,
    // and one line into it. Without an application nothing is written.
    virtual bool IsTracing() const { return false; }
    virtual void TraceLine(const char* line) { (void)line; }
    // Insert > Wave File's open dialog (its preview and Stereo Split box): the chosen path, empty
    // on Cancel and without an application.
    virtual std::string AskWaveFile(QWidget* parent) { (void)parent; return {}; }
};
