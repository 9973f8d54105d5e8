/*
 * Passes the play list's requests on to the application object it was built with, and the one for
 * the songs folder to the shared user folders, keeping no song or state of its own.
 */
#include "app/AppPlayListHost.h"

#include "app/AppUserFolders.h"
#include "app/SingleDocMode.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"

CTunemillDoc* CAppPlayListHost::FindOpenSong(const std::string& path)
{
    return m_app.FindOpenDocument(path);
}

// A song already open comes forward instead of being read again.
CTunemillDoc* CAppPlayListHost::OpenSongPlain(const std::string& path)
{
    return m_app.OpenDocumentFile(path, false);
}

void CAppPlayListHost::CloseSong(CTunemillDoc* doc)
{
    m_app.CloseDocumentWithoutAsking(doc);
}

// The leading :: picks the free function; without it the method would call itself without end.
void CAppPlayListHost::SuspendSingleDocMode(bool suspend)
{
    ::SuspendSingleDocMode(suspend);
}

CUserPath* CAppPlayListHost::GetSongsFolder()
{
    return GetAppUserFolder("SqpFolder");
}
