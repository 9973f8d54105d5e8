// The song document's handler table, and its Insert, Realtime, Go, Track and toolbar commands.
#include "app/TunemillDocCommands.h"

#include "app/AudioDataCommands.h"
#include "app/ExportAudio.h"
#include "app/ExportVideoDlg.h"
#include "app/InsertVideoFileDlg.h"
#include "app/InsertWaveFileDlg.h"
#include "app/MainFrame.h"
#include "app/SoundFontsDlg.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudMixdown.h"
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
#include "ksp/KspEntry.h"
#include "ksp/KspRun.h"
#include "platform/ui/Wnd.h"
#include "plugins/CmdApplyMidiFx.h"
#include "plugins/PlugInManager.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "video/VideoPlayer.h"
#include "props/PropEnum.h"
#include "views/base/SurfaceLink.h"
#include "views/base/WaveImport.h"

#include <QGuiApplication>

#include <algorithm>
#include <new>
#include <string>

// Routes the song document's command ids to handlers that work on its song, selection and
// transport. OnCmdMsg requires a song and a selection holder, tries the plug-in managers, then
// falls back to this table. A handler opens a dialog, edits the song and marks the document
// modified, or builds a command object for Run; the update handler beside it sets the menu entry
// or button from the same state. A row covers the ids from its first to its last, so the ids
// inside a range such as ID_SYNC_INTERNAL to ID_SYNC_SMPTE must keep their numeric order. Several
// handlers repeat their update handler's test, since a key can bypass the menu.
const SCmdEntry<CTunemillDocCommands> CTunemillDocCommands::kCommands[] = {
    // Edit menu.
    {ID_EDIT_UNDO, ID_EDIT_UNDO, &CTunemillDocCommands::OnEditUndo, &CTunemillDocCommands::OnUpdateEditUndo},
    {ID_EDIT_REDO, ID_EDIT_REDO, &CTunemillDocCommands::OnEditRedo, &CTunemillDocCommands::OnUpdateEditRedo},
    {ID_EDIT_HISTORY, ID_EDIT_HISTORY, &CTunemillDocCommands::OnEditHistory,
     &CTunemillDocCommands::OnUpdateEditHistory},
    {ID_SELECT_ALL, ID_SELECT_ALL, &CTunemillDocCommands::OnSelectAll, nullptr},
    {ID_SELECT_NONE, ID_SELECT_NONE, &CTunemillDocCommands::OnSelectNone, nullptr},
    {ID_SELECT_BY_FILTER, ID_SELECT_BY_FILTER, &CTunemillDocCommands::OnSelectByFilter,
     &CTunemillDocCommands::OnUpdateSelectByFilter},
    {ID_SELECT_BY_TIME, ID_SELECT_BY_TIME, &CTunemillDocCommands::OnSelectByTime, nullptr},
    {ID_TOOLS_SOUNDFONTS, ID_TOOLS_SOUNDFONTS, &CTunemillDocCommands::OnSoundFonts, nullptr},
    {ID_TOOLS_RUN_KSP, ID_TOOLS_RUN_KSP, &CTunemillDocCommands::OnRunKsp, &CTunemillDocCommands::OnUpdateRunKsp},
    {ID_COMPACT_AUDIO_DATA, ID_COMPACT_AUDIO_DATA, &CTunemillDocCommands::OnAudioData,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_CHANGE_AUDIO_FORMAT, ID_CHANGE_AUDIO_FORMAT, &CTunemillDocCommands::OnAudioData,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_MIXDOWN_AUDIO, ID_MIXDOWN_AUDIO, &CTunemillDocCommands::OnAudioData, &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_SELECT_SIBLINGS, ID_SELECT_SIBLINGS, &CTunemillDocCommands::OnSelectAllSiblings,
     &CTunemillDocCommands::OnUpdateSelectAllSiblings},
    {ID_SELECT_FROM_NOW, ID_SELECT_FROM_NOW, &CTunemillDocCommands::OnFromNow, nullptr},
    {ID_SELECT_THRU_NOW, ID_SELECT_THRU_NOW, &CTunemillDocCommands::OnThruNow, nullptr},
    {ID_SELECT_FROM_START, ID_SELECT_FROM_START, &CTunemillDocCommands::OnFromStart, nullptr},
    {ID_SELECT_THRU_END, ID_SELECT_THRU_END, &CTunemillDocCommands::OnThruEnd, nullptr},
    {ID_EDIT_COPY, ID_EDIT_COPY, &CTunemillDocCommands::OnEditCopy, &CTunemillDocCommands::OnUpdateEditCopy},
    {ID_EDIT_CUT, ID_EDIT_CUT, &CTunemillDocCommands::OnEditCut, nullptr},
    {ID_EDIT_PASTE, ID_EDIT_PASTE, &CTunemillDocCommands::OnEditPaste, &CTunemillDocCommands::OnUpdateEditPaste},
    {ID_EDIT_DELETE, ID_EDIT_DELETE, &CTunemillDocCommands::OnEditDelete, nullptr},
    {ID_EDIT_SLIDE, ID_EDIT_SLIDE, &CTunemillDocCommands::OnEditSlide, &CTunemillDocCommands::OnUpdateEditSlide},
    {ID_EDIT_QUANTIZE, ID_EDIT_QUANTIZE, &CTunemillDocCommands::OnEditQuantize,
     &CTunemillDocCommands::OnUpdateCanEditEvents},
    {ID_EDIT_GROOVE_QUANTIZE, ID_EDIT_GROOVE_QUANTIZE, &CTunemillDocCommands::OnEditGrooveQuantize,
     &CTunemillDocCommands::OnUpdateCanEditEvents},
    {ID_EDIT_INTERPOLATE, ID_EDIT_INTERPOLATE, &CTunemillDocCommands::OnEditInterpolate,
     &CTunemillDocCommands::OnUpdateCanEditEvents},
    {ID_EDIT_LENGTH, ID_EDIT_LENGTH, &CTunemillDocCommands::OnEditTransform,
     &CTunemillDocCommands::OnUpdateCanEditEvents},
    {ID_EDIT_RETROGRADE, ID_EDIT_RETROGRADE, &CTunemillDocCommands::OnEditWithoutDialog,
     &CTunemillDocCommands::OnUpdateCanEditEvents},
    {ID_AUDIO_LOUDER, ID_AUDIO_NORMALIZE, &CTunemillDocCommands::OnAudioOneClick,
     &CTunemillDocCommands::OnUpdateAudioEvents},
    {ID_AUDIO_FADE, ID_AUDIO_REVERSE, &CTunemillDocCommands::OnAudioOneClick,
     &CTunemillDocCommands::OnUpdateAudioEvents},
    {ID_AUDIO_COMBINE, ID_AUDIO_PITCH_DETECTION, &CTunemillDocCommands::OnAudioOneClick,
     &CTunemillDocCommands::OnUpdateAudioEvents},
    {ID_AUDIO_GRAPHIC_EQ, ID_AUDIO_PARAMETRIC_EQ, &CTunemillDocCommands::OnAudioOneClick,
     &CTunemillDocCommands::OnUpdateAudioEvents},
    {ID_EDIT_TRANSPOSE, ID_EDIT_SCALE_VELOCITY, &CTunemillDocCommands::OnEditTransform,
     &CTunemillDocCommands::OnUpdateCanEditEvents},
    {ID_EDIT_FIT_TO_TIME, ID_EDIT_FIT_TO_TIME, &CTunemillDocCommands::OnEditTransform,
     &CTunemillDocCommands::OnUpdateCanEditClips},
    {ID_EDIT_FIT_IMPROVISATION, ID_EDIT_FIT_IMPROVISATION, &CTunemillDocCommands::OnEditWithoutDialog,
     &CTunemillDocCommands::OnUpdateCanEditClips},

    // File.
    {ID_FILE_CLOSE, ID_FILE_CLOSE, &CTunemillDocCommands::OnFileClose, &CTunemillDocCommands::OnUpdateFileClose},
    // Insert.
    {ID_INSERT_BANK_PATCH, ID_INSERT_BANK_PATCH, &CTunemillDocCommands::OnInsertBankPatch,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_INSERT_TIME, ID_INSERT_TIME, &CTunemillDocCommands::OnInsertTime, &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_INSERT_CONTROLLERS, ID_INSERT_CONTROLLERS, &CTunemillDocCommands::OnInsertControllers, nullptr},
    {ID_INSERT_TEMPO_CHANGE, ID_INSERT_TEMPO_CHANGE, &CTunemillDocCommands::OnInsertTempo, nullptr},
    {ID_INSERT_TEMPOS, ID_INSERT_TEMPOS, &CTunemillDocCommands::OnInsertTempos,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_INSERT_METER_KEY_CHANGE, ID_INSERT_METER_KEY_CHANGE, &CTunemillDocCommands::OnInsertMeterKey, nullptr},
    {ID_INSERT_MARKER, ID_INSERT_MARKER, &CTunemillDocCommands::OnInsertMarker, nullptr},
    {ID_INSERT_WAVE_FILE, ID_INSERT_WAVE_FILE, &CTunemillDocCommands::OnInsertWaveFile,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_INSERT_VIDEO_FILE, ID_INSERT_VIDEO_FILE, &CTunemillDocCommands::OnInsertVideoFile,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_FILE_EXPORT_VIDEO, ID_FILE_EXPORT_VIDEO, &CTunemillDocCommands::OnExportVideo,
     &CTunemillDocCommands::OnUpdateExportVideo},
    {ID_FILE_EXPORT_AUDIO, ID_FILE_EXPORT_AUDIO, &CTunemillDocCommands::OnExportAudio,
     &CTunemillDocCommands::OnUpdateExportAudio},
    // Realtime and Go.
    {ID_UPDATE_PATCH_CACHE, ID_UPDATE_PATCH_CACHE, &CTunemillDocCommands::OnUpdatePatchCache,
     &CTunemillDocCommands::OnUpdateUpdatePatchCache},
    {ID_GO_SEARCH, ID_GO_SEARCH, &CTunemillDocCommands::OnGoSearch, &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_GO_SEARCH_NEXT, ID_GO_SEARCH_NEXT, &CTunemillDocCommands::OnGoSearchNext,
     &CTunemillDocCommands::OnUpdateNotPlaying},
    // Track.
    {ID_TRACK_NAME, ID_TRACK_NAME, &CTunemillDocCommands::OnTrackProperty, nullptr},
    {ID_TRACK_STATUS, ID_TRACK_STATUS, &CTunemillDocCommands::OnTrackProperty, nullptr},
    {ID_TRACK_ARCHIVE, ID_TRACK_ARCHIVE, &CTunemillDocCommands::OnTrackFlag, &CTunemillDocCommands::OnUpdateTrackFlag},
    {ID_TRACK_PORT, ID_TRACK_PORT, &CTunemillDocCommands::OnTrackProperty,
     &CTunemillDocCommands::OnUpdateCanApplyTrackCommand},
    {ID_TRACK_CHANNEL, ID_TRACK_PAN, &CTunemillDocCommands::OnTrackProperty, nullptr},
    {ID_TRACK_SOLO, ID_TRACK_SOLO, &CTunemillDocCommands::OnTrackFlag, &CTunemillDocCommands::OnUpdateTrackFlag},
    {ID_TRACK_CLONE, ID_TRACK_CLONE, &CTunemillDocCommands::OnTrackClone, &CTunemillDocCommands::OnUpdateTrackClone},
    {ID_TRACK_KILL, ID_TRACK_WIPE, &CTunemillDocCommands::OnTrackProperty,
     &CTunemillDocCommands::OnUpdateCanApplyTrackCommand},
    {ID_TRACK_SORT, ID_TRACK_SORT, &CTunemillDocCommands::OnTrackSort, &CTunemillDocCommands::OnUpdateNotPlaying},
    {ID_TRACK_MUTE, ID_TRACK_ARM, &CTunemillDocCommands::OnTrackFlag, &CTunemillDocCommands::OnUpdateTrackFlag},
    // Sync and Metronome toolbars.
    {ID_SYNC_INTERNAL, ID_SYNC_SMPTE, &CTunemillDocCommands::OnSyncClock, &CTunemillDocCommands::OnUpdateSyncClock},
    {ID_SEND_MMC, ID_SEND_MMC, &CTunemillDocCommands::OnTransmitMmc, &CTunemillDocCommands::OnUpdateTransmitMmc},
    {ID_METRONOME_PLAY, ID_METRONOME_ACCENT, &CTunemillDocCommands::OnMetronome,
     &CTunemillDocCommands::OnUpdateMetronome},
    {ID_METRONOME_SPEAKER, ID_METRONOME_MIDI, &CTunemillDocCommands::OnMetronome,
     &CTunemillDocCommands::OnUpdateMetronome},
    {ID_COUNT_IN_MEASURES, ID_COUNT_IN_BEATS, &CTunemillDocCommands::OnMetronome,
     &CTunemillDocCommands::OnUpdateMetronome},
    {ID_CONSOLE_MIDI_FX, ID_CONSOLE_MIDI_FX, &CTunemillDocCommands::OnApplyMidiFx,
     &CTunemillDocCommands::OnUpdateApplyMidiFx},
    // Time ruler menus.
    {ID_SELECT_LOOP_REGION, ID_SELECT_LOOP_REGION, &CTunemillDocCommands::OnSelectLoopRegion, nullptr},
    {ID_SELECT_PUNCH_REGION, ID_SELECT_PUNCH_REGION, &CTunemillDocCommands::OnSelectPunchRegion, nullptr},
    // Sent by control surfaces; accepted and ignored. The bank commands move the surface's bank
    // when there is a surface.
    {ID_SURFACE_TRANSMIT_MMC, ID_SURFACE_TRANSMIT_MMC, &CTunemillDocCommands::OnAccepted, nullptr},
    {ID_SURFACE_BANK1_RIGHT, ID_SURFACE_MAINS_LEFT, &CTunemillDocCommands::OnSurfaceBank, nullptr},
};

