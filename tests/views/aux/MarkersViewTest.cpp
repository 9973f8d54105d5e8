// The markers view in the program: opened from View > Markers on a file python3-mido wrote, its
// rows (SMPTE time, lock, measure:beat:tick, the name cut for the row only), lock and unlock that
// keep ticks and follow the tempo after, delete as one step, the Markers pick dialog behind F5 in
// a time field, and printing to PDF read back with pdfinfo and pdftotext. Pictures go to
// build/test/test-output/auxviews.
#include "app/TunemillApp.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/TempoEdits.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/MarkerDlg.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "AnswerDialog.h"
#include "support/AppViewFixture.h"
#include "support/TestPaths.h"
#include "ui/ActiveSong.h"
#include "ui/print/PrintJob.h"
#include "platform/ui/InterfaceFont.h"
#include "views/aux/MarkerPickDlg.h"
#include "views/aux/MarkerRows.h"
#include "views/aux/MarkersView.h"
#include "views/aux/MarkersViewFactory.h"
#include "views/base/AppViews.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The script is run with write or markers to make a MIDI file, and with read to print what a saved
// file contains.
const std::string kReference = hd::test::SourcePath("tests/views/aux/meterkey_reference.py");

// Sends just the press, straight to the widget, so it does not depend on which window is active.
// The events it causes are run before returning, so a test can check the result at once.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

// Select and most tests work through the member view, which OpenMarkers sets, so that call comes
// first. Markers, Find and Smpte ask the document anew on each call and so follow every edit and
// tempo change.
class MarkersViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterMarkersViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        // The hook counts beeps and captures this fixture, so TearDown has to remove it before the
        // fixture is gone.
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        SetBeepHook({});
        AppViewFixture::TearDown();
    }

    // The output path goes to the script as its last argument, after those given. Nothing is
    // checked here: if the script fails, opening the file fails in the test.
    std::string MidoFile(const std::string& args, const char* name)
    {
        const std::string path = home.Path() + "/" + name;
        Run("/usr/bin/python3 " + kReference + " " + args + " " + path);
        return path;
    }
    // Returns null when the document or the view does not open. An empty path gives a document
    // without markers.
    CMarkersView* OpenMarkers(const std::string& path)
    {
        if (!OpenDocument(path) || !OpenView(doc, CMarkersViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        view = CMarkersView::FindFor(doc);
        // The list takes the keys the tests send, so it also gets the focus.
        if (view)
            view->GetList()->setFocus();
        return view;
    }
    CMarkerList* Markers() const { return doc->GetSong()->GetMarkers(); }
    void Select(std::vector<int> rows)
    {
        view->SelectRows(rows);
        QApplication::processEvents();
    }
    // Gives the first row with exactly this name, or -1. Rows follow time, so the tests look a
    // marker up again after an edit that may move it.
    int Find(const char* name) const
    {
        for (int i = 0; i < Markers()->GetCount(); ++i)
            if (std::string(Markers()->GetEntry(i).GetName()) == name)
                return i;
        return -1;
    }
    // Expected times come from the song's own tempo map, so the row checks cover the columns and
    // not the conversion itself.
    std::string Smpte(int32_t tick) const { return doc->GetSong()->GetTempoMap()->FormatSmpte(tick); }

    CMarkersView* view = nullptr;
    int beeps = 0;
};

} // namespace

