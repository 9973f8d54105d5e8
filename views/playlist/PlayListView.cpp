/*
 * Shows the play list document as rows of a list box and turns commands, drops and drags into
 * changes to it. The document holds the songs and the current and next indices; the box has a row
 * for each song and one more at the end, where songs can be appended. A change to the songs goes
 * to the document first, then the rows are refilled and a row is selected again. Transport
 * notifications reach the view through a file-wide pointer set while it lives. The document is not
 * owned and must outlive the view.
 */
#include "views/playlist/PlayListView.h"

#include "resources/CommandIds.h"
#include "views/playlist/PlayListBox.h"
#include "views/playlist/PlayListDelayDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/MessageBox.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "ui/UiStrings.h"
#include "views/base/CmdUI.h"
#include "views/base/PlayListLink.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QResizeEvent>

namespace {

enum {
    kCmdEnable = ID_PLAYLIST_ENABLE, kCmdAddSong = ID_PLAYLIST_ADD_SONG, kCmdRemoveSong = ID_PLAYLIST_REMOVE_SONG, kCmdDelay = ID_PLAYLIST_DELAY,
    kCmdNextSong = ID_PLAYLIST_NEXT_SONG, kCmdFullPath = ID_PLAYLIST_FULL_PATH, kCmdRepeat = ID_PLAYLIST_REPEAT, kCmdPlay = ID_TRANSPORT_PLAY,
};
enum { kStrFilter = 16765, kStrAddSongTitle = 16766, kStrDefaultExt = 16767, kStrOutOfMemory = 17146 };
constexpr const char* kSettingsKey = "Play List view";

// Set by the constructor and cleared by the destructor; while it is null, notifications are
// answered with 0.
CPlayListView* g_openView = nullptr;
CPlayListView::AddSongHook g_addSongHook;
CPlayListView::DelayHook g_delayHook;

bool TransportRunning()
{
    return HostTransport().IsRunning();
}

void OutOfMemory()
{
    if (IViewHost* host = IViewHost::GetInstalled())
        host->WarningMessageText(LoadUiString(kStrOutOfMemory).toStdString());
    else
        WarningMessageText(LoadUiString(kStrOutOfMemory));
}

// The '^'-separated pairs of description and patterns as the toolkit's name filters.
QString FileDialogFilter()
{
    char buffer[512] = {};
    QStringList filters;
    // A filter string that cannot be loaded gives an empty filter.
    if (!LoadFilterString(GetResourceModule(), kStrFilter, buffer, sizeof buffer))
        return filters.join(QStringLiteral(";;"));
    // The buffer holds strings that each end in a zero byte, description and patterns by turns,
    // and an empty string ends them. "Songs" followed by "*.MID;*.SQP" becomes "Songs (*.MID
    // *.SQP)".
    for (const char* p = buffer; *p;) {
        const QString description = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        // A last description without patterns is dropped.
        if (!*p)
            break;
        QString patterns = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        filters << description + QStringLiteral(" (") + patterns.replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

bool IsDroppableSong(const std::string& path)
{
    // Only the part after the last dot counts, in any case: "a.b.mid" passes, "mid" without a dot
    // does not.
    const QString ext = QFileInfo(QString::fromStdString(path)).suffix().toUpper();
    return ext == QLatin1String("SQP") || ext == QLatin1String("MID") || ext == QLatin1String("MFF") ||
           ext == QLatin1String("BUN");
}

} // namespace

CPlayListView::CPlayListView(CPlayListDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("PlayListView"));
    m_list = new CPlayListBox(this);
    m_showFullPath = CRegKey(kSettingsKey).GetDword("ShowFullPath", 1) != 0;
    setFocusProxy(m_list);
    m_doc->AddObserver(this);
    g_openView = this;
    // Songs the list opens must not close one another.
    if (IPlayListAppHost* host = IPlayListAppHost::GetInstalled())
        host->SuspendSingleDocMode(true);
}

CPlayListView::~CPlayListView()
{
    m_doc->RemoveObserver(this);
    CRegKey(kSettingsKey, CRegKey::modeCreate).SetDword("ShowFullPath", m_showFullPath ? 1 : 0);
    if (IPlayListAppHost* host = IPlayListAppHost::GetInstalled())
        host->SuspendSingleDocMode(false);
    // A view made later may have taken the pointer over; it is then left alone.
    if (g_openView == this)
        g_openView = nullptr;
}

CPlayListView* CPlayListView::GetOpenView()
{
    return g_openView;
}

int CPlayListView::NotifyTransport(int code)
{
    return g_openView ? g_openView->OnTransport(code) : 0;
}

void CPlayListView::SetAddSongHook(AddSongHook hook)
{
    g_addSongHook = std::move(hook);
}

void CPlayListView::SetDelayHook(DelayHook hook)
{
    g_delayHook = std::move(hook);
}

void CPlayListView::OnInitialUpdate()
{
    FillList();
    SelectRow(0);
}

void CPlayListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_list->setGeometry(rect());
}

