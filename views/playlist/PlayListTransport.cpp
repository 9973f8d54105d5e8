// The play list's part in playback: the transport's notifications, the songs opened, waited for,
// started and closed in turn, and the commands that change the list while it plays.
#include "views/playlist/PlayListView.h"

#include "views/playlist/PlayListBox.h"

#include "document/TunemillDoc.h"
#include "platform/sys/SysClock.h"
#include "settings/UserPath.h"
#include "song/Seq.h"
#include "ui/MsgBox.h"
#include "ui/PercentDoneDlg.h"
#include "ui/UiStrings.h"
#include "views/base/ChildFrame.h"
#include "views/base/DocViewList.h"
#include "views/base/PlayListLink.h"
#include "views/base/SysxSend.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

enum { kStrStartNextSong = 16786, kStrWaitSeconds = 16787 };
// How often the waiting box's bar moves on.
constexpr int kWaitTickMs = 100;

// The list starts a song itself: the notification before the start keeps its indices.
bool g_startedByList = false;
// The next song loads in the background; a song end meanwhile waits for it (endPending).
bool g_loading = false;
bool g_endPending = false;

bool TransportRunning()
{
    return HostTransport().IsRunning();
}

QMdiArea* MdiArea()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host ? host->GetMdiArea() : nullptr;
}

QWidget* MainWindow()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host ? host->GetMainWindow() : nullptr;
}

} // namespace

// ---- Songs

std::string CPlayListView::ResolveSongPath(const std::string& path)
{
    if (path.find('/') != std::string::npos)
        return path;
    IPlayListAppHost* host = IPlayListAppHost::GetInstalled();
    CUserPath* songs = host ? host->GetSongsFolder() : nullptr;
    return songs ? songs->GetDefault() + "/" + path : path;
}

CTunemillDoc* CPlayListView::OpenPlayListSong(const std::string& path, bool foreground)
{
    IPlayListAppHost* host = IPlayListAppHost::GetInstalled();
    if (!host)
        return nullptr;
    QMdiArea* area = MdiArea();
    QPointer<QMdiSubWindow> noted = area ? area->currentSubWindow() : nullptr;
    CTunemillDoc* doc = host->OpenSongPlain(ResolveSongPath(path));
    if (!foreground && area && noted)
        area->setActiveSubWindow(noted);
    if (!doc)
        return nullptr;
    if (!foreground && area) {
        // The song's windows go behind every other, keeping their own order.
        const std::vector<CChildFrame*> frames = CDocViewList::GetFrames(doc);
        QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        std::reverse(stack.begin(), stack.end());
        std::vector<QMdiSubWindow*> ours;
        for (QMdiSubWindow* sub : stack)
            if (std::find(frames.begin(), frames.end(), sub) != frames.end())
                ours.push_back(sub);
        for (auto it = ours.rbegin(); it != ours.rend(); ++it)
            (*it)->lower();
    }
    // Its automatic banks go out without the question.
    SetSysxAutoSendDecision(doc, kAutoSendYes);
    return doc;
}

void CPlayListView::ClosePlayListSong(const std::string& path)
{
    IPlayListAppHost* host = IPlayListAppHost::GetInstalled();
    CTunemillDoc* doc = host ? host->FindOpenSong(ResolveSongPath(path)) : nullptr;
    if (!doc || doc->IsModified())
        return;
    if (TransportRunning() && doc->GetSong() == HostTransport().GetPlaySong())
        return;
    // Nothing but the list queues a song, and it never leaves one queued: clearing the queue
    // cannot lose another's choice, and the engine never keeps a closed song.
    HostTransport().SetNextSong(nullptr);
    host->CloseSong(doc);
}

void CPlayListView::CloseSongAt(int index)
{
    if (const CPlayListDoc::CSong* song = m_doc->GetSong(index))
        ClosePlayListSong(song->path);
}

void CPlayListView::PreloadNext()
{
    HostTransport().SetNextSong(nullptr);
    if (const CPlayListDoc::CSong* song = m_doc->GetSong(m_doc->GetNext()))
        if (CTunemillDoc* doc = OpenPlayListSong(song->path, false))
            if (doc->GetSong())
                doc->GetSong()->SetNow(0);
    m_doc->UpdateAllViews();
}

// ---- Notifications

int CPlayListView::OnTransport(int code)
{
    if (!m_doc->IsEnabled()) {
        HostTransport().SetNextSong(nullptr);
        return 0;
    }
    switch (code) {
    case IPlayListLink::kAboutToStart:
        if (!g_startedByList) {
            const int row = GetSelectedRow() < 0 ? m_doc->GetCount() : GetSelectedRow();
            m_doc->SetCurrent(row);
            m_doc->SetNext(row);
            if (const CPlayListDoc::CSong* song = m_doc->GetSong(row))
                if (CTunemillDoc* doc = OpenPlayListSong(song->path, true)) {
                    doc->Transport().SetPlaySong(doc->GetSong());
                    m_doc->AdvanceNext();
                }
        }
        g_startedByList = false;
        return 1;
    case IPlayListLink::kStarted: {
        QPointer<CPlayListView> self(this);
        g_loading = true;
        PreloadNext();
        g_loading = false;
        if (self && g_endPending) {
            g_endPending = false;
            return OnSongEnded();
        }
        return 1;
    }
    case IPlayListLink::kSwitchedSong:
        return 1;
    case IPlayListLink::kSongEnded:
        if (g_loading) {
            g_endPending = true;
            return 1;
        }
        return OnSongEnded();
    case IPlayListLink::kUserStopped:
        return StopList();
    default:
        return 0;
    }
}