// Serves two purposes: with a null ui it runs the command, otherwise it only refreshes the state
// of the menu entry or button. A false result means the id was not handled here, which leaves it
// to the next target.
bool CTunemillDocCommands::OnCmdMsg(int id, CCmdUI* ui)
{
    // The handlers dereference Song() without testing it, so this check is what lets them do so.
    // It must stay ahead of both the plug-in managers and the table.
    if (!m_doc.GetSong() || !m_doc.GetSelectionHolder())
        return false;
    // The plug-in commands exist once a menu listed the plug-ins.
    if (ArePlugInsEnumerated())
        for (CPlugInManager* manager : {static_cast<CPlugInManager*>(&CAudioPlugInManager::GetInstance()),
                                        static_cast<CPlugInManager*>(&CMidiPlugInManager::GetInstance())})
            if (id >= manager->FirstCommandId() && id <= manager->LastCommandId()) {
                // Updating must not start the plug-in command, so exactly one of the two branches
                // is taken, depending on ui.
                if (ui)
                    ui->Enable(manager->UpdateCommandUI(id, &m_doc));
                else
                    manager->RunCommand(id, &m_doc);
                // An id inside a manager's range is finished here even when the manager reports it
                // disabled. Because this comes before the table, a row whose id fell inside such a
                // range would not be reached.
                return true;
            }
    // The same table answers both running and updating; ui is passed on so that the dispatcher can
    // tell them apart.
    return DispatchCmd(this, kCommands, id, ui);
}

