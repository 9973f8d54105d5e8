/*
 * Runs the dialog that finds, previews and deletes unused audio files. RunCleanAudioDisk gathers
 * the roots and the audio folder, and OnCommand sends button presses to handlers that share the
 * list widget, whose row texts are the file paths themselves. A find has to fill the list before
 * anything can be played or deleted. During a preview m_playing is set and a timer watches for its
 * end; StopPlaying brings the buttons back to their idle state.
 */
#include "app/CleanAudioDiskDlg.h"

#include "app/GenFileDialog.h"
#include "app/TunemillApp.h"
#include "audio/AudStore.h"
#include "document/PlayTransport.h"
#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "editing/UndoHistory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "song/AudioFileRefs.h"
#include "ui/MsgBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCleanProceed = 102, kDeleteAll = 103, kCannotRead = 16872, kFilesFound = 16893, kCleanCannotPlay = 16601,
              kCleanPlayText = 16799, kCleanStopText = 16841, kHelpId = ID_CLEAN_AUDIO_DISK;

} // namespace

CCleanAudioDiskDlg::CCleanAudioDiskDlg(std::vector<std::string> roots, int first, std::string folder,
                                       IPlayTransport& transport, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_roots(std::move(roots)), m_first(first), m_folder(std::move(folder)),
      m_transport(transport)
{
    setWindowTitle(QStringLiteral("Clean Audio Disk"));
    QLabel* intro = AddStatic(-1,
                              QStringLiteral("Press 'Find' to create a list of audio files that are no longer used by any "
                                             "Tunemill files (*.SQP).  You may safely delete these files by pressing "
                                             "'Delete'."),
                              CRect(10, 8, 330, 56));
    intro->setWordWrap(true);
    m_files = new QListWidget(this);
    SetDlgCtrlID(m_files, IDC_FILES);
    // Rows are sorted by path, so a row number is a place in that order and not in the scan
    // result.
    m_files->setSortingEnabled(true);
    m_files->setGeometry(10, 62, 320, 150);
    AddStatic(IDC_STATUS, QString(), CRect(10, 216, 330, 234));
    AddStatic(-1, QStringLiteral("Warning:"), CRect(10, 240, 70, 258));
    QLabel* warning = AddStatic(-1,
                                QStringLiteral("Do not delete these files outside Tunemill.  The only safe way to delete "
                                               "them is here in this dialog box."),
                                CRect(72, 240, 330, 288));
    warning->setWordWrap(true);
    AddButton(IDOK, QStringLiteral("&Close"), CRect(342, 8, 432, 32), true);
    AddButton(IDC_FIND, QStringLiteral("&Find"), CRect(342, 62, 432, 86));
    AddButton(IDC_PLAY, LoadResText(kCleanPlayText), CRect(342, 92, 432, 116));
    AddButton(IDC_DELETE, QStringLiteral("&Delete"), CRect(342, 122, 432, 146));
    AddButton(IDC_DELETE_ALL, QStringLiteral("Delete &All"), CRect(342, 152, 432, 176));
    AddButton(ID_HELP, QStringLiteral("&Help"), CRect(342, 188, 432, 212));
    SetClientSize(442, 296);
    m_watch = new QTimer(this);
    // The transport is asked every 100 ms, so the buttons return to idle about that long after the
    // sound ends.
    m_watch->setInterval(100);
    // The end of the file's playback.
    connect(m_watch, &QTimer::timeout, this, [this] {
        if (m_playing && !m_transport.IsWavePreviewPlaying())
            StopPlaying();
    });
}

CCleanAudioDiskDlg::~CCleanAudioDiskDlg()
{
    // Only the sound needs stopping here; the buttons go with the dialog.
    if (m_playing)
        m_transport.StopWavePreview();
}

bool CCleanAudioDiskDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    EnableListButtons(false);
    return true;
}

void CCleanAudioDiskDlg::OnDestroy()
{
    // Comes first, because StopPlaying still looks up the dialog's buttons.
    StopPlaying();
    CGenDialog::OnDestroy();
}

bool CCleanAudioDiskDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    switch (id) {
    case IDC_FIND:
        OnFind();
        return true;
    case IDC_PLAY:
        OnPlay();
        return true;
    case IDC_DELETE:
        OnDelete();
        return true;
    case IDC_DELETE_ALL:
        OnDeleteAll();
        return true;
    default:
        return CGenDialog::OnCommand(id, code, ctrl);
    }
}

void CCleanAudioDiskDlg::EnableListButtons(bool enable)
{
    for (int id : {IDC_PLAY, IDC_DELETE, IDC_DELETE_ALL})
        if (QWidget* button = GetDlgItem(this, id))
            button->setEnabled(enable);
}

