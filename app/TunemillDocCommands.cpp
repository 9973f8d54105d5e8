// The song document's handler table, and its Insert, Realtime, Go, Track and toolbar commands.
#include "app/TunemillDocCommands.h"

#include "app/AudioDataCommands.h"
#include "app/InsertWaveFileDlg.h"
#include "app/MainFrame.h"
#include "app/SoundFontsDlg.h"
#include "app/TunemillApp.h"
#include "document/DocEngine.h"
#include "document/TunemillDoc.h"
#include "editing/CmdInsertControllers.h"
#include "editing/CmdInsertTempos.h"
#include "editing/CmdInsertTime.h"
#include "editing/CmdSetTrackProperty.h"
#include "editing/CommandRegistry.h"
#include "editing/InsertBankPatch.h"
#include "editing/SelectionHolder.h"
#include "editing/SortTracks.h"
#include "editing/TrackFlags.h"
#include "editing/TrkEvtSelection.h"
#include "editing/dialogs/CloneDlg.h"
#include "editing/dialogs/CommandSheets.h"
#include "editing/dialogs/MarkerDlg.h"
#include "editing/dialogs/MeterKeyDlg.h"
#include "editing/dialogs/SortTracksDlg.h"
#include "editing/dialogs/TempoDlg.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "props/PropEnum.h"
#include "views/base/WaveImport.h"

#include <QGuiApplication>

#include <algorithm>
#include <new>
#include <string>

