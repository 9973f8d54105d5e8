/*
 * Builds and runs the application's main window: tool bars, menus, status bar and title around an
 * MDI area of song and program windows. A table of bar definitions and the menu tables are turned
 * into widgets whose items carry a command id. A chosen item passes its id to the application's
 * RunCommand, while an item's enabled, checked and text state is asked through RouteCommand with a
 * CCmdUI just before its menu opens. OnCmdMsg answers for the commands the window knows itself.
 * The bars must exist before the menus, which copy their icons, and m_frameClosing holds off
 * drops, focus changes and document updates while the window closes.
 */
#include "app/MainFrame.h"

#include "app/AppUserFolders.h"
#include "resources/CommandIds.h"
#include "views/base/AppIcon.h"
#include "app/CancelMode.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdUI.h"
#include "app/bars/FlatBar.h"
#include "app/GenFileDialog.h"
#include "app/FrameTimers.h"
#include "app/transport/HardwareUpdate.h"
#include "app/KeyBindingKeys.h"
#include "app/MainMenus.h"
#include "app/MainStatusBar.h"
#include "app/MenuKeyNames.h"
#include "app/MdiClient.h"
#include "app/ToolFileFolder.h"
#include "app/ToolsMenu.h"
#include "app/ReadmeWindow.h"
#include "platform/sys/AppPaths.h"
#include "app/bars/ToolBarLoop.h"
#include "app/bars/ToolBarMarkers.h"
#include "app/bars/ToolBarMetronome.h"
#include "app/bars/ToolBarNow.h"
#include "app/bars/ToolBarRecord.h"
#include "app/bars/ToolBarSelect.h"
#include "app/bars/ToolBarSync.h"
#include "app/bars/ToolBarTempo.h"
#include "app/bars/ToolbarDlg.h"
#include "app/bars/TransportBar.h"
#include "app/transport/TransportCommands.h"
#include "app/OutsideWaveEdit.h"
#include "app/Watcher.h"
#include "app/TunemillApp.h"
#include "app/WindowMenu.h"
#include "app/RecentFileMenu.h"
#include "app/transport/DeviceLayerWatch.h"
#include "settings/RegKey.h"
#include "plugins/PlugInManager.h"
#include "plugins/ui/PlugInMenus.h"
#include "settings/UserPath.h"
#include "audio/AudFileSys.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/KspRecordText.h"
#include "engine/Engine.h"
#include "instruments/dialogs/AssignInstrumentsDlg.h"
#include "props/PropTime.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "resources/CommandTable.h"
#include "ui/OurToolTipCtrl.h"
#include "ui/SinglePropDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

const int kStandardButtons[] = {ID_FILE_NEW_FROM_TEMPLATE, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                ID_EDIT_PASTE, ID_EDIT_UNDO, ID_EDIT_REDO, ID_FILE_PRINT, ID_HELP_TOPICS};
const int kTransportButtons[] = {ID_TRANSPORT_REWIND, ID_TRANSPORT_STOP, ID_TRANSPORT_PLAY, ID_GO_END, 0,
                                 ID_TRANSPORT_RECORD, 0, ID_TRANSPORT_RESET};
const int kViewsButtons[] = {ID_VIEW_PIANO_ROLL, ID_VIEW_EVENT_LIST, ID_VIEW_STAFF, ID_VIEW_AUDIO, ID_VIEW_LYRICS,
                             ID_VIEW_PANEL, 0, ID_VIEW_CONSOLE, ID_VIEW_VIDEO, ID_VIEW_BIG_TIME, ID_VIEW_MARKERS,
                             ID_VIEW_TEMPO, ID_VIEW_METER_KEY, ID_VIEW_SYSX};

// A bar with value fields, made by its class.
using MakeValueBar = CValueBar* (*)(const QString& caption, int controlId, QWidget* parent);
// A constructor has no address to put in a table, so this wraps one in a plain function with the
// same signature for every bar class.
template <class T>
CValueBar* Make(const QString& caption, int controlId, QWidget* parent)
{
    return new T(caption, controlId, parent);
}

// A row describes one of two kinds of bar: with make set it is a value bar built by that function,
// otherwise a plain button bar filled from buttons and count. toggle is the command that shows and
// hides it, visible its state before a saved layout is applied, and anySide lets it dock left and
// right as well as top and bottom.
struct SBarDef {
    const char* caption;
    int toggle;
    bool visible;
    bool anySide;
    const int* buttons;
    int count;
    MakeValueBar make;
};

