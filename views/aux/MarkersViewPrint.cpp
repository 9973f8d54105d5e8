// Printing the markers list: a header with the song's title and the page number, the column
// headings with rules between the columns, and the rows, in the fixed-pitch printer font. The
// pages are laid out once as the job begins (so the page count is known at once and a page costs
// the same whatever its number); names of any length are printed whole.
#include "views/aux/MarkersView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "resources/CommandTable.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "ui/UiStrings.h"
#include "views/aux/MarkerRows.h"
#include "views/aux/PrintPages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

namespace {

enum { kStrHeader = 17005, kStrHeadSmpte = 16758, kStrHeadLock = 16759, kStrHeadMbt = 16744, kStrHeadName = 16761 };

} // namespace

QString CMarkersView::GetPrintTitle()
{
    CTunemillDoc* doc = GetDocument();
    return doc ? QString::fromStdString(doc->GetSongTitle()) : QString();
}

void CMarkersView::OnPreparePrinting(SPrintInfo& info)
{
    m_pageCount = -1;
    info.maxPage = 0xFFFF;
}

bool CMarkersView::OnBeginPrinting(SPrintInfo& info)
{
    m_jobFont = m_printFont.Create(info.printer);
    const QFontMetrics metrics(m_jobFont, info.printer);
    m_printLineHeight = metrics.height();
    m_printCharWidth = std::max(1, metrics.averageCharWidth());
    if (m_printLineHeight <= 0)
        return false;
    // The rows of a page: the first below the header and headings, then one a line while the
    // next row's line and one more fit above the bottom margin.
    const int margin = info.dpiY / 2;
    const int c = m_printLineHeight;
    const int bottom = info.pageRect.height() - margin;
    int y = margin + c + c / 2 + c + c / 4;
    int rows = 1;
    while (y + 2 * c <= bottom) {
        y += c;
        ++rows;
    }
    m_printRowsPerPage = rows;
    const int markers = ItemCount();
    m_pageCount = std::max(1, (markers + rows - 1) / rows);
    info.maxPage = m_pageCount;
    return true;
}

void CMarkersView::OnPrint(SPrintInfo& info)
{
    const CMarkerList* markers = Markers();
    QPainter& p = *info.painter;
    p.setFont(m_jobFont);
    p.setPen(Qt::black);
    const int m = info.dpiY / 2;
    const int width = info.pageRect.width(), height = info.pageRect.height();
    const int a = m_printCharWidth, c = m_printLineHeight;
    const int page = info.currentPage;
    const int rule = std::max(1, info.dpiX / 150);
    const auto at = [&](double chars) { return m + static_cast<int>(chars * a); };

    int y = DrawPageHeader(p, width, m, c, PageHeaderText(kStrHeader, GetPrintTitle(), page));
    const int flags = Qt::AlignTop | Qt::TextSingleLine;
    p.drawText(QRect(m, y, 12 * a, c), flags | Qt::AlignLeft, LoadUiString(kStrHeadSmpte));
    p.fillRect(QRect(at(12.5), y, rule, height - m - y), Qt::black);
    p.drawText(QRect(at(13.5), y, 3 * a, c), flags | Qt::AlignLeft, LoadUiString(kStrHeadLock));
    p.fillRect(QRect(at(17), y, rule, height - m - y), Qt::black);
    p.drawText(QRect(at(18), y, 13 * a, c), flags | Qt::AlignLeft, LoadUiString(kStrHeadMbt));
    p.fillRect(QRect(at(31.5), y, rule, height - m - y), Qt::black);
    p.drawText(QRect(at(32.5), y, width - m - at(32.5), c), flags | Qt::AlignLeft, LoadUiString(kStrHeadName));
    p.fillRect(QRect(m, y + c + 1, width - 2 * m, rule), Qt::black);
    y += c + c / 4;

    if (!markers)
        return;
    CSeq* song = markers->GetSeq();
    const int first = (page - 1) * m_printRowsPerPage;
    const int last = std::min(markers->GetCount(), first + m_printRowsPerPage);
    for (int i = first; i < last; ++i, y += c) {
        const CMarker& marker = markers->GetEntry(i);
        const int32_t tick = markers->GetTime(marker);
        p.drawText(QRect(m, y, 12 * a, c), flags | Qt::AlignLeft, MarkerSmpteText(song, tick));
        if (marker.IsLocked())
            DrawLockPicture(p, QRect(at(14), y + (c - a) / 2, a, a));
        p.drawText(QRect(at(17.5), y, at(30.5) - at(17.5), c), flags | Qt::AlignRight, MarkerMbtText(song, tick));
        p.drawText(QRect(at(32.5), y, width - m - at(32.5), c), flags | Qt::AlignLeft,
                   QString::fromUtf8(marker.GetName()));
    }
}

void CMarkersView::OnEndPrinting(SPrintInfo&)
{
    m_jobFont = QFont();
}

bool CMarkersView::PrintList()
{
    return RunPrintDialog(*this, window());
}

void CMarkersView::PrintPreview()
{
    const SCommandInfo* info = FindCommandInfo(ID_CONFIGURE_PRINT_FONT);
    std::unique_ptr<QPrintPreviewDialog> preview(
        CreatePrintPreview(*this, window(), info ? QString::fromUtf8(info->menuText) : QString(),
                           [this](QWidget* parent) { return ConfigurePrintFont(parent); }));
    preview->exec();
}

bool CMarkersView::ConfigurePrintFont(QWidget* parent)
{
    const bool changed = m_printFont.Configure(parent ? parent : window());
    if (changed)
        update();
    return changed;
}
