// The console's commands: the view options, the module manager, groups, automation recording,
// snapshot and follow-automation, the strip, control and button menus, Add Track, and the keys.
#include "views/console/ConsoleView.h"

#include "console/ConsoleTrace.h"
#include "document/TunemillDoc.h"
#include "editing/CmdTrackShift.h"
#include "editing/Hints.h"
#include "editing/TrackPropertyCommands.h"
#include "editing/TrackRows.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/UiStrings.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "views/base/ConsoleToolBarLink.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ColorMenu.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/GroupPropertiesDlg.h"
#include "views/console/ModuleManagerDlg.h"
#include "views/console/RemoteControlDlg.h"
#include "views/console/TrackStrip.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace {

enum EConsoleCommandString { kStrGroupMenu = 16391, kStrUngroup = 16392, kStrRemoteControl = 16393 };
constexpr int kInsertTrackName = 16549;
// A group's command id is the first id plus the group's index, so 33058 is group 2. The two ranges
// must not meet: 33056 to 33086 leaves room for 31 groups before the button groups begin.
constexpr int kGroupFirst = 33056;
constexpr int kButtonGroupFirst = 33087;

// One hook shared by all console views. As a function-local static it is constructed on first use,
// so setting it does not depend on the order in which other statics are initialized.
CConsoleView::MenuHook& Hook()
{
    static CConsoleView::MenuHook hook;
    return hook;
}

QString MenuText(int id)
{
    const SCommandInfo* info = FindCommandInfo(id);
    return QString::fromUtf8(info ? info->menuText : "");
}

// The id travels as the action's data, which is where RunMenu finds the command to run. An empty
// text means the one from the command table.
QAction* AddCommand(QMenu* menu, int id, const QString& text = QString())
{
    QAction* action = menu->addAction(text.isEmpty() ? MenuText(id) : text);
    action->setData(id);
    return action;
}

bool IsTrackKind(int kind)
{
    return kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack;
}

// The show-kind flag a command toggles: MIDI, audio, aux buses, mains.
int KindIndexOf(int id)
{
    // Any id outside the first three counts as the mains, so only the show-kind commands may be
    // passed in. The result indexes m_showKind directly.
    switch (id) {
    case ID_CONSOLE_SHOW_MIDI: return 0;
    case ID_CONSOLE_SHOW_AUDIO: return 1;
    case ID_CONSOLE_SHOW_AUX: return 2;
    default: return 3;
    }
}

} // namespace

void CConsoleView::MarkDocumentModified()
{
    if (CTunemillDoc* doc = CView::GetDocument())
        doc->SetModifiedFlag(true);
}

void CConsoleView::SetMenuHook(MenuHook hook)
{
    Hook() = std::move(hook);
}

// Has to run before a control or button menu opens: those menus use what GetGroup and
// GetButtonGroup return for each index without testing for null, and both return null until the
// groups exist.
void CConsoleView::CreateGroups()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int i = 0; i < CConsoleGroupMgr::kGroupCount; ++i) {
        m_groups[static_cast<size_t>(i)] = std::make_unique<CConsoleGroupMgr>(i, CConsoleGroupMgr::groupAbsolute, face);
        m_buttonGroups[static_cast<size_t>(i)] = std::make_unique<CConsoleBtnGroupMgr>(i, face);
    }
}

CConsoleGroupMgr* CConsoleView::GetGroup(int index) const
{
    return index >= 0 && index < CConsoleGroupMgr::kGroupCount ? m_groups[static_cast<size_t>(index)].get() : nullptr;
}

CConsoleGroupMgr* CConsoleView::GetButtonGroup(int index) const
{
    return index >= 0 && index < CConsoleGroupMgr::kGroupCount ? m_buttonGroups[static_cast<size_t>(index)].get()
                                                                : nullptr;
}

