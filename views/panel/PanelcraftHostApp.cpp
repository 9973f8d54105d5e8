/*
 * Answers a panel's requests by passing them to the song document, its transport, the installed
 * host and the stored settings. Methods that need the document test for it and otherwise do
 * nothing or return zero or false, while the port and running-state calls go through
 * ViewTransport, which is also given a null document. Settings are nested lookups in which the
 * inner result is the default of the outer one. Text returned as a bare pointer is held in a
 * member, so it lasts until the same method is called again.
 */
#include "views/panel/PanelcraftHostApp.h"

#include "document/KeyBindings.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "ksp/KspEntry.h"
#include "panels/model/PanelJoystick.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelRecording.h"
#include "panels/ui/PanelComboBox.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "song/Track.h"
#include "ui/PercentDoneDlg.h"
#include "views/base/View.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/panel/CmdWidgetRecord.h"
#include "views/panel/PanelViewTrace.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <vector>

namespace {

// The program's INI value, else the given default.
int Ini(const char* name, int fallback)
{
    IViewHost* host = IViewHost::GetInstalled();
    return host ? host->GetIniInt(name, fallback) : fallback;
}

// The registry value under the product key, else the given default; create opens the key making
// it when missing.
int Registry(const char* name, int fallback, bool create)
{
    CRegKey key(nullptr, create ? CRegKey::modeCreate : CRegKey::modeOpen);
    // The default passes through uint32_t and is cast back to int, so a negative one comes out
    // unchanged.
    return int(key.GetDword(name, uint32_t(fallback)));
}

// Walks the menus depth first and keeps their order. An action with a submenu becomes a node with
// children and no id; any other takes its id from the action's data.
void AddMenuItems(const QList<QAction*>& actions, std::vector<SMenuNode>& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        SMenuNode node;
        node.text = action->text().toStdString();
        if (QMenu* sub = action->menu())
            AddMenuItems(sub->actions(), node.items);
        else
            node.id = action->data().toInt();
        // An id of 0 means no command, which is also what toInt gives for data that is not a
        // number. Such leaves are dropped, and so are submenus in which nothing was kept.
        if (node.id || !node.items.empty())
            out.push_back(std::move(node));
    }
}

// The tree is empty when there is no host or its main window is not a QMainWindow.
std::vector<SMenuNode> MainMenuTree()
{
    std::vector<SMenuNode> tree;
    IViewHost* host = IViewHost::GetInstalled();
    auto* window = host ? qobject_cast<QMainWindow*>(host->GetMainWindow()) : nullptr;
    if (window && window->menuBar())
        AddMenuItems(window->menuBar()->actions(), tree);
    return tree;
}

} // namespace

// Both pointers are stored as they are and never deleted here, so the document and the view must
// stay valid while this object is in use.
CPanelcraftHostApp::CPanelcraftHostApp(CTunemillDoc* document, QWidget* view) : m_document(document), m_view(view) {}

void CPanelcraftHostApp::TrackChanged(CTrack* track)
{
    if (!m_document || !track)
        return;
    m_document->NotifyViews(nullptr, hintTracksChanged, track->GetNumber());
    m_document->NotifyViews(nullptr, hintTrackVolPan, track->GetNumber());
}

bool CPanelcraftHostApp::IsPlaySong(const CSeq* song)
{
    return m_document && m_document->Transport().IsPlaySong(song);
}

void CPanelcraftHostApp::SendTrackEventNow(CTrack* track, const CEvent& event)
{
    if (m_document)
        m_document->Transport().SendTrackEventNow(track, event);
}

void CPanelcraftHostApp::SendTrackState(CTrack* track)
{
    if (m_document)
        m_document->Transport().SendTrackState(track);
}

void CPanelcraftHostApp::SendAllTrackStates(CSeq* song)
{
    if (m_document)
        m_document->Transport().SendAllTrackStates(song);
}

// The panel's kinds are the transport's, in the same order.
static_assert(static_cast<int>(IPanelcraftHostApp::ELive::ChanAft) == static_cast<int>(ILiveSends::ELive::ChanAft));

// The cast carries the number over unchanged, so the two ELive enumerations have to be edited
// together.
void CPanelcraftHostApp::LiveTouch(CTrack* track, ELive kind, bool hold, int channel, int number)
{
    if (m_document)
        m_document->Transport().LiveTouch(track, static_cast<ILiveSends::ELive>(kind), hold, channel, number);
}