void CPlayListView::focusInEvent(QFocusEvent*)
{
    m_list->setFocus();
}

// ---- Rows

void CPlayListView::FillList()
{
    // Clearing the box loses the selection, so the row is noted first.
    const int noted = GetSelectedRow();
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    // The loop runs up to and including the song count, which makes the extra end row. Three songs
    // give rows 0 to 3.
    for (int i = 0; i <= m_doc->GetCount(); ++i)
        m_list->addItem(QString());
    m_list->setUpdatesEnabled(true);
    const int endRow = m_doc->GetCount();
    // After the list has shrunk the old row may be past the end: row 5 with three songs left
    // becomes row 3, the end row.
    if (noted >= 0)
        m_list->setCurrentRow(std::min(noted, endRow));
    m_list->viewport()->update();
}

void CPlayListView::SelectRow(int row)
{
    // Rows outside the box are ignored, so callers may pass an index that no longer exists.
    if (row == GetSelectedRow() || row < 0 || row >= m_list->count())
        return;
    m_list->setCurrentRow(row);
}

int CPlayListView::GetSelectedRow() const
{
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : m_list->row(items.front());
}

int CPlayListView::GetSelectedSongRow() const
{
    const int row = GetSelectedRow();
    // The end row can be selected but is no song, so it counts as -1 here.
    return row >= 0 && row < m_doc->GetCount() ? row : -1;
}

// ---- What the user does

void CPlayListView::OpenSelected()
{
    const int row = GetSelectedSongRow();
    if (row < 0) {
        MessageBeep();
        return;
    }
    if (!TransportRunning()) {
        OpenPlayListSong(m_doc->GetSong(row)->path, true);
    } else if (m_doc->IsEnabled()) {
        // The chosen song follows the one that plays.
        if (m_doc->GetNext() < m_doc->GetCount())
            CloseSongAt(m_doc->GetNext());
        // The song that was to come next is closed before the index moves, as its row is found
        // through that index. PreloadNext reads the new index, so it has to come after.
        m_doc->SetNext(row);
        PreloadNext();
    }
    m_list->viewport()->update();
}

bool CPlayListView::AddSong(const CPlayListDoc::CSong& song, bool refresh)
{
    const int selected = GetSelectedRow();
    // The song goes in at the selected row, or at the front when nothing is selected.
    const int a = selected < 0 ? 0 : selected;
    if (!m_doc->AddSong(a, song))
        return false;
    if (refresh) {
        // The row selected before has moved down by one and is selected again, so songs added one
        // after another keep their order: with row 2 selected, two songs land in rows 2 and 3.
        FillList();
        SelectRow(a + 1);
    }
    return true;
}