// Creation order; the bar at position n gets control id 0xE808 + n. Sync follows the ten.
const SBarDef kBars[] = {
    {"Standard", ID_TOOLBAR_STANDARD, true, true, kStandardButtons, int(std::size(kStandardButtons)), nullptr},
    {"Position", ID_TOOLBAR_POSITION, true, false, nullptr, 0, &Make<CToolBarNow>},
    {"Transport", ID_TOOLBAR_TRANSPORT, true, true, kTransportButtons, int(std::size(kTransportButtons)), nullptr},
    {"Markers", ID_TOOLBAR_MARKERS, true, false, nullptr, 0, &Make<CToolBarMarkers>},
    {"Select", ID_TOOLBAR_SELECT, true, false, nullptr, 0, &Make<CToolBarSelect>},
    {"Loop / Auto Shuttle", ID_TOOLBAR_LOOP, true, false, nullptr, 0, &Make<CToolBarLoop>},
    {"View", ID_TOOLBAR_VIEWS, true, true, kViewsButtons, int(std::size(kViewsButtons)), nullptr},
    {"Tempo", ID_TOOLBAR_TEMPO, true, false, nullptr, 0, &Make<CToolBarTempo>},
    {"Metronome", ID_TOOLBAR_METRONOME, false, false, nullptr, 0, &Make<CToolBarMetronome>},
    {"Record", ID_TOOLBAR_RECORD, false, false, nullptr, 0, &Make<CToolBarRecord>},
    {"Sync", ID_TOOLBAR_SYNC, false, false, nullptr, 0, &Make<CToolBarSync>},
};
// The large transport bar has no row in kBars, so its command is matched apart in GetBarOfToggle.
const int kLargeTransportToggle = ID_TOOLBAR_TRANSPORT_LARGE;
// CreateBars reads and SaveLayout writes under this name; the two must agree or a saved layout is
// not found again.
const char kLayoutName[] = "ToolBars0.92";

// Goes by the last suffix alone, in either case: "Take.1.mid" gives MID and passes, a name without
// a dot gives an empty suffix and fails. The contents are not looked at.
bool IsSongFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    return ext == "SQP" || ext == "MID" || ext == "MFF" || ext == "BUN";
}

} // namespace

// The first two ids of a row are the ends of a range, so the numeric order of the command ids
// matters: renumbering one can move it into or out of a row. The third member runs the command,
// the fourth sets its menu and button state.
const SCmdEntry<CMainFrame> CMainFrame::kCommands[] = {
    {ID_TOOLBAR_TRANSPORT, ID_TOOLBAR_STANDARD, &CMainFrame::OnToggleBar, &CMainFrame::OnUpdateBarCheck},
    {ID_TOOLBAR_TRANSPORT_LARGE, ID_TOOLBAR_TRANSPORT_LARGE, &CMainFrame::OnToggleBar, &CMainFrame::OnUpdateBarCheck},
    {ID_TOOLBAR_MARKERS, ID_TOOLBAR_TEMPO, &CMainFrame::OnToggleBar, &CMainFrame::OnUpdateBarCheck},
    {ID_TOOLBAR_SYNC, ID_TOOLBAR_SYNC, &CMainFrame::OnToggleBar, &CMainFrame::OnUpdateBarCheck},
    {ID_TOOLBAR_LOOP, ID_TOOLBAR_POSITION, &CMainFrame::OnToggleBar, &CMainFrame::OnUpdateBarCheck},
    {ID_TOOLBAR_METRONOME, ID_TOOLBAR_METRONOME, &CMainFrame::OnToggleBar, &CMainFrame::OnUpdateBarCheck},
    {ID_VIEW_TOOLBARS, ID_VIEW_TOOLBARS, &CMainFrame::OnToolbarsDlg, nullptr},
    {ID_TOOLS_VIRTUAL_PIANO, ID_TOOLS_VIRTUAL_PIANO, &CMainFrame::OnVirtualPiano, &CMainFrame::OnUpdateVirtualPiano},
    {ID_HELP_README, ID_HELP_README, &CMainFrame::OnViewReadme, &CMainFrame::OnUpdateViewReadme},
    {ID_TOGGLE_TOOLTIPS, ID_TOGGLE_TOOLTIPS, &CMainFrame::OnToggleToolTips, &CMainFrame::OnUpdateToolTips},
    {ID_GO_TIME, ID_GO_TIME, &CMainFrame::OnGoTime, &CMainFrame::OnUpdateGoTime},
    {ID_TOOLS_INSTRUMENTS, ID_TOOLS_INSTRUMENTS, &CMainFrame::OnToolsInstruments, nullptr},
    {ID_GO_FROM, ID_GO_BEGINNING, &CMainFrame::OnGo, nullptr},
    {ID_GO_END, ID_GO_END, &CMainFrame::OnGo, &CMainFrame::OnUpdateGoEnd},
    {ID_GO_PREVIOUS_MEASURE, ID_GO_NEXT_MEASURE, &CMainFrame::OnGo, nullptr},
    {CToolsMenu::kFirstToolCommand, CToolsMenu::kLastToolCommand, &CMainFrame::OnRunTool, &CMainFrame::OnUpdateRunTool},
};

