/*
 * Runs the Step Record and Auto Shuttle dialogs for the active song document. DispatchCmd looks
 * the command up in kCommands and reaches either its update rule or its handler; the handlers pass
 * the active document and main frame to the static Run functions, which check the state again
 * because they can also be called directly. Auto Shuttle edits a copy of the loop record and hands
 * it to the transport only after OK.
 */
#include "app/transport/DocRecordCommands.h"

#include "app/transport/AutoShuttleDlg.h"
#include "app/MainFrame.h"
#include "app/transport/StepRecordDlg.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "app/transport/TransportCommands.h"
#include "engine/Engine.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"

namespace {

CTunemillDoc* ActiveDoc()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetActiveTunemillDoc() : nullptr;
}

bool TransportRunning()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->GetTransportState().transportRunning;
}

bool Recording()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->GetTransportState().recording;
}

bool StepRecording()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->GetEngine() && app->GetEngine()->IsStepRecording();
}

// The document's song for the dialogs' time fields while they are open.
class CActiveSongScope {
public:
    // The previous song is read before the new one is set, and the destructor puts it back, so
    // scopes can nest.
    explicit CActiveSongScope(CSeq* song) : m_previous(GetActiveSong()) { SetActiveSong(song); }
    ~CActiveSongScope() { SetActiveSong(m_previous); }

private:
    CSeq* m_previous;
};

} // namespace

const SCmdEntry<CDocRecordCommands> CDocRecordCommands::kCommands[] = {
    {kStepRecordId, kStepRecordId, &CDocRecordCommands::OnStepRecord, &CDocRecordCommands::OnUpdateStepRecord},
    {kAutoShuttleId, kAutoShuttleId, &CDocRecordCommands::OnAutoShuttle, &CDocRecordCommands::OnUpdateAutoShuttle},
};

bool CDocRecordCommands::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCmd(this, kCommands, id, ui);
}

void CDocRecordCommands::OnUpdateStepRecord(CCmdUI* ui)
{
    CTunemillDoc* doc = ActiveDoc();
    // The command is also greyed while the engine is step recording, so it cannot be started a
    // second time from the menu.
    ui->Enable(doc && doc->GetSong() && !TransportRunning() && !StepRecording());
}

void CDocRecordCommands::OnStepRecord(int)
{
    CTunemillApp* app = CTunemillApp::Get();
    RunStepRecord(ActiveDoc(), app ? app->GetMainFrame() : nullptr);
}

void CDocRecordCommands::OnUpdateAutoShuttle(CCmdUI* ui)
{
    CTunemillDoc* doc = ActiveDoc();
    // Only recording blocks this command; the loop can be changed while the song plays.
    ui->Enable(doc && doc->GetSong() && !Recording());
}

void CDocRecordCommands::OnAutoShuttle(int)
{
    CTunemillApp* app = CTunemillApp::Get();
    RunAutoShuttle(ActiveDoc(), app ? app->GetMainFrame() : nullptr);
}

void CDocRecordCommands::RunStepRecord(CTunemillDoc* doc, QWidget* parent)
{
    if (!doc || !doc->GetSong() || TransportRunning())
        return;
    CTunemillApp* app = CTunemillApp::Get();
    CStepRecordDlg dlg(doc, app ? app->GetEngine() : nullptr, parent);
    dlg.Run();
}

void CDocRecordCommands::RunAutoShuttle(CTunemillDoc* doc, QWidget* parent)
{
    CTunemillApp* app = CTunemillApp::Get();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song || !app || Recording())
        return;
    CSeq::Loop loop = song->GetLoop();
    // Declared before the dialog and therefore destroyed after it: the time fields have their song
    // for the dialog's whole life, and each return below restores the previous one.
    CActiveSongScope scope(song);
    CAutoShuttleDlg dlg(parent);
    dlg.LoadFrom(loop);
    if (dlg.DoModal() != IDOK)
        return;
    // The song may have gone, or started recording, while the dialog was open.
    if (doc->GetSong() != song || Recording())
        return;
    // The copy was taken before the dialog opened; StoreTo replaces its five edited fields and
    // leaves anything else in the record as it was copied.
    dlg.StoreTo(loop);
    app->GetTransport().SetSongLoop(song, loop);
    doc->NotifyViews(nullptr, hintMarkers, -1);
}
