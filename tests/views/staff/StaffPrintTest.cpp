// The staff view printed into PDF files through QPrinter and read back with poppler's tools: the
// pages holding every measure up to the end measure (a tied last note included), page numbers and
// the title where they belong, measure numbers going on across pages, the last page not stretched,
// equal pages for the two equal rastral sizes, the warnings of a page too small, and the preview's
// Configure.
#include "StaffViewFixture.h"

#include "notation/StaffDoc.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"
#include "views/staff/PrintConfigDlg.h"
#include "views/staff/StaffPrintJob.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <regex>
#include <sstream>

namespace {

struct PdfWord {
    double x0, y0, x1, y1;
    std::string text;
};
struct PdfPage {
    double width = 0;
    std::vector<PdfWord> words;
};

// The words of each page with their boxes (pdftotext -bbox).
std::vector<PdfPage> ReadPdfWords(const QString& path)
{
    std::vector<PdfPage> pages;
    const std::string html = ShellOutput("pdftotext -bbox '" + path.toStdString() + "' -");
    static const std::regex token(
        R"re(<page width="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].matched)
            pages.push_back(PdfPage{std::stod(m[1]), {}});
        else if (!pages.empty())
            pages.back().words.push_back({std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), m[6]});
    }
    return pages;
}

int PdfPageCount(const QString& path)
{
    int pages = 0;
    const std::string info = ShellOutput("pdfinfo '" + path.toStdString() + "'");
    const auto at = info.find("Pages:");
    if (at != std::string::npos)
        std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    return pages;
}

bool IsNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

class StaffPrintTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        if (ShellOutput("command -v pdftotext").empty())
            GTEST_SKIP() << "poppler-utils is not installed";
        outDir = QString::fromStdString(hd::test::BuildPath() + "/test-output/staff");
        QDir().mkpath(outDir);
    }

    // A song of quarter notes written by python3-mido, opened in a staff view.
    CStaffView* OpenMeasures(int measures, bool tied) { return OpenMeasuresEnding(measures, tied ? "tied" : ""); }
    // The same with the script's last-measure option ("tied", "dense").
    CStaffView* OpenMeasuresEnding(int measures, const std::string& last)
    {
        const std::string file = home.Path() + "/measures.mid";
        Run("/usr/bin/python3 " + hd::test::SourcePath("tests/views/staff/staff_song.py") + " measures '" + file + "' " +
            std::to_string(measures) + " " + last);
        return OpenView(file);
    }
    CStaffView* OpenView(const std::string& file)
    {
        if (!OpenDocument(file))
            return nullptr;
        CStaffViewFrame* frame = OpenStaff();
        return frame ? frame->GetStaffView() : nullptr;
    }

    // The job's pages into a PDF (and its page starts noted); the page count.
    int Print(CStaffView* view, const QString& name, QPrinter* custom = nullptr)
    {
        const QString path = outDir + "/" + name;
        QPrinter pdf(QPrinter::HighResolution);
        QPrinter& printer = custom ? *custom : pdf;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        starts.clear();
        struct Spy : IPrintView {
            CStaffView* view;
            std::vector<int>* starts;
            int* end;
            bool OnBeginPrinting(SPrintInfo& info) override { return view->OnBeginPrinting(info); }
            void OnPrint(SPrintInfo& info) override
            {
                view->OnPrint(info);
                starts->push_back(view->GetPrintJob()->GetPageStart(info.currentPage));
                *end = view->GetPrintJob()->GetEndMeasure();
            }
            void OnEndPrinting(SPrintInfo& info) override { view->OnEndPrinting(info); }
        } spy;
        spy.view = view;
        spy.starts = &starts;
        spy.end = &endMeasure;
        if (!PrintOnPrinter(spy, printer))
            return 0;
        lastPdf = path;
        return PdfPageCount(path);
    }

    QString outDir;
    QString lastPdf;
    std::vector<int> starts;
    int endMeasure = 0;
};

} // namespace

