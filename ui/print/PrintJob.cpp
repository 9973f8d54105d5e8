/*
 * Runs a view's print job on a printer, into a file or into the preview. RunJob is the one path
 * for all of them: it lets the view lay out its pages, then paints them in order with a single
 * painter. PrintOnPrinter wraps it in CPrintFileGuard when the printer writes a file, and the PDF,
 * dialog and preview functions all go through it. The dialog and the preview share the program's
 * printer, while PrintToPdf makes its own.
 */
#include "ui/print/PrintJob.h"

#include <QAction>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

QString IPrintView::GetPrintTitle()
{
    return QString();
}

QPrinter& GetProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

namespace {

// OnEndPrinting is called only after OnBeginPrinting answered true; a painter that fails to begin
// or a view that refuses ends the job without it.
bool RunJob(IPrintView& view, QPrinter& printer, bool preview)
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
    // The painter's origin is already the corner of the printable area, so only the size of the
    // rectangle counts.
    info.pageRect.moveTo(0, 0);
    info.dpiX = printer.logicalDpiX();
    info.dpiY = printer.logicalDpiY();
    if (!view.OnBeginPrinting(info)) {
        painter.end();
        return false;
    }
    // Read after OnBeginPrinting, which may have set the page count. With 5 pages, a chosen range
    // of 3 to 9 prints 3 to 5, and 7 to 9 prints nothing and gives false.
    int first = info.minPage;
    int last = info.maxPage;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage());
    }
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        // Beginning the painter opened the first page, so a new one is needed only between pages.
        if (printed && !printer.newPage())
            break;
        info.currentPage = page;
        painter.save();
        view.OnPrint(info);
        painter.restore();
        ++printed;
    }
    view.OnEndPrinting(info);
    // end() stands first so that it runs even when no page was printed; it also completes the file
    // before the guard renames it.
    return painter.end() && printed > 0;
}

// A printer writing a file: the job goes into a temporary file beside it, renamed over the file
// only once the job printed, so that a refused or failed job leaves no file behind and an older
// file of that name as it was.
class CPrintFileGuard {
public:
    explicit CPrintFileGuard(QPrinter& printer)
        : m_printer(printer)
        , m_target(printer.outputFileName())
    {
        // The ".pdf" at the end keeps the printer's PDF format when the name is set.
        QByteArray pattern = QFile::encodeName(m_target) + ".tmp-XXXXXX.pdf";
        // The 4 is the length of ".pdf", which stays behind the replaced X's; the call writes the
        // chosen name back into pattern.
        const int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (fd < 0)
            return;
        // An older file keeps its permissions; a new one gets those of any new file.
        struct stat st{};
        if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
            ::fchmod(fd, st.st_mode & 07777);
        } else {
            // The mask can only be read by setting it, so it is put back at once. A mask of 022
            // gives a new file 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
        ::close(fd);
        m_temp = pattern;
        printer.setOutputFileName(QFile::decodeName(m_temp));
    }
    ~CPrintFileGuard()
    {
        if (m_temp.isEmpty())
            return;
        m_printer.setOutputFileName(m_target);
        ::unlink(m_temp.constData());
    }
    CPrintFileGuard(const CPrintFileGuard&) = delete;
    CPrintFileGuard& operator=(const CPrintFileGuard&) = delete;

    // False when no temporary file could be made (the folder refuses files).
    bool IsReady() const { return !m_temp.isEmpty(); }
    // The printed temporary file in place of the file.
    bool Commit()
    {
        // The printer gets its own file name back whether or not the rename succeeds. After a
        // failure m_temp stays set, and the destructor removes the temporary file.
        m_printer.setOutputFileName(m_target);
        if (::rename(m_temp.constData(), QFile::encodeName(m_target).constData()) != 0)
            return false;
        m_temp.clear();
        return true;
    }

private:
    QPrinter& m_printer;
    QString m_target;
    // Not empty as long as the guard has a temporary file to remove.
    QByteArray m_temp;
};

} // namespace

bool PrintOnPrinter(IPrintView& view, QPrinter& printer, bool preview)
{
    if (preview || printer.outputFileName().isEmpty())
        return RunJob(view, printer, preview);
    CPrintFileGuard file(printer);
    return file.IsReady() && RunJob(view, printer, preview) && file.Commit();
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
    // This info only fetches the page limits for the dialog: its printer and painter are null, and
    // RunJob prepares a fresh one.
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
    // The whole job runs again at each repaint request. The view is held by reference, so it must
    // outlive the dialog.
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
