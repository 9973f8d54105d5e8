// A print job in four steps, as every view that prints answers them: prepare (before the print
// dialog: the pages it offers), begin (once per job, with the printer: fonts made and every page
// laid out, so that a page costs the same whether it is the first or the hundredth), page (one
// page painted) and end (what begin made is let go). The job runs over Qt's print support: the
// print dialog and the program's printer, a PDF file (what the tests read back), or the preview
// window, whose tool bar carries the view's Configure action.
#pragma once

#include <QRect>

#include <functional>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QString;
class QWidget;

struct SPrintInfo {
    QPrinter* printer = nullptr;
    QPainter* painter = nullptr;
    bool preview = false;
    int minPage = 1;
    // The highest page the dialog offers; begin sets the page count once it has laid them out.
    int maxPage = 0xFFFF;
    int currentPage = 1;
    // The printable area in device pixels, and the device's resolution.
    QRect pageRect;
    int dpiX = 0;
    int dpiY = 0;
};

class IPrintView {
public:
    virtual ~IPrintView() = default;
    virtual void OnPreparePrinting(SPrintInfo& /*info*/) {}
    // False ends the job without output.
    virtual bool OnBeginPrinting(SPrintInfo& info) = 0;
    virtual void OnPrint(SPrintInfo& info) = 0;
    virtual void OnEndPrinting(SPrintInfo& /*info*/) {}
    // The document's name for the print spooler and the PDF's title.
    virtual QString GetPrintTitle();
};

// The program's printer: one per run, so that the dialogs keep what was chosen.
QPrinter& GetProgramPrinter();

// Runs the job on a printer (pages within the printer's range, all when none is chosen); false
// when begin refused or nothing was printed. A printer writing a file gets it only from a job that
// printed: no file, or the older one as it was, after any other.
bool PrintOnPrinter(IPrintView& view, QPrinter& printer, bool preview = false);
// The same into a PDF file.
bool PrintToPdf(IPrintView& view, const QString& path);
// The print dialog, then the job on the program's printer; false when cancelled or refused.
bool RunPrintDialog(IPrintView& view, QWidget* parent);
// The preview window over the program's printer; configure, when given, becomes the tool bar's
// Configure action (commandText is its text) and the pages are laid out again after it answers
// true. The caller runs the dialog (exec) and deletes it.
QPrintPreviewDialog* CreatePrintPreview(IPrintView& view, QWidget* parent, const QString& commandText = QString(),
                                        std::function<bool(QWidget*)> configure = {});
// The pages the preview shows.
int GetPreviewPageCount(QPrintPreviewDialog* preview);
