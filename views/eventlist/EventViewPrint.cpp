// Printing the event list: a page title, the column titles with rules between the columns, and
// as many rows as fit on each page, in the fixed-pitch printer font. The rows are laid out once
// per job (the page count is known from the start), so every page costs the same.
#include "views/eventlist/EventView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "resources/CommandTable.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ScreenColors.h"
#include "views/base/ViewHost.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

QString CEventView::GetPrintTitle()
{
    CTunemillDoc* doc = GetDocument();
    return doc ? QString::fromStdString(doc->GetSongTitle()) : QString();
}

// The page count is not known yet: 0xFFFF serves as the upper page until OnBeginPrinting has
// measured the font and counted the rows.
void CEventView::OnPreparePrinting(SPrintInfo& info)
{
    m_lastPage = -1;
    info.maxPage = 0xFFFF;
}

// Needs m_printLineHeight, so the job font must be measured first. The first row's top has to stay
// equal to the one OnPrint draws from, or the last rows would run into the bottom margin. At 600
// dpi, with lines of 100 and a page 6600 high, the margin is 300, the first row starts at 575 and
// (6300 - 575) / 100 gives 57 rows.
int CEventView::PrintRowsPerPage(const SPrintInfo& info) const
{
    const int margin = info.dpiY / 2;
    const int h = m_printLineHeight;
    const int firstRowTop = margin + h * 3 / 2 + h + h / 4;
    const int bottom = info.pageRect.height() - margin;
    return std::max(1, (bottom - firstRowTop) / std::max(1, h));
}

bool CEventView::OnBeginPrinting(SPrintInfo& info)
{
    m_jobFont = m_printFont.Create(info.printer);
    const QFontMetrics metrics(m_jobFont, info.printer);
    m_printLineHeight = metrics.height();
    m_printCharWidth = std::max(1, metrics.averageCharWidth());
    m_continuePrinting = m_printLineHeight > 0;
    if (!m_continuePrinting)
        return false;
    m_printRowsPerPage = PrintRowsPerPage(info);
    const int rows = m_cursor.GetTotal();
    // Rounds up: 115 rows at 57 to a page give (115 + 56) / 57 = 3 pages. An empty list still gets
    // one page with its titles.
    const int pages = std::max(1, (rows + m_printRowsPerPage - 1) / m_printRowsPerPage);
    m_lastPage = pages;
    info.maxPage = pages;
    return true;
}

void CEventView::OnPrint(SPrintInfo& info)
{
    QPainter& p = *info.painter;
    p.setFont(m_jobFont);
    p.setPen(Qt::black);
    const int m = info.dpiY / 2;
    const int width = info.pageRect.width(), height = info.pageRect.height();
    const int u = m_printCharWidth, h = m_printLineHeight;
    const int page = info.currentPage;

    char title[512];
    const std::string song = GetPrintTitle().toStdString();
    std::snprintf(title, sizeof title, GetResString(GetResourceModule(), 16743), song.c_str(), page);
    p.drawText(QRect(0, m, width, h), Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(title));

    const int titleTop = m + h * 3 / 2;
    // Column 0 is left out. Titles and cells shift x by the same 3 characters, so the two places
    // must change together.
    for (int c = 1; c < kColumns; ++c) {
        const int x = m + (ColumnX(c) - 3) * u;
        const char* text = GetResString(GetResourceModule(), ColumnTitleId(c));
        p.drawText(QRect(x, titleTop, ColumnWidth(c) * u, h), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(text ? text : ""));
        if (c < kColumns - 1) {
            const int lineX = x + ColumnWidth(c) * u + u / 2;
            // At low resolutions dpiX / 150 comes to 0, so the rule is kept at least one pixel
            // wide; at 600 dpi it is 4.
            p.fillRect(QRect(lineX, titleTop, std::max(1, info.dpiX / 150), height - m - titleTop), Qt::black);
        }
    }
    p.fillRect(QRect(m, titleTop + h + 1, width - 2 * m, std::max(1, info.dpiY / 150)), Qt::black);

    // Pages count from 1: with 57 rows to a page, page 2 prints rows 57 to 113.
    const int first = (page - 1) * m_printRowsPerPage;
    const int last = std::min(m_cursor.GetTotal(), first + m_printRowsPerPage);
    int y = titleTop + h + h / 4;
    std::string text;
    for (int row = first; row < last; ++row, y += h) {
        CStream* clip = nullptr;
        int index = 0;
        if (!m_cursor.GetAt(row, &clip, &index))
            break;
        CEvent event;
        clip->GetEvent(event, index);
        for (int c = 1; c < kColumns; ++c) {
            bool right = true, clipped = false;
            if (FormatCell(clip->GetTrack(), event, c, text, right, clipped) <= 0)
                continue;
            // drawText cuts text at its rectangle. A right-aligned cell therefore gets 100 extra
            // characters on its left, so that a long value spills leftwards instead of being cut;
            // a left-aligned one may run on to the page's right edge unless FormatCell asks for it
            // to be clipped to the column.
            const int x = m + (ColumnX(c) - 3) * u;
            const int cellRight = m + (ColumnX(c) - 3 + ColumnWidth(c)) * u;
            const QString s = QString::fromStdString(text);
            if (right)
                p.drawText(QRect(x - 100 * u, y, cellRight - x + 100 * u, h), Qt::AlignRight | Qt::AlignTop, s);
            else
                p.drawText(QRect(x, y, clipped ? cellRight - x : width - x, h), Qt::AlignLeft | Qt::AlignTop, s);
        }
    }
    // The job ends once the last row is out, which for an empty list is on page 1.
    if (last >= m_cursor.GetTotal())
        m_continuePrinting = false;
}

void CEventView::OnEndPrinting(SPrintInfo&)
{
    m_jobFont = QFont();
}

bool CEventView::PrintList()
{
    return RunPrintDialog(*this, window());
}

void CEventView::PrintPreview()
{
    const SCommandInfo* info = FindCommandInfo(ID_CONFIGURE_PRINT_FONT);
    std::unique_ptr<QPrintPreviewDialog> preview(
        CreatePrintPreview(*this, window(), info ? QString::fromUtf8(info->menuText) : QString(),
                           [this](QWidget* parent) { return ConfigurePrintFont(parent); }));
    preview->exec();
}

bool CEventView::ConfigurePrintFont(QWidget* parent)
{
    return m_printFont.Configure(parent ? parent : window());
}