// Serves both directions of a command: with a ui it only asks for the command's state, with a null
// ui it carries the command out.
bool CConsoleView::OnCmdMsg(int id, CCmdUI* ui)
{
    // Each entry is a first and last id, the handler and the update handler, or null where there
    // is none. The handlers of a range get the id and work out from it which item is meant, so the
    // ids within a range must stay consecutive.
    static const SCmdEntry<CConsoleView> kCommands[] = {
        {ID_CONSOLE_RECORD_AUTOMATION, ID_CONSOLE_RECORD_AUTOMATION, &CConsoleView::OnRecordAutomation,
         &CConsoleView::OnUpdateRecordAutomation},
        {ID_CONSOLE_SNAPSHOT, ID_CONSOLE_SNAPSHOT, &CConsoleView::OnSnapshot, nullptr},
        {ID_CONSOLE_SHOW_AUDIO, ID_CONSOLE_SHOW_MAINS, &CConsoleView::OnToggleKind, &CConsoleView::OnUpdateToggleKind},
        {ID_CONSOLE_MODULES, ID_CONSOLE_MODULES, &CConsoleView::OnModuleManager, nullptr},
        {ID_CONSOLE_GROUP_PROPERTIES, ID_CONSOLE_GROUP_PROPERTIES, &CConsoleView::OnGroupProperties, nullptr},
        {ID_CONSOLE_RECORD_METERS, ID_CONSOLE_RECORD_METERS, &CConsoleView::OnToggleMeters,
         &CConsoleView::OnUpdateToggleMeters},
        {ID_CONSOLE_PEAKS_ONLY, ID_CONSOLE_PLAY_METERS, &CConsoleView::OnToggleMeters,
         &CConsoleView::OnUpdateToggleMeters},
        {ID_CONSOLE_UPDATE_AUTOMATION, ID_CONSOLE_UPDATE_AUTOMATION, &CConsoleView::OnToggleFollowAutomation,
         &CConsoleView::OnUpdateFollowAutomation},
        {ID_CONSOLE_HIDE_MODULE, ID_CONSOLE_HIDE_MODULE, &CConsoleView::OnHideModule, nullptr},
        {ID_CONSOLE_ADD_AUDIO_TRACK, ID_CONSOLE_ADD_AUDIO_TRACK, &CConsoleView::OnAddTrack,
         &CConsoleView::OnUpdateAddAudioTrack},
        {ID_CONSOLE_ADD_MIDI_TRACK, ID_CONSOLE_ADD_MIDI_TRACK, &CConsoleView::OnAddTrack, nullptr},
        {ID_CONSOLE_SET_CURRENT_TRACK, ID_CONSOLE_SET_CURRENT_TRACK, &CConsoleView::OnSetCurrentTrack, nullptr},
        {ID_CONSOLE_UNGROUP, ID_CONSOLE_UNGROUP, &CConsoleView::OnUngroup, &CConsoleView::OnUpdateContextCommand},
        {ID_CONSOLE_UNGROUP_BUTTON, ID_CONSOLE_UNGROUP_BUTTON, &CConsoleView::OnUngroup,
         &CConsoleView::OnUpdateContextCommand},
        {kGroupFirst, kGroupFirst + CConsoleGroupMgr::kGroupCount - 1, &CConsoleView::OnGroupCommand,
         &CConsoleView::OnUpdateContextCommand},
        {kButtonGroupFirst, kButtonGroupFirst + CConsoleGroupMgr::kGroupCount - 1, &CConsoleView::OnButtonGroupCommand,
         &CConsoleView::OnUpdateContextCommand},
        {ID_CONSOLE_CONTROL_GROUP_PROPERTIES, ID_CONSOLE_CONTROL_GROUP_PROPERTIES, &CConsoleView::OnGroupProperties,
         nullptr},
        {ID_CONSOLE_SET_START, ID_CONSOLE_SET_END, &CConsoleView::OnSetStartOrEnd,
         &CConsoleView::OnUpdateContextCommand},
        {ID_CONSOLE_SET_SNAP_TO, ID_CONSOLE_SET_SNAP_TO, &CConsoleView::OnSetSnapTo,
         &CConsoleView::OnUpdateContextCommand},
        {ID_CONSOLE_EDIT_AUTOMATION, ID_CONSOLE_EDIT_AUTOMATION, &CConsoleView::OnEditAutomationData,
         &CConsoleView::OnUpdateContextCommand},
        {ID_CONSOLE_REMOTE_CONTROL, ID_CONSOLE_REMOTE_CONTROL, &CConsoleView::OnRemoteControl,
         &CConsoleView::OnUpdateContextCommand},
    };
    const bool handled = DispatchCmd(this, kCommands, id, ui);
    // Only a command that was carried out can have changed what the buttons show; a query for the
    // state leaves the tool bar alone.
    if (handled && !ui && m_toolBar) {
        m_toolBar->UpdateButtons();
        TraceToolBar(id);
    }
    return handled;
}