const SCmdEntry<CTunemillDocCommands> CTunemillDocCommands::kCommands[] = {
    // Edit menu.
    {57643, 57643, &CTunemillDocCommands::OnEditUndo, &CTunemillDocCommands::OnUpdateEditUndo},
    {57644, 57644, &CTunemillDocCommands::OnEditRedo, &CTunemillDocCommands::OnUpdateEditRedo},
    {32836, 32836, &CTunemillDocCommands::OnEditHistory, &CTunemillDocCommands::OnUpdateEditHistory},
    {32844, 32844, &CTunemillDocCommands::OnSelectAll, nullptr},
    {32845, 32845, &CTunemillDocCommands::OnSelectNone, nullptr},
    {32846, 32846, &CTunemillDocCommands::OnSelectByFilter, &CTunemillDocCommands::OnUpdateSelectByFilter},
    {32847, 32847, &CTunemillDocCommands::OnSelectByTime, nullptr},
    {32843, 32843, &CTunemillDocCommands::OnSoundFonts, nullptr},
    {32837, 32837, &CTunemillDocCommands::OnAudioData, &CTunemillDocCommands::OnUpdateNotPlaying},
    {33245, 33245, &CTunemillDocCommands::OnAudioData, &CTunemillDocCommands::OnUpdateNotPlaying},
    {32792, 32792, &CTunemillDocCommands::OnSelectAllSiblings, &CTunemillDocCommands::OnUpdateSelectAllSiblings},
    {32848, 32848, &CTunemillDocCommands::OnFromNow, nullptr},
    {32849, 32849, &CTunemillDocCommands::OnThruNow, nullptr},
    {32850, 32850, &CTunemillDocCommands::OnFromStart, nullptr},
    {32851, 32851, &CTunemillDocCommands::OnThruEnd, nullptr},
    {57634, 57634, &CTunemillDocCommands::OnEditCopy, &CTunemillDocCommands::OnUpdateEditCopy},
    {57635, 57635, &CTunemillDocCommands::OnEditCut, nullptr},
    {57637, 57637, &CTunemillDocCommands::OnEditPaste, &CTunemillDocCommands::OnUpdateEditPaste},
    {32800, 32800, &CTunemillDocCommands::OnEditDelete, nullptr},
    {32835, 32835, &CTunemillDocCommands::OnEditSlide, &CTunemillDocCommands::OnUpdateEditSlide},
    {32865, 32865, &CTunemillDocCommands::OnEditQuantize, &CTunemillDocCommands::OnUpdateCanEditEvents},
    {32866, 32866, &CTunemillDocCommands::OnEditGrooveQuantize, &CTunemillDocCommands::OnUpdateCanEditEvents},
    {32867, 32867, &CTunemillDocCommands::OnEditInterpolate, &CTunemillDocCommands::OnUpdateCanEditEvents},
    {32868, 32868, &CTunemillDocCommands::OnEditTransform, &CTunemillDocCommands::OnUpdateCanEditEvents},
    {32869, 32869, &CTunemillDocCommands::OnEditWithoutDialog, &CTunemillDocCommands::OnUpdateCanEditEvents},
    {32870, 32871, &CTunemillDocCommands::OnEditTransform, &CTunemillDocCommands::OnUpdateCanEditEvents},
    {32872, 32872, &CTunemillDocCommands::OnEditTransform, &CTunemillDocCommands::OnUpdateCanEditClips},
    {32873, 32873, &CTunemillDocCommands::OnEditWithoutDialog, &CTunemillDocCommands::OnUpdateCanEditClips},

    // File.
    {57602, 57602, &CTunemillDocCommands::OnFileClose, &CTunemillDocCommands::OnUpdateFileClose},
    // Insert.
    {32891, 32891, &CTunemillDocCommands::OnInsertBankPatch, &CTunemillDocCommands::OnUpdateNotPlaying},
    {33055, 33055, &CTunemillDocCommands::OnInsertTime, &CTunemillDocCommands::OnUpdateNotPlaying},
    {32897, 32897, &CTunemillDocCommands::OnInsertControllers, nullptr},
    {32893, 32893, &CTunemillDocCommands::OnInsertTempo, nullptr},
    {32898, 32898, &CTunemillDocCommands::OnInsertTempos, &CTunemillDocCommands::OnUpdateNotPlaying},
    {32894, 32894, &CTunemillDocCommands::OnInsertMeterKey, nullptr},
    {32895, 32895, &CTunemillDocCommands::OnInsertMarker, nullptr},
    {32892, 32892, &CTunemillDocCommands::OnInsertWaveFile, &CTunemillDocCommands::OnUpdateNotPlaying},
    // Realtime and Go.
    {32903, 32903, &CTunemillDocCommands::OnUpdatePatchCache, &CTunemillDocCommands::OnUpdateUpdatePatchCache},
    {32912, 32912, &CTunemillDocCommands::OnGoSearch, &CTunemillDocCommands::OnUpdateNotPlaying},
    {32913, 32913, &CTunemillDocCommands::OnGoSearchNext, &CTunemillDocCommands::OnUpdateNotPlaying},
    // Track.
    {32915, 32915, &CTunemillDocCommands::OnTrackProperty, nullptr},
    {32916, 32916, &CTunemillDocCommands::OnTrackProperty, nullptr},
    {32917, 32917, &CTunemillDocCommands::OnTrackFlag, &CTunemillDocCommands::OnUpdateTrackFlag},
    {32918, 32918, &CTunemillDocCommands::OnTrackProperty, &CTunemillDocCommands::OnUpdateCanApplyTrackCommand},
    {32919, 32926, &CTunemillDocCommands::OnTrackProperty, nullptr},
    {32927, 32927, &CTunemillDocCommands::OnTrackFlag, &CTunemillDocCommands::OnUpdateTrackFlag},
    {32929, 32929, &CTunemillDocCommands::OnTrackClone, &CTunemillDocCommands::OnUpdateTrackClone},
    {32930, 32931, &CTunemillDocCommands::OnTrackProperty, &CTunemillDocCommands::OnUpdateCanApplyTrackCommand},
    {32932, 32932, &CTunemillDocCommands::OnTrackSort, &CTunemillDocCommands::OnUpdateNotPlaying},
    {32993, 32994, &CTunemillDocCommands::OnTrackFlag, &CTunemillDocCommands::OnUpdateTrackFlag},
    // Sync and Metronome toolbars.
    {32949, 32952, &CTunemillDocCommands::OnSyncClock, &CTunemillDocCommands::OnUpdateSyncClock},
    {33265, 33265, &CTunemillDocCommands::OnTransmitMmc, &CTunemillDocCommands::OnUpdateTransmitMmc},
    {33137, 33139, &CTunemillDocCommands::OnMetronome, &CTunemillDocCommands::OnUpdateMetronome},
    {33147, 33148, &CTunemillDocCommands::OnMetronome, &CTunemillDocCommands::OnUpdateMetronome},
    {33151, 33152, &CTunemillDocCommands::OnMetronome, &CTunemillDocCommands::OnUpdateMetronome},
    // Time ruler menus.
    {33178, 33178, &CTunemillDocCommands::OnSelectLoopRegion, nullptr},
    {33179, 33179, &CTunemillDocCommands::OnSelectPunchRegion, nullptr},
    // Sent by control surfaces; accepted and ignored.
    {33252, 33252, &CTunemillDocCommands::OnAccepted, nullptr},
    {33258, 33263, &CTunemillDocCommands::OnAccepted, nullptr},
};

