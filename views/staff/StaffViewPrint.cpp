// The staff view's printing: Print, Print Preview and the rastral size's Configure, over a print
// job of its own (CStaffPrintJob), so the notation on the screen stays as it is meanwhile.
#include "views/staff/StaffView.h"

#include "document/TunemillDoc.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "song/Seq.h"
#include "views/base/CmdUI.h"
#include "views/staff/PrintConfigDlg.h"
#include "views/staff/StaffPrintJob.h"
#include "views/staff/StaffViewFrame.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

// Builds the print job that OnPrint draws from and OnEndPrinting destroys. The result is false
// without a song, without a printer, or when the job's Begin fails.
bool CStaffView::OnBeginPrinting(SPrintInfo& info)
{
    CSeq* song = m_layout->GetSong();
    if (!song || !info.printer)
        return false;
    // The job gets the track numbers behind the view's own entries, in entry order.
    std::vector<int> tracks;
    for (int i = 0; i < m_layout->GetTrackEntryCount(); ++i)
        tracks.push_back(m_layout->GetTrackEntry(i).track);
    m_printJob = std::make_unique<CStaffPrintJob>(song, m_settings, tracks);
    m_printJob->warn = printWarningHook;
    CStaffPrintJob::Titles titles;
    if (CTunemillDoc* doc = GetDocument())
        titles.title = QString::fromStdString(doc->GetSongTitle());
    titles.subtitle = QString::fromUtf8(song->GetText(CSeq::Subtitle));
    titles.author = QString::fromUtf8(song->GetText(CSeq::Author));
    titles.copyright = QString::fromUtf8(song->GetText(CSeq::Copyright));
    titles.programName = QStringLiteral("Tunemill Hearthdesk Demo\u2122");
    titles.caption = m_frame ? m_frame->windowTitle() : QString();
    titles.instructions = QString::fromUtf8(song->GetText(CSeq::Instructions));
    // The page count is read only after Begin has succeeded. On failure the job is dropped, so a
    // later OnPrint finds none and draws nothing.
    if (!m_printJob->Begin(info.printer, info.dpiY, info.pageRect, m_settings->rastralIndex, titles)) {
        m_printJob.reset();
        return false;
    }
    info.maxPage = m_printJob->GetPageCount();
    return true;
}

void CStaffView::OnPrint(SPrintInfo& info)
{
    if (m_printJob && info.painter)
        m_printJob->PrintPage(*info.painter, info.currentPage);
}

void CStaffView::OnEndPrinting(SPrintInfo&)
{
    m_printJob.reset();
}

QString CStaffView::GetPrintTitle()
{
    CTunemillDoc* doc = GetDocument();
    return doc ? QString::fromStdString(doc->GetSongTitle()) : QString();
}

bool CStaffView::ConfigurePrint(QWidget* parent)
{
    // OnBeginPrinting reads rastralIndex from these same settings, so a size stored here counts
    // from the next job begun, not for one already running.
    return RunPrintConfigDialog(*m_settings, parent ? parent : this);
}

// The caller owns the dialog. Its configure callback holds this view's pointer, so the dialog must
// not outlive the view.
std::unique_ptr<QPrintPreviewDialog> CStaffView::MakePrintPreview()
{
    const SCommandInfo* info = FindCommandInfo(ID_STAFF_PRINT_CONFIGURE);
    return std::unique_ptr<QPrintPreviewDialog>(
        CreatePrintPreview(*this, window(), info ? QString::fromUtf8(info->menuText) : QString(),
                           [this](QWidget* parent) { return ConfigurePrint(parent); }));
}

// With a ui the call only updates the command's state; without one it runs the command. False lets
// OnCmdMsg go on to the layout and palette commands.
bool CStaffView::OnPrintCommand(int id, CCmdUI* ui)
{
    switch (id) {
    case ID_FILE_PRINT:
    case ID_STAFF_PRINT_CONFIGURE:
        if (ui)
            ui->Enable(true);
        else if (id == ID_FILE_PRINT)
            RunPrintDialog(*this, window());
        else
            ConfigurePrint(this);
        return true;
    // Playing is tested again when the command runs, since it may arrive without a state update
    // before it. The id counts as handled even then.
    case ID_FILE_PRINT_PREVIEW:
        // PDF output is always there, so a printer is always present.
        if (ui)
            ui->Enable(!IsPlaying());
        else if (!IsPlaying())
            MakePrintPreview()->exec();
        return true;
    default:
        return false;
    }
}