void CConsoleView::OnRecordAutomation(int)
{
    // The automation track is seen to before the state flips, so recording is not switched on
    // ahead of it.
    EnsureAutomationTrack();
    SetRecordAutomation(!GetRecordAutomation());
}

void CConsoleView::OnUpdateRecordAutomation(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(GetRecordAutomation() ? 1 : 0);
}

void CConsoleView::OnSnapshot(int)
{
    Snapshot();
}

// Called after the visibility of strips has changed and m_lock has been released. The frame is
// fitted last, to the strips as the new layout leaves them.
void CConsoleView::AfterModuleChange()
{
    Relayout();
    FitFrameToStrips();
}

void CConsoleView::OnToggleKind(int id)
{
    const size_t index = static_cast<size_t>(KindIndexOf(id));
    {
        // The flag and the strips' visibility change under one lock, so another thread that takes
        // m_lock does not see one without the other. The layout follows once the lock is released.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_showKind[index] = !m_showKind[index];
        ApplyKindVisibility();
    }
    AfterModuleChange();
    MarkDocumentModified();
}

void CConsoleView::OnUpdateToggleKind(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(m_showKind[static_cast<size_t>(KindIndexOf(ui->GetId()))] ? 1 : 0);
}

void CConsoleView::OnModuleManager(int)
{
    std::vector<CModuleManagerDlg::SRow> rows;
    {
        // The rows are copied so that m_lock is not held while the dialog runs its own event loop,
        // which can last as long as the user likes.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (const SStripInfo& info : m_strips)
            rows.push_back({info.strip->GetName(), info.strip->GetKind(), info.visible});
    }
    int before = 0;
    for (const auto& r : rows)
        before += r.visible ? 1 : 0;
    CModuleManagerDlg dialog(rows, this);
    if (dialog.DoModal() != IDOK)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const std::vector<CModuleManagerDlg::SRow>& chosen = dialog.GetRows();
        // Row i stands for strip i, so the dialog has to keep the order. The strip list may have
        // changed length while the dialog was open, hence both bounds.
        for (size_t i = 0; i < chosen.size() && i < m_strips.size(); ++i) {
            SStripInfo& info = m_strips[i];
            info.visible = chosen[i].visible;
            // A choice made here is the user's own, so the strip no longer counts as hidden by its
            // kind.
            info.hiddenByKind = false;
            info.visible ? info.strip->ShowStrip() : info.strip->HideStrip();
        }
    }
    AfterModuleChange();
    MarkDocumentModified();
}

void CConsoleView::OnGroupProperties(int id)
{
    // The first group is the default. The control menu's command replaces it with the control's
    // own group, but not if the control has none or is in a button group, so the dialog never gets
    // a button group.
    CConsoleGroupMgr* group = GetGroup(0);
    if (id == ID_CONSOLE_CONTROL_GROUP_PROPERTIES && m_contextControl && m_contextControl->GetGroup() &&
        m_contextControl->GetGroup()->GetType() != CConsoleGroupMgr::groupButtons)
        group = m_contextControl->GetGroup();
    CGroupPropertiesDlg dialog(group, this);
    if (dialog.DoModal() == IDOK)
        MarkDocumentModified();
}

void CConsoleView::OnToggleMeters(int id)
{
    // The three options are independent switches. The last branch takes any other id, which by the
    // command table can only be the playback meters.
    if (id == ID_CONSOLE_RECORD_METERS)
        m_recordMeters = !m_recordMeters;
    else if (id == ID_CONSOLE_PEAKS_ONLY)
        m_peaksOnly = !m_peaksOnly;
    else
        m_playbackMeters = !m_playbackMeters;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        ApplyMeterOptions();
    }
    MarkDocumentModified();
}