// ---- Shared

CTrkEvtSelection* CTunemillDocCommands::Selection() const
{
    return m_doc.GetSelection();
}

// Looked up from the document at each call instead of being stored, so a handler sees the song the
// document has at that moment.
CSeq* CTunemillDocCommands::Song() const
{
    return m_doc.GetSong();
}

bool CTunemillDocCommands::Playing() const
{
    return m_doc.Transport().IsRunning();
}

// The narrower of the two transport tests. With document A playing, it is false for document B, so
// B can still be closed or given another clock, whereas Playing() is true for both.
bool CTunemillDocCommands::PlayingThisSong() const
{
    return m_doc.Transport().IsSongPlaying(Song());
}

// Takes the result of an allocation or of a command maker directly, so callers need no null test
// of their own. After the hand-over nothing here uses or deletes the pointer.
void CTunemillDocCommands::Run(CCommand* command)
{
    if (command)
        m_doc.RunCommand(command);
}

QWidget* CTunemillDocCommands::Parent()
{
    // Without an application object the dialogs get a null parent. The conversion to QWidget*
    // needs the full frame class, hence the MainFrame.h include.
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

// Shared by the rows whose command needs a stopped transport. It looks at any song, so playing one
// document also greys these entries in another.
void CTunemillDocCommands::OnUpdateNotPlaying(CCmdUI* ui)
{
    ui->Enable(!Playing());
}

void CTunemillDocCommands::OnAccepted(int)
{
}

// One row covers the whole range of bank commands, so the id is passed on unchanged for the
// surface to tell them apart. With no surface installed the command has no effect.
void CTunemillDocCommands::OnSurfaceBank(int id)
{
    if (ISurfaceLink* surface = ISurfaceLink::GetInstalled())
        surface->RunBankCommand(id);
}

// ---- Tools

void CTunemillDocCommands::OnRunKsp(int)
{
    KspRunFile(&m_doc, std::string());
}

void CTunemillDocCommands::OnUpdateRunKsp(CCmdUI* ui)
{
    // One run at a time: a program waiting in a box keeps the song.
    ui->Enable(!KspGetRunning());
}

// ---- File

void CTunemillDocCommands::OnFileClose(int)
{
    // The song the transport plays stays open.
    if (PlayingThisSong())
        return;
    // This stays the last step: m_doc refers to the document being closed, so nothing here may use
    // it after the call.
    if (CTunemillApp* app = CTunemillApp::Get())
        app->CloseDocument(&m_doc);
}

// Mirrors the test in OnFileClose, so the entry is grey exactly when the handler would refuse.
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
    // The nothrow form gives null when memory runs out, and Run ignores null, so the command is
    // then simply not carried out. The other insert commands built here work the same way.
    Run(new (std::nothrow) CCmdInsertTime);
}