TEST_F(MarkersViewTest, RowsShowTimesLockAndTheNameCutForTheRowOnly)
{
    ASSERT_NE(OpenMarkers(MidoFile("write", "markers.mid")), nullptr);
    EXPECT_TRUE(view->GetChildFrame()->windowTitle().contains("Markers"));
    const std::string longName(300, 'x');
    // Longer than a row shows: the row is cut to 255 characters, while the stored name keeps all
    // 300.
    ASSERT_TRUE(Markers()->Insert(CMarker(1440, false, longName.c_str())));
    CMarker locked(0, true, "Locked");
    // The time is set and read through the list, not the marker alone, because a locked marker
    // holds a real time that needs the tempo map to become ticks.
    Markers()->SetTime(locked, 3000);
    ASSERT_TRUE(Markers()->Insert(locked));
    // These inserts bypass the editing commands, so the test sorts the list and tells the view
    // itself.
    Markers()->Sort();
    view->OnUpdate(nullptr, 0, -1);
    ASSERT_EQ(view->RowCount(), 5);
    EXPECT_EQ(view->RowText(0).toStdString(), Smpte(0) + "\t\t1:01:000\tIntro");
    EXPECT_EQ(view->RowText(1).toStdString(), Smpte(960) + "\t\t3:01:000\tVerse");
    EXPECT_EQ(view->RowText(2).toStdString(), Smpte(1440) + "\t\t4:01:000\t" + std::string(255, 'x'));
    EXPECT_EQ(std::string(Markers()->GetEntry(2).GetName()), longName);
    // An unlocked row leaves the lock column empty, which puts two tabs in a row. A measure is 480
    // ticks here, so 3000 is six measures and 120 ticks: measure 7, beat 2.
    EXPECT_EQ(view->RowText(4).toStdString(), Smpte(3000) + "\tL\t7:02:000\tLocked");
    Select({4});
    GrabTo(view->GetChildFrame(), "auxviews", "markers-view.png");

    // A heading wider than its column moves the columns right instead of running into the lock's.
    const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    for (const char* heading : {"Meas:Beat:Tick", "A much longer measure heading"}) {
        const SMarkerColumns columns = FitMarkerColumns({29, 30}, heading);
        // The heading is set right-aligned, so its left edge is the column's right edge less its
        // width. It must stay at or beyond 15 and a half characters, clear of the lock column.
        const int left = columns.mbtRight * w - QFontMetrics(CInterfaceFont::Normal()).horizontalAdvance(heading);
        EXPECT_GE(left, 15 * w + w / 2) << heading;
        EXPECT_EQ(columns.textLeft, columns.mbtRight + 1) << heading;
    }
    // A short heading fits, so the column stays where it was given.
    EXPECT_EQ(FitMarkerColumns({29, 30}, "M:B:T").mbtRight, 29);

    // Selecting a row: Now at its time, the range up to the next marker.
    Select({1});
    EXPECT_EQ(doc->GetSong()->GetNow(), 960);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 960);
    // The next marker is at 1440 and the range ends one tick before it.
    EXPECT_EQ(doc->GetSelection()->GetThru(), 1439);
}