int CPlayListView::OnSongEnded()
{
    if (m_doc->GetNext() >= m_doc->GetCount())
        return StopList();
    // The delay counts from the last song's last event, not from this late notice of it.
    const int64_t ended = HostTransport().GetSongEndTime();
    const int64_t endedAt = ended > 0 ? ended : GetPreciseCount();
    const int noted = m_doc->GetCurrent();
    const CPlayListDoc::CSong* notedSong = m_doc->GetSong(noted);
    const std::string notedPath = notedSong ? notedSong->path : std::string();
    // A copy: the list may change while the delay's box is up.
    const CPlayListDoc::CSong next = *m_doc->GetSong(m_doc->GetNext());
    if (!OpenPlayListSong(next.path, true))
        return StopList();
    QPointer<CPlayListView> self(this);
    const bool go = ObserveDelay(next, endedAt);
    if (!self)
        return 1;
    if (!go)
        return StopList();
    g_startedByList = true;
    HostTransport().PlayOrStop();
    g_startedByList = false;
    if (!self)
        return 1;
    m_doc->SetCurrent(m_doc->GetNext());
    m_doc->AdvanceNext();
    SelectRow(m_doc->GetCurrent());
    PreloadNext();
    // Removing songs leaves the indices alone: the noted song is closed only while its index
    // still lies in the list.
    if (noted != m_doc->GetCurrent() && !notedPath.empty())
        ClosePlayListSong(notedPath);
    return 1;
}

int CPlayListView::StopList()
{
    if (m_doc->GetNext() < m_doc->GetCount())
        CloseSongAt(m_doc->GetNext());
    m_list->setUpdatesEnabled(false);
    SelectRow(m_doc->GetCurrent());
    m_doc->SetNext(m_doc->GetCount());
    m_list->setUpdatesEnabled(true);
    m_list->viewport()->update();
    return 1;
}

bool CPlayListView::ObserveDelay(const CPlayListDoc::CSong& song, int64_t endedAt)
{
    switch (song.mode) {
    case CPlayListDoc::CSong::kWaitForKey:
        return MsgBoxOkCancelText(LoadUiString(kStrStartNextSong)) == IDOK;
    case CPlayListDoc::CSong::kWaitSeconds:
        return WaitSeconds(song.seconds, endedAt);
    default:
        return true;
    }
}

// The waiting box's bar moves on a timer while the event loop waits; Cancel ends the wait as soon
// as it is pressed. (Calling the box again and again until the deadline kept a core busy.)
bool CPlayListView::WaitSeconds(int seconds, int64_t endedAt)
{
    const int64_t total = int64_t(std::max(seconds, 0)) * 1000;
    const auto elapsedMs = [endedAt] { return std::max<int64_t>(GetPreciseCount() - endedAt, 0) / 1000000; };
    if (elapsedMs() >= total)
        return true;
    const QString caption = QString::asprintf(LoadUiString(kStrWaitSeconds).toUtf8().constData(), seconds);
    QWidget* main = MainWindow();
    bool cancelled = UpdatePercentDoneDlg(main, elapsedMs(), total, caption, true) == 0;
    if (!cancelled) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(kWaitTickMs);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const int64_t elapsed = elapsedMs();
            if (elapsed >= total)
                loop.quit();
            else if (UpdatePercentDoneDlg(main, elapsed, total, caption, true) == 0) {
                cancelled = true;
                loop.quit();
            }
        });
        // The deadline itself, to the millisecond, rather than the next tick behind it.
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (CPercentDoneDlg* box = GetPercentDoneDlg())
            QObject::connect(box, &QDialog::finished, &loop, [&] {
                cancelled = true;
                loop.quit();
            });
        const int64_t left = total - elapsedMs();
        if (left > 0) {
            tick.start();
            deadline.start(static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
            loop.exec();
        }
    }
    UpdatePercentDoneDlg(main, 0, 0, caption, true);
    return !cancelled;
}

// ---- Commands that change the list while it plays

void CPlayListView::ToggleEnable()
{
    m_doc->SetEnabled(!m_doc->IsEnabled());
    if (TransportRunning()) {
        if (!m_doc->IsEnabled()) {
            HostTransport().SetNextSong(nullptr);
            if (m_doc->GetNext() < m_doc->GetCount()) {
                CloseSongAt(m_doc->GetNext());
                m_doc->SetNext(m_doc->GetCount());
            }
        } else {
            m_doc->SetNext(m_doc->GetCurrent());
            m_doc->AdvanceNext();
            PreloadNext();
        }
    }
    m_doc->UpdateAllViews();
}

void CPlayListView::ToggleRepeat()
{
    m_doc->SetRepeat(!m_doc->IsRepeat());
    if (TransportRunning()) {
        if (!m_doc->IsRepeat() && m_doc->GetNext() == 0) {
            HostTransport().SetNextSong(nullptr);
            CloseSongAt(0);
            m_doc->SetNext(m_doc->GetCount());
        } else if (m_doc->IsRepeat() && m_doc->GetNext() == m_doc->GetCount()) {
            m_doc->SetNext(0);
            PreloadNext();
        }
    }
    m_doc->UpdateAllViews();
}

void CPlayListView::NextSong()
{
    if (TransportRunning() && m_doc->IsEnabled())
        HostTransport().StopForNextSong();
}