void CCleanAudioDiskDlg::OnFind()
{
    // Declining closes the whole dialog with IDOK, so RunCleanAudioDisk returns true in this case
    // as well.
    if (MsgBoxOkCancel(kCleanProceed, MB_ICONWARNING) != IDOK) {
        EndDialog(IDOK);
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Undo copies may hold audio no project names: they go, and what the open songs use counts
    // as used even when it is not saved yet.
    std::vector<std::string> used;
    if (CTunemillApp* app = CTunemillApp::Get())
        for (CTunemillDoc* doc : app->GetDocuments()) {
            doc->GetUndoHistory().Clear();
            if (doc->GetSong())
                ListSongAudioFiles(*doc->GetSong(), used);
        }
    // Clipboard audio is not added to the used list, so the clipboard has to be emptied before the
    // scan; a later paste could otherwise refer to a file deleted here.
    CClipboardSong::Get().Clear();
    const SAudioDiskScan scan = FindUnusedAudioFiles(m_roots, m_first, m_folder, used);
    // Restored before the warnings below, so the user does not answer them under a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    for (const std::string& path : scan.unreadable)
        WarningMessageText(LoadResText(kCannotRead) + QString::fromStdString(path), kHelpId);
    m_files->clear();
    for (const std::string& path : scan.unused)
        m_files->addItem(QString::fromStdString(path));
    if (m_files->count() > 0)
        m_files->setCurrentRow(0);
    EnableListButtons(m_files->count() > 0);
    if (auto* status = qobject_cast<QLabel*>(GetDlgItem(this, IDC_STATUS)))
        status->setText(LoadResText(kFilesFound).replace(QStringLiteral("%d"), QString::number(m_files->count())));
}

void CCleanAudioDiskDlg::OnPlay()
{
    QListWidgetItem* item = m_files->currentItem();
    m_files->setFocus();
    // The same button stops a preview, and this check precedes the one for a selected item, so
    // playback can be stopped without a current row.
    if (m_playing) {
        StopPlaying();
        return;
    }
    if (!item)
        return;
    // Set before the transport is started: StopPlaying, which cleans up after a failed start,
    // returns early without it and would leave the buttons disabled.
    m_playing = true;
    if (auto* play = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_PLAY)))
        play->setText(LoadResText(kCleanStopText));
    // Find and both deletes are locked during a preview, so the list stays as it is and the
    // playing file cannot be deleted from here.
    for (int id : {IDC_FIND, IDC_DELETE, IDC_DELETE_ALL})
        GetDlgItem(this, id)->setEnabled(false);
    if (!m_transport.PlayWavePreview(item->text().toStdString())) {
        WarningMessageText(LoadResText(kCleanCannotPlay));
        StopPlaying();
        return;
    }
    m_watch->start();
}

void CCleanAudioDiskDlg::StopPlaying()
{
    m_watch->stop();
    if (!m_playing)
        return;
    m_transport.StopWavePreview();
    m_playing = false;
    if (auto* play = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_PLAY)))
        play->setText(LoadResText(kCleanPlayText));
    // Needs no look at the row count: a preview starts only from a listed item and no row can go
    // while it runs, so there is still something to delete.
    for (int id : {IDC_FIND, IDC_DELETE, IDC_DELETE_ALL})
        GetDlgItem(this, id)->setEnabled(true);
}

bool CCleanAudioDiskDlg::DeleteRow(int row)
{
    // currentRow is -1 when no row is current; that ends in the beep instead of a lookup.
    QListWidgetItem* item = row >= 0 ? m_files->item(row) : nullptr;
    if (!item || !DeleteUnusedAudioFile(m_folder, item->text().toStdString())) {
        MessageBeep();
        return false;
    }
    // takeItem hands the item over to the caller, so it must be deleted here. The row goes only
    // after its file was deleted, so a failure leaves it listed.
    delete m_files->takeItem(row);
    return true;
}

void CCleanAudioDiskDlg::OnDelete()
{
    const int row = m_files->currentRow();
    if (!DeleteRow(row))
        return;
    if (m_files->count() == 0) {
        EnableListButtons(false);
        return;
    }
    // Keeps the selection in place, where the next file has moved up. After deleting row 4 of five
    // rows, four are left and min(4, 3) selects row 3, the new last one.
    m_files->setCurrentRow(std::min(row, m_files->count() - 1));
}

void CCleanAudioDiskDlg::OnDeleteAll()
{
    if (MsgBoxOkCancel(kDeleteAll, MB_ICONWARNING) != IDOK)
        return;
    // Takes row 0 each time, as the remaining rows move up. The first failure ends the loop, so
    // one undeletable file gives one beep and not one for each row.
    for (int n = m_files->count(); n > 0; --n)
        if (!DeleteRow(0))
            break;
    EnableListButtons(false);
}

bool RunCleanAudioDisk(QWidget* parent)
{
    CTunemillApp* app = CTunemillApp::Get();
    // The roots are the home folder and the local disks; 0 starts with the home folder.
    const int first = app ? app->GetIniInt("DriveScanStart", 0, "CleanAudioDisk") : 0;
    // The engine's audio folder, as the settings name it.
    const std::string folder = CUserPath(0, "WavFileFolder").GetPath();
    // The audio store and the dialog get the same path, so both refer to one folder.
    CAudStore::SetFolder(folder);
    // The dialog keeps a reference to its transport, so without an application it still needs an
    // object, which None() supplies.
    CCleanAudioDiskDlg dialog(AudioScanRoots(), first, folder, app ? app->GetPlayTransport() : IPlayTransport::None(),
                              parent);
    return dialog.DoModal() == IDOK;
}
