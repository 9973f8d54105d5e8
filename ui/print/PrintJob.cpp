#include "ui/print/PrintJob.h"

#include <QAction>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>

QString IPrintView::GetPrintTitle()
{
    return QString();
}

QPrinter& GetProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool PrintOnPrinter(IPrintView& view, QPrinter& printer, bool preview)
{
    SPrintInfo info;
    info.printer = &printer;
    info.preview = preview;
    view.OnPreparePrinting(info);
    const QString title = view.GetPrintTitle();
    if (!title.isEmpty())
        printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    info.painter = &painter;
    info.pageRect = printer.pageLayout().paintRectPixels(printer.resolution());
    info.pageRect.moveTo(0, 0);
    info.dpiX = printer.logicalDpiX();
    info.dpiY = printer.logicalDpiY();
    if (!view.OnBeginPrinting(info)) {
        painter.end();
        return false;
    }
    int first = info.minPage;
    int last = info.maxPage;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage());
    }
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        if (printed && !printer.newPage())
            break;
        info.currentPage = page;
        painter.save();
        view.OnPrint(info);
        painter.restore();
        ++printed;
    }
    view.OnEndPrinting(info);
    painter.end();
    return printed > 0;
}

bool PrintToPdf(IPrintView& view, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintOnPrinter(view, printer);
}

bool RunPrintDialog(IPrintView& view, QWidget* parent)
{
    QPrinter& printer = GetProgramPrinter();
    SPrintInfo info;
    view.OnPreparePrinting(info);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(info.minPage, info.maxPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return PrintOnPrinter(view, printer);
}

QPrintPreviewDialog* CreatePrintPreview(IPrintView& view, QWidget* parent, const QString& commandText,
                                        std::function<bool(QWidget*)> configure)
{
    auto* dialog = new QPrintPreviewDialog(&GetProgramPrinter(), parent);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested,
                     [&view](QPrinter* printer) { PrintOnPrinter(view, *printer, true); });
    if (configure) {
        if (auto* bar = dialog->findChild<QToolBar*>()) {
            QAction* action = bar->addAction(commandText);
            action->setObjectName(QStringLiteral("configure"));
            QObject::connect(action, &QAction::triggered, dialog, [dialog, configure] {
                if (configure(dialog))
                    if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
                        widget->updatePreview();
            });
        }
    }
    return dialog;
}

int GetPreviewPageCount(QPrintPreviewDialog* preview)
{
    auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
    return widget ? widget->pageCount() : 0;
}
