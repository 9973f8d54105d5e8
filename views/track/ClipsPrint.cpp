/*
 * Paints the clips pane onto a page at a single scale, for printing and for the preview alike, so
 * both give the same picture. The dialogs all work on one shared printer object.
 */
#include "views/track/ClipsPrint.h"

#include "views/track/ClipsView.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

QPrinter& GetClipsPrinter()
{
    // Built on the first call, which has to come after the application object exists.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void RenderClipsPane(CClipsView* pane, QPrinter& printer)
{
    if (!pane)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = pane->size();
    if (size.width() > 0 && size.height() > 0) {
        // Whole on the page, keeping the pane's proportions.
        const double scale =
            std::min(double(page.width()) / size.width(), double(page.height()) / size.height());
        // A pane of 1000 x 500 on a page of 4000 x 6000 gets min(4, 12) = 4, so the width decides.
        painter.scale(scale, scale);
        pane->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    painter.end();
}

bool PrintClipsPane(CClipsView* pane, QWidget* parent)
{
    QPrintDialog dialog(&GetClipsPrinter(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RenderClipsPane(pane, GetClipsPrinter());
    return true;
}

void PreviewClipsPane(CClipsView* pane, QWidget* parent)
{
    QPrintPreviewDialog preview(&GetClipsPrinter(), parent);
    // The preview may ask for the page repeatedly, so the pane must stay alive until exec returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [pane](QPrinter* printer) { RenderClipsPane(pane, *printer); });
    preview.exec();
}

bool SetUpClipsPrinter(QWidget* parent)
{
    QPageSetupDialog dialog(&GetClipsPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}
