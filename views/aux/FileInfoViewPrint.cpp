// Printing the file information: the header "Comments :: %s :: Page %d", on the first page the six
// labelled texts and a rule, then the comments broken into words to the page width, an empty line
// after every line break. The pages are laid out once per job.
#include "views/aux/FileInfoView.h"

#include "document/TunemillDoc.h"
#include "ui/ScreenColors.h"
#include "ui/UiStrings.h"
#include "views/aux/PrintPages.h"
#include "views/base/CmdUI.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>


namespace {

constexpr int kInfoPageHeader = 16670;
constexpr int kPrintFace = 16674;
constexpr int kFirstPrintLabel = 16676;
constexpr int kInfoInstructionsWidth = 16720;

} // namespace

QString CFileInfoView::GetPrintTitle()
{
    CTunemillDoc* doc = GetDocument();
    return doc ? QString::fromStdString(doc->GetSongTitle()) : QString();
}

bool CFileInfoView::OnCmdMsg(int id, CCmdUI* ui)
{
    if (id != ID_FILE_PRINT && id != ID_FILE_PRINT_PREVIEW)
        return false;
    if (ui) {
        ui->Enable(true);
        return true;
    }
    RunPrintOrPreview(*this, window(), id == ID_FILE_PRINT_PREVIEW);
    return true;
}

void CFileInfoView::OnPreparePrinting(SPrintInfo& info)
{
    m_lastPage = 0;
    info.maxPage = 0x7FFF;
}

bool CFileInfoView::OnBeginPrinting(SPrintInfo& info)
{
    // "Times New Roman" comes as its metric twin (Liberation Serif) from the font system.
    m_printFont = QFont(LoadUiString(kPrintFace));
    m_printFont.setStyleHint(QFont::Serif);
    m_printFont.setPixelSize(std::max(1, 12 * std::max(1, info.dpiY) / 72));
    m_printFont.setWeight(QFont::Normal);
    const QFontMetrics metrics(m_printFont, info.printer);
    m_printLineHeight = metrics.height();
    m_printPages.clear();
    if (m_printLineHeight <= 0)
        return false;
    const int h = m_printLineHeight;
    const int m = info.dpiX / 2, t = info.dpiY / 2;
    const int width = info.pageRect.width() - 2 * m;
    const int bottom = info.pageRect.height() - t;
    m_valueX = m + metrics.horizontalAdvance(LoadUiString(kInfoInstructionsWidth));
    const int textTop = t + h * 3 / 2;
    // The first page's comments start below the six rows, the rule and half a line.
    const int firstTop = textTop + 6 * (h * 3 / 2) + 1 + h / 2;

    // The comments as lines: words while the line stays narrower than the page, and an empty line
    // after every line break.
    std::vector<QString> lines;
    const QStringList paragraphs = GetFieldText(6).split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        QString line;
        for (const QString& word : paragraphs[p].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) >= width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
        if (p + 1 < paragraphs.size())
            lines.emplace_back();
    }
    m_printPages = SplitIntoPages(lines, firstTop, textTop, bottom, h);
    m_lastPage = int(m_printPages.size());
    info.maxPage = m_lastPage;
    return true;
}

void CFileInfoView::OnPrint(SPrintInfo& info)
{
    if (info.currentPage < 1 || info.currentPage > int(m_printPages.size()))
        return;
    QPainter& p = *info.painter;
    p.setFont(m_printFont);
    p.setPen(Qt::black);
    const int h = m_printLineHeight, m = info.dpiX / 2, t = info.dpiY / 2;
    const int pageWidth = info.pageRect.width();
    int y = DrawPageHeader(p, pageWidth, t, h, PageHeaderText(kInfoPageHeader, GetPrintTitle(), info.currentPage));
    if (info.currentPage == 1) {
        for (int k = 0; k < 6; ++k) {
            p.drawText(QRect(m, y, m_valueX - m, h), Qt::AlignLeft | Qt::AlignTop, LoadUiString(kFirstPrintLabel + k));
            p.drawText(QRect(m_valueX, y, pageWidth - m - m_valueX, h), Qt::AlignLeft | Qt::AlignTop, GetFieldText(k));
            y += h * 3 / 2;
        }
        p.fillRect(QRect(m, y, pageWidth - 2 * m, 1), Qt::black);
        y += 1 + h / 2;
    }
    DrawPageLines(p, m_printPages[size_t(info.currentPage - 1)], m, y, pageWidth - 2 * m, h);
}
