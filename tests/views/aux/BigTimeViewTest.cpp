// The big time view in the program: opened from View > Big Time, the colours and fonts the
// settings under "Big Time" give, the format switch of a left click, the font dialog of a right
// click with its size check, the minimised "measure:beat" that repaints only on a new beat, and
// the 44-byte state. Pictures go to build/test/test-output/auxviews.
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/sys/File.h"
#include "app/MainFrame.h"
#include "platform/ui/MessageBox.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "support/AppViewFixture.h"
#include "support/TestPaths.h"
#include "views/aux/BigTimeFontDlg.h"
#include "views/aux/BigTimeView.h"
#include "views/aux/BigTimeViewFactory.h"
#include "views/base/AppViews.h"
#include "views/track/TrackViewFactory.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives a real main window: the tests write the "Big Time" settings, open the view by its menu
// command, move the song's position and read back text, colours, sizes and repaint counts. Open
// reuses the fixture's document, so a test can open several views in turn on one song, provided
// the previous one is gone. SetNow goes through the document's notification, as the view's repaint
// rules depend on the hint. Picture paints into an image, so colours can be checked without
// grabbing the screen.
class BigTimeViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterBigTimeViewFactory();
    }
    CBigTimeView* Open()
    {
        // A second call in the same test keeps the song that is already open and adds only the
        // view.
        if (!doc && !OpenDocument(std::string()))
            return nullptr;
        // The song's window restored: a new view takes its own size only beside restored windows.
        if (QMdiSubWindow* current = app->GetMainFrame()->GetMdiArea()->currentSubWindow())
            current->showNormal();
        // The command closes the view if it is already the active window, so calling Open twice
        // without destroying the first view would end with null.
        if (!OpenView(doc, CBigTimeViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        return CBigTimeView::FindFor(doc);
    }
    void SetNow(int32_t tick)
    {
        // The song gets its position before the views are told, so a view that reads the song
        // while handling the hint finds the new tick.
        doc->GetSong()->SetNow(tick);
        doc->NotifyViews(nullptr, hintNow, tick);
    }
    // The view's picture; the colour at its corner is the background.
    static QImage Picture(CBigTimeView* view)
    {
        // A new QImage has undefined pixels, so the corner checks hold only because Paint fills
        // the background over the whole rectangle.
        QImage image(240, 80, QImage::Format_RGB32);
        QPainter p(&image);
        view->Paint(p, image.rect());
        return image;
    }
};

TEST_F(BigTimeViewTest, SettingsGiveColoursAndTheBackgroundFollowsThem)
{
    // A COLORREF keeps red in its low byte, so 255 is red and 65280 (255 * 256) is green. Text
    // that is no number reads as 0, which is black, and black text is the case that turns the
    // background white; a missing value gives red instead.
    struct Case {
        const char* name;
        const char* color;   // nullptr: no value stored
        COLORREF text;
        QRgb background;
    } const cases[] = {
        {"default red", nullptr, 255, qRgb(0, 0, 0)},
        {"black text", "0", 0, qRgb(255, 255, 255)},
        {"not a number", "crimson", 0, qRgb(255, 255, 255)},
        {"green", "65280", 65280, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the key before the view is opened, so each case's setting is
            // in place when the new view picks up its colour.
            CRegKey key("Big Time", CRegKey::modeCreate);
            if (c.color)
                key.SetString("FontColor", c.color);
            else
                key.DeleteValue("FontColor");
        }
        CBigTimeView* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetTextColor(), c.text);
        EXPECT_EQ(view->GetFontSize(), 30);
        EXPECT_EQ(view->GetFaceName(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(Picture(view).pixel(1, 1), c.background);
        // The view must be gone before the next round, or Open would meet the old one, still with
        // the previous colour.
        view->DestroyFrame();
        QApplication::processEvents();
        ASSERT_EQ(CBigTimeView::FindFor(doc), nullptr);
    }
}

TEST_F(BigTimeViewTest, OpensOncePerSongSizedForTheWidestTimeAndClicksSwitchTheFormat)
{
    CBigTimeView* view = Open();
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = view->GetChildFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("(Untitled) - Big Time"));
    EXPECT_EQ(frame->size(), view->GetIdealFrameSize());
    EXPECT_GE(view->width(), QFontMetrics(view->GetDisplayFont()).horizontalAdvance("10000:99:000"));
    EXPECT_EQ(view->GetDisplayFont().weight(), QFont::Black);

    // Two whole measures of four beats plus 5 ticks: counting measures and beats from 1, that is
    // measure 3, beat 1, tick 5, shown as "3:01:005" whatever the timebase is.
    SetNow(doc->GetSong()->GetTimebase() * 4 * 2 + 5);
    const int startFormat = view->GetTimeFormat();
    EXPECT_EQ(startFormat, 0) << "measure:beat:tick unless the program shows SMPTE";
    EXPECT_EQ(view->GetShownText(), QStringLiteral("3:01:005"));
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(view->GetTimeFormat(), 1);
    // Three colons mean four fields, which tells this format from measure:beat:tick with its two;
    // the next click comes back to the first format.
    EXPECT_TRUE(view->GetShownText().count(':') == 3) << view->GetShownText().toStdString();
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(view->GetShownText(), QStringLiteral("3:01:005"));
    GrabTo(frame, "auxviews", "bigtime.png");

    // View > Big Time again while it is the active window closes it; the song keeps one view.
    frame->mdiArea()->setActiveSubWindow(frame);
    EXPECT_TRUE(GetBigTimeViewFactory()->HasViewFor(doc));
    OpenView(doc, CBigTimeViewFactory::kCommand);
    QApplication::processEvents();
    EXPECT_EQ(CBigTimeView::FindFor(doc), nullptr);
}

TEST_F(BigTimeViewTest, MinimisedItShowsMeasureAndBeatAndRepaintsOnlyOnANewBeat)
{
    CBigTimeView* view = Open();
    ASSERT_NE(view, nullptr);
    // With 120 ticks a beat and four beats a measure, a measure is 480 ticks. Tick 1000 is 2 * 480
    // + 40, so it lies in measure 3, beat 1.
    doc->GetSong()->SetTimebase(120);
    SetNow(1000);
    view->GetChildFrame()->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(view->IsMinimizedView());
    EXPECT_EQ(view->GetShownText(), QStringLiteral("3:1"));
    EXPECT_EQ(view->GetChildFrame()->windowTitle(), QStringLiteral("3:1"));

    struct Step {
        int32_t tick;
        bool repaints;
    } const steps[] = {{1010, false}, {1079, false}, {1080, true}, {1100, false}, {1440, true}, {1440, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tick);
        // The counter runs on over the view's life, so only the difference across one SetNow
        // counts.
        const int before = view->GetRepaintRequests();
        SetNow(s.tick);
        EXPECT_EQ(view->GetRepaintRequests() - before, s.repaints ? 1 : 0);
    }
    EXPECT_EQ(view->GetChildFrame()->windowTitle(), QStringLiteral("4:1"));
    QImage picture = Picture(view);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0)) << "a one-pixel black frame";
    EXPECT_EQ(picture.pixel(2, 2), qRgb(255, 255, 255));
    picture.save(QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews/bigtime-minimised.png"));

    // Other hints than the ones about time are not heard; the maps' are.
    int before = view->GetRepaintRequests();
    doc->NotifyViews(nullptr, hintTrackName, 1);
    EXPECT_EQ(view->GetRepaintRequests(), before);
    doc->NotifyViews(nullptr, hintMeterKeyMap, -1);
    EXPECT_EQ(view->GetRepaintRequests(), before + 1);

    view->GetChildFrame()->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(view->IsMinimizedView());
    // The song's title, with the mark of a modified song as in its other windows.
    EXPECT_EQ(view->GetChildFrame()->windowTitle(),
              QStringLiteral("(Untitled)") + (doc->IsModified() ? "*" : "") + QStringLiteral(" - Big Time"));
    before = view->GetRepaintRequests();
    // One tick after 1440 is still the same beat, a step the minimised view would have ignored.
    SetNow(1441);
    EXPECT_EQ(view->GetRepaintRequests(), before + 1) << "every Now repaints a normal view";
}