bool CTunemillDocCommands::OnCmdMsg(int id, CCmdUI* ui)
{
    if (!m_doc.GetSong() || !m_doc.GetSelectionHolder())
        return false;
    return DispatchCmd(this, kCommands, id, ui);
}

// ---- Shared

CTrkEvtSelection* CTunemillDocCommands::Selection() const
{
    return m_doc.GetSelection();
}

CSeq* CTunemillDocCommands::Song() const
{
    return m_doc.GetSong();
}

bool CTunemillDocCommands::Playing() const
{
    return IDocEngine::Get().IsTransportRunning();
}

bool CTunemillDocCommands::PlayingThisSong() const
{
    IDocEngine& engine = IDocEngine::Get();
    return engine.IsTransportRunning() && engine.IsPlaySong(Song());
}

void CTunemillDocCommands::Run(CCommand* command)
{
    if (command)
        m_doc.RunCommand(command);
}

QWidget* CTunemillDocCommands::Parent()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

void CTunemillDocCommands::OnUpdateNotPlaying(CCmdUI* ui)
{
    ui->Enable(!Playing());
}

void CTunemillDocCommands::OnAccepted(int)
{
}

// ---- File

void CTunemillDocCommands::OnFileClose(int)
{
    // The song the transport plays stays open.
    if (PlayingThisSong())
        return;
    if (CTunemillApp* app = CTunemillApp::Get())
        app->CloseDocument(&m_doc);
}

void CTunemillDocCommands::OnUpdateFileClose(CCmdUI* ui)
{
    ui->Enable(!PlayingThisSong());
}

// ---- Insert

void CTunemillDocCommands::OnInsertBankPatch(int)
{
    InsertBankPatchChange(Selection());
}

void CTunemillDocCommands::OnInsertTime(int)
{
    Run(new (std::nothrow) CCmdInsertTime);
}

void CTunemillDocCommands::OnInsertControllers(int)
{
    Run(new (std::nothrow) CCmdInsertControllers);
}

void CTunemillDocCommands::OnInsertTempo(int)
{
    RunTempoDialog(Song(), true, nullptr, Parent());
}

void CTunemillDocCommands::OnInsertTempos(int)
{
    Run(new (std::nothrow) CCmdInsertTempos);
}

void CTunemillDocCommands::OnInsertMeterKey(int)
{
    RunMeterKeyChangeDialog(Song(), Parent());
}

void CTunemillDocCommands::OnInsertMarker(int)
{
    InsertMarkerAtNow(Song(), Playing(), nullptr, Parent());
}

