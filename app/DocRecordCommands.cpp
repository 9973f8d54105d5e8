/*
 * Opens the step-record and auto-shuttle dialogs on the active document's song. The update
 * handlers disable a command while there is no song or the engine is busy in a way that rules it
 * out, and the Run methods, which accept a null document, test again before opening a dialog. An
 * accepted auto-shuttle loop goes to the song first, then to the engine's core if it plays that
 * song, and last to the views.
 */
#include "app/DocRecordCommands.h"

#include "app/AutoShuttleDlg.h"
#include "app/MainFrame.h"
#include "app/StepRecordDlg.h"
#include "app/TunemillApp.h"
#include "app/doc/TunemillDoc.h"
#include "editing/Hints.h"
#include "engine/Engine.h"
#include "engine/OutputBlocks.h"
#include "engine/PlayPauseGuard.h"
#include "engine/core/SeqCore.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"

#include <optional>

namespace {

CTunemillDoc* ActiveDoc()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetActiveTunemillDoc() : nullptr;
}

CEngine* Engine()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetEngine() : nullptr;
}

// The song takes the loop record; the play song's core loops by it at once.
void StoreSongLoop(CSeq* song, const CSeq::Loop& loop)
{
    CEngine* engine = Engine();
    std::optional<CPlayPauseGuard> guard;
    // The guard lives to the end of the function, so for a song with audio both the song's loop
    // and the core's copy change under it.
    if (song->HasAudio())
        guard.emplace(nullptr, song);
    song->SetLoop(loop);
    if (engine && engine->GetPlaySong() == song)
        if (ISeqCore* core = engine->GetCore())
            core->Seq16SetLoop(COutputBlocks::IsLoopActive() ? 1 : 0, loop.start, loop.end);
}

// The document's song for the dialogs' time fields while they are open.
class CActiveSongScope {
public:
    explicit CActiveSongScope(CSeq* song) : m_previous(GetActiveSong()) { SetActiveSong(song); }
    // Restores the earlier song on the early returns too, so a cancelled dialog does not leave its
    // song active.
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
    CEngine* engine = Engine();
    ui->Enable(doc && doc->GetSong() && !(engine && engine->IsPlaying()) && !(engine && engine->IsStepRecording()));
}

void CDocRecordCommands::OnStepRecord(int)
{
    CTunemillApp* app = CTunemillApp::Get();
    RunStepRecord(ActiveDoc(), app ? app->GetMainFrame() : nullptr);
}

void CDocRecordCommands::OnUpdateAutoShuttle(CCmdUI* ui)
{
    CTunemillDoc* doc = ActiveDoc();
    CEngine* engine = Engine();
    // Playback alone does not disable this command, unlike step recording; without an engine only
    // the song counts.
    ui->Enable(doc && doc->GetSong() && !(engine && engine->IsRecording()));
}

void CDocRecordCommands::OnAutoShuttle(int)
{
    CTunemillApp* app = CTunemillApp::Get();
    RunAutoShuttle(ActiveDoc(), app ? app->GetMainFrame() : nullptr);
}

void CDocRecordCommands::RunStepRecord(CTunemillDoc* doc, QWidget* parent)
{
    CEngine* engine = Engine();
    if (!doc || !doc->GetSong() || (engine && engine->IsPlaying()))
        return;
    CStepRecordDlg dlg(doc, parent);
    dlg.Run();
}

void CDocRecordCommands::RunAutoShuttle(CTunemillDoc* doc, QWidget* parent)
{
    CEngine* engine = Engine();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song || (engine && engine->IsRecording()))
        return;
    // A copy, so that Cancel leaves the song's own loop untouched.
    CSeq::Loop loop = song->GetLoop();
    // Must stand before the dialog: locals are destroyed in reverse order, so the song stays
    // active until the dialog is gone.
    CActiveSongScope scope(song);
    CAutoShuttleDlg dlg(parent);
    dlg.LoadFrom(loop);
    if (dlg.DoModal() != IDOK)
        return;
    // The song may have gone, or started recording, while the dialog was open.
    if (doc->GetSong() != song || (engine && engine->IsRecording()))
        return;
    dlg.StoreTo(loop);
    StoreSongLoop(song, loop);
    doc->NotifyViews(nullptr, hintMarkers, -1);
}