TEST_F(StaffPrintTest, BlupiPrintsEveryMeasureWithPageNumbersTitleAndMeasureNumbersGoingOn)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi's music is not installed";
    CStaffView* view = OpenView(kBlupi);
    ASSERT_NE(view, nullptr);
    const int pages = Print(view, "blupi.pdf");
    ASSERT_GE(pages, 3);
    EXPECT_EQ(pages, static_cast<int>(starts.size()));
    const CMeterKeyMap* map = view->GetLayout()->GetSong()->GetMeterKeyMap();
    EXPECT_EQ(endMeasure, map->MeasureAt(view->GetLayout()->GetSong()->GetLastEventTime() +
                                         view->GetStaffDoc()->halfGridTicks));
    EXPECT_LE(starts.back(), endMeasure) << "the last page holds the end measure";
    Run("pdftoppm -r 60 -png '" + lastPdf.toStdString() + "' '" + (outDir + "/blupi-page").toStdString() + "'");

    const std::vector<PdfPage> words = ReadPdfWords(lastPdf);
    ASSERT_EQ(static_cast<int>(words.size()), pages);
    const std::string title = doc->GetSongTitle();
    for (int p = 0; p < pages; ++p) {
        const PdfPage& page = words[p];
        // The page number is the first word, on the right of odd pages and the left of even ones.
        ASSERT_FALSE(page.words.empty());
        const PdfWord& number = page.words.front();
        EXPECT_EQ(number.text, std::to_string(p + 1));
        if ((p + 1) % 2)
            EXPECT_GT(number.x0, page.width * 0.8) << "page " << p + 1;
        else
            EXPECT_LT(number.x1, page.width * 0.2) << "page " << p + 1;
        // The first measure number on a page after the first is where the page starts.
        if (p > 0) {
            auto first = std::find_if(page.words.begin() + 1, page.words.end(), [](const PdfWord& w) { return IsNumber(w.text); });
            ASSERT_NE(first, page.words.end());
            EXPECT_EQ(first->text, std::to_string(starts[p])) << "page " << p + 1;
            EXPECT_GT(starts[p], starts[p - 1]);
        }
    }
    // The title is centred on page 1 alone.
    auto titled = [&](const PdfPage& page) {
        return std::find_if(page.words.begin(), page.words.end(),
                            [&](const PdfWord& w) { return title.rfind(w.text, 0) == 0 && !IsNumber(w.text); });
    };
    auto word = titled(words[0]);
    ASSERT_NE(word, words[0].words.end()) << title;
    EXPECT_LT(word->x0, words[0].width / 2);
    EXPECT_GT(word->x0, words[0].width * 0.2);
    EXPECT_EQ(titled(words[1]), words[1].words.end());
}

TEST_F(StaffPrintTest, EndMeasureOpeningANewPageIsPrintedAndATiedLastNoteTakesTheNextMeasure)
{
    CStaffView* view = OpenMeasures(160, false);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(Print(view, "measures160.pdf"), 2);
    const int secondStart = starts[1];
    // Pages are laid out once and kept: the text's measure numbers agree with the job's starts.
    const std::vector<PdfPage> full = ReadPdfWords(lastPdf);
    ASSERT_GE(full.size(), 3u);

    // The full page is spread, the last page is not: its systems lie closer together.
    auto systemGap = [](const PdfPage& page) {
        std::vector<double> ys;
        for (size_t i = 1; i < page.words.size(); ++i)
            if (IsNumber(page.words[i].text))
                ys.push_back(page.words[i].y0);
        return ys.size() >= 2 ? ys[1] - ys[0] : 0.0;
    };
    const double spread = systemGap(full[1]);
    const double last = systemGap(full.back());
    ASSERT_GT(last, 0) << "the last page holds two systems";
    EXPECT_LT(last, spread);

    // A song ending with the measure that opens page 2: two pages, page 2 holding it.
    app->CloseDocumentWithoutAsking(doc);
    QApplication::processEvents();
    view = OpenMeasures(secondStart, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Print(view, "ends-on-new-page.pdf"), 2);
    EXPECT_EQ(endMeasure, secondStart);
    EXPECT_EQ(starts.back(), secondStart);

    // One measure less, its last note tied over the bar: the tie's end is printed as well.
    app->CloseDocumentWithoutAsking(doc);
    QApplication::processEvents();
    view = OpenMeasures(secondStart - 1, true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Print(view, "tied-end.pdf"), 2);
    EXPECT_EQ(endMeasure, secondStart);
}

