/*
 * Runs the Global Options sheet and carries its values between the pages and the parts of the
 * program that own them. RunGlobalOptions loads four pages from the host, the engine and the
 * stored settings, shows them modally and, on OK only, applies them page by page. A snapshot of
 * the general settings taken at opening tells which ones the user changed, so that most side
 * effects happen only for those. The record filter kept here stands in when no song is open.
 */
#include "options/GlobalOptions.h"

#include "document/TunemillDoc.h"
#include "editing/DragDropOptions.h"
#include "editing/dialogs/DragDropPropPage.h"
#include "engine/Engine.h"
#include "engine/EngineThread.h"
#include "engine/SysxRecorder.h"
#include "instruments/PitchStr.h"
#include "options/FoldersPropPage.h"
#include "options/GeneralPropPage.h"
#include "options/MidiPropPage.h"
#include "options/OptionsHost.h"
#include "options/OptionsSheet.h"
#include "platform/ui/GradientBackgrounds.h"
#include "platform/ui/Wnd.h"
#include "props/DisplayOptions.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "ui/OurToolTipCtrl.h"
#include "ui/UiStrings.h"

#include <QString>

namespace {

// Lasts as long as the program runs and is updated only by a sheet opened with a negative start
// page.
int g_globalRememberedPage = 0;
CSeq::RecordFilter g_defaultFilter{0, 0};

// Update hints: every view repaints its background; pitch names are drawn again.
constexpr int kGlobalHintBackgrounds = 23;
constexpr int kHintPitchNames = 13;

// The song whose record filter the MIDI page edits: the one that plays, else the active one.
CSeq* FilterSong(IOptionsHost& host)
{
    CTunemillDoc* doc = host.GetPlayingDocument();
    if (!doc)
        doc = host.GetActiveDocument();
    return doc ? doc->GetSong() : nullptr;
}

// Null unless the engine exists and is open, so callers must test the result. While it is null,
// the sysex choices on the MIDI page are neither read nor applied.
CSysxRecorder* SysxRecorder(CEngine* engine)
{
    return engine && engine->IsOpen() ? &engine->GetSysxRecorder() : nullptr;
}

int PumpDataMsec(CEngine* engine)
{
    return engine ? engine->GetThreads().GetPumpDataMsec() : 500;
}

// The values as the page first showed them. ApplyGeneral compares against these to find what the
// user changed.
struct SGeneralAtOpening {
    int toolTips, statusBar, activity, smpte, gradient, askSysx, autoSaveMinutes, autoSaveChanges, baseOctave, audition;
};

SGeneralAtOpening LoadGeneral(CGeneralPropPage& page, IOptionsHost& host, CRegKey& key)
{
    SGeneralAtOpening g;
    g.toolTips = AreToolTipsEnabled();
    g.statusBar = host.IsStatusBarVisible();
    g.activity = host.IsActivityMonitorOn();
    // The global works the other way round from the check box: 0 means SMPTE times, so a checked
    // box stores 0.
    g.smpte = DisplayTimeMBT == 0;
    g.gradient = GetGradientBackgrounds();
    g.askSysx = key.GetDword("AskSysxAutoSend", 1) != 0;
    host.GetAutoSave(g.autoSaveMinutes, g.autoSaveChanges);
    g.baseOctave = GetPitchStr().GetBaseOctave();
    g.audition = static_cast<int>(key.GetDword("AuditionDuration", 3));
    page.m_toolTips.m_value = g.toolTips;
    page.m_statusBar.m_value = g.statusBar;
    page.m_activity.m_value = g.activity;
    page.m_smpte.m_value = g.smpte;
    page.m_gradient.m_value = g.gradient;
    page.m_askSysx.m_value = g.askSysx;
    // Left out of the snapshot because ApplyGeneral hands this mode to the host on every OK.
    page.m_singleDoc.m_value = host.GetSingleDocMode();
    page.m_singleDocSuspended = host.IsSingleDocModeSuspended();
    page.m_autoSaveMinutes.m_value = g.autoSaveMinutes;
    page.m_autoSaveChanges.m_value = g.autoSaveChanges;
    page.m_baseOctave.m_value = g.baseOctave;
    page.m_audition.m_value = g.audition;
    return g;
}

void ApplyGeneral(const CGeneralPropPage& page, const SGeneralAtOpening& g, IOptionsHost& host, CRegKey& key)
{
    // Compares on or off and not the raw numbers, so a 2 against a 1 is no change.
    const auto changed = [](const CPropBool& p, int was) { return (p.m_value != 0) != (was != 0); };
    if (changed(page.m_toolTips, g.toolTips)) {
        SetToolTipsEnabled(page.m_toolTips.m_value != 0);
        host.ApplyToolTipsToBars();
    }
    // The host offers only a toggle here, so calling it without a change would turn the monitor
    // the wrong way.
    if (changed(page.m_activity, g.activity))
        host.ToggleActivityMonitor();
    // Compared with the live setting and not the snapshot, as is the status bar below, so nothing
    // is done if the setting already matches the box when OK is handled.
    if ((page.m_smpte.m_value != 0) != (DisplayTimeMBT == 0)) {
        DisplayTimeMBT = page.m_smpte.m_value ? 0 : 1;
        key.SetDword("DisplayTimeMBT", static_cast<uint32_t>(DisplayTimeMBT));
    }
    if (changed(page.m_gradient, g.gradient)) {
        SetGradientBackgrounds(page.m_gradient.m_value != 0);
        key.SetDword("GradientBackgrounds", page.m_gradient.m_value ? 1 : 0);
        NotifyAllSongDocuments(kGlobalHintBackgrounds, -1);
    }
    if ((page.m_statusBar.m_value != 0) != host.IsStatusBarVisible())
        host.ShowStatusBar(page.m_statusBar.m_value != 0);
    if (changed(page.m_askSysx, g.askSysx))
        key.SetDword("AskSysxAutoSend", page.m_askSysx.m_value ? 1 : 0);
    host.SetSingleDocMode(page.m_singleDoc.m_value != 0);
    // The two limits are handled as a pair: changing either writes both and passes both to the
    // host.
    if (page.m_autoSaveMinutes.m_value != g.autoSaveMinutes || page.m_autoSaveChanges.m_value != g.autoSaveChanges) {
        key.SetDword("AutoSaveMinutes", static_cast<uint32_t>(page.m_autoSaveMinutes.m_value));
        key.SetDword("AutoSaveChanges", static_cast<uint32_t>(page.m_autoSaveChanges.m_value));
        host.SetAutoSave(page.m_autoSaveMinutes.m_value, page.m_autoSaveChanges.m_value);
    }
    if (page.m_audition.m_value != g.audition)
        key.SetDword("AuditionDuration", static_cast<uint32_t>(page.m_audition.m_value));
    if (page.m_baseOctave.m_value != g.baseOctave) {
        GetPitchStr().SetBaseOctave(page.m_baseOctave.m_value);
        key.SetDword("BaseOctave", static_cast<uint32_t>(page.m_baseOctave.m_value));
        // Only the active document's views are told to redraw pitch names, whereas the gradient
        // change above goes to all song documents.
        if (CTunemillDoc* doc = host.GetActiveDocument())
            doc->NotifyViews(nullptr, kHintPitchNames, -1);
    }
}

// Unlike ApplyGeneral, this writes without looking for changes. The page edits only the event
// kinds, so the channel mask is the one read at opening, passed through to keep the song's
// channels as they were. The combined filter becomes the default and is also set on the playing or
// active song, if there is one.
void ApplyMidi(const CMidiPropPage& page, uint32_t channelMask, IOptionsHost& host, CEngine* engine, CRegKey& key)
{
    const uint32_t kinds = page.GetKindMask();
    key.SetDword("RxEventMask", kinds);
    g_defaultFilter = CSeq::RecordFilter{kinds, channelMask};
    if (CSeq* song = FilterSong(host))
        song->SetRecordFilter(g_defaultFilter);
    if (CSysxRecorder* sysx = SysxRecorder(engine))
        sysx->SetEchoEnabled(page.m_echoSysx.m_value != 0);
    SetSysxRecording(engine, page.m_sysx.m_value != 0, page.m_buffers.m_value);
    // Needs only an engine object, not an open one, in contrast to the sysex settings above.
    if (engine)
        engine->GetThreads().SetPumpDataMsec(page.m_pumpMsec.m_value);
}

void ApplyFolders(const CFoldersPropPage& page, IOptionsHost& host)
{
    for (int i = 0; i < CFoldersPropPage::kFolderCount; ++i) {
        CUserPath* folder = host.GetUserFolder(CFoldersPropPage::kFolders[i].valueName);
        // The host may have no folder under this name; the field was then left empty at opening,
        // and its text is ignored.
        if (!folder)
            continue;
        const std::string& text = page.m_folders[i].m_text;
        if (QString::fromStdString(text).compare(QString::fromStdString(folder->GetDefault()), Qt::CaseInsensitive) != 0)
            folder->SetDefault(text, true);
    }
}

}  // namespace

