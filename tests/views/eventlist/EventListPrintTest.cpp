// Printing the event list to PDF, read back with pdftotext: the rows in cursor order with their
// measure:beat:tick from the file's time signature, kind names and values, a title on every page;
// the preview shows as many pages as the PDF has.
#include "EventListFixture.h"

#include "ui/print/PrintJob.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <regex>

namespace {

using EventListPrintTest = EventListFixture;

int PdfPages(const std::string& path)
{
    int pages = 0;
    const std::string info = ShellOutput("pdfinfo '" + path + "'");
    const auto at = info.find("Pages:");
    if (at != std::string::npos)
        std::sscanf(info.c_str() + at, "Pages: %d", &pages);
    return pages;
}

TEST_F(EventListPrintTest, PdfHoldsTheRowsInOrderWithPageTitlesAndThePreviewHasItsPages)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    if (ShellOutput("command -v pdftotext").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {1}), nullptr);
    // A part of the song keeps the file small: the notes and aftertouch of track 2.
    const std::vector<Row> mido = [] {
        std::vector<Row> rows;
        for (const Row& r : MidoRows(kBlupi))
            if (r.track == 1)
                rows.push_back(r);
        return rows;
    }();
    ASSERT_EQ(view->GetRowCount(), static_cast<int>(mido.size()));
    const std::string path = OutputPath("list.pdf").toStdString();
    ASSERT_TRUE(PrintToPdf(*view, QString::fromStdString(path)));
    const int pages = PdfPages(path);
    ASSERT_GT(pages, 1);
    EXPECT_EQ(view->GetLastPrintedPage(), pages);

    const std::string text = ShellOutput("pdftotext -layout '" + path + "' -");
    // Every page has its title with the song's title and its number.
    const std::string title = doc->GetSongTitle();
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(std::regex_search(text, std::regex("\"" + title + "\" +Page " + std::to_string(page) + "\n")))
            << "page " << page << " of " << title;
    // Rows in order: measure:beat:tick from the file's 4/4 at the file's timebase, the kind, the value.
    const int timebase = doc->GetSong()->GetTimebase();
    size_t at = 0;
    const size_t check = std::min<size_t>(mido.size(), 400);
    for (size_t i = 0; i < check; ++i) {
        const Row& r = mido[i];
        const int measure = r.time / (4 * timebase) + 1, beat = r.time % (4 * timebase) / timebase + 1,
                  tick = r.time % timebase;
        char mbt[32];
        std::snprintf(mbt, sizeof mbt, "%d:%02d:%03d", measure, beat, tick);
        const size_t line = text.find(mbt, at);
        ASSERT_NE(line, std::string::npos) << "row " << i << " " << r << " wants " << mbt;
        const size_t end = text.find('\n', line);
        const std::string rest = text.substr(line, end - line);
        const bool isNote = r.text.rfind("note", 0) == 0;
        EXPECT_NE(rest.find(isNote ? "Note" : "ChanAft"), std::string::npos) << rest;
        if (isNote) {
            int c, k, v, d;
            std::sscanf(r.text.c_str(), "note c%d k%d v%d d%d", &c, &k, &v, &d);
            EXPECT_NE(rest.find(" " + std::to_string(v) + " "), std::string::npos) << rest << " velocity " << v;
        }
        at = line + 1;
    }

    // The preview lays the same pages out.
    GetProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    std::unique_ptr<QPrintPreviewDialog> preview(CreatePrintPreview(*view, frame));
    preview->show();
    QApplication::processEvents();
    EXPECT_EQ(GetPreviewPageCount(preview.get()), pages);
    preview->grab().save(OutputPath("preview.png"));
}

} // namespace