TEST_F(StaffPrintTest, RastralSizesTwoAndThreePrintEqualPages)
{
    CStaffView* view = OpenMeasures(12, false);
    ASSERT_NE(view, nullptr);
    std::string images[2];
    for (int i = 0; i < 2; ++i) {
        view->GetStaffDoc()->SetRastralSize(2 + i);
        const QString name = QStringLiteral("rastral%1").arg(2 + i);
        ASSERT_EQ(Print(view, name + ".pdf"), 1);
        Run("pdftoppm -r 60 -png '" + lastPdf.toStdString() + "' '" + (outDir + "/" + name).toStdString() + "'");
        QFile png(outDir + "/" + name + "-1.png");
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        images[i] = png.readAll().toStdString();
    }
    EXPECT_FALSE(images[0].empty());
    EXPECT_EQ(images[0], images[1]);
}

TEST_F(StaffPrintTest, PageTooSmallWarnsOncePerPage)
{
    CStaffView* view = OpenMeasures(4, false);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> warnings;
    view->printWarningHook = [&](const QString& text) { warnings.push_back(text.toStdString()); };
    struct Case {
        double width, height;
        const char* expected;
    };
    // Nothing fits the first page: the warning, and no file (an older one stays as it was).
    QFile::remove(outDir + "/small.pdf");
    for (const Case& c : {Case{1.3, 11, "Measure 1 is too wide"}, Case{8.5, 1.6, "1 staves cannot fit"}}) {
        warnings.clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QSizeF(c.width, c.height), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        EXPECT_EQ(Print(view, "small.pdf", &printer), 0) << c.expected;
        ASSERT_EQ(warnings.size(), 1u) << c.expected;
        EXPECT_NE(warnings[0].find(c.expected), std::string::npos) << warnings[0];
        EXPECT_FALSE(QFile::exists(outDir + "/small.pdf")) << c.expected;
    }
    {
        QFile older(outDir + "/small.pdf");
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    QPrinter narrow(QPrinter::HighResolution);
    narrow.setPageSize(QPageSize(QSizeF(1.3, 11), QPageSize::Inch));
    narrow.setPageMargins(QMarginsF(0, 0, 0, 0));
    EXPECT_EQ(Print(view, "small.pdf", &narrow), 0);
    QFile older(outDir + "/small.pdf");
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
}

TEST_F(StaffPrintTest, APageThatDoesNotFitEndsTheJobAfterThePagesBeforeIt)
{
    // Quarter-note measures fill the first page; the last measure, of 32 thirty-second notes, is
    // wider than the page on a later one.
    constexpr int kMeasures = 40;
    CStaffView* view = OpenMeasuresEnding(kMeasures, "dense");
    ASSERT_NE(view, nullptr);
    std::vector<std::string> warnings;
    view->printWarningHook = [&](const QString& text) { warnings.push_back(text.toStdString()); };
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QSizeF(2.6, 4), QPageSize::Inch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const int pages = Print(view, "dense.pdf", &printer);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Measure " + std::to_string(kMeasures) + " is too wide", 0), 0u) << warnings[0];
    ASSERT_GE(pages, 1);
    EXPECT_EQ(starts.size(), size_t(pages));
    // Every page printed is a page of measures up to the one that does not fit, which starts the
    // page that is not printed.
    const std::vector<PdfPage> read = ReadPdfWords(lastPdf);
    ASSERT_EQ(read.size(), size_t(pages));
    EXPECT_LT(starts.back(), kMeasures);
    for (const PdfPage& page : read)
        EXPECT_GT(page.words.size(), 1u) << "a page of nothing but its number";
}

TEST_F(StaffPrintTest, ConfigureInThePreviewMakesItsPagesAgainAtTheNewSize)
{
    CStaffView* view = OpenMeasures(120, false);
    ASSERT_NE(view, nullptr);
    view->GetStaffDoc()->SetRastralSize(0);
    std::unique_ptr<QPrintPreviewDialog> preview = view->MakePrintPreview();
    preview->resize(900, 700);
    preview->show();
    QApplication::processEvents();
    const int large = GetPreviewPageCount(preview.get());
    ASSERT_GT(large, 1);
    Grab(preview.get(), "print-preview.png");

    QAction* configure = preview->findChild<QAction*>(QStringLiteral("configure"));
    ASSERT_NE(configure, nullptr);
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CPrintConfigDlg*>(w); dlg && dlg->isVisible()) {
                auto* combo = dlg->findChild<QComboBox*>();
                EXPECT_EQ(combo->count(), 9);
                EXPECT_EQ(combo->currentIndex(), 0);
                Grab(dlg, "print-configure.png");
                combo->setCurrentIndex(8);
                dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
            }
    });
    answer.start();
    configure->trigger();
    answer.stop();
    QApplication::processEvents();
    EXPECT_EQ(view->GetStaffDoc()->rastralIndex, 8);
    EXPECT_LT(GetPreviewPageCount(preview.get()), large) << "the smaller size needs fewer pages";
    preview->close();
}

