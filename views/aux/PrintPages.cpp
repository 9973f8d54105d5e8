/*
 * Cuts text lines into pages, draws them below a header, and starts printing or the preview.
 * Splitting and drawing both advance y by lineHeight, so they must be given the same one.
 */
#include "views/aux/PrintPages.h"

#include "ui/UiStrings.h"
#include "ui/print/PrintJob.h"

#include <QPainter>
#include <QPrintPreviewDialog>

#include <memory>

std::vector<std::vector<QString>> SplitIntoPages(const std::vector<QString>& lines, int firstTop, int top, int bottom,
                                                 int lineHeight)
{
    // With firstTop 30, top 10, bottom 50 and lineHeight 10, the first page takes 2 lines and
    // later ones 4. No lines give one empty page.
    std::vector<std::vector<QString>> pages(1);
    int y = firstTop;
    for (const QString& line : lines) {
        // Without the empty() test, a line taller than the page would leave a blank page before
        // it.
        if (y + lineHeight > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top;
        }
        pages.back().push_back(line);
        y += lineHeight;
    }
    return pages;
}

QString PageHeaderText(int strId, const QString& title, int page)
{
    QString format = LoadUiString(strId);
    const int s = format.indexOf(QStringLiteral("%s"));
    if (s >= 0)
        format.replace(s, 2, title);
    // The search starts past the inserted title, so a "%d" within the title stays as it is.
    const int d = format.indexOf(QStringLiteral("%d"), s >= 0 ? s + title.size() : 0);
    if (d >= 0)
        format.replace(d, 2, QString::number(page));
    return format;
}

int DrawPageHeader(QPainter& p, int pageWidth, int top, int lineHeight, const QString& header)
{
    p.drawText(QRect(0, top, pageWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, header);
    return top + lineHeight * 3 / 2;
}

void DrawPageLines(QPainter& p, const std::vector<QString>& lines, int x, int y, int width, int lineHeight)
{
    for (const QString& line : lines) {
        p.drawText(QRect(x, y, width, lineHeight), Qt::AlignLeft | Qt::AlignTop, line);
        y += lineHeight;
    }
}

void RunPrintOrPreview(IPrintView& view, QWidget* parent, bool preview)
{
    if (!preview) {
        RunPrintDialog(view, parent);
        return;
    }
    std::unique_ptr<QPrintPreviewDialog> dialog(CreatePrintPreview(view, parent));
    dialog->exec();
}