const CSeq::RecordFilter& GetDefaultRecordFilter() { return g_defaultFilter; }

void SetDefaultRecordFilter(const CSeq::RecordFilter& filter) { g_defaultFilter = filter; }

// Does nothing when the engine is missing or closed.
void SetSysxRecording(CEngine* engine, bool on, int buffers)
{
    if (CSysxRecorder* sysx = SysxRecorder(engine)) {
        // Each setter changes only what differs and writes its value to "RODOVI.INI".
        sysx->SetRecordBuffers(buffers);
        sysx->SetRecordEnabled(on);
    }
}

int GetGlobalOptionsPage() { return g_globalRememberedPage; }

// A negative startPage opens the sheet on the remembered page; otherwise the given page is used
// and the remembered one is left alone. Returns the sheet's result, and anything but IDOK leaves
// without applying a page.
int RunGlobalOptions(int startPage, CEngine* engine, QWidget* parent)
{
    IOptionsHost& host = IOptionsHost::Get();
    CRegKey readKey;
    CGeneralPropPage general;
    const SGeneralAtOpening atOpening = LoadGeneral(general, host, readKey);

    CMidiPropPage midi;
    const CSeq* song = FilterSong(host);
    // Copied before the sheet opens, because its channel mask is needed again after OK. Without a
    // song, the default filter is edited instead.
    const CSeq::RecordFilter filter = song ? song->GetRecordFilter() : g_defaultFilter;
    const CSysxRecorder* sysx = SysxRecorder(engine);
    // With no open recorder the page shows recording and echo off and 2 buffers.
    midi.Load(filter.kindMask, sysx ? sysx->IsRecordEnabled() : false, sysx ? sysx->GetRecordBuffers() : 2,
              sysx ? sysx->IsEchoEnabled() : false, PumpDataMsec(engine));

    CFoldersPropPage folders;
    for (int i = 0; i < CFoldersPropPage::kFolderCount; ++i)
        if (CUserPath* folder = host.GetUserFolder(CFoldersPropPage::kFolders[i].valueName))
            folders.m_folders[i].m_text = folder->GetDefault();

    // Has to come before the page is built, since the page is constructed from the options this
    // call loads.
    LoadDragDropOptions();
    CDragDropPropPage dragDrop(GetDragDropOptions(), CDragDropPropPage::modeSheet, false, true);

    const bool remembered = startPage < 0;
    const QString title = LoadUiString(17222);
    COptionsSheet sheet(nullptr, title, parent, remembered ? g_globalRememberedPage : startPage);
    // The sheet is given the addresses of local pages. They are declared before it and so outlive
    // it, and their values can still be read once DoModal has returned.
    sheet.AddPage(&general);
    sheet.AddPage(&midi);
    sheet.AddPage(&folders);
    sheet.AddPage(&dragDrop);
    const int result = sheet.DoModal();
    // Done before the result is tested, so the page is remembered after Cancel as well.
    if (remembered)
        g_globalRememberedPage = sheet.GetClosingPage();
    if (result != IDOK)
        return result;
    // A second key, opened in create mode only after OK; the one used for loading is never written
    // through, so Cancel stores nothing here.
    CRegKey key(nullptr, CRegKeyBase::modeCreate);
    ApplyGeneral(general, atOpening, host, key);
    ApplyMidi(midi, filter.channelMask, host, engine, key);
    ApplyFolders(folders, host);
    SaveDragDropOptions(true, false);
    return result;
}
