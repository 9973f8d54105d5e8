/*
 * Owns the open document and takes its window through opening, saving and closing. Opening closes
 * what is open, loads the new document, then builds the view and the frame on it; closing asks
 * about changes, then drops view, window and document in that order. Both rely on a false answer
 * from the save path to stop before anything is torn down. The template is a static object that
 * installs itself as the link during static initialisation.
 */
#include "views/playlist/PlayListDocTemplate.h"

#include "views/playlist/PlayListView.h"
#include "views/playlist/PlayListViewFrame.h"

#include "document/EnsureExtension.h"
#include "document/PlayListDoc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QStringList>

#include <algorithm>

namespace {

CPlayListDocTemplate::SaveNameHook g_saveNameHook;

bool TransportRunning()
{
    return HostTransport().IsRunning();
}

// A part of the document string: 1 the name of a new list, 3 the filter's text, 4 the extension.
QString DocStringPart(int part)
{
    // Splitting keeps empty parts, so the leading line break makes part 0 empty and the name part
    // 1. A part past the end gives an empty string.
    const QStringList parts = LoadUiString(CPlayListDocTemplate::kResourceId).split(QLatin1Char('\n'));
    return part < parts.size() ? parts[part] : QString();
}

// The program starts with the template installed as the play list's side of the link.
const bool g_installed = [] {
    IPlayListLink::Install(GetPlayListDocTemplate());
    return true;
}();

} // namespace

CPlayListDocTemplate* GetPlayListDocTemplate()
{
    static CPlayListDocTemplate tpl;
    return &tpl;
}

void CPlayListDocTemplate::SetSaveNameHook(SaveNameHook hook)
{
    g_saveNameHook = std::move(hook);
}

CPlayListDocTemplate::CPlayListDocTemplate() = default;

CPlayListDocTemplate::~CPlayListDocTemplate()
{
    // Another link may have been installed since; that one stays.
    if (IPlayListLink::GetInstalled() == this)
        IPlayListLink::Install(nullptr);
}

int CPlayListDocTemplate::NotifyTransport(int code)
{
    return CPlayListView::NotifyTransport(code);
}

std::string CPlayListDocTemplate::GetTitle() const
{
    if (m_doc && !m_doc->GetPathName().empty())
        return QFileInfo(QString::fromStdString(m_doc->GetPathName())).fileName().toStdString();
    return DocStringPart(1).toStdString();
}

CPlayListDoc* CPlayListDocTemplate::OpenDocumentFile(const std::string& path)
{
    if (TransportRunning())
        return nullptr;
    // The old list is gone before the new file is read, so a failed load leaves no list open.
    if (m_doc && !CloseDocument(true))
        return nullptr;
    auto doc = std::make_unique<CPlayListDoc>();
    if (!path.empty() && !doc->Load(path)) {
        WarningMessageText(QStringLiteral("Cannot open %1.").arg(QString::fromStdString(path)));
        return nullptr;
    }
    // The view keeps a plain pointer to the document, so ownership moves to the member before the
    // view is built.
    m_doc = std::move(doc);
    auto* view = new CPlayListView(m_doc.get());
    m_frame = new CPlayListViewFrame(view);
    IViewHost* host = IViewHost::GetInstalled();
    // With no MDI area the frame is only given a size; it is neither placed in a window nor shown
    // here.
    if (QMdiArea* area = host ? host->GetMdiArea() : nullptr) {
        area->addSubWindow(m_frame);
        // Room for a dozen rows until the user's own placement is kept.
        m_frame->resize(std::min(area->width(), 640), std::min(area->height(), 360));
        m_frame->RestorePlacement();
        m_frame->show();
        area->setActiveSubWindow(m_frame);
    } else {
        m_frame->resize(520, 300);
    }
    m_frame->OnUpdateFrameTitle();
    view->OnInitialUpdate();
    view->setFocus();
    return m_doc.get();
}

bool CPlayListDocTemplate::SaveModified()
{
    if (!m_doc || !m_doc->IsModified())
        return true;
    IViewHost* host = IViewHost::GetInstalled();
    const QString text = QStringLiteral("Save changes to %1?").arg(QString::fromStdString(GetTitle()));
    const int answer = MessageBoxText(host ? host->GetMainWindow() : nullptr, text, QStringLiteral("Hearthdesk"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    // No goes on without saving. Yes goes on only when the save succeeds, so cancelling the file
    // name also stops the close.
    return answer != IDYES || DoSave(false);
}

bool CPlayListDocTemplate::DoSave(bool askName)
{
    if (!m_doc)
        return false;
    std::string path = m_doc->GetPathName();
    if (askName || path.empty()) {
        const std::string suggested = path.empty() ? GetTitle() : path;
        if (g_saveNameHook) {
            path = g_saveNameHook(suggested);
        } else {
            const QString filter = DocStringPart(3);
            path = QFile::encodeName(QFileDialog::getSaveFileName(nullptr, QString(), QString::fromStdString(suggested), filter))
                       .toStdString();
        }
        // An empty name means cancelled, from the hook and the file dialog alike.
        if (path.empty())
            return false;
        // A list is a list's file whatever else its name says: ".SET" (any case) is kept, and
        // anything else, a song's extension too, gets it.
        const std::string extension = DocStringPart(4).toStdString();
        // With ".SET" as the extension, "evening.mid" becomes "evening.mid.SET", while
        // "evening.set" stays as it is. A list saved under its known path skips this step.
        if (!HasExtension(path, extension.c_str()))
            path += extension;
    }
    if (!m_doc->Save(path)) {
        WarningMessageText(QStringLiteral("Cannot save %1.").arg(QString::fromStdString(path)));
        return false;
    }
    if (m_frame)
        m_frame->OnUpdateFrameTitle();
    return true;
}

bool CPlayListDocTemplate::CloseDocument(bool askSave)
{
    if (!m_doc)
        return true;
    if (askSave && !SaveModified())
        return false;
    // The member is cleared before the teardown, so GetFrame answers null from here on while the
    // local pointer finishes the work.
    CPlayListViewFrame* frame = m_frame;
    m_frame = nullptr;
    if (frame) {
        // The view goes now (the open view, the suspended one-project mode); the window later,
        // since this may run from its own close.
        CPlayListView* view = frame->GetView();
        frame->Detach();
        delete view;
        if (QMdiArea* area = frame->mdiArea())
            area->removeSubWindow(frame);
        frame->hide();
        frame->deleteLater();
    }
    // The document goes last, because the view's destructor still calls it to remove itself as an
    // observer.
    m_doc.reset();
    return true;
}