void CConsoleView::OnUpdateToggleMeters(CCmdUI* ui)
{
    ui->Enable(true);
    const int id = ui->GetId();
    const bool on = id == ID_CONSOLE_RECORD_METERS ? m_recordMeters
                    : id == ID_CONSOLE_PEAKS_ONLY  ? m_peaksOnly
                                                   : m_playbackMeters;
    ui->SetCheck(on ? 1 : 0);
}

void CConsoleView::OnToggleFollowAutomation(int)
{
    m_followAutomation = !m_followAutomation;
    // Without a document or song there is no Now position to take values from, so the strips then
    // only get the new flag.
    CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const SStripInfo& info : m_strips) {
        info.strip->SetFollowAutomation(m_followAutomation);
        // Turned on: every control takes the automation's value at Now at once, whatever it was
        // moved to while off.
        if (m_followAutomation && song)
            info.strip->ChaseAutomation(song->GetNow(), true);
    }
}

void CConsoleView::OnUpdateFollowAutomation(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(m_followAutomation ? 1 : 0);
}

void CConsoleView::OnHideModule(int)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // The context strip is only compared by address here, and the work is done on the list's
        // own entry. Clearing hiddenByKind records the hiding as the user's choice, not that of a
        // show-kind switch.
        for (SStripInfo& info : m_strips)
            if (info.strip.get() == m_contextStrip) {
                info.visible = false;
                info.hiddenByKind = false;
                info.strip->HideStrip();
            }
    }
    MarkDocumentModified();
    AfterModuleChange();
}

void CConsoleView::OnAddTrack(int id)
{
    const int kind = id == ID_CONSOLE_ADD_AUDIO_TRACK ? 1 : 0;
    // A track strip under the menu gets the new track in front of it. With any other strip, or
    // none, the place is worked out from the strip list.
    if (m_contextStrip && IsTrackKind(m_contextStrip->GetKind())) {
        InsertTrack(m_contextStrip->GetTrackNumber(), kind, true);
        return;
    }
    // After the last track strip: the one before the first strip that is not a track's.
    int number = -1;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Starts at 1 because each step looks back at the strip before. With tracks 0 and 1
        // followed by an aux and a main strip, the loop stops at the aux strip, number becomes 1,
        // and InsertTrack with before false puts the new track at 1 + 1 = 2.
        for (size_t i = 1; i < m_strips.size(); ++i)
            if (!IsTrackKind(m_strips[i].strip->GetKind())) {
                if (IsTrackKind(m_strips[i - 1].strip->GetKind()))
                    number = m_strips[i - 1].strip->GetTrackNumber();
                break;
            }
        // Only tracks: after the last.
        if (number < 0 && !m_strips.empty() && IsTrackKind(m_strips.back().strip->GetKind()))
            number = m_strips.back().strip->GetTrackNumber();
    }
    // The insertion runs after the lock's scope has ended. With no track strip found, the new
    // track goes in at number 2.
    if (number >= 0)
        InsertTrack(number, kind, false);
    else
        InsertTrack(2, kind, true);
}

void CConsoleView::OnUpdateAddAudioTrack(CCmdUI* ui)
{
    // Without an audio output the port would be -0, a MIDI port.
    ui->Enable(Transport().GetAudioPortCount() > 0);
}

