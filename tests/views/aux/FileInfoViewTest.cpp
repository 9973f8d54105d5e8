// The file information view in the program: its fields filled from the song and typed into, the
// Tab ring and Escape, its window inside the area and its fields scrolled in a small window, the
// show-information flag across saves, a project saved and opened again, "Stats...", and printing
// into a PDF read back by pdftotext. Pictures go to build/test/test-output/auxviews.
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "support/AppViewFixture.h"
#include "ui/print/PrintJob.h"
#include "views/aux/FileInfoView.h"
#include "views/aux/FileInfoViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/track/TrackViewFactory.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class FileInfoViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterFileInfoViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        ASSERT_TRUE(OpenDocument(""));
        song = doc->GetSong();
    }
    CFileInfoView* OpenInfo()
    {
        if (!OpenView(doc, CFileInfoViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        return CFileInfoView::FindFor(doc);
    }
    bool Save(const std::string& path)
    {
        StoreViewsInSong(doc);
        return OnSaveDocument(*doc, path);
    }

    CSeq* song = nullptr;
};

} // namespace

TEST_F(FileInfoViewTest, FieldsFillTypeAndRingAround)
{
    ASSERT_TRUE(song->SetText(CSeq::Title, "Evening Song"));
    ASSERT_TRUE(song->SetText(CSeq::Author, "A. Writer"));
    ASSERT_TRUE(song->SetText(CSeq::Information, "first line\r\nsecond line"));
    doc->SetModifiedFlag(false);
    CFileInfoView* view = OpenInfo();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetFieldText(0), QStringLiteral("Evening Song"));
    EXPECT_EQ(view->GetFieldText(3), QStringLiteral("A. Writer"));
    EXPECT_EQ(view->GetFieldText(6), QStringLiteral("first line\nsecond line"));
    EXPECT_FALSE(doc->IsModified()); // filling is not typing
    std::string title = "song.sqp";
    view->GetFrameTitle(title);
    EXPECT_EQ(title, "song.sqp - File Info");

    // Typing marks the song modified; '/' is text.
    EXPECT_EQ(view->GetFocusIndex(), 0);
    QTest::keyClicks(view->GetField(1), "Part 1/2");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->GetFieldText(1), QStringLiteral("Part 1/2"));

    // Tab and Shift+Tab go round the seven fields.
    QTest::keyClick(view->GetField(6), Qt::Key_Tab);
    EXPECT_EQ(view->GetFocusIndex(), 0);
    QTest::keyClick(view->GetField(0), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->GetFocusIndex(), 6);
    QTest::keyClick(view->GetField(3), Qt::Key_Tab);
    EXPECT_EQ(view->GetFocusIndex(), 4);
    EXPECT_EQ(view->GetFieldText(6), QStringLiteral("first line\nsecond line")); // no tab typed

    // A second View > Info activates the same view.
    EXPECT_EQ(OpenInfo(), view);
    GrabTo(view->GetChildFrame(), "auxviews", "fileinfo.png");

    // Stats... shows the statistics the view started counting.
    messages.clear();
    view->ShowStatistics();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Editing time"), std::string::npos) << messages[0];

    // Escape closes the view and clears the flag; the texts are in the song.
    song->SetShowInfo(true);
    QPointer<CFileInfoView> alive = view;
    QTest::keyClick(view->GetField(2), Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(song->GetShowInfo());
    EXPECT_STREQ(song->GetText(CSeq::Subtitle), "Part 1/2");
    EXPECT_STREQ(song->GetText(CSeq::Information), "first line\r\nsecond line");
}

