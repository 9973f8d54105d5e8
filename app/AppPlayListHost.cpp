#include "app/AppPlayListHost.h"

#include "app/AppUserFolders.h"
#include "app/MainFrame.h"
#include "app/SingleDocMode.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "views/base/ChildFrame.h"

#include <QFileInfo>
#include <QMdiArea>

namespace {

// Two names of one file: the same canonical path (or, for files not there, the same text).
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    const QString ca = QFileInfo(QString::fromStdString(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(QString::fromStdString(b)).canonicalFilePath();
}

} // namespace

CTunemillDoc* CAppPlayListHost::FindOpenSong(const std::string& path)
{
    for (CTunemillDoc* doc : m_app.GetDocuments())
        if (!doc->GetPathName().empty() && SameFile(doc->GetPathName(), path))
            return doc;
    return nullptr;
}

CTunemillDoc* CAppPlayListHost::OpenSongPlain(const std::string& path)
{
    if (CTunemillDoc* open = FindOpenSong(path)) {
        if (CChildFrame* frame = m_app.GetFrameOf(open); frame && m_app.GetMainFrame())
            m_app.GetMainFrame()->GetMdiArea()->setActiveSubWindow(frame);
        return open;
    }
    return m_app.OpenDocumentFile(path, false);
}

void CAppPlayListHost::CloseSong(CTunemillDoc* doc)
{
    m_app.CloseDocumentWithoutAsking(doc);
}

void CAppPlayListHost::SuspendSingleDocMode(bool suspend)
{
    ::SuspendSingleDocMode(suspend);
}

CUserPath* CAppPlayListHost::GetSongsFolder()
{
    return GetAppUserFolder("SqpFolder");
}