// Makes room at the number by shifting the tracks, then gives the new track its port, and pushes
// both on the undo history as one step. A false return comes from a refusal or from a step that
// failed. Each command belongs to its unique_ptr until the next holder has accepted it, and only
// then is it released.
bool CConsoleView::InsertTrack(int number, int kind, bool before)
{
    if (Transport().IsRunning()) {
        MessageBeep();
        return false;
    }
    // Inserting after track 4 is inserting at 5. This comes before the range check, so inserting
    // after 255 gives 256 and is refused.
    if (!before)
        ++number;
    CTunemillDoc* doc = CView::GetDocument();
    if ((kind != 0 && kind != 1) || !doc || !doc->GetSong() || number < 0 || number > 255)
        return false;
    // Declared before the commands so that it outlives them: the pause lasts until the function
    // returns, whichever way it does, and covers the shift, the port change and the push. It is
    // only made while monitoring is active.
    std::unique_ptr<CMeterTimerPause> pause;
    if (m_monitorActive.load())
        pause = std::make_unique<CMeterTimerPause>(this);
    auto shift = std::make_unique<CCmdTrackShift>(doc, number, 1);
    // Asked before anything is changed, so a refusal needs no undoing. The message goes through
    // the installed host; without one a beep has to do.
    if (!shift->CanShift(number, 1)) {
        if (IViewHost* host = IViewHost::GetInstalled())
            host->WarningMessageText(kInsertTrackRefusedText);
        else
            MessageBeep();
        return false;
    }
    auto composite = std::make_unique<CUndoComposite>(kInsertTrackName);
    if (!shift->Do())
        return false;
    // The shift has already been done, but until Add accepts it the composite cannot take it back.
    // It is therefore undone directly here, while the later failures go through Rollback.
    if (!composite->Add(shift.get())) {
        shift->Undo();
        return false;
    }
    shift.release();
    auto port = std::make_unique<CCmdTrackPort>();
    port->m_track = number;
    // Audio ports are given as negative numbers and MIDI ports from 0 up: with 3 audio ports a new
    // audio track gets -3, a new MIDI track 0.
    port->m_value = kind == 1 ? -Transport().GetAudioPortCount() : 0;
    // The port is given: the command runs without its dialog.
    if (!port->Do(doc->GetSelection()) || !port->CanUndo() || !composite->Add(port.get())) {
        // By now the composite holds the shift, so rolling it back closes the gap made for the new
        // track.
        composite->Rollback();
        return false;
    }
    port.release();
    // The history owns the composite only once Push has accepted it. If it refuses, the tracks are
    // put back, since the user would have no undo step for the change.
    if (!doc->GetUndoHistory().Push(composite.get())) {
        composite->Rollback();
        return false;
    }
    composite.release();
    return true;
}

void CConsoleView::OnSetCurrentTrack(int)
{
    // The cast rests on the kind check: a strip of a track kind has to be a CTrackStrip. The strip
    // that is current already is left as it is.
    if (m_contextStrip && IsTrackKind(m_contextStrip->GetKind()) && m_contextStrip != m_currentStrip)
        SetCurrentStrip(static_cast<CTrackStrip*>(m_contextStrip));
}

void CConsoleView::OnUpdateContextCommand(CCmdUI* ui)
{
    ui->Enable(m_contextControl != nullptr);
    const int id = ui->GetId();
    // The check mark compares group pointers: id 33058 is ticked when the control's group is
    // GetGroup(2). A control without a group ticks nothing, and without a context control the
    // command is disabled.
    CConsoleGroupMgr* group = m_contextControl ? m_contextControl->GetGroup() : nullptr;
    if (id >= kGroupFirst && id < kGroupFirst + CConsoleGroupMgr::kGroupCount)
        ui->SetCheck(group && group == GetGroup(id - kGroupFirst) ? 1 : 0);
    else if (id >= kButtonGroupFirst && id < kButtonGroupFirst + CConsoleGroupMgr::kGroupCount)
        ui->SetCheck(group && group == GetButtonGroup(id - kButtonGroupFirst) ? 1 : 0);
}

// Serves the ungroup commands of both menus, since the control itself knows its group, whether
// that is a button group or not.
void CConsoleView::OnUngroup(int)
{
    if (!m_contextControl || !m_contextControl->GetGroup())
        return;
    m_contextControl->GetGroup()->Remove(m_contextControl, true);
    MarkDocumentModified();
}

void CConsoleView::OnGroupCommand(int id)
{
    CConsoleGroupMgr* group = GetGroup(id - kGroupFirst);
    // Buttons are kept out of these groups, as OnButtonGroupCommand keeps other controls out of
    // the button groups. GetGroup gives null for an index out of range.
    if (!m_contextControl || !group || m_contextControl->IsButton())
        return;
    // The control leaves its old group before it joins the new one, so that it is not listed in
    // two. Choosing the group it is already in takes it out and adds it again.
    if (m_contextControl->GetGroup())
        m_contextControl->GetGroup()->Remove(m_contextControl, true);
    group->Add(m_contextControl);
    MarkDocumentModified();
}