void CTunemillDocCommands::OnInsertControllers(int)
{
    Run(new (std::nothrow) CCmdInsertControllers);
}

void CTunemillDocCommands::OnInsertTempo(int)
{
    RunTempoDialog(Song(), true, Parent());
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
    // The row has no update handler, so this can be called while the transport runs. The transport
    // state is passed along so that the marker code can take it into account.
    InsertMarkerAtNow(Song(), Playing(), Parent());
}

void CTunemillDocCommands::OnInsertWaveFile(int)
{
    // At the current track and Now; the file's events are one undo step.
    const QString path = RunInsertWaveFileDialog(Parent(), m_doc.Transport());
    // An empty path means no file was chosen, and nothing is imported. The current track and Now
    // are read after the dialog has closed, so the import goes where they stand at that point and
    // not where they stood when it opened.
    if (!path.isEmpty())
        ImportWaveIntoDocument(m_doc, m_doc.GetCurrentTrack(), Song()->GetNow(), path.toStdString());
}

void CTunemillDocCommands::OnInsertVideoFile(int)
{
    // The song's video, with its audio in the current track (and the next), as one undo step.
    RunInsertVideo(m_doc, Parent());
}

void CTunemillDocCommands::OnExportVideo(int)
{
    RunExportVideo(m_doc, Parent());
}