TEST_F(FileInfoViewTest, OpensInsideTheAreaAndScrollsItsFieldsInAWindowTooSmallForThem)
{
    // A 1024-pixel main window whose song window is shown normal over the area's left part: the
    // area puts the new frame beside it, and the view then sizes the frame.
    app->GetMainFrame()->resize(1024, 700);
    QApplication::processEvents();
    app->GetFrameOf(doc)->showNormal();
    app->GetFrameOf(doc)->setGeometry(0, 0, 640, 420);
    QApplication::processEvents();
    CFileInfoView* view = OpenInfo();
    ASSERT_TRUE(view);
    QMdiSubWindow* frame = view->GetChildFrame();
    const QRect client = app->GetMainFrame()->GetMdiArea()->viewport()->rect();
    EXPECT_TRUE(client.contains(frame->geometry()));
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    GrabTo(app->GetMainFrame(), "auxviews", "fileinfo-1024.png");

    // Too small for the fields: they keep a readable width and scroll, and the field Tab moves to
    // is scrolled into sight.
    frame->resize(260, 160);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GE(view->GetField(0)->width(), 20 * QFontMetrics(view->GetField(0)->font()).averageCharWidth());
    QTest::keyClick(view->GetField(5), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(view->GetFocusIndex(), 6);
    EXPECT_FALSE(view->GetField(6)->visibleRegion().isEmpty());
    EXPECT_TRUE(view->GetField(0)->visibleRegion().isEmpty());
    GrabTo(frame, "auxviews", "fileinfo-small.png");
}

TEST_F(FileInfoViewTest, FlagFollowsSavesAndTheSongReopensWithTheView)
{
    CFileInfoView* view = OpenInfo();
    ASSERT_TRUE(view);
    view->SetFieldText(0, QStringLiteral("Kept Title"));
    view->SetFieldText(5, QStringLiteral("test, keywords"));
    view->SetFieldText(6, QStringLiteral("one\ntwo"));
    const std::string path = home.File("info.sqp");

    // Minimised at the save: the flag goes.
    view->GetChildFrame()->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(Save(path));
    EXPECT_FALSE(song->GetShowInfo());
    view->GetChildFrame()->showNormal();
    QApplication::processEvents();
    ASSERT_TRUE(Save(path));
    EXPECT_TRUE(song->GetShowInfo());

    // Opened again: the view comes with the song and its texts.
    ASSERT_TRUE(ReopenDocument(path));
    CFileInfoView* reopened = CFileInfoView::FindFor(doc);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetFieldText(0), QStringLiteral("Kept Title"));
    EXPECT_EQ(reopened->GetFieldText(5), QStringLiteral("test, keywords"));
    EXPECT_EQ(reopened->GetFieldText(6), QStringLiteral("one\ntwo"));

    // Closing the document with the view open keeps the flag.
    EXPECT_TRUE(doc->GetSong()->GetShowInfo());
    CloseDocumentViews(doc);
    EXPECT_EQ(CFileInfoView::FindFor(doc), nullptr);
    EXPECT_TRUE(doc->GetSong()->GetShowInfo());
}

TEST_F(FileInfoViewTest, PrintsTheFieldsAndCommentsWithEmptyLines)
{
    ASSERT_TRUE(song->SetText(CSeq::Title, "Printed Song"));
    ASSERT_TRUE(song->SetText(CSeq::Copyright, "2026 Nobody"));
    QString comments = QStringLiteral("alpha beta\ngamma\ndelta");
    ASSERT_TRUE(song->SetText(CSeq::Information, comments.replace("\n", "\r\n").toUtf8().constData()));
    CFileInfoView* view = OpenInfo();
    ASSERT_TRUE(view);
    const std::string pdf = home.File("info.pdf");
    ASSERT_TRUE(PrintToPdf(*view, QString::fromStdString(pdf)));
    const std::string text = Run("pdftotext -layout " + pdf + " -");
    const std::string header = "Comments :: " + doc->GetSongTitle() + " :: Page 1";
    EXPECT_NE(text.find(header), std::string::npos) << text;
    EXPECT_NE(text.find("Copyright:"), std::string::npos) << text;
    EXPECT_NE(text.find("2026 Nobody"), std::string::npos) << text;
    // An empty line after every line break.
    const size_t alpha = text.find("alpha beta"), gamma = text.find("gamma"), delta = text.find("delta");
    ASSERT_TRUE(alpha != std::string::npos && gamma != std::string::npos && delta != std::string::npos) << text;
    const std::string first = text.substr(alpha, gamma - alpha), second = text.substr(gamma, delta - gamma);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2) << text;
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 2) << text;
    const std::string fonts = Run("pdffonts " + pdf);
    EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;

    // Long comments run over pages, laid out once for the job.
    QString many;
    for (int i = 0; i < 120; ++i)
        many += QStringLiteral("row%1\n").arg(i);
    view->SetFieldText(6, many);
    ASSERT_TRUE(PrintToPdf(*view, QString::fromStdString(pdf)));
    const std::string all = Run("pdftotext " + pdf + " -");
    EXPECT_NE(all.find("Comments :: " + doc->GetSongTitle() + " :: Page 2"), std::string::npos);
    EXPECT_NE(all.find("row119"), std::string::npos);
}