// The ports are the engine's, reached through the document's transport (the host's without one).
int CPanelcraftHostApp::GetMidiOutPortCount() { return ViewTransport(m_document).GetMidiOutPortCount(); }
int CPanelcraftHostApp::GetAudioPortCount() { return ViewTransport(m_document).GetAudioPortCount(); }
std::string CPanelcraftHostApp::GetPortName(int port) { return ViewTransport(m_document).GetPortName(port); }

void CPanelcraftHostApp::SendEventNow(int port, const CEvent& event)
{
    ViewTransport(m_document).SendEventNow(port, -1, event, 0, 0);
}

void CPanelcraftHostApp::SendLongMsgToPort(int port, const uint8_t* data, uint32_t length)
{
    ViewTransport(m_document).SendLongMsgToPort(port, data, length);
}

void CPanelcraftHostApp::SendMciString(const char* command)
{
    ViewTransport(m_document).SendMciString(command);
}

void CPanelcraftHostApp::PanelTitleChanged()
{
    if (onTitleChanged)
        onTitleChanged();
}

void CPanelcraftHostApp::ApplyPanelPlacement()
{
    if (onApplyPlacement)
        onApplyPlacement();
}

int CPanelcraftHostApp::RunProgram(const char* program, char* result, int resultSize, const char* variableName,
                                   int32_t* variableValue)
{
    // The buffer is emptied before the other checks, so a caller that gets 0 for a missing
    // document or program reads an empty string and not old contents.
    if (result && resultSize > 0)
        result[0] = 0;
    if (!m_document || !program)
        return 0;
    // A null buffer or a size of zero or less is passed on as size 0; cast directly, a size of -1
    // would become a huge size_t.
    return KspEvaluate(m_document, program, result, result && resultSize > 0 ? size_t(resultSize) : 0, variableName,
                       variableValue);
}

void CPanelcraftHostApp::ExecuteBinding(uint32_t verb)
{
    IViewHost* host = IViewHost::GetInstalled();
    if (CKeyBindings* bindings = host ? host->GetKeyBindings() : nullptr)
        bindings->RunBinding(verb);
}

// Each item carries its binding code as a uint in the item data, where ReadBindingList later finds
// it. Items are added to whatever the combo already holds.
void CPanelcraftHostApp::FillBindingList(CComboBox* combo, uint32_t currentVerb)
{
    if (!combo)
        return;
    for (const SBindingEntry& e : BuildBindingList(MainMenuTree()))
        combo->addItem(QString::fromStdString(e.text), QVariant::fromValue<uint>(e.data));
    // findData returns -1 for a verb that is not listed. That leaves nothing selected, and
    // ReadBindingList then does not touch the caller's verb.
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<uint>(currentVerb)));
}

// Reads the chosen code and then releases the codes of all items, so it belongs at the end of the
// list's use. The release also happens when verb is null or nothing is selected.
void CPanelcraftHostApp::ReadBindingList(CComboBox* combo, uint32_t* verb)
{
    if (!combo)
        return;
    std::vector<SBindingEntry> entries;
    // The entries are rebuilt from the combo because FillBindingList keeps no list of its own. The
    // text stays empty, as only the codes are used here.
    for (int i = 0; i < combo->count(); ++i)
        entries.push_back({std::string(), BindingCode(combo->itemData(i).toUInt())});
    const int selected = combo->currentIndex();
    if (verb && selected >= 0) {
        *verb = entries[size_t(selected)].data;
        // The chosen file name outlives the list.
        if (IsFileBinding(*verb))
            GlobalAddAtom(GlobalGetAtomName(BindingAtom(*verb)));
    }
    ReleaseBindingList(entries);
}

int CPanelcraftHostApp::GetCurrentTrack()
{
    return m_document ? m_document->GetCurrentTrack() : 0;
}

int CPanelcraftHostApp::EnsureTrack(int track)
{
    return m_document && m_document->EnsureTrackWithStream(track) ? 1 : 0;
}

void CPanelcraftHostApp::SetDocumentModified()
{
    if (m_document)
        m_document->SetModifiedFlag(true);
}

const char* CPanelcraftHostApp::GetLayoutName()
{
    m_layoutName = layoutName ? layoutName() : std::string();
    return m_layoutName.c_str();
}