TEST_F(BigTimeViewTest, TheFontDialogChecksTheSizeAndStoresFaceSizeAndColour)
{
    CBigTimeView* view = Open();
    ASSERT_NE(view, nullptr);
    const QSize before = view->GetChildFrame()->size();
    int shown = 0;
    // Emptied here so that the count inside the dialog's answer covers the size refusal alone.
    messages.clear();
    // First a size below 18 points: refused with a message, the dialog stays; then 40 points.
    AnswerNextModal<CBigTimeFontDlg>([&](CBigTimeFontDlg* dlg) {
        ++shown;
        QFont small(QStringLiteral("Liberation Serif"));
        small.setPointSize(12);
        dlg->setCurrentFont(small);
        // This accept is refused, so the same dialog is still open for the second, valid choice
        // below.
        dlg->accept();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(messages.size(), 1u);
        QFont chosen(QStringLiteral("Liberation Serif"));
        chosen.setPointSize(40);
        dlg->setCurrentFont(chosen);
        dlg->SetColor(QColor(0, 0, 0));
        dlg->grab().save(QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews/bigtime-font-dialog.png"));
        dlg->accept();
    });
    // The dialog is modal and the click returns only after it has closed. The answer therefore has
    // to be registered beforehand, and the results can be checked straight away.
    QTest::mouseClick(view, Qt::RightButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view->GetFaceName(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(view->GetFontSize(), 40);
    EXPECT_EQ(view->GetTextColor(), 0u);
    EXPECT_EQ(view->GetChildFrame()->size(), before) << "a new font does not resize the frame";
    // The size is stored as a number but the colour as decimal text, the same form the settings
    // test writes.
    CRegKey key("Big Time");
    EXPECT_EQ(key.GetStringEx("FontName", ""), "Liberation Serif");
    EXPECT_EQ(key.GetDword("FontSize", 0), 40u);
    EXPECT_EQ(key.GetStringEx("FontColor", ""), "0");
    // Choosing black text has also switched the background to white, without reopening the view.
    EXPECT_EQ(Picture(view).pixel(1, 1), qRgb(255, 255, 255));

    // Cancel changes nothing.
    AnswerNextModal<CBigTimeFontDlg>([](CBigTimeFontDlg* dlg) {
        QFont other(QStringLiteral("Liberation Mono"));
        other.setPointSize(60);
        dlg->setCurrentFont(other);
        dlg->reject();
    });
    // Called directly instead of by a click, because the return value is what reports the cancel.
    EXPECT_FALSE(view->ChooseDisplayFont());
    EXPECT_EQ(view->GetFontSize(), 40);
    EXPECT_EQ(CRegKey("Big Time").GetDword("FontSize", 0), 40u);
}

TEST_F(BigTimeViewTest, AFaceTheSystemLacksFallsBackToEightPoints)
{
    {
        // Stored before the view opens, with a size other than the default 30, so the result shows
        // whether the stored size survives a missing face.
        CRegKey key("Big Time", CRegKey::modeCreate);
        key.SetString("FontName", "No Such Face At All");
        key.SetDword("FontSize", 48);
    }
    CBigTimeView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetFaceName(), QStringLiteral("Liberation Sans"));
    // Neither the stored 48 nor the default 30: when the face can't be found, the size that came
    // with it is dropped too.
    EXPECT_EQ(view->GetFontSize(), 8);
}

TEST_F(BigTimeViewTest, StateIsTheFramesPlacementOfExactly44Bytes)
{
    CBigTimeView* view = Open();
    ASSERT_NE(view, nullptr);
    CMemFile saved;
    ASSERT_TRUE(view->SaveState(saved));
    ASSERT_EQ(saved.GetLength(), 44);
    GUID guid = CBigTimeViewFactory::kGuid;
    // One byte short and one byte long, with the data and the stated size changed together, so the
    // length must match exactly and not merely suffice.
    for (uint32_t size : {43u, 45u}) {
        std::vector<uint8_t> bytes = saved.Data();
        bytes.resize(size);
        CMemFile wrong(std::move(bytes));
        EXPECT_FALSE(view->LoadState(wrong, guid, size, true)) << size;
    }
    // The same bytes at their true length are accepted, which shows that the refusals above came
    // from the size and not from the content.
    CMemFile right(saved.Data());
    EXPECT_TRUE(view->LoadState(right, guid, 44, true));
}

} // namespace