// Two tracks "one" and "two": each staff's label "1: one", "2: two" prints on one line, beginning
// clear of the staff's left edge (the line that joins the staves), read from the PDF's words and
// its picture (pdftoppm).
TEST_F(StaffPrintTest, StaffLabelsPrintOnOneLineClearOfTheStaffsLeftEdge)
{
    const std::string file = home.Path() + "/duet.mid";
    Run("/usr/bin/python3 " + hd::test::SourcePath("tests/views/staff/staff_song.py") + " duet '" + file + "'");
    CStaffView* view = OpenView(file);
    ASSERT_NE(view, nullptr);
    std::map<int, CTrack*> picked;
    std::vector<std::pair<std::string, std::string>> labels;
    CSeq* song = doc->GetSong();
    for (int i = 0; i < 16; ++i)
        if (CTrack* t = song->GetTrack(i); t && t->GetEventCount() > 0 && t->GetStreams().GetAt(0)->FindFirstNote()) {
            picked[i] = t;
            labels.emplace_back(std::to_string(i + 1) + ":", t->GetName());
        }
    ASSERT_TRUE(view->ApplyPickedTracks(picked));
    ASSERT_EQ(view->GetLayout()->GetStaffCount(), 2);
    ASSERT_EQ(Print(view, "labels.pdf"), 1);
    const int dpi = 150;
    Run("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + lastPdf.toStdString() + "' '" +
        (outDir + "/labels").toStdString() + "'");
    const QImage page = QImage(outDir + "/labels.png").convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    // The staves' left edge: where the rows holding a dark run of a quarter of the page begin.
    int staffLeft = page.width();
    for (int y = 0; y < page.height(); ++y) {
        const uchar* row = page.constScanLine(y);
        for (int x = 0, run = 0; x < page.width(); ++x) {
            run = row[x] < 128 ? run + 1 : 0;
            if (run == page.width() / 4) {
                staffLeft = std::min(staffLeft, x - run + 1);
                break;
            }
        }
    }
    ASSERT_LT(staffLeft, page.width() / 4);
    const std::vector<PdfPage> words = ReadPdfWords(lastPdf);
    ASSERT_EQ(words.size(), 1u);
    auto find = [&](const std::string& text) {
        auto it = std::find_if(words[0].words.begin(), words[0].words.end(), [&](const PdfWord& w) { return w.text == text; });
        return it == words[0].words.end() ? nullptr : &*it;
    };
    const double px = dpi / 72.0;
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].second, "one");
    for (const auto& [number, name] : labels) {
        SCOPED_TRACE(name);
        const PdfWord* a = find(number);
        const PdfWord* b = find(name);
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(a->y0, b->y0, 0.5) << "the label's two words on one line";
        EXPECT_GT(b->x0, a->x1);
        EXPECT_GE(a->x0 * px, staffLeft + 3) << "the label begins clear of the staff's left edge at pixel " << staffLeft;
    }
}