int CPanelcraftHostApp::IsPlaying()
{
    return ViewTransport(m_document).IsRunning() ? 1 : 0;
}

int CPanelcraftHostApp::IsRecording()
{
    return ViewTransport(m_document).IsRecording() ? 1 : 0;
}

// Asks the document's own transport and gives 0 without a document, unlike the two port counts
// above.
int CPanelcraftHostApp::GetAudioInputCount() { return m_document ? m_document->Transport().GetAudioInputCount() : 0; }

void CPanelcraftHostApp::SetRecordLight(int on)
{
    if (IViewHost* host = IViewHost::GetInstalled())
        host->SetPanelRecording(on != 0);
}

const char* CPanelcraftHostApp::GetPanelFolder()
{
    // songs is handed to panels by address, so it must be built first and live until GetPath has
    // run.
    CUserPath songs(0, "SqpFolder");
    CUserPath panels(0, "PanelFolder", &songs);
    m_panelFolder = panels.GetPath();
    return m_panelFolder.c_str();
}

// The order is the panel setting in the INI, then in the registry, then the general setting in the
// INI, then in the registry, then 128. If only the registry's MaxUndoSteps is set, to 50, the
// result is 50.
int CPanelcraftHostApp::GetMaxUndoSteps()
{
    const int fallback = Ini("MaxUndoSteps", Registry("MaxUndoSteps", 128, false));
    return Ini("MaxPanelUndoSteps", Registry("MaxPanelUndoSteps", fallback, false));
}

int CPanelcraftHostApp::GetBaseOctave()
{
    // Out-of-range settings are pulled to the nearest limit: 100 gives 89 and -20 gives -8.
    return std::clamp(Ini("BaseOctave", Registry("BaseOctave", 0, false)), -8, 89);
}

int CPanelcraftHostApp::ShowsWidgetBitmaps()
{
    return Ini("PanelsShowWidgetBitmaps", Registry("PanelsShowWidgetBitmaps", 1, false)) != 0 ? 1 : 0;
}

void CPanelcraftHostApp::CommitRecording(CWidgetRecorder* recorder)
{
    if (!recorder || !m_document)
        return;
    // Counted before the command runs, so that the trace shows whether a step was added, as in 4
    // and then 5.
    const int before = m_document->GetUndoHistory().GetCount();
    // The document pushes the command when it is done and deletes it otherwise.
    m_document->RunCommand(new CCmdWidgetRecord(recorder));
    if (IsPanelTraced()) {
        std::string undo;
        m_document->GetUndoHistory().GetUndoMenuText(undo);
        PanelTrace("panel recording committed steps %d %d %s", before, m_document->GetUndoHistory().GetCount(),
                   undo.c_str());
    }
}

int CPanelcraftHostApp::ShowProgress(CView* view, int done, int total, const char* text, int flag)
{
    QWidget* parent = view ? static_cast<QWidget*>(view) : m_view;
    return UpdatePercentDoneDlg(parent, done, total, QString::fromUtf8(text ? text : ""), flag != 0);
}

// Besides reporting whether the joystick is enabled, each call applies the polling rate, even when
// the answer is 0.
int CPanelcraftHostApp::GetJoystickSettings()
{
    // The polling rate is the one setting read from the registry first.
    SetJoystickPollingRate(Registry("PanelcraftJoystickPollingRate", Ini("PanelcraftJoystickPollingRate", 0), true));
    return Ini("PanelcraftJoystickEnable", Registry("PanelcraftJoystickEnable", 1, true)) != 0 ? 1 : 0;
}

int CPanelcraftHostApp::IsCompilationEnabled()
{
    return Ini("PanelcraftCompilationEnable", Registry("PanelcraftCompilationEnable", 0, true)) != 0 ? 1 : 0;
}

// Returns 0 without a document or selection, which a caller cannot tell from a selection that
// starts at time 0. GetSelectionThru does the same for the end.
int32_t CPanelcraftHostApp::GetSelectionFrom()
{
    CTrkEvtSelection* selection = m_document ? m_document->GetSelection() : nullptr;
    return selection ? selection->GetFrom() : 0;
}

int32_t CPanelcraftHostApp::GetSelectionThru()
{
    CTrkEvtSelection* selection = m_document ? m_document->GetSelection() : nullptr;
    return selection ? selection->GetThru() : 0;
}