TEST_F(MarkersViewTest, LockKeepsTicksThenFollowsTheTempoAndRoundTripsThroughMido)
{
    ASSERT_NE(OpenMarkers(MidoFile("write", "markers.mid")), nullptr);
    Select({Find("Verse")});
    // 0 means that no selected marker is locked; a mixed selection gives 2, as the next test
    // shows.
    EXPECT_EQ(view->GetSelectionLockState(), 0);
    Key(view->GetList(), Qt::Key_L);
    const int verse = Find("Verse");
    ASSERT_TRUE(Markers()->GetEntry(verse).IsLocked());
    // Locking alone must not move the marker; only the later tempo change does.
    EXPECT_EQ(Markers()->GetTime(Markers()->GetEntry(verse)), 960);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Change Marker");
    // Taken before the tempo changes, since the same tick has another SMPTE time afterwards.
    const std::string smpte = Smpte(960);

    // Half the tempo: the locked marker keeps its real time, so it moves to half the ticks.
    ASSERT_TRUE(SetTempoAt(doc->GetSong(), 0, 6000, false));
    QApplication::processEvents();
    const int moved = Find("Verse");
    // At half the tempo each tick lasts twice as long, so the time once reached at tick 960 is now
    // reached at 480.
    EXPECT_EQ(Markers()->GetTime(Markers()->GetEntry(moved)), 480);
    EXPECT_EQ(view->RowText(moved).toStdString(), smpte + "\tL\t2:01:000\tVerse");
    // An unlocked marker keeps its ticks, whatever the tempo does to its real time.
    EXPECT_EQ(Markers()->GetTime(Markers()->GetEntry(Find("Chorus"))), 2400);

    const std::string path = home.Path() + "/locked.mid";
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    const std::string mido = Run("/usr/bin/python3 " + kReference + " read " + path);
    // The lock survives in the file through the kind of event: a locked marker is written as a cue
    // point, an unlocked one as a marker.
    EXPECT_NE(mido.find("cue 480 Verse\n"), std::string::npos) << mido;
    EXPECT_NE(mido.find("marker 2400 Chorus\n"), std::string::npos) << mido;
    // Read into a second document, so that nothing can come from the one still open.
    CTunemillDoc reread(128);
    ASSERT_TRUE(OnOpenDocument(reread, path));
    const CMarkerList* back = reread.GetSong()->GetMarkers();
    // The checks in the loop run only for a marker named Verse, so without this flag the test
    // would pass if it were missing.
    bool found = false;
    for (int i = 0; i < back->GetCount(); ++i)
        if (std::string(back->GetEntry(i).GetName()) == "Verse") {
            found = true;
            EXPECT_TRUE(back->GetEntry(i).IsLocked());
            EXPECT_EQ(reread.GetSong()->GetTempoMap()->FormatSmpte(back->GetTime(back->GetEntry(i))), smpte);
        }
    EXPECT_TRUE(found);
}

TEST_F(MarkersViewTest, MixedLockUnlocksAllAndDeleteIsOneStep)
{
    ASSERT_NE(OpenMarkers(MidoFile("write", "markers.mid")), nullptr);
    Select({0});
    Key(view->GetList(), Qt::Key_L);
    Select({0, 1, 2});
    // Row 0 is locked and the other two are not, which gives the mixed state.
    EXPECT_EQ(view->GetSelectionLockState(), 2);
    Key(view->GetList(), Qt::Key_L, Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Markers()->GetEntry(i).IsLocked()) << i;
    EXPECT_EQ(Markers()->GetTime(Markers()->GetEntry(0)), 0);

    // The rows are not adjacent: a deletion from the front that ignored the shift of later rows
    // would not leave Verse alone.
    Select({0, 2});
    Key(view->GetList(), Qt::Key_Delete);
    ASSERT_EQ(Markers()->GetCount(), 1);
    EXPECT_STREQ(Markers()->GetEntry(0).GetName(), "Verse");
    EXPECT_EQ(view->RowCount(), 1);
    // The lock and unlock above are in the history too, so the newest step is read from its end.
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(doc->GetUndoHistory().GetCount() - 1)->GetName(), "Delete Marker");
    // A single Undo brings both markers back, which shows the delete was one step.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    QApplication::processEvents();
    EXPECT_EQ(view->RowCount(), 3);

    // Nothing selected: Delete, Change and Lock are off and their keys beep.
    Select({});
    // Compared as a difference, one beep for each of the two keys, whatever was counted before.
    const int before = beeps;
    Key(view->GetList(), Qt::Key_Delete);
    Key(view->GetList(), Qt::Key_Return);
    EXPECT_EQ(beeps, before + 2);
    EXPECT_FALSE(view->IsCommandEnabled(ID_MARKER_LOCK));
}