void CConsoleView::OnButtonGroupCommand(int id)
{
    CConsoleGroupMgr* group = GetButtonGroup(id - kButtonGroupFirst);
    if (!m_contextControl || !group || !m_contextControl->IsButton())
        return;
    if (m_contextControl->GetGroup())
        m_contextControl->GetGroup()->Remove(m_contextControl, true);
    group->Add(m_contextControl);
    MarkDocumentModified();
}

void CConsoleView::OnSetStartOrEnd(int id)
{
    if (!m_contextControl)
        return;
    float start = 0, end = 0;
    // Both ends are read first because they can only be written as a pair. With the pair 0 and 1
    // and the control at 0.5, setting the end writes 0 and 0.5, and the start is kept.
    m_contextControl->GetRemoteValues(&start, &end);
    const float value = m_contextControl->GetValue();
    if (id == ID_CONSOLE_SET_START)
        start = value;
    else
        end = value;
    m_contextControl->SetRemoteValues(start, end);
    // The group keeps the pairs as they now are: it turns custom without refitting.
    if (CConsoleGroupMgr* group = m_contextControl->GetGroup(); group && group->GetType() != CConsoleGroupMgr::groupButtons)
        group->SetTypeOnly(CConsoleGroupMgr::groupCustom);
    MarkDocumentModified();
}

void CConsoleView::OnSetSnapTo(int)
{
    if (!m_contextControl)
        return;
    // The control's present value becomes its default value; the control does not move.
    m_contextControl->SetDefaultValue(m_contextControl->GetValue());
    MarkDocumentModified();
}

void CConsoleView::OnEditAutomationData(int)
{
    // A negative controller number means the control has none to record, so there is no automation
    // to open. The menu disables the item by the same test, but the command can also arrive by
    // another way.
    if (!m_contextControl || m_contextControl->GetRecordedController() < 0)
        return;
    EnsureAutomationTrack();
    IConsoleControlOwner* owner = m_contextControl->GetOwner();
    // A control without an owner has no track, and -1 ends the command like an owner that reports
    // a negative number.
    const int track = owner ? owner->GetTrackNumber() : -1;
    if (track < 0)
        return;
    OpenAutomationEditorView(CView::GetDocument(), track, m_contextControl->GetRecordedController(),
                         m_contextControl->GetRecordedChannel());
}

void CConsoleView::OnRemoteControl(int)
{
    if (!m_contextControl)
        return;
    CConsoleRemoteControlDlg dialog(m_contextControl, this);
    if (dialog.DoModal() != IDOK)
        return;
    CConsoleEventObserver& observer = CConsoleEventObserver::Get();
    // The type is read after the dialog has closed with OK, so it is the one just chosen. Only
    // controls with a remote type stay with the observer; choosing none takes the control out.
    if (m_contextControl->m_remoteType.GetValue() != CConsoleControl::remoteNone)
        observer.AddControl(m_contextControl);
    else
        observer.RemoveControl(m_contextControl);
    MarkDocumentModified();
}

// Shows the menu and carries out the chosen command. A hook, if set, takes the place of exec and
// returns the chosen action itself. The call does not return until the command is done, so the
// caller's menu and the context strip or control it set stay in place throughout.
void CConsoleView::RunMenu(QMenu* menu, const QPoint& global)
{
    QAction* chosen = Hook() ? Hook()(menu, global) : menu->exec(global);
    if (!chosen || !chosen->data().isValid())
        return;
    const int id = chosen->data().toInt();
    // The command is first asked for its state with a probe, then run with a null ui only if it is
    // enabled. A command that its update handler disables is thus not run even if its menu item
    // could be chosen.
    CCmdUI probe(id);
    if (OnCmdMsg(id, &probe) && probe.IsEnabled())
        OnCmdMsg(id, nullptr);
}