void CTunemillDocCommands::OnInsertWaveFile(int)
{
    // At the current track and Now; the file's events are one undo step.
    const QString path = RunInsertWaveFileDialog(Parent());
    if (!path.isEmpty())
        ImportWaveIntoDocument(m_doc, m_doc.GetCurrentTrack(), Song()->GetNow(), path.toStdString());
}

// ---- Realtime and Go

void CTunemillDocCommands::OnUpdatePatchCache(int)
{
    // Ctrl+U reaches here without the menu's test.
    CTunemillApp* app = CTunemillApp::Get();
    CSeq* song = Song();
    if ((app && app->GetIniInt("CachePatches", 1) == 0) || !song->AnyPortCachesPatches())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (app)
        app->SetStatusText("%s", "Updating the patches on your sound card...");
    const bool cached = song->CachePatches();
    QGuiApplication::restoreOverrideCursor();
    if (!cached && app)
        app->WarningMessageText("Not enough memory on your sound card to hold all the patches used in this song");
    if (app)
        app->SetStatusText("%s", "");
}

void CTunemillDocCommands::OnUpdateUpdatePatchCache(CCmdUI* ui)
{
    ui->Enable(Song()->AnyPortCachesPatches());
}

void CTunemillDocCommands::OnGoSearch(int)
{
    RunSearchSheet(&m_doc, &m_doc, Parent());
}

void CTunemillDocCommands::OnGoSearchNext(int)
{
    RunSearchNext(&m_doc, Parent());
}

// ---- Track

void CTunemillDocCommands::OnTrackProperty(int id)
{
    // The track commands are listed with the commands scripts run by id; each starts with the
    // value its menu entry asks for and the selected tracks as target.
    const SCommandMaker* maker = FindCommandMaker(std::to_string(id));
    if (maker)
        Run(maker->make());
}

namespace {

ETrackFlag FlagOf(int id)
{
    switch (id) {
    case 32917:
        return trackFlagArchive;
    case 32927:
        return trackFlagSolo;
    case 32994:
        return trackFlagArm;
    default:
        return trackFlagMute;
    }
}

} // namespace

void CTunemillDocCommands::OnTrackFlag(int id)
{
    ToggleTrackFlag(Selection(), FlagOf(id));
}

void CTunemillDocCommands::OnUpdateTrackFlag(CCmdUI* ui)
{
    const ETrackFlag flag = FlagOf(ui->GetId());
    // Archiving and arming change what the engine plays and records: not while it runs.
    const bool stopsPlay = flag == trackFlagArchive || flag == trackFlagArm;
    ui->Enable(CanApplyTrackCommand(Selection()) && !(stopsPlay && Playing()));
    ui->SetCheck(AllTargetTracksFlagged(Selection(), flag) ? 1 : 0);
}

void CTunemillDocCommands::OnUpdateCanApplyTrackCommand(CCmdUI* ui)
{
    ui->Enable(CanApplyTrackCommand(Selection()));
}

void CTunemillDocCommands::OnTrackSort(int)
{
    // Kept for the whole run.
    static CPropEnum<ESortBy> s_key(sortByName, sortByName, sortByChannel);
    static CPropEnum<ESortOrder> s_order(sortAscending, sortDescending, sortAscending);
    CSortTracksDlg dialog(s_key, s_order, Parent());
    if (dialog.DoModal() == IDOK)
        SortTracksBy(&m_doc, s_key.GetValue(), s_order.GetValue());
}

void CTunemillDocCommands::OnTrackClone(int)
{
    RunCloneTrackDialog(&m_doc, Parent());
}

void CTunemillDocCommands::OnUpdateTrackClone(CCmdUI* ui)
{
    ui->Enable(Song()->GetTrack(m_doc.GetCurrentTrack()) != nullptr);
}

// ---- Sync, MMC and metronome

