/*
 * Answers questions about the current song, document and transport by asking the application
 * object afresh on each call, so nothing is cached here. Without an application the getters give
 * null, the state tests give false, the transport counts as stopped and the actions do nothing.
 * GetWorkingDoc builds on GetWorkingSong and so follows the play song during playback.
 */
#include "app/bars/WorkingSong.h"

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"

#include <QTimer>

CSeq* GetWorkingSong()
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return nullptr;
    // A running transport without an engine falls through to the active song.
    if (app->IsTransportRunning() && app->GetEngine())
        return app->GetEngine()->GetPlaySong();
    return app->GetActiveSong();
}

CEngine* GetWorkingEngine()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetEngine() : nullptr;
}

CTunemillDoc* GetWorkingDoc()
{
    CSeq* song = GetWorkingSong();
    return song ? CTunemillDoc::FromSong(song) : nullptr;
}

bool IsTransportStopped()
{
    CTunemillApp* app = CTunemillApp::Get();
    return !app || !app->IsTransportRunning();
}

bool IsRecordingNow()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->GetTransportState().recording != 0;
}

bool IsLiveDocument(const CTunemillDoc* doc, const CSeq* song)
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app || !doc)
        return false;
    // The pointer is looked up among the open documents before it is dereferenced, since the
    // document may have been deleted by now.
    for (CTunemillDoc* open : app->GetDocuments())
        if (open == doc)
            return const_cast<CTunemillDoc*>(doc)->GetSong() == song;
    return false;
}

void NotifyAllSongDocuments()
{
    if (CTunemillApp* app = CTunemillApp::Get())
        for (CTunemillDoc* doc : app->GetDocuments())
            doc->NotifyViews(nullptr, 0, -1);
}

void FocusMainWindow()
{
    CTunemillApp* app = CTunemillApp::Get();
    if (app && app->GetMainFrame())
        app->GetMainFrame()->setFocus(Qt::OtherFocusReason);
}

bool IsHighContrastOn()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->GetMainFrame() && app->GetMainFrame()->IsHighContrast();
}

void RunAppCommand(int id)
{
    if (CTunemillApp* app = CTunemillApp::Get())
        app->RunCommand(id);
}

void PostAppCommand(int id)
{
    // A zero timer fires from the event loop, so the caller's handler has returned before the
    // command runs.
    QTimer::singleShot(0, [id] { RunAppCommand(id); });
}