TEST_F(MarkersViewTest, ChangePropertiesRenamesThroughTheDialog)
{
    ASSERT_NE(OpenMarkers(MidoFile("write", "markers.mid")), nullptr);
    Select({2});
    // Registered before the key is sent, because the dialog opens inside that call and has to be
    // answered before Key returns.
    AnswerWhenOpen<CMarkerDlg>([](CMarkerDlg& dlg) {
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(&dlg, CMarkerDlg::kNameId))->text(), "Chorus");
        static_cast<QLineEdit*>(GetDlgItem(&dlg, CMarkerDlg::kNameId))->setText("Refrain");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    Key(view->GetList(), Qt::Key_C);
    EXPECT_STREQ(Markers()->GetEntry(2).GetName(), "Refrain");
    EXPECT_EQ(view->RowText(2).toStdString(), Smpte(2400) + "\t\t6:01:000\tRefrain");
}

TEST_F(MarkersViewTest, PickDialogRowsAndF5InATimeField)
{
    ASSERT_TRUE(OpenDocument(MidoFile("write", "markers.mid")));
    CSeq* song = doc->GetSong();
    // Now and the punch times are set before the dialog is built, so that its rows can show them.
    song->SetNow(600);
    doc->Transport().SetPunch(120, 240);
    {
        CMarkerPickDlg dlg(song);
        dlg.show();
        const auto& rows = dlg.GetRows();
        // Nine fixed rows from <Now> to <Loop End> come first, then the three markers: Intro at 9,
        // Verse at 10, Chorus at 11.
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows[0].text, "<Now>");
        EXPECT_EQ(rows[0].tick, 600);
        EXPECT_EQ(rows[2].tick, song->GetEndTime());
        EXPECT_EQ(rows[5].text, "<Punch In>");
        EXPECT_EQ(rows[5].tick, 120);
        EXPECT_EQ(rows[6].tick, 240);
        EXPECT_EQ(rows[8].text, "<Loop End>");
        EXPECT_EQ(rows[10].text, "Verse");
        EXPECT_EQ(rows[10].tick, 960);
        GrabTo(&dlg, "auxviews", "marker-pick-dialog.png");
        // OK without a row picks nothing.
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        // -1 stands for no choice. It cannot be mistaken for a marker at the song's start, which
        // has time 0.
        EXPECT_EQ(dlg.GetPickedTime(), -1);
    }

    // F5 in the Marker dialog's time field: the picked marker's time shows there.
    SetActiveSong(song);
    CMarker marker(0, false, "New");
    CMarkerDlg dlg(song, marker);
    dlg.show();
    auto* time = static_cast<QLineEdit*>(GetDlgItem(&dlg, CMarkerDlg::kTimeId));
    AnswerWhenOpen<CMarkerPickDlg>([](CMarkerPickDlg& pick) {
        QListView* list = pick.GetList();
        // Row 11 is Chorus at tick 2400, five measures in, so the field shows 6:01:000.
        list->selectionModel()->select(list->model()->index(11, 0), QItemSelectionModel::ClearAndSelect);
        pick.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    time->setFocus();
    QTest::keyClick(time, Qt::Key_F5);
    EXPECT_EQ(time->text(), "6:01:000");
    // Closed with Cancel, as only the text of the field is of interest and no marker is to be
    // added.
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    // Cleared so that no pointer to this song stays behind when the document goes.
    SetActiveSong(nullptr);
}

TEST_F(MarkersViewTest, HundredMarkersFortyAPagePrintOnThreePages)
{
    if (Run("command -v pdfinfo pdftotext").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_NE(OpenMarkers(MidoFile("markers 100", "hundred.mid")), nullptr);
    ASSERT_EQ(view->RowCount(), 100);
    doc->GetSong()->SetText(CSeq::Title, "Hundred");
    // A page on which 40 rows of the 15-point font fit: A4's width, its height found by trying.
    const std::string pdf = home.Path() + "/markers.pdf";
    view->GetPrintFont().SetPointSize(15);
    double height = 0;
    // The number of rows on a page is known only after printing, so each height is printed in
    // full, 1 mm more each time, over the same file. The loop ends at the first height with 40
    // rows, which leaves that PDF for the checks below.
    for (double mm = 270; mm <= 320 && !height; mm += 1) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageSize(QPageSize(QSizeF(210, mm), QPageSize::Millimeter));
        ASSERT_TRUE(PrintOnPrinter(*view, printer));
        if (view->GetPrintRowsPerPage() == 40)
            height = mm;
    }
    // Fails if no height in the range gives 40 rows, since the page numbers below would then mean
    // nothing.
    ASSERT_NE(height, 0);
    const std::string info = Run("pdfinfo " + pdf);
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // The 6 skips the letters of "Pages:", and atoi passes over the blanks. A hundred markers make
    // pages of 40, 40 and 20.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 3) << info;
    for (int page = 1; page <= 3; ++page) {
        const std::string text =
            Run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + pdf + " -");
        EXPECT_NE(text.find("Marker view -- \"Hundred\" -- Page " + std::to_string(page)), std::string::npos) << text;
        // The page's first and last markers, and none of the next page's.
        EXPECT_NE(text.find("M" + std::to_string((page - 1) * 40 + 1) + "\n"), std::string::npos) << page;
        // Page 2 runs from M41 to M80. On page 3 the product is 120, so the number of markers
        // bounds it.
        const int last = std::min(100, page * 40);
        // The line break in the search ends the name, so that M10 is not found in M100.
        EXPECT_NE(text.find("M" + std::to_string(last) + "\n"), std::string::npos) << page;
        if (page < 3) {
            EXPECT_EQ(text.find("M" + std::to_string(last + 1) + "\n"), std::string::npos) << page;
        }
    }
}