// The order of the steps counts. The flat style is read before CreateBars, which applies it, and
// the bars are made before ShowSongMenus, whose items look for their pictures on them.
CMainFrame::CMainFrame()
{
    setWindowIcon(AppIcon());
    // A name a strip or the status bar cuts short is read from its tip, whichever window has the
    // keyboard at the moment.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_area = new CMdiClient(this);
    setCentralWidget(m_area);
    m_statusBar = new CMainStatusBar(this);
    setStatusBar(m_statusBar);
    m_statusBar->SetDiskQuery([](uint64_t& total, uint64_t& free) {
        // The audio disk is the one of the audio files' folder, which the user may move.
        UseAudioFolderSetting();
        return CAudFileSys::GetDiskFree(total, free);
    });
    m_flatToolbars = CRegKey().GetDword("FlatToolbars", 1) != 0;
    ReadHighContrast();
    CreateBars();
    m_bindingKeys = new CKeyBindingKeys(this);
    // No menus exist yet, so this loads only the key table; the items get their key names as
    // AddCommand makes them.
    RefreshKeyBindings();
    ShowSongMenus(false);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Null when no window is active and also when a KSP editor is, since that is not a
        // CChildFrame.
        auto* frame = dynamic_cast<CChildFrame*>(sub);
        // The earlier song window may have been closed since, so it is used only while the area
        // still lists it. An editor in between does not reset m_lastActive: going from song A to
        // an editor and on to song B still reports the change from A to B, and going back to A
        // reports none.
        if (frame && m_lastActive && frame != m_lastActive && m_area->subWindowList().contains(m_lastActive))
            CChildFrame::ActiveDocumentChanged(frame->GetDocument(), m_lastActive->GetDocument());
        if (frame) {
            m_lastActive = frame;
            // However the frame became active, its commands and keys go to its active view.
            frame->FocusActiveView();
        }
        // What counts is whether any window is open, not which kind: an editor alone also brings
        // the song menus.
        ShowSongMenus(!m_area->subWindowList().isEmpty());
        UpdateTitle();
    });
    m_timers = new CFrameTimers(this, [this](int id) { OnTimer(id); });
    m_timers->Start(1, 500);
    setAcceptDrops(true);
    UpdateTitle();
}

CMainFrame::~CMainFrame()
{
    // Windows still open in the area (a KSP editor) are activated in turn as the area goes: the
    // frame's handler must not see that from a half-destroyed frame.
    if (m_area)
        disconnect(m_area, nullptr, this, nullptr);
}

QMdiArea* CMainFrame::GetMdiArea() const
{
    return m_area;
}

// Makes the bars in table order and appends them to m_bars, so that m_bars[n] belongs to kBars[n];
// GetBarOfToggle depends on that match. The saved layout is applied last.
void CMainFrame::CreateBars()
{
    int rowWidth = 0;
    // The frame is still under construction and may not have its final width, so the rows are laid
    // out for at least 1024 pixels.
    const int frameWidth = std::max(width(), 1024);
    for (int n = 0; n < int(std::size(kBars)); ++n) {
        const SBarDef& def = kBars[n];
        const QString caption = QString::fromUtf8(def.caption);
        CFlatBar* bar = nullptr;
        if (def.make) {
            CValueBar* valueBar = def.make(caption, 0xE808 + n, this);
            valueBar->Create();
            bar = valueBar;
        } else {
            bar = new CFlatBar(caption, 0xE808 + n, this);
        }
        // The buttons go in before the width is measured below; an empty bar would give too small
        // a size hint and spoil the row breaks.
        if (def.buttons)
            bar->LoadButtons(def.buttons, def.count);
        bar->SetFlat(m_flatToolbars);
        bar->setAllowedAreas(def.anySide ? Qt::AllToolBarAreas : Qt::TopToolBarArea | Qt::BottomToolBarArea);
        // A bar that does not fit on the row starts the next one.
        const int w = bar->sizeHint().width();
        // With a frame width of 1024, a row at 901 and a bar 150 wide, 1051 is too much: a break
        // is added and the new row stands at 151 afterwards. The test for a row above 0 keeps a
        // bar wider than the frame from starting with an empty row.
        if (rowWidth > 0 && rowWidth + w >= frameWidth) {
            addToolBarBreak(Qt::TopToolBarArea);
            rowWidth = 0;
        }
        rowWidth += w + 1;
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(def.visible);
        m_bars.push_back(bar);
    }
    // The large transport bar floats as a tool window, hidden, at (100, 100).
    m_transportBar = new CTransportBar(QStringLiteral("Transport (Large)"), 0xE812, this);
    m_transportBar->Create();
    m_transportBar->setWindowFlags(Qt::Tool);
    m_transportBar->setMovable(false);
    m_transportBar->move(100, 100);
    m_transportBar->hide();

    CRegKey key;
    const uint32_t size = key.GetBinarySize(kLayoutName);
    // restoreState finds bars by object name, so it can only come after all of them have been
    // added. A value that cannot be read back in its full size is ignored and the default layout
    // stays. The large transport bar was never added to the main window's tool bar areas, so its
    // visibility has a value of its own.
    if (size > 0) {
        QByteArray state(int(size), '\0');
        if (key.GetBinary(kLayoutName, state.data(), size) == size)
            restoreState(state);
        if (key.GetDword("ToolBars0.92 Large", 0))
            m_transportBar->show();
    }
}

// Gives null for an id that belongs to no bar; the callers test for it.
CFlatBar* CMainFrame::GetBarOfToggle(int id) const
{
    if (id == kLargeTransportToggle)
        return m_transportBar;
    for (size_t n = 0; n < m_bars.size(); ++n)
        if (kBars[n].toggle == id)
            return m_bars[n];
    return nullptr;
}