void CTunemillDocCommands::OnSyncClock(int id)
{
    if (PlayingThisSong())
        return;
    const int clock = id == 32949 ? CSeq::Internal : id == 32950 ? CSeq::MidiClock : id == 32952 ? CSeq::Smpte
                                                                                                   : CSeq::AudioClock;
    if (Song()->GetClock() == clock)
        return;
    Song()->SetClock(clock);
    // The clock is kept in the song file.
    m_doc.SetModifiedFlag(true);
}

void CTunemillDocCommands::OnUpdateSyncClock(CCmdUI* ui)
{
    const int id = ui->GetId();
    const int clock = id == 32949 ? CSeq::Internal : id == 32950 ? CSeq::MidiClock : id == 32952 ? CSeq::Smpte
                                                                                                   : CSeq::AudioClock;
    ui->Enable(!PlayingThisSong());
    ui->SetCheck(Song()->GetClock() == clock ? 1 : 0);
}

void CTunemillDocCommands::OnTransmitMmc(int)
{
    if (PlayingThisSong())
        return;
    CSeq::MidiOutSettings settings = Song()->GetMidiOutSettings();
    settings.sendMmc = settings.sendMmc ? 0 : 1;
    Song()->SetMidiOutSettings(settings);
    m_doc.SetModifiedFlag(true);
}

void CTunemillDocCommands::OnUpdateTransmitMmc(CCmdUI* ui)
{
    // The engine reads the setting when the song starts: not while this song plays.
    ui->Enable(!PlayingThisSong());
    ui->SetCheck(Song()->GetMidiOutSettings().sendMmc ? 1 : 0);
}

namespace {

// The metronome field a toggle button changes; null for the count-in unit buttons.
int* MetronomeFlag(CMetronome& metronome, int id)
{
    switch (id) {
    case 33137:
        return &metronome.soundDuringPlayback;
    case 33138:
        return &metronome.soundDuringRecording;
    case 33139:
        return &metronome.accentFirstBeat;
    case 33147:
        return &metronome.usePcSpeaker;
    case 33148:
        return &metronome.useMidiNote;
    default:
        return nullptr;
    }
}

} // namespace

void CTunemillDocCommands::OnMetronome(int id)
{
    if (Playing())
        return;
    CMetronome& metronome = Song()->GetMetronome();
    if (int* flag = MetronomeFlag(metronome, id))
        *flag = *flag ? 0 : 1;
    else
        metronome.countInUnit = id == 33152 ? CMetronome::Beats : CMetronome::Measures;
    // The metronome is kept in the song file.
    m_doc.SetModifiedFlag(true);
}

void CTunemillDocCommands::OnUpdateMetronome(CCmdUI* ui)
{
    CMetronome& metronome = Song()->GetMetronome();
    const int id = ui->GetId();
    ui->Enable(!Playing());
    if (int* flag = MetronomeFlag(metronome, id))
        ui->SetCheck(*flag ? 1 : 0);
    else
        ui->SetCheck(metronome.countInUnit == (id == 33152 ? CMetronome::Beats : CMetronome::Measures) ? 1 : 0);
}

// ---- Time ruler menus

void CTunemillDocCommands::OnSelectLoopRegion(int)
{
    const CSeq::Loop& loop = Song()->GetLoop();
    // A loop end before its start selects the single point at the start.
    SelectRange(loop.start, std::max(loop.start, loop.end), loop.start < loop.end);
}

void CTunemillDocCommands::OnSelectPunchRegion(int)
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return;
    const STransportState& state = app->GetTransportState();
    SelectRange(state.punchIn, std::max(state.punchIn, state.punchOut), state.punchIn < state.punchOut);
}

void CTunemillDocCommands::OnAudioData(int id)
{
    if (Playing())
        return;
    if (id == 32837)
        RunCompactAudioData(m_doc, Parent());
    else
        RunChangeAudioFormat(m_doc, Parent());
}

void CTunemillDocCommands::OnSoundFonts(int)
{
    RunSoundFontsDialog(m_doc, Parent());
}
