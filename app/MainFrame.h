// The main window: the song windows in the MDI client, the menus built from the command table,
// the toolbars and their saved layout, the status bar, timer 1, dropped files and the commands
// that work whatever song is active (bar toggles, tools, virtual piano, README).
#pragma once

#include "views/base/CmdTarget.h"

#include <QMainWindow>
#include <QStringList>

class CChildFrame;
class CFrameTimers;
class CFlatBar;
class CMainStatusBar;
class CMdiClient;
class CTransportBar;
class QKeySequence;
class QMdiArea;
class QAction;
class QMenu;

class CMainFrame : public QMainWindow, public CCmdTarget {
public:
    CMainFrame();
    ~CMainFrame() override;

    QMdiArea* GetMdiArea() const;
    CChildFrame* GetActiveChildFrame() const;
    bool IsActiveChildMaximized() const;
    // The caption: the program's name and the active song's title.
    void UpdateTitle();
    void SetStatusText(const QString& text);
    CMainStatusBar* GetStatusBar() const { return m_statusBar; }
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // The bars in creation order: the ten toolbars, then Sync; the large transport bar apart.
    const std::vector<CFlatBar*>& GetBars() const { return m_bars; }
    CFlatBar* GetBarOfToggle(int id) const;
    CTransportBar* GetLargeTransportBar() const { return m_transportBar; }
    // The bar of a class, or null.
    template <class T>
    T* FindBar() const
    {
        for (CFlatBar* bar : m_bars)
            if (auto* found = dynamic_cast<T*>(bar))
                return found;
        return nullptr;
    }
    // The system's high-contrast mode: the value fields keep the system colours then.
    bool IsHighContrast() const { return m_highContrast; }
    void SetHighContrast(bool on) { m_highContrast = on; }
    void ReadHighContrast();
    bool IsFlatToolbars() const { return m_flatToolbars; }
    void ToggleFlatStyle();
    // Every bar shows or hides its tips as the tool-tip setting says.
    void ApplyToolTipStyle();
    // The menu bar for a song window (true) or for no open song.
    void ShowSongMenus(bool song);
    // The current menu bar's entries, one line each: "Menu|Item text" with the key names.
    QStringList DumpActionTexts() const;
    // The key bindings changed: menu key names, accelerator shortcuts and bound keys follow.
    void RefreshKeyBindings();
    // A key is about to reach the menus' shortcuts: the items it would run take their commands'
    // state now, as a menu takes it when it opens, so that the key follows what the command can
    // do at this moment and not what the item showed when its menu was last open.
    void UpdateCommandsOfKey(const QKeySequence& key);

    // Set while the window closes: no active document then.
    bool IsClosing() const { return m_frameClosing; }
    bool IsTimerRunning() const;
    // The frame's numbered timers (timer 1 from creation; timer 2 the hardware update's).
    CFrameTimers* GetTimers() const { return m_timers; }
    // Every window of the frame but the status bar is disabled while on (the cancel mode).
    void SetModalState(bool on);
    // Idle update of the status bar and the visible bars.
    void OnIdleUpdate();
    // The visible bars' own controls alone (the Now displays among them), for the idle passes of
    // playback that no event started: the commands' states change only when something happens.
    void OnIdleUpdateControls();
    // Opens the dropped songs (.sqp, .mid, .mff, .bun) in order; other files are skipped.
    void OpenDroppedFiles(const QStringList& paths);
    // Opens a file from the event loop, after the caller (the quick-start dialog) has ended.
    void PostOpenFile(const QString& path);
    // Stops (true) or resumes drawing of the main window.
    void LockDrawing(bool lock) { setUpdatesEnabled(!lock); }
    // Starts the virtual piano with the given arguments; false when it is not installed.
    static QString VirtualPianoProgram();
    // The toolbar context menu.
    QMenu* createPopupMenu() override;
    // The effect plug-ins' popups in place of the menu's placeholders (the Edit menu's and the
    // views' context menus), updated as they open; connect: choosing an item runs its command
    // (the context menus run what their exec answers instead).
    void AddPlugInPopups(QMenu* menu, bool connect);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* e) override;
    // Activation: the cancel mode's modal state follows it, and the outside-edit watchers are
    // asked once the program is active again.
    void changeEvent(QEvent* event) override;
    // The keyboard given to the main window itself (a percent box or a bar's field closing)
    // goes on to the active song window, where the views' keys work.
    void focusInEvent(QFocusEvent* event) override;

private:
    void CreateBars();
    void BuildMenu(QMenu* menu, const struct SMenuDef& def);
    QAction* AddCommand(QMenu* menu, int id);
    // Choosing the item runs the command of its data.
    void ConnectCommand(QAction* action);
    // Places of the menu bar that get items as they open (plug-in sub-menus, outside programs).
    void OnMenuPlaceOpens(QMenu* menu, int place);
    void UpdateMenu(QMenu* menu);
    void UpdateAction(QAction* action, int id);
    void SaveLayout();

    void OnToggleBar(int id);
    void OnUpdateBarCheck(CCmdUI* ui);
    void OnToolbarsDlg(int id);
    void OnVirtualPiano(int id);
    void OnUpdateVirtualPiano(CCmdUI* ui);
    void OnViewReadme(int id);
    void OnUpdateViewReadme(CCmdUI* ui);
    void OnGo(int id);
    void OnGoTime(int id);
    void OnUpdateGoTime(CCmdUI* ui);
    void OnToolsInstruments(int id);
    void OnToggleToolTips(int id);
    void OnUpdateToolTips(CCmdUI* ui);
    void OnUpdateGoEnd(CCmdUI* ui);
    void OnRunTool(int id);
    void OnUpdateRunTool(CCmdUI* ui);
    class CTunemillDoc* GetGoDocument();
    static const SCmdEntry<CMainFrame> kCommands[];

    CMdiClient* m_area;
    CMainStatusBar* m_statusBar;
    std::vector<CFlatBar*> m_bars;
    CTransportBar* m_transportBar = nullptr;
    class CKeyBindingKeys* m_bindingKeys = nullptr;
    void OnTimer(int id);

    CFrameTimers* m_timers;
    CChildFrame* m_lastActive = nullptr;
    bool m_flatToolbars = true;
    bool m_frameClosing = false;
    bool m_songMenus = false;
    bool m_highContrast = false;
};