// Changes the bars at once, but the choice reaches the settings only when SaveLayout runs.
void CMainFrame::ToggleFlatStyle()
{
    m_flatToolbars = !m_flatToolbars;
    for (CFlatBar* bar : m_bars)
        bar->SetFlat(m_flatToolbars);
}

// Swaps the whole menu bar between the set for open windows and the set for an empty area. It is
// called on each idle pass, so it must do nothing when the right set is already up.
void CMainFrame::ShowSongMenus(bool song)
{
    // The empty menu bar is tested too, because on the first call song may already equal
    // m_songMenus although nothing has been built.
    if (menuBar()->actions().size() && song == m_songMenus)
        return;
    m_songMenus = song;
    menuBar()->clear();
    int count = 0;
    const SMenuDef* menus = song ? GetSongMenus(&count) : GetNoDocumentMenus(&count);
    for (int i = 0; i < count; ++i) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(menus[i].title));
        // Connected first, so that the items it adds are updated with the others.
        if (i == kPlugInMenuPlace || i == kToolsMenuPlace)
            connect(menu, &QMenu::aboutToShow, this, [this, menu, i] { OnMenuPlaceOpens(menu, i); });
        BuildMenu(menu, menus[i]);
        // Connected after BuildMenu, so on opening the window list is filled after UpdateMenu has
        // run, the reverse of the plug-in and tools places above.
        if (QString::fromUtf8(menus[i].title) == QStringLiteral("&Window"))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu, m_area); });
        if (QString::fromUtf8(menus[i].title) == QStringLiteral("&File")) {
            // Filled once now and again at each opening, so the items are there even before the
            // menu is first opened.
            UpdateRecentFileItems(menu);
            connect(menu, &QMenu::aboutToShow, this, [menu] { UpdateRecentFileItems(menu); });
        }
    }
}

// Fills the plug-in or tools menu as it opens. Only the actions AddToMenu hands back are
// connected: an action connected twice would run its command twice.
void CMainFrame::OnMenuPlaceOpens(QMenu* menu, int place)
{
    if (place == kPlugInMenuPlace) {
        AddPlugInPopups(menu, true);
    } else if (place == kToolsMenuPlace) {
        for (QAction* action : CToolsMenu::AddToMenu(menu))
            ConnectCommand(action);
    }
}

// Adds the popups of the MIDI and the audio plug-ins to a menu. With connect true a chosen item
// runs through ConnectCommand; with false the items are still updated on opening, but running the
// choice is left to the caller.
void CMainFrame::AddPlugInPopups(QMenu* menu, bool connect)
{
    auto wire = [this, connect](QMenu* sub) {
        if (connect)
            for (QAction* action : sub->actions())
                if (!action->menu() && action->data().toInt())
                    ConnectCommand(action);
        // Qualified because the parameter named connect hides the member function.
        QObject::connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenu(sub); });
    };
    // Wires a popup and the family sub-menus one level below it. It holds a copy of wire, not a
    // reference, so the function object passed to AddPlugInPopup stays usable after this method
    // has returned.
    auto wireAll = [wire](QMenu* popup) {
        wire(popup);
        for (QAction* action : popup->actions())
            if (QMenu* family = action->menu())
                wire(family);
    };
    // Never waits for the LV2 plug-ins: their popup says it is scanning and fills in later.
    TryPlugInsEnumerated();
    for (CPlugInManager* manager : {static_cast<CPlugInManager*>(&CMidiPlugInManager::GetInstance()),
                                    static_cast<CPlugInManager*>(&CAudioPlugInManager::GetInstance())})
        if (QMenu* sub = AddPlugInPopup(*manager, menu, false, wireAll))
            wireAll(sub);
}

namespace {

// An id without a text shows as its number, so the item is still there and can be told from
// others.
QString MenuTextOf(int id)
{
    const char* text = MainMenuText(id);
    return text ? QString::fromUtf8(text) : QString::number(id);
}

// Writes one line per item, depth first, with the titles above it joined by "|". The "&" is taken
// out of the titles on the path but left in the item's own text: "&Open" in "&File" gives
// "File|&Open".
void DumpMenu(const QMenu* menu, const QString& path, QStringList& lines)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        lines << path + "|" + action->text();
        if (action->menu())
            DumpMenu(action->menu(), path + "|" + QString(action->text()).remove('&'), lines);
    }
}

// Every command item of a menu and its sub-menus.
void ForEachCommand(const QMenu* menu, const std::function<void(QAction*, int)>& fn)
{
    // An item with a sub-menu counts as a branch and is not passed on itself; separators and items
    // with no id have data 0 and are skipped.
    for (QAction* action : menu->actions()) {
        if (action->menu())
            ForEachCommand(action->menu(), fn);
        else if (const int id = action->data().toInt())
            fn(action, id);
    }
}

} // namespace

// Reads the menus as they stand and opens none, so items that are added on opening, such as the
// outside tools, appear only if their menu has been opened since ShowSongMenus built it.
QStringList CMainFrame::DumpActionTexts() const
{
    QStringList lines;
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            DumpMenu(menu, QString(top->text()).remove('&'), lines);
    return lines;
}