void CTunemillDocCommands::OnUpdateExportVideo(CCmdUI* ui)
{
    // A clip whose file is there, while the transport stands.
    const CVideoTrack* track = CVideoPlayer::FindVideoTrack(Song()->GetAudDocument());
    // The pointer test has to come first, because a song without a video track gives no track to
    // ask for clips. The last test covers any running song, not just this one.
    ui->Enable(track && track->GetClipCount(1) > 0 && !m_doc.Transport().IsRunning());
}

void CTunemillDocCommands::OnExportAudio(int)
{
    // A key reaches here without the menu's test.
    if (CanExportAudio(Song(), Playing()))
        RunExportAudio(m_doc, Parent());
}

void CTunemillDocCommands::OnUpdateExportAudio(CCmdUI* ui)
{
    // Asks the same function with the same arguments as OnExportAudio, so the menu and the key
    // agree on when export is possible.
    ui->Enable(CanExportAudio(Song(), Playing()));
}

// ---- Realtime and Go

void CTunemillDocCommands::OnUpdatePatchCache(int)
{
    // Ctrl+U reaches here without the menu's test.
    CTunemillApp* app = CTunemillApp::Get();
    CSeq* song = Song();
    // The setting defaults to 1, so only a stored 0 turns caching off; without an application
    // object it is not consulted at all. The port test repeats the one in the update handler.
    if ((app && app->GetIniInt("CachePatches", 1) == 0) || !song->AnyPortCachesPatches())
        return;
    // Qt keeps override cursors on a stack, so this call needs exactly one matching restore. Do
    // not add a return between the two, or the wait cursor would stay.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (app)
        app->SetStatusText("%s", "Updating the patches on your sound card...");
    // The result is kept rather than tested at once, so that the cursor can be restored before a
    // warning is shown.
    const bool cached = song->CachePatches();
    QGuiApplication::restoreOverrideCursor();
    if (!cached && app)
        app->WarningMessageText("Not enough memory on your sound card to hold all the patches used in this song");
    // Clears the progress text after success and failure alike.
    if (app)
        app->SetStatusText("%s", "");
}