void CPlayListView::AddSongDialog()
{
    IPlayListAppHost* host = IPlayListAppHost::GetInstalled();
    CUserPath* songs = host ? host->GetSongsFolder() : nullptr;
    std::string path;
    if (g_addSongHook) {
        path = g_addSongHook();
    } else {
        QFileDialog dialog(this, LoadUiString(kStrAddSongTitle),
                           songs ? QString::fromStdString(songs->GetPath()) : QString(), FileDialogFilter());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(LoadUiString(kStrDefaultExt));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    }
    if (path.empty())
        return;
    if (!AddSong(CPlayListDoc::CSong{path}, true)) {
        OutOfMemory();
        return;
    }
    // The folder is remembered only once the song is in the list.
    if (songs)
        songs->SetPath(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
}

void CPlayListView::RemoveSelected()
{
    const int row = GetSelectedSongRow();
    if (row < 0) {
        MessageBeep();
        return;
    }
    m_doc->RemoveSong(row);
    m_doc->SetModifiedFlag();
    FillList();
    // The same index now holds the song that followed, or the end row when the last song was
    // removed.
    SelectRow(row);
}

void CPlayListView::EditDelay()
{
    // Without a selected song the index is -1, and the code counts on GetSong answering null for
    // it.
    CPlayListDoc::CSong* song = m_doc->GetSong(GetSelectedSongRow());
    if (!song)
        return;
    // The edits go to a copy, so Cancel leaves the song as it was. Afterwards just the delay's two
    // values are taken over, never the path.
    CPlayListDoc::CSong edited = *song;
    bool ok = false;
    if (g_delayHook) {
        ok = g_delayHook(edited);
    } else {
        CPlayListDelayDlg dlg(this);
        dlg.m_mode.SetValue(edited.mode);
        dlg.m_seconds.m_value = edited.seconds;
        ok = dlg.DoModal() == IDOK;
        edited.mode = dlg.m_mode.GetValue();
        edited.seconds = dlg.m_seconds.m_value;
    }
    if (!ok)
        return;
    song->mode = edited.mode;
    song->seconds = edited.seconds;
    m_doc->SetModifiedFlag();
    m_list->viewport()->update();
}

void CPlayListView::Play()
{
    if (TransportRunning() || !m_doc->IsEnabled() || m_doc->GetCount() == 0)
        return;
    // A start from the end row or without a selection begins at the first song. The selection
    // itself must move, since the notification before the start reads the selected row again.
    if (GetSelectedRow() == m_doc->GetCount() || GetSelectedRow() < 0)
        SelectRow(0);
    const int row = GetSelectedRow();
    m_doc->SetCurrent(row);
    m_doc->SetNext(row);
    if (!OpenPlayListSong(m_doc->GetSong(row)->path, true))
        return;
    // Next was set to the chosen row above; it now moves on to the song that follows it.
    m_doc->AdvanceNext();
    // The main window's Play, once the song's window is the active one, starts it (through the
    // notification before a start, which plays the list's song).
    QMetaObject::invokeMethod(
        this, [] {
            // The call is queued with the view as its context, so it is dropped if the view is
            // destroyed first.
            if (IViewHost* host = IViewHost::GetInstalled())
                host->RunCommand(kCmdPlay);
        },
        Qt::QueuedConnection);
}

void CPlayListView::DropFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (!IsDroppableSong(path))
            continue;
        // Each added song leaves the row below it selected, so dropped files keep their order.
        // When one fails, those before it stay in the list.
        if (!AddSong(CPlayListDoc::CSong{path}, true)) {
            OutOfMemory();
            return;
        }
    }
}

void CPlayListView::FinishDrag(EDragMode mode, int source, int target)
{
    if (mode == kDragMove) {
        // Dropping a song before itself or right after itself would not change the order.
        if (target == source || target == source + 1)
            return;
        // AddSong inserts at the selected row, so the drop target must already be selected when
        // this is called. A move is an insertion followed by removing the original.
        if (!AddSong(*m_doc->GetSong(source), true))
            return;
        // Inserting above the original pushes it down by one. Moving row 4 to 1 puts the copy in
        // row 1 and the original in row 5, which is the one to remove.
        if (target < source)
            ++source;
        SelectRow(source);
        RemoveSelected();
        // Removing an original above the copy pulls the copy up. Moving row 1 to 4 puts the copy
        // in row 4, and it ends in row 3.
        SelectRow(source < target ? target - 1 : target);
    } else if (mode == kDragCopy) {
        // Unlike a move, a copy dropped right after its source does add a song.
        if (target == source)
            return;
        if (AddSong(*m_doc->GetSong(source), true))
            SelectRow(target);
    }
}

// ---- Commands

bool CPlayListView::OnCmdMsg(int id, CCmdUI* ui)
{
    // With a ui object a command only reports its state; with null it is carried out. Both ways
    // return true for the ids known here, and false passes the others on.
    const bool songRow = GetSelectedSongRow() >= 0;
    switch (id) {
    case kCmdEnable:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_doc->IsEnabled() ? 1 : 0);
        } else {
            ToggleEnable();
        }
        return true;
    case kCmdRepeat:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_doc->IsRepeat() ? 1 : 0);
        } else {
            ToggleRepeat();
        }
        return true;
    case kCmdNextSong:
        // The button follows the next index alone; NextSong itself also checks that the transport
        // runs and the list is enabled.
        if (ui)
            ui->Enable(m_doc->GetNext() < m_doc->GetCount());
        else
            NextSong();
        return true;
    case kCmdAddSong:
        if (ui)
            ui->Enable(true);
        else
            AddSongDialog();
        return true;
    case kCmdRemoveSong:
        if (ui)
            ui->Enable(songRow);
        else
            RemoveSelected();
        return true;
    case kCmdDelay:
        if (ui)
            ui->Enable(songRow);
        else
            EditDelay();
        return true;
    case kCmdFullPath:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_showFullPath ? 1 : 0);
        } else {
            m_showFullPath = !m_showFullPath;
            m_list->viewport()->update();
        }
        return true;
    case kCmdPlay:
        if (ui) {
            // These are the same conditions that Play tests before it starts, so the two must
            // change together.
            ui->Enable(!TransportRunning() && m_doc->IsEnabled() && m_doc->GetCount() > 0);
            ui->SetCheck(TransportRunning() ? 1 : 0);
        } else {
            Play();
        }
        return true;
    default:
        return false;
    }
}