void CConsoleView::ShowStripContextMenu(CStrip* strip, const QPoint& global)
{
    if (!strip)
        return;
    // An aux strip's menu acts on its container.
    if (strip->GetKind() == IConsoleStrip::kAuxBus && m_auxContainer)
        strip = m_auxContainer;
    RunStripMenu(strip, global, IsTrackKind(strip->GetKind()));
}

void CConsoleView::RunStripMenu(CStrip* strip, const QPoint& global, bool withCurrentTrack)
{
    // Set before the menu runs, because Hide Module, Add Track and Set Current Track read it in
    // their handlers. It keeps its value after the menu has closed.
    m_contextStrip = strip;
    QMenu menu(this);
    if (withCurrentTrack) {
        AddCommand(&menu, ID_CONSOLE_SET_CURRENT_TRACK);
        menu.addSeparator();
    }
    AddCommand(&menu, ID_CONSOLE_HIDE_MODULE);
    menu.addSeparator();
    QMenu* add = menu.addMenu(QStringLiteral("Add Track"));
    QAction* audio = AddCommand(add, ID_CONSOLE_ADD_AUDIO_TRACK);
    AddCommand(add, ID_CONSOLE_ADD_MIDI_TRACK);
    // The item is greyed through the update handler that RunMenu's probe also reaches, so the menu
    // and the command agree on when an audio track can be added.
    CCmdUI ui(ID_CONSOLE_ADD_AUDIO_TRACK);
    OnUpdateAddAudioTrack(&ui);
    audio->setEnabled(ui.IsEnabled());
    RunMenu(&menu, global);
}

void CConsoleView::ShowControlContextMenu(CConsoleControl* control, const QPoint& global)
{
    if (!control)
        return;
    // The handlers of this menu take their control from here, so it has to be set before RunMenu.
    m_contextControl = control;
    QMenu menu(this);
    QMenu* groups = menu.addMenu(LoadUiString(kStrGroupMenu));
    for (int i = 0; i < CConsoleGroupMgr::kGroupCount; ++i) {
        CConsoleGroupMgr* group = GetGroup(i);
        QAction* item = AppendColorItem(groups, kGroupFirst + i, group->GetColor(), QString::fromStdString(group->GetName()));
        // The item of the control's present group is ticked; if the control is in none of these
        // groups, no item is.
        item->setChecked(control->GetGroup() == group);
    }
    AddCommand(&menu, ID_CONSOLE_UNGROUP);
    AddCommand(&menu, ID_CONSOLE_CONTROL_GROUP_PROPERTIES);
    menu.addSeparator();
    AddCommand(&menu, ID_CONSOLE_SET_START);
    AddCommand(&menu, ID_CONSOLE_SET_END);
    AddCommand(&menu, ID_CONSOLE_SET_SNAP_TO);
    menu.addSeparator();
    AddCommand(&menu, ID_CONSOLE_EDIT_AUTOMATION)->setEnabled(control->GetRecordedController() >= 0);
    AddCommand(&menu, ID_CONSOLE_REMOTE_CONTROL);
    RunMenu(&menu, global);
}

void CConsoleView::ShowButtonContextMenu(CConsoleControl* control, const QPoint& global)
{
    if (!control)
        return;
    m_contextControl = control;
    QMenu menu(this);
    QMenu* groups = menu.addMenu(LoadUiString(kStrGroupMenu));
    for (int i = 0; i < CConsoleGroupMgr::kGroupCount; ++i) {
        CConsoleGroupMgr* group = GetButtonGroup(i);
        // The button groups' items are plain ones without a colour swatch, so they have to be made
        // checkable here; AppendColorItem does that for the other menu.
        QAction* item = AddCommand(groups, kButtonGroupFirst + i, QString::fromStdString(group->GetName()));
        item->setCheckable(true);
        item->setChecked(control->GetGroup() == group);
    }
    // This item and the remote control one take their texts from the UI strings instead of the
    // command table. The ungroup id differs from the control menu's, but both lead to OnUngroup.
    AddCommand(&menu, ID_CONSOLE_UNGROUP_BUTTON, LoadUiString(kStrUngroup));
    menu.addSeparator();
    AddCommand(&menu, ID_CONSOLE_REMOTE_CONTROL, LoadUiString(kStrRemoteControl));
    RunMenu(&menu, global);
}