// Makes the item for a command with its text, key names, status tip and picture. The id is set as
// the action's data first, because ConnectCommand and the update methods read it from there.
QAction* CMainFrame::AddCommand(QMenu* menu, int id)
{
    const SCommandInfo* info = FindCommandInfo(id);
    // The key names stay after the tab, where Qt right-aligns them.
    QAction* action = menu->addAction(QString());
    action->setData(id);
    ApplyMenuKeyNames(action, id, MenuTextOf(id), CTunemillApp::Get() ? CTunemillApp::Get()->GetKeyBindings() : nullptr);
    // Only the part of the prompt before the first line break becomes the status tip: "Opens a
    // song\nOpen" gives "Opens a song".
    if (info && *info->prompt)
        action->setStatusTip(QString::fromUtf8(info->prompt).section('\n', 0, 0));
    // The picture of the command's button on the last bar that has one.
    for (CFlatBar* bar : m_bars)
        for (QAction* button : bar->actions())
            if (button->data().toInt() == id && !button->icon().isNull())
                action->setIcon(button->icon());
    ConnectCommand(action);
    return action;
}

// The id is copied at this moment, so the action's data must be set before the call and a later
// change of it does not alter what runs. The application object is looked up when the item is
// chosen.
void CMainFrame::ConnectCommand(QAction* action)
{
    const int id = action->data().toInt();
    connect(action, &QAction::triggered, this, [id] {
        if (CTunemillApp* app = CTunemillApp::Get())
            app->RunCommand(id);
    });
}

// Walks a table of ids in which 0 stands for a separator, an id that SubMenuIndex knows for a
// sub-menu, and the rest for commands. A sub-menu is built by the same method from def.subMenus;
// an index beyond subMenuCount adds nothing.
void CMainFrame::BuildMenu(QMenu* menu, const SMenuDef& def)
{
    for (int i = 0; i < def.count; ++i) {
        const int item = def.ids[i];
        if (item == 0) {
            menu->addSeparator();
        } else if (const int n = SubMenuIndex(item); n >= 0) {
            if (n < def.subMenuCount)
                BuildMenu(menu->addMenu(QString::fromUtf8(def.subMenus[n].title)), def.subMenus[n]);
        } else {
            AddCommand(menu, item);
        }
    }
    // Each level is connected on its own, so a sub-menu's items are brought up to date when that
    // sub-menu opens, not with its parent.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}

// Brings both users of the bindings up to date: the key table and the names shown in the menus. It
// is to be called after the bindings change; menus built later take theirs in AddCommand.
void CMainFrame::RefreshKeyBindings()
{
    CKeyBindings* bindings = CTunemillApp::Get() ? CTunemillApp::Get()->GetKeyBindings() : nullptr;
    m_bindingKeys->Refresh(bindings);
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            ForEachCommand(menu, [&](QAction* action, int id) {
                // The outside programs' items keep their own texts.
                if (!CToolsMenu::Find(id))
                    ApplyMenuKeyNames(action, id, MenuTextOf(id), bindings);
            });
}

void CMainFrame::UpdateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (const int id = action->data().toInt())
            UpdateAction(action, id);
}

// Passing a CCmdUI asks for the command's state instead of running it. The handler's answers are
// then copied to the action.
void CMainFrame::UpdateAction(QAction* action, int id)
{
    CTunemillApp* app = CTunemillApp::Get();
    CCmdUI ui(id);
    const bool handled = app && app->RouteCommand(id, &ui);
    // A command without a handler is shown disabled, never hidden.
    action->setEnabled(handled && ui.IsEnabled());
    // The item becomes checkable at the first non-zero check and stays so: states 0, 1, 0 give a
    // plain item, a checked one and then an unchecked one that is still checkable.
    action->setCheckable(ui.GetCheck() != 0 || action->isCheckable());
    action->setChecked(ui.GetCheck() != 0);
    if (ui.TextSet())
        action->setText(QString::fromStdString(ui.GetText()));
}

// A shortcut obeys its action's enabled state, which otherwise is renewed only as the menu opens
// and may be out of date when a key is pressed. This renews it for the items that carry the key,
// in all menus and sub-menus.
void CMainFrame::UpdateCommandsOfKey(const QKeySequence& key)
{
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            ForEachCommand(menu, [&](QAction* action, int id) {
                if (action->shortcuts().contains(key))
                    UpdateAction(action, id);
            });
}

// QMainWindow calls this for a right click on a bar and shows what it returns. The states are set
// here as well as on opening, so the menu is already correct when handed over.
QMenu* CMainFrame::createPopupMenu()
{
    // The toolbar context menu; the song windows have their own.
    auto* menu = new QMenu(this);
    BuildMenu(menu, GetToolbarContextMenu());
    for (QAction* action : menu->actions())
        action->setText(action->text().remove('&'));
    UpdateMenu(menu);
    return menu;
}

