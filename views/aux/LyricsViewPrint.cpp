// Printing the lyrics: the text with its syllables joined into words, under the header "%s, Page
// %d", broken at spaces to the page width and at line breaks. The pages are laid out once per
// job, so that every page costs the same.
#include "views/aux/LyricsView.h"

#include "document/TunemillDoc.h"
#include "views/base/ViewTransport.h"
#include "views/aux/LyricsViewEdit.h"
#include "views/aux/PrintPages.h"
#include "views/base/CmdUI.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>


namespace {

constexpr int kPageHeader = 16755;

// The lines of a paragraph that fit the width, broken at spaces; a word wider than the page
// gets a line of its own.
void BreakParagraph(const QString& paragraph, const QFontMetrics& metrics, int width, std::vector<QString>& lines)
{
    QString line;
    int i = 0;
    const int n = int(paragraph.size());
    while (i < n) {
        int next = i;
        while (next < n && paragraph[next] == QLatin1Char(' '))
            ++next;
        int end = next;
        while (end < n && paragraph[end] != QLatin1Char(' '))
            ++end;
        const QString candidate = line + paragraph.mid(i, end - i);
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) >= width) {
            lines.push_back(line);
            line = paragraph.mid(next, end - next);
        } else {
            line = candidate;
        }
        i = end;
    }
    lines.push_back(line);
}

} // namespace

QString CLyricsView::GetPrintTitle()
{
    CTunemillDoc* doc = GetDocument();
    return doc ? QString::fromStdString(doc->GetSongTitle()) : QString();
}

bool CLyricsView::CanPrint() const
{
    return !ViewTransport(GetDocument()).IsRunning() && !GetEdit()->document()->isEmpty();
}

bool CLyricsView::OnCmdMsg(int id, CCmdUI* ui)
{
    if (id != ID_FILE_PRINT && id != ID_FILE_PRINT_PREVIEW)
        return false;
    if (ui) {
        ui->Enable(CanPrint());
        return true;
    }
    if (!CanPrint())
        return true;
    RunPrintOrPreview(*this, window(), id == ID_FILE_PRINT_PREVIEW);
    return true;
}

void CLyricsView::OnPreparePrinting(SPrintInfo& info)
{
    m_lastPage = -1;
    info.maxPage = 0xFFFF;
}

bool CLyricsView::OnBeginPrinting(SPrintInfo& info)
{
    const SLyricsFontRecord& record = GetFontRecord(GetFontButton());
    m_printFont = QFont(QString::fromStdString(record.face));
    m_printFont.setPixelSize(std::max(1, record.size * std::max(1, info.dpiY) / 72));
    m_printFont.setWeight(QFont::Normal);
    m_printFont.setItalic(record.italic);
    const QFontMetrics metrics(m_printFont, info.printer);
    m_printLineHeight = metrics.height();
    m_printPages.clear();
    if (m_printLineHeight <= 0)
        return false;

    const int margin = info.dpiY / 2;
    const int width = info.pageRect.width() - 2 * margin;
    const int top = margin + m_printLineHeight * 3 / 2;
    const int bottom = info.pageRect.height() - margin;
    const QByteArray utf8 = GetEdit()->toPlainText().toUtf8();
    const std::string joined = JoinLyricSyllables(std::string_view(utf8.data(), size_t(utf8.size())));
    std::vector<QString> lines;
    for (const QString& paragraph : QString::fromUtf8(joined.data(), qsizetype(joined.size())).split(QLatin1Char('\n')))
        BreakParagraph(paragraph, metrics, width, lines);
    m_printPages = SplitIntoPages(lines, top, top, bottom, m_printLineHeight);
    m_lastPage = int(m_printPages.size());
    info.maxPage = m_lastPage;
    return true;
}

void CLyricsView::OnPrint(SPrintInfo& info)
{
    if (info.currentPage < 1 || info.currentPage > int(m_printPages.size()))
        return;
    QPainter& p = *info.painter;
    p.setFont(m_printFont);
    p.setPen(Qt::black);
    const int margin = info.dpiY / 2, h = m_printLineHeight;
    const int y = DrawPageHeader(p, info.pageRect.width(), margin, h,
                                 PageHeaderText(kPageHeader, GetPrintTitle(), info.currentPage));
    DrawPageLines(p, m_printPages[size_t(info.currentPage - 1)], margin, y, info.pageRect.width() - 2 * margin, h);
}

void CLyricsView::OnEndPrinting(SPrintInfo&)
{
    // The pages stay until the next job: the preview asks for them again.
}
