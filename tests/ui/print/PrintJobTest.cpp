// The print protocol through Qt's print support: a list of lines printed to PDF and read back with
// pdftotext, pages laid out once per job, the page range, and the preview's page count.
#include "support/TestPaths.h"
#include "ui/print/PrintFont.h"
#include "ui/print/PrintJob.h"

#include "platform/ui/UiApp.h"
#include "support/CommandLine.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

// The folder is made on each call. mkpath also succeeds when it exists already, so tests can call
// this in any order. Nothing here removes the files, so the PDFs and the picture stay for a look
// after the run.
QString OutputPath(const QString& name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/print");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Numbered lines, as many as fit on each page; the layout counts how often it ran.
class CLinesView : public IPrintView {
public:
    // With 0 lines the view refuses its job in OnBeginPrinting, which the tests use to try the
    // refusal path.
    explicit CLinesView(int lines) : m_lines(lines) {}
    bool OnBeginPrinting(SPrintInfo& info) override
    {
        // Counted before anything else, so a refused job counts as well. A count of 0 therefore
        // proves that the job never got as far as asking the view.
        ++layouts;
        m_font = font.Create(info.printer);
        info.painter->setFont(m_font);
        // Measured against the printer, since its dots are much finer than the screen's pixels.
        // OnPrint measures the same way, so the lines land where the layout expected them.
        const int height = QFontMetrics(m_font, info.printer).height();
        // Two line heights stay free, one for the heading and one below the last baseline. With a
        // page 1000 high and lines of 30 this gives 33 - 2 = 31 lines, the last at (30 + 2) * 30 =
        // 960. The lower bound of 1 keeps the loop below moving on when a page is too low for any
        // line.
        const int perPage = std::max(1, info.pageRect.height() / height - 2);
        // The same view can be laid out again, as the preview test does after a font change, so
        // the old page starts must go first.
        m_firsts.clear();
        // Stores the index of the first line on each page: 300 lines at 120 to a page give 0, 120
        // and 240, so three pages. No lines give no pages.
        for (int first = 0; first < m_lines; first += perPage)
            m_firsts.push_back(first);
        m_perPage = perPage;
        info.maxPage = static_cast<int>(m_firsts.size());
        // False refuses the job, so OnPrint is never reached with an empty m_firsts.
        return m_lines > 0;
    }
    void OnPrint(SPrintInfo& info) override
    {
        ++pages;
        QPainter& p = *info.painter;
        p.setFont(m_font);
        const int height = QFontMetrics(m_font, info.printer).height();
        // The y given to drawText is the baseline, so the heading starts one line height down; at
        // 0 it would lie above the page.
        p.drawText(0, height, QStringLiteral("Page %1").arg(info.currentPage));
        // Pages count from 1 and m_firsts from 0. The index is valid only for pages 1 to maxPage
        // of the latest layout.
        const int first = m_firsts[static_cast<size_t>(info.currentPage - 1)];
        // The last page may be short, so the loop ends at whichever comes first, the end of the
        // page or the end of the lines.
        for (int i = first; i < std::min(m_lines, first + m_perPage); ++i)
            p.drawText(0, (i - first + 2) * height, QStringLiteral("Line %1").arg(i + 1));
    }
    void OnEndPrinting(SPrintInfo&) override { ++ends; }
    QString GetPrintTitle() override { return QStringLiteral("Lines"); }

    CPrintFont font;
    int layouts = 0;
    int pages = 0;
    int ends = 0;

private:
    int m_lines;
    int m_perPage = 1;
    QFont m_font;
    std::vector<int> m_firsts;
};

// Reads the number after "Pages:" in the output of pdfinfo. The result is 0 when that label is
// absent, for instance because the file could not be read, so a comparison with a real page count
// then fails.
int PdfPages(const QString& path)
{
    int pages = 0;
    const std::string info = ShellOutput("pdfinfo '" + path.toStdString() + "'");
    const auto at = info.find("Pages:");
    if (at != std::string::npos)
        std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    return pages;
}

TEST(PrintJob, PdfHoldsEveryLineInOrderOnPagesLaidOutOnce)
{
    CUiApp::Ensure();
    // The shell's "command -v" prints nothing for a program it cannot find, so empty output means
    // the tool is missing.
    if (ShellOutput("command -v pdftotext").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    CLinesView view(300);
    const QString path = OutputPath(QStringLiteral("lines.pdf"));
    ASSERT_TRUE(PrintToPdf(view, path));
    EXPECT_EQ(view.layouts, 1) << "the pages are laid out once per job";
    EXPECT_EQ(view.ends, 1);
    // At least three pages, so the lines have to carry on correctly over more than one page break.
    ASSERT_GT(view.pages, 2);
    EXPECT_EQ(PdfPages(path), view.pages);
    const std::string text = ShellOutput("pdftotext -layout '" + path.toStdString() + "' -");
    size_t at = 0;
    for (int i = 1; i <= 300; ++i) {
        const std::string line = "Line " + std::to_string(i) + "\n";
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
    EXPECT_NE(text.find("Page " + std::to_string(view.pages)), std::string::npos);
}

TEST(PrintJob, PageRangeAndRefusedBeginPrintNothingElse)
{
    CUiApp::Ensure();
    if (ShellOutput("command -v pdftotext").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    CLinesView view(300);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = OutputPath(QStringLiteral("range.pdf"));
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // From and to are both included, so this prints page 2 alone. The layout still covers all 300
    // lines, which is why the heading must read "Page 2".
    printer.setFromTo(2, 2);
    ASSERT_TRUE(PrintOnPrinter(view, printer));
    EXPECT_EQ(view.pages, 1);
    const std::string text = ShellOutput("pdftotext '" + path.toStdString() + "' -");
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    EXPECT_EQ(text.find("Page 1"), std::string::npos);

    CLinesView empty(0);
    EXPECT_FALSE(PrintToPdf(empty, OutputPath(QStringLiteral("empty.pdf"))));
    EXPECT_EQ(empty.pages, 0);
}

TEST(PrintJob, APdfIsWrittenWholeOrNotAtAll)
{
    CUiApp::Ensure();
    if (ShellOutput("command -v pdfinfo").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("score.pdf"));
    // A file that cannot be opened reads as "(none)", while an empty file reads as no bytes, so
    // the checks below can tell the two apart.
    auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    // One printer serves all the PrintOnPrinter jobs below, so each also shows that the job before
    // it left the printer usable.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // A refused job makes no file, not even an empty one, and leaves an older one as it was.
    CLinesView refused(0);
    EXPECT_FALSE(PrintOnPrinter(refused, printer));
    EXPECT_EQ(read(), QByteArray("(none)"));
    {
        // The inner block closes the file, and so writes its buffer out, before the next job and
        // the next read.
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("the score printed last week");
    }
    EXPECT_FALSE(PrintOnPrinter(refused, printer));
    EXPECT_EQ(read(), QByteArray("the score printed last week"));
    // A job that prints replaces it; the printer keeps its file name for the next job.
    CLinesView lines(10);
    ASSERT_TRUE(PrintOnPrinter(lines, printer));
    EXPECT_TRUE(read().startsWith("%PDF"));
    EXPECT_EQ(PdfPages(path), 1);
    EXPECT_EQ(printer.outputFileName(), path);
    // The score is the only file left, so no partial or temporary file stays beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("score.pdf")});
    // A folder that takes no files: the job does not run.
    CLinesView nowhere(10);
    EXPECT_FALSE(PrintToPdf(nowhere, dir.filePath(QStringLiteral("missing/score.pdf"))));
    EXPECT_EQ(nowhere.layouts, 0);
}

TEST(PrintJob, PreviewShowsThePdfsPagesAndConfigureLaysThemOutAgain)
{
    CUiApp::Ensure();
    CLinesView view(200);
    const QString path = OutputPath(QStringLiteral("preview.pdf"));
    ASSERT_TRUE(PrintToPdf(view, path));
    // The counter runs on over later jobs of the same view, so the PDF's number is taken before
    // the preview prints.
    const int pdfPages = view.pages;

    int configured = 0;
    // The callback holds references to view and configured, so the preview must not outlive them.
    // It has no parent to delete it, hence the delete at the end.
    QPrintPreviewDialog* preview = CreatePrintPreview(view, nullptr, QStringLiteral("Configure"), [&](QWidget*) {
        ++configured;
        view.font.SetPointSize(20);
        return true;
    });
    preview->show();
    // Lets the shown dialog handle its pending events before its page count is read.
    QApplication::processEvents();
    EXPECT_EQ(GetPreviewPageCount(preview), pdfPages);
    auto* configure = preview->findChild<QAction*>(QStringLiteral("configure"));
    ASSERT_NE(configure, nullptr);
    // Only an increase is checked, as the number of layouts the dialog asks for is its own affair.
    const int layouts = view.layouts;
    configure->trigger();
    QApplication::processEvents();
    EXPECT_EQ(configured, 1);
    EXPECT_GT(view.layouts, layouts);
    EXPECT_GT(GetPreviewPageCount(preview), pdfPages) << "a larger font needs more pages";
    preview->grab().save(OutputPath(QStringLiteral("preview.png")));
    delete preview;
}

TEST(PrintFont, DefaultFaceIsFixedPitchAndAChosenFaceStays)
{
    CUiApp::Ensure();
    CPrintFont font;
    EXPECT_EQ(font.GetFace(), QStringLiteral("Courier New"));
    // QFontInfo describes the font really found, not the one asked for, so this holds the
    // substitute to fixed pitch too where Courier New is not installed.
    EXPECT_TRUE(QFontInfo(font.Create(nullptr)).fixedPitch());
    // Set up before Configure, which does not return until its dialog is closed.
    AnswerNextModal<QFontDialog>([](QFontDialog* dialog) {
        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPointSize(14);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    ASSERT_TRUE(font.Configure(nullptr));
    EXPECT_EQ(font.GetPointSize(), 14);
    EXPECT_EQ(font.GetFace(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(QFontInfo(font.Create(nullptr)).fixedPitch());
}

} // namespace