TEST_F(MarkersViewTest, WithoutMarkersPreviewIsOffAndNowLeavesTheCaret)
{
    ASSERT_NE(OpenMarkers(std::string()), nullptr);
    EXPECT_EQ(view->RowCount(), 0);
    EXPECT_FALSE(view->IsCommandEnabled(ID_FILE_PRINT_PREVIEW));
    // With no rows there is nothing for the caret to stand on, so it must stay at -1 when Now
    // moves.
    view->OnUpdate(nullptr, 12, 960);
    EXPECT_EQ(view->GetCaretRow(), -1);
    ASSERT_TRUE(Markers()->Insert(CMarker(0, false, "One")));
    // The insert alone does not tell the view; after this update there is a row to print and the
    // preview is on.
    view->OnUpdate(nullptr, 0, -1);
    EXPECT_TRUE(view->IsCommandEnabled(ID_FILE_PRINT_PREVIEW));
}

// The program's start installs the Marker dialog as the time ruler's: its context menu on a flag
// edits that marker through it.
TEST_F(MarkersViewTest, TheRulerEditsMarkersThroughTheMarkerDialog)
{
    ASSERT_TRUE(OpenDocument(MidoFile("write", "markers.mid")));
    // The ruler stands by itself, outside the program's frame, and gets its song from the document
    // passed to OnInitialUpdate.
    CTimeRulerView ruler;
    const int h = CTimeRulerView::RowHeight();
    ruler.resize(800, 2 * h);
    ruler.show();
    ruler.OnInitialUpdate(doc);
    ruler.RestoreZoom(10, 0);
    QApplication::processEvents();
    // Set up before the menu event, which is handled inside sendEvent: the dialog opens and is
    // answered before that call returns.
    AnswerWhenOpen<CMarkerDlg>([](CMarkerDlg& dlg) {
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(&dlg, CMarkerDlg::kNameId))->text(), "Verse");
        static_cast<QLineEdit*>(GetDlgItem(&dlg, CMarkerDlg::kNameId))->setText("First Verse");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    // Verse at tick 960 is 80 pixels in at 12 ticks a pixel.
    const QPoint flag(81, h / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, flag, ruler.mapToGlobal(flag));
    QApplication::sendEvent(&ruler, &menu);
    EXPECT_STREQ(Markers()->GetEntry(1).GetName(), "First Verse");
    // The rename through the ruler must be one undo step, under the same name as a change made in
    // the view.
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Change Marker");
}