void CTunemillDocCommands::OnUpdateUpdatePatchCache(CCmdUI* ui)
{
    // Considers only the song's ports; the CachePatches setting is looked at when the command
    // runs.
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
    // The list is keyed by the id written as decimal text, so an id of 1234 would be looked up as
    // "1234". This one handler serves all the property rows, and an id without an entry does
    // nothing. Run also copes with a maker that returns null.
    if (maker)
        Run(maker->make());
}

namespace {

// Used by both the handler and its update handler, so the flag that is toggled is the one whose
// check mark is shown. ID_TRACK_MUTE has no case of its own and takes the default; another id
// routed here without a case would therefore act as mute.
ETrackFlag FlagOf(int id)
{
    switch (id) {
    case ID_TRACK_ARCHIVE:
        return trackFlagArchive;
    case ID_TRACK_SOLO:
        return trackFlagSolo;
    case ID_TRACK_ARM:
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
    // One update handler serves several buttons, so the flag has to come from the id of the button
    // being refreshed.
    const ETrackFlag flag = FlagOf(ui->GetId());
    // Archiving and arming change what the engine plays and records: not while it runs.
    const bool stopsPlay = flag == trackFlagArchive || flag == trackFlagArm;
    // With the transport running and tracks to act on, solo and mute stay enabled because
    // stopsPlay is false, while archive and arm are greyed. With no track to act on, all four are
    // greyed.
    ui->Enable(CanApplyTrackCommand(Selection()) && !(stopsPlay && Playing()));
    // The button has two states only, so it shows checked when all the target tracks carry the
    // flag and unchecked otherwise.
    ui->SetCheck(AllTargetTracksFlagged(Selection(), flag) ? 1 : 0);
}

// Used for the port row and for the range from kill to wipe. Unlike the flag buttons, it adds no
// test of the transport.
void CTunemillDocCommands::OnUpdateCanApplyTrackCommand(CCmdUI* ui)
{
    ui->Enable(CanApplyTrackCommand(Selection()));
}

void CTunemillDocCommands::OnTrackSort(int)
{
    // Kept for the whole run.
    static CPropEnum<ESortBy> s_key(sortByName, sortByName, sortByChannel);
    static CPropEnum<ESortOrder> s_order(sortAscending, sortDescending, sortAscending);
    // The dialog works on the two static objects, which are read back after OK. Being static, they
    // are shared by all documents, so a choice made in one song is offered again in the next.
    CSortTracksDlg dialog(s_key, s_order, Parent());
    // Leaving the dialog by anything other than OK sorts nothing.
    if (dialog.DoModal() == IDOK)
        SortTracksBy(&m_doc, s_key.GetValue(), s_order.GetValue());
}

void CTunemillDocCommands::OnTrackClone(int)
{
    RunCloneTrackDialog(&m_doc, Parent());
}

void CTunemillDocCommands::OnUpdateTrackClone(CCmdUI* ui)
{
    // Depends on the current track and not on the selection, unlike the entries that use
    // CanApplyTrackCommand.
    ui->Enable(Song()->GetTrack(m_doc.GetCurrentTrack()) != nullptr);
}

// ---- Sync, MMC and metronome

void CTunemillDocCommands::OnSyncClock(int id)
{
    // Repeats the update handler's test, so a command that arrives by another way than the button
    // cannot change the clock of a playing song.
    if (PlayingThisSong())
        return;
    // Three ids are named and whatever else the row lets through means the audio clock.
    // OnUpdateSyncClock holds the same chain; change both together, or a button would set one
    // clock and show another.
    const int clock = id == ID_SYNC_INTERNAL ? CSeq::Internal : id == ID_SYNC_MIDI ? CSeq::MidiClock : id == ID_SYNC_SMPTE ? CSeq::Smpte
                                                                                                   : CSeq::AudioClock;
    // Pressing the button of the clock already in use stops here, before the document is marked as
    // modified.
    if (Song()->GetClock() == clock)
        return;
    Song()->SetClock(clock);
    // The clock is kept in the song file.
    m_doc.SetModifiedFlag(true);
}

void CTunemillDocCommands::OnUpdateSyncClock(CCmdUI* ui)
{
    const int id = ui->GetId();
    const int clock = id == ID_SYNC_INTERNAL ? CSeq::Internal : id == ID_SYNC_MIDI ? CSeq::MidiClock : id == ID_SYNC_SMPTE ? CSeq::Smpte
                                                                                                   : CSeq::AudioClock;
    ui->Enable(!PlayingThisSong());
    // Each button compares its own clock with the song's, so the group behaves like radio buttons:
    // choosing one clears the check mark of the one before.
    ui->SetCheck(Song()->GetClock() == clock ? 1 : 0);
}

void CTunemillDocCommands::OnTransmitMmc(int)
{
    if (PlayingThisSong())
        return;
    // Works on a copy and writes the whole structure back, so the other MIDI output settings keep
    // their values. Changing the copy alone would have no effect on the song.
    CSeq::MidiOutSettings settings = Song()->GetMidiOutSettings();
    // Any value other than 0 counts as on and becomes 0; 0 becomes 1.
    settings.sendMmc = settings.sendMmc ? 0 : 1;
    Song()->SetMidiOutSettings(settings);
    // A toggle changes the setting at each press, so no test for an unchanged value is needed
    // here, unlike for the clock.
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
    // The result points into the metronome passed in, so writing through it changes that object,
    // and it is usable only as long as that object exists. A new toggle button needs a case here;
    // otherwise it would be handled as a count-in unit button.
    switch (id) {
    case ID_METRONOME_PLAY:
        return &metronome.soundDuringPlayback;
    case ID_METRONOME_RECORD:
        return &metronome.soundDuringRecording;
    case ID_METRONOME_ACCENT:
        return &metronome.accentFirstBeat;
    case ID_METRONOME_SPEAKER:
        return &metronome.usePcSpeaker;
    case ID_METRONOME_MIDI:
        return &metronome.useMidiNote;
    default:
        return nullptr;
    }
}

} // namespace

void CTunemillDocCommands::OnApplyMidiFx(int)
{
    Run(new CCmdApplyMidiFx);
}

void CTunemillDocCommands::OnUpdateApplyMidiFx(CCmdUI* ui)
{
    // The test is a static function of the command class, so the menu can ask before any command
    // object is built.
    ui->Enable(CCmdApplyMidiFx::IsEnabled(&m_doc));
}

void CTunemillDocCommands::OnMetronome(int id)
{
    // Stricter than the clock and MMC buttons: a running transport blocks the change even when it
    // plays another document's song.
    if (Playing())
        return;
    // A reference, not a copy, so the assignments below act on the song's own metronome and there
    // is no write-back step as with the MIDI output settings.
    CMetronome& metronome = Song()->GetMetronome();
    // Toggle buttons flip their field between 0 and 1. A null pointer means a count-in button,
    // which sets a unit instead: beats for ID_COUNT_IN_BEATS and measures for the other.
    if (int* flag = MetronomeFlag(metronome, id))
        *flag = *flag ? 0 : 1;
    else
        metronome.countInUnit = id == ID_COUNT_IN_BEATS ? CMetronome::Beats : CMetronome::Measures;
    // The metronome is kept in the song file.
    m_doc.SetModifiedFlag(true);
}

void CTunemillDocCommands::OnUpdateMetronome(CCmdUI* ui)
{
    CMetronome& metronome = Song()->GetMetronome();
    const int id = ui->GetId();
    ui->Enable(!Playing());
    // Follows the same split as OnMetronome. With the unit set to beats, the beats button compares
    // beats with beats and gets 1, while the measures button compares beats with measures and gets
    // 0, so one of the pair is checked.
    if (int* flag = MetronomeFlag(metronome, id))
        ui->SetCheck(*flag ? 1 : 0);
    else
        ui->SetCheck(metronome.countInUnit == (id == ID_COUNT_IN_BEATS ? CMetronome::Beats : CMetronome::Measures) ? 1 : 0);
}

// ---- Time ruler menus

void CTunemillDocCommands::OnSelectLoopRegion(int)
{
    // For a loop from 960 to 1920 the call is SelectRange(960, 1920, true), which also selects the
    // events. For one from 1920 to 960 it is SelectRange(1920, 1920, false), which only sets the
    // time range. An empty loop, with start equal to end, is treated like the second case.
    const CSeq::Loop& loop = Song()->GetLoop();
    // A loop end before its start selects the single point at the start.
    SelectRange(loop.start, std::max(loop.start, loop.end), loop.start < loop.end);
}

void CTunemillDocCommands::OnSelectPunchRegion(int)
{
    // The punch points come from the application's transport state and not from the song, so
    // without an application object there is no region to select.
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return;
    const STransportState& state = app->GetTransportState();
    // Same rule as for the loop: punch points 480 and 480, or an end before the start, give the
    // single point at punchIn and leave the event selection unasked.
    SelectRange(state.punchIn, std::max(state.punchIn, state.punchOut), state.punchIn < state.punchOut);
}

void CTunemillDocCommands::OnAudioData(int id)
{
    // The three rows that lead here are greyed by the same test; it is repeated for commands that
    // do not come through the menu.
    if (Playing())
        return;
    // The id left for the final branch is ID_CHANGE_AUDIO_FORMAT. Only the mixdown is a command
    // object handed to Run; the other two are functions that receive the document directly.
    if (id == ID_COMPACT_AUDIO_DATA)
        RunCompactAudioData(m_doc, Parent());
    else if (id == ID_MIXDOWN_AUDIO)
        Run(new (std::nothrow) CCmdAudMixdown); // its dialog plays the song for a real-time mix
    else
        RunChangeAudioFormat(m_doc, Parent());
}

void CTunemillDocCommands::OnSoundFonts(int)
{
    // Neither the row nor the handler tests the transport, so the dialog can be opened while a
    // song plays.
    RunSoundFontsDialog(m_doc, Parent());
}