void CConsoleView::contextMenuEvent(QContextMenuEvent* e)
{
    // The strips' geometry is compared in the pane's coordinates, so the position goes from the
    // screen to the pane and scrolling needs no separate sum.
    const QPoint at = m_pane->mapFromGlobal(e->globalPos());
    CStrip* hit = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (const SStripInfo& info : m_strips)
            if (info.visible && info.strip->geometry().contains(at)) {
                // Only the strip is noted under the lock. The menu is opened after it is released,
                // because it blocks until the user has chosen.
                hit = info.strip.get();
                break;
            }
    }
    if (!hit)
        return;
    // A strip's control opens its own menu, some (knobs, buttons) only after the press: a right-click
    // on one is not the strip's as well.
    if (e->reason() == QContextMenuEvent::Mouse)
        for (QWidget* w = hit->childAt(hit->mapFromGlobal(e->globalPos())); w && w != hit; w = w->parentWidget())
            if (dynamic_cast<CConsoleControl*>(w))
                return;
    // The view's own menu has no current-track item: a track strip's menu is opened by the strip.
    RunStripMenu(hit, e->globalPos(), false);
}

void CConsoleView::keyPressEvent(QKeyEvent* e)
{
    // Keys a strip control did not take reach here too: they are the strip's, not shortcuts.
    QWidget* focus = QApplication::focusWidget();
    const bool inStrip = focus && focus != this && m_pane->isAncestorOf(focus);
    if (!inStrip) {
        static const std::pair<int, int> kLetters[] = {
            {Qt::Key_A, ID_CONSOLE_RECORD_AUTOMATION}, {Qt::Key_C, ID_CONSOLE_RECORD_METERS},
            {Qt::Key_M, ID_CONSOLE_MODULES},           {Qt::Key_P, ID_CONSOLE_PEAKS_ONLY},
            {Qt::Key_S, ID_CONSOLE_SNAPSHOT},          {Qt::Key_U, ID_CONSOLE_UPDATE_AUTOMATION},
            {Qt::Key_Y, ID_CONSOLE_PLAY_METERS},
        };
        // Shift and the keypad flag are ignored, so Shift+M works like M. Ctrl and Alt remain, and
        // a letter pressed with either falls through to the code below.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods == Qt::NoModifier)
            for (auto [key, id] : kLetters)
                if (e->key() == key) {
                    // A copy, because a lambda cannot capture a structured binding before C++20.
                    const int command = id;
                    // Queued so that the key event is finished before the command runs: M opens a
                    // modal dialog, which would otherwise run its event loop inside this handler.
                    // With the view as context object, the call is dropped if the view is
                    // destroyed first.
                    QMetaObject::invokeMethod(this, [this, command] { OnCmdMsg(command, nullptr); }, Qt::QueuedConnection);
                    e->accept();
                    return;
                }
        QScrollBar* v = m_scroll->verticalScrollBar();
        QScrollBar* h = m_scroll->horizontalScrollBar();
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        // Each of these keys returns without reaching the base class. With Ctrl an arrow key goes
        // to the end of its scroll bar, without it one step.
        switch (e->key()) {
        case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return;
        case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
        case Qt::Key_Home: v->setValue(v->minimum()); return;
        case Qt::Key_End: v->setValue(v->maximum()); return;
        case Qt::Key_Up: ctrl ? v->setValue(v->minimum()) : v->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case Qt::Key_Down: ctrl ? v->setValue(v->maximum()) : v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        case Qt::Key_Left: ctrl ? h->setValue(h->minimum()) : h->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case Qt::Key_Right: ctrl ? h->setValue(h->maximum()) : h->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        // Escape moves the focus from the view into the first visible strip, entering it forward.
        // If no strip is visible, the key does nothing.
        case Qt::Key_Escape: {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            for (const SStripInfo& info : m_strips)
                if (info.visible) {
                    info.strip->EnterFocus(true);
                    break;
                }
            return;
        }
        default: break;
        }
    }
    // Reached by the keys not handled above and by every key that comes up from a strip, which is
    // how those avoid the shortcuts and scrolling.
    CView::keyPressEvent(e);
}