// Asks the window's own table first, then the window menu, then the transport, and stops at the
// first that handles the id. A non-null ui is a question about the state, null runs the command.
// False means none of them knows it.
bool CMainFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    if (DispatchCmd(this, kCommands, id, ui) || WindowMenuCommand(m_area, id, ui))
        return true;
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->GetTransport().OnCmdMsg(id, ui);
}

void CMainFrame::OnToggleBar(int id)
{
    if (QWidget* bar = GetBarOfToggle(id))
        bar->setVisible(!bar->isVisible());
}

void CMainFrame::OnUpdateBarCheck(CCmdUI* ui)
{
    ui->Enable(true);
    QWidget* bar = GetBarOfToggle(ui->GetId());
    // isHidden tells the bar's own state; isVisible would also be false while the main window
    // itself is not shown.
    ui->SetCheck(bar && !bar->isHidden() ? 1 : 0);
}

void CMainFrame::OnToolbarsDlg(int)
{
    CToolbarDlg dlg(this);
    dlg.exec();
}

// Searches the program path anew at each call, so a program installed meanwhile is found; empty
// when there is none.
QString CMainFrame::VirtualPianoProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("vmpk"));
}

void CMainFrame::OnUpdateVirtualPiano(CCmdUI* ui)
{
    // Always offered: a missing program is said when the item is chosen.
    ui->Enable(true);
}

void CMainFrame::OnVirtualPiano(int)
{
    const QString program = VirtualPianoProgram();
    // Started detached, so the piano keeps running when the application ends. Both a missing
    // program and a failed start lead to the warning.
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        if (CTunemillApp* app = CTunemillApp::Get())
            app->WarningMessageText("Cannot find or start the virtual piano program (vmpk).");
}

void CMainFrame::OnUpdateViewReadme(CCmdUI* ui)
{
    // Offered only where the README is installed with the program.
    ui->Enable(!FindInstalledDocFile("README.md").empty());
}

void CMainFrame::OnViewReadme(int)
{
    const std::string path = FindInstalledDocFile("README.md");
    if (path.empty() || !CReadmeWindow::Show(this, path))
        if (CTunemillApp* app = CTunemillApp::Get())
            app->WarningMessageText("Cannot read the README file.");
}

// The large transport bar is not in m_bars and has to be set on its own, as in the other methods
// that go over all bars.
void CMainFrame::ApplyToolTipStyle()
{
    const bool on = AreToolTipsEnabled();
    for (CFlatBar* bar : m_bars)
        bar->SetToolTips(on);
    m_transportBar->SetToolTips(on);
}

void CMainFrame::OnToggleToolTips(int)
{
    SetToolTipsEnabled(!AreToolTipsEnabled());
    ApplyToolTipStyle();
}

void CMainFrame::OnUpdateToolTips(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(AreToolTipsEnabled() ? 1 : 0);
}

// Gives the active document ready for a change of the Now time, or null when there is no song or
// the stop changed what is active. Only playback of this very song is stopped; another song goes
// on playing. Since a stop may change the state, the callers fetch the song from the returned
// document and do not reuse an earlier pointer.
CTunemillDoc* CMainFrame::GetGoDocument()
{
    CTunemillApp* app = CTunemillApp::Get();
    CTunemillDoc* doc = app ? app->GetActiveTunemillDoc() : nullptr;
    if (!doc || !doc->GetSong())
        return nullptr;
    CSeq* song = doc->GetSong();
    // A song that plays stops first; it must still be the active one afterwards.
    if (app->IsTransportRunning() && app->GetEngine() && app->GetEngine()->GetPlaySong() == song) {
        app->StopTransport();
        if (app->GetActiveTunemillDoc() != doc || doc->GetSong() != song)
            return nullptr;
    }
    return doc;
}

void CMainFrame::OnUpdateGoTime(CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    // Off while the transport runs, since a dialog on a moving Now time would start from an old
    // value.
    ui->Enable(app && app->GetActiveSong() && !app->IsTransportRunning());
}

void CMainFrame::OnGoTime(int)
{
    CTunemillDoc* doc = GetGoDocument();
    if (!doc)
        return;
    CSeq* song = doc->GetSong();
    // A negative Now time opens the dialog at 0.
    CPropTime time(std::max(song->GetNow(), 0), 0, 0x7FFFFFFF);
    CSinglePropDlg dlg(&time, 17191, 17192, 521, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog has written the new time into the property object. It is set, shown to the views
    // and recorded only after OK; a time of 1920 is recorded as "(= Now 1920)".
    song->SetNow(time.m_value);
    doc->NotifyViews(nullptr, 12, song->GetNow());
    KspRecordText("(= Now %lu)", static_cast<unsigned long>(time.m_value));
}

void CMainFrame::OnToolsInstruments(int)
{
    ShowAssignInstrumentsDlg(0, 0, nullptr);
}

void CMainFrame::OnUpdateGoEnd(CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    // Offered during playback too, unlike Go Time: OnGo stops the song through GetGoDocument
    // before it moves.
    ui->Enable(app && app->GetActiveSong());
}

void CMainFrame::OnGo(int id)
{
    CTunemillDoc* doc = GetGoDocument();
    if (!doc)
        return;
    CSeq* song = doc->GetSong();
    // Read after GetGoDocument, which may have stopped playback, so the measure steps count from
    // where the song came to rest.
    const int now = song->GetNow();
    switch (id) {
    case ID_GO_BEGINNING:
        song->Rewind();
        break;
    case ID_GO_FROM:
        // Without a selection the Now time stays where it is.
        if (CTrkEvtSelection* sel = doc->GetSelection())
            song->SetNow(sel->GetFrom());
        break;
    case ID_GO_THRU:
        if (CTrkEvtSelection* sel = doc->GetSelection())
            song->SetNow(sel->GetThru());
        break;
    case ID_GO_END:
        song->SetNow(song->GetEndTime());
        break;
    case ID_GO_PREVIOUS_MEASURE:
    case ID_GO_NEXT_MEASURE:
        if (CMeterKeyMap* map = song->GetMeterKeyMap()) {
            song->SetNow(id == ID_GO_PREVIOUS_MEASURE ? map->PrevMeasureStart(now) : map->NextMeasureStart(now));
            doc->NotifyViews(nullptr, 12, song->GetNow());
        }
        break;
    default:
        break;
    }
}

void CMainFrame::OnUpdateRunTool(CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    const CGenericTool* tool = CToolsMenu::Find(ui->GetId());
    CTunemillDoc* doc = app ? app->GetActiveTunemillDoc() : nullptr;
    // A wave editor takes selected audio, which must not change under the playing engine.
    if (tool && doc && tool->type == CGenericTool::kWaveEditor)
        ui->Enable(!app->IsTransportRunning() && SelectionHoldsAudioEvent(*doc));
    else
        ui->Enable(tool && doc);
}

void CMainFrame::OnRunTool(int id)
{
    const CGenericTool* tool = CToolsMenu::Find(id);
    CTunemillApp* app = CTunemillApp::Get();
    CTunemillDoc* doc = app ? app->GetActiveTunemillDoc() : nullptr;
    if (!tool || !doc)
        return;
    if (tool->type == CGenericTool::kWaveEditor) {
        // Tested again here, as the command may arrive without its menu state having been renewed;
        // it then does nothing.
        if (!app->IsTransportRunning())
            RunWaveEditorTool(*tool, *doc);
        return;
    }
    EnsureToolFileFolder();
    const QString path = QString::fromStdString(doc->GetPathName());
    // A song without a file has no name to pass, so a resource text stands in; "/songs/a.sqp"
    // gives "a.sqp".
    const QString fileBase = path.isEmpty() ? LoadResText(16707) : QFileInfo(path).fileName();
    // Said, rather than nothing happening at all: a wrong program path is a settings mistake.
    if (!tool->Run(path, fileBase))
        app->WarningMessageText(QStringLiteral("Cannot start %1.").arg(tool->exePath).toStdString());
}

// Null both with no window and with a KSP editor as the current one, so callers must test it.
CChildFrame* CMainFrame::GetActiveChildFrame() const
{
    // The current sub-window stays current while another program has the focus.
    return dynamic_cast<CChildFrame*>(m_area->currentSubWindow());
}

// Asks the current window of any kind, so a maximised KSP editor counts here though
// GetActiveChildFrame gives null for it.
bool CMainFrame::IsActiveChildMaximized() const
{
    QMdiSubWindow* sub = m_area->currentSubWindow();
    return sub && sub->isMaximized();
}

void CMainFrame::UpdateTitle()
{
    // A maximised child's caption in brackets. The MDI area adds one of its own to whatever
    // title it found when the child was maximised, so ours is set after it, whole, once.
    QString title = QStringLiteral("Hearthdesk");
    // With an editor current there is no song frame and the title is the program's name alone. A
    // child titled "a.sqp" is added as " - [a.sqp]" when maximised and as " - a.sqp" otherwise.
    CChildFrame* frame = GetActiveChildFrame();
    if (frame)
        title += frame->isMaximized() ? QStringLiteral(" - [") + frame->windowTitle() + QStringLiteral("]")
                                      : QStringLiteral(" - ") + frame->windowTitle();
    setWindowTitle(title);
}

void CMainFrame::SetStatusText(const QString& text)
{
    m_statusBar->showMessage(text.isEmpty() ? QStringLiteral("Ready") : text);
}

// All timer ids are offered to the hardware update; timer 1, the half-second one, also drives the
// device layer watch, if there is one.
void CMainFrame::OnTimer(int id)
{
    CHardwareUpdate::OnHardwareTimer(id);
    if (id == 1)
        if (CDeviceLayerWatch* watch = GetDeviceLayerWatch())
            watch->OnTick();
}

bool CMainFrame::IsTimerRunning() const
{
    return m_timers->IsActive(1);
}

// Disables the parts one by one instead of the window as a whole, so the status bar stays usable
// and can take the keyboard in changeEvent.
void CMainFrame::SetModalState(bool on)
{
    if (QWidget* w = menuWidget())
        w->setEnabled(!on);
    centralWidget()->setEnabled(!on);
    for (CFlatBar* bar : m_bars)
        bar->setEnabled(!on);
    m_transportBar->setEnabled(!on);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    const bool active = isActiveWindow();
    if (IsCancelModeActive()) {
        // During cancel mode the parts are blocked while this window is active and released when
        // it is not.
        SetModalState(active);
        if (active)
            statusBar()->setFocus();
    }
    // Coming back from another program is the moment to look for outside changes. The poll waits
    // for the event loop, so it does not run inside the activation event.
    if (active)
        QTimer::singleShot(0, this, [] { PollWatchers(); });
}

// Hands the keyboard on when the frame itself receives it, so keys reach the active child window.
// During closing or cancel mode, or when the child's widget is disabled, the frame keeps it.
void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    if (m_frameClosing || IsCancelModeActive())
        return;
    QMdiSubWindow* child = m_area->activeSubWindow();
    QWidget* inner = child ? child->widget() : nullptr;
    if (!inner || !inner->isEnabled())
        return;
    // The widget of the window that had the keys last, else the window's own.
    QWidget* target = inner->focusWidget();
    // The remembered widget may have been hidden or disabled since, and could then not take the
    // focus.
    if (!target || !target->isVisible() || !target->isEnabled())
        target = inner;
    target->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnIdleUpdate()
{
    CTunemillApp* app = CTunemillApp::Get();
    // Catches an area that has become empty or been filled since the last activation; otherwise it
    // returns at once.
    ShowSongMenus(!m_area->subWindowList().isEmpty());
    // While recording the disk fills: its pane follows every second.
    const bool recording = app && app->GetEngine() && app->GetEngine()->IsRecording();
    // While the frame closes the status bar gets no document, since the documents may be going
    // away.
    m_statusBar->OnUpdateCmdUI(m_frameClosing || !app ? nullptr : app->GetActiveTunemillDoc(), recording);
    // Hidden bars are skipped to save work, so a bar that has just been shown catches up on the
    // next pass.
    for (CFlatBar* bar : m_bars)
        if (bar->isVisible())
            bar->OnUpdateCmdUI();
    if (m_transportBar->isVisible())
        m_transportBar->OnUpdateCmdUI();
}

void CMainFrame::OnIdleUpdateControls()
{
    for (CFlatBar* bar : m_bars)
        if (bar->isVisible())
            bar->UpdateControls();
    if (m_transportBar->isVisible())
        m_transportBar->UpdateControls();
}

void CMainFrame::ReadHighContrast()
{
    // Desktops name their high-contrast look in the theme.
    const QByteArray theme = qgetenv("GTK_THEME").toLower();
    // Compared in lower case and anywhere in the name, so "HighContrastInverse" counts; an unset
    // variable gives false.
    m_highContrast = theme.contains("highcontrast");
}

bool CMainFrame::event(QEvent* e)
{
    if (e->type() == QEvent::ThemeChange || e->type() == QEvent::ApplicationPaletteChange)
        ReadHighContrast();
    return QMainWindow::event(e);
}

// Opens the songs in the order given and passes over other files without a message.
void CMainFrame::OpenDroppedFiles(const QStringList& paths)
{
    CTunemillApp* app = CTunemillApp::Get();
    for (const QString& path : paths)
        if (app && IsSongFile(path))
            app->OpenDocumentFile(path.toStdString());
}

// Opens the file from the event loop once the caller has returned, with its own copy of the path.
// The file type is not checked, unlike for dropped files.
void CMainFrame::PostOpenFile(const QString& path)
{
    QTimer::singleShot(0, this, [path] {
        if (CTunemillApp* app = CTunemillApp::Get())
            app->OpenDocumentFile(path.toStdString());
    });
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag with addresses is accepted here; the choice of local song files is made at the
    // drop.
    if (!m_frameClosing && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (m_frameClosing)
        return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}

// Writes what CreateBars reads at the next start, under the same names. saveState covers the bars
// added to the main window; the large transport bar needs its own value.
void CMainFrame::SaveLayout()
{
    CRegKey key(nullptr, CRegKey::modeCreate);
    key.SetDword("FlatToolbars", m_flatToolbars ? 1 : 0);
    const QByteArray state = saveState();
    key.SetBinary(kLayoutName, state.constData(), uint32_t(state.size()));
    key.SetDword("ToolBars0.92 Large", m_transportBar->isVisible() ? 1 : 0);
}

// Refuses with a beep while the transport runs. Otherwise the timer is stopped and the closing
// flag set before the documents are asked, because a save prompt runs an event loop in which
// drops, focus and idle updates still arrive. If closing is refused, both steps must be undone, or
// the window would go on without its timer and ignore drops.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    CTunemillApp* app = CTunemillApp::Get();
    if (app && app->IsTransportRunning()) {
        QApplication::beep();
        event->ignore();
        return;
    }
    m_timers->Stop(1);
    m_frameClosing = true;
    if (app && !app->CanCloseMainWindow()) {
        // The user kept a song open at a save prompt: the frame works on as before.
        m_frameClosing = false;
        m_timers->Start(1, 500);
        event->ignore();
        return;
    }
    // A minimised window leaves the layout saved earlier in place.
    if (!isMinimized())
        SaveLayout();
    setAcceptDrops(false);
    event->accept();
}
