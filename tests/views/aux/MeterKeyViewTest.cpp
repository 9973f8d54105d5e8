// The meter/key view in the program: opened from View > Meter/Key on a file python3-mido wrote,
// its rows, selection, keys and commands, one view per document with its 44-byte state, the
// Insert menu's meter/key change and marker from every kind of view, and a changed map saved as
// a Standard MIDI File that mido reads back. Pictures go to build/test/test-output/auxviews.
#include "app/TunemillApp.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/MarkerDlg.h"
#include "editing/dialogs/MeterKeyDlg.h"
#include "instruments/PitchStr.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "AnswerDialog.h"
#include "support/AppViewFixture.h"
#include "support/TestPaths.h"
#include "views/aux/MarkersView.h"
#include "views/aux/MarkersViewFactory.h"
#include "views/aux/MeterKeyView.h"
#include "views/aux/MeterKeyViewFactory.h"
#include "views/aux/TempoViewFactory.h"
#include "views/aux/TempoViewFrame.h"
#include "views/base/AppViews.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <string>
#include <vector>

namespace {

// One script serves both ends: its "write" mode makes the input files and its "read" mode lists
// what a saved file holds, so the program's MIDI reading and writing are checked against mido and
// not against each other.
const std::string kReference = hd::test::SourcePath("tests/views/aux/meterkey_reference.py");

// Sends a key press with no release, straight to the widget. sendEvent is synchronous, so when the
// key opens a modal dialog this call returns only after the dialog has closed; the dialog's answer
// must therefore be set up before the call.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

// The expected key names come from the program's own table, so the row checks prove which key a
// row shows and how the row is laid out, not how the name is spelled.
std::string KeyName(int key)
{
    char name[41] = {};
    CPitchStr::GetKeySigName(key, name, sizeof name);
    return name;
}

// Tests get their view through OpenMeterKey, which fills the view member that Select relies on.
// Dialog answers are armed first and the key or command that opens the dialog comes after.
class MeterKeyViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterTempoViewFactory();
        RegisterMeterKeyViewFactory();
        RegisterMarkersViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it is taken out before the base class tears
        // down and the object goes away.
        SetBeepHook({});
        AppViewFixture::TearDown();
    }

    std::string MidoFile(const char* name)
    {
        const std::string path = home.Path() + "/" + name;
        Run("/usr/bin/python3 " + kReference + " write " + path);
        return path;
    }
    // An empty path opens a new untitled song. The result is null when the document or the view
    // does not open, which is why tests assert on it before touching the view.
    CMeterKeyView* OpenMeterKey(const std::string& path)
    {
        if (!OpenDocument(path) || !OpenView(doc, CMeterKeyViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        view = CMeterKeyView::FindFor(doc);
        // The list gets the focus because the tests send their keys to it, not to the view around
        // it.
        if (view)
            view->GetList()->setFocus();
        return view;
    }
    CMeterKeyMap* Map() const { return doc->GetSong()->GetMeterKeyMap(); }
    // Works on the view of the last OpenMeterKey. The order of the rows matters: after {1, 2} the
    // caret is on row 2, while the selection still begins at row 1.
    void Select(std::vector<int> rows)
    {
        view->SelectRows(rows);
        QApplication::processEvents();
    }
    // Answers the next meter/key dialog: fills it, then OK.
    template <class Fill>
    void AnswerMeterKey(Fill fill)
    {
        // The fill function is captured by copy because it runs later, when the dialog appears and
        // this call has already returned. It runs before OK, so it can also check the values the
        // dialog came up with.
        AnswerWhenOpen<CMeterKeyDlg>([fill](CMeterKeyDlg& dlg) {
            fill(dlg);
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
    }
    // The beat value is given as a power of two, which is also its place in the list: 2 means
    // quarters, since 2 to the power 2 is 4. Keys run from -7 flats to 7 sharps, so adding 7 gives
    // an index from 0: -3 becomes 4. A null measure leaves the number the dialog proposed.
    static void SetMeter(CMeterKeyDlg& dlg, const char* measure, const char* beats, int power, int key)
    {
        if (measure)
            static_cast<QLineEdit*>(GetDlgItem(&dlg, CMeterKeyDlg::kMeasureId))->setText(measure);
        static_cast<QLineEdit*>(GetDlgItem(&dlg, CMeterKeyDlg::kBeatsId))->setText(beats);
        static_cast<QComboBox*>(GetDlgItem(&dlg, CMeterKeyDlg::kBeatValueId))->setCurrentIndex(power);
        static_cast<QComboBox*>(GetDlgItem(&dlg, CMeterKeyDlg::kKeyId))->setCurrentIndex(key + 7);
    }
    std::vector<std::string> MidoRead(const std::string& path)
    {
        std::vector<std::string> lines;
        const std::string out = Run("/usr/bin/python3 " + kReference + " read " + path);
        size_t start = 0;
        // Only text ended by a newline becomes a line; the loop stops when no further newline is
        // found.
        for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(out.substr(start, nl - start));
        return lines;
    }

    CMeterKeyView* view = nullptr;
    int beeps = 0;
};

} // namespace

TEST_F(MeterKeyViewTest, RowsOfAMidoFileAndWhatSelectingThemSelects)
{
    ASSERT_NE(OpenMeterKey(MidoFile("meters.mid")), nullptr);
    EXPECT_TRUE(view->GetChildFrame()->windowTitle().contains("Meter/Key"));
    ASSERT_EQ(view->RowCount(), 3);
    // The measure is right-aligned in five columns, beats and beat value in two each, with tabs
    // between the three parts.
    EXPECT_EQ(view->RowText(0).toStdString(), "    1\t 4/ 4\t" + KeyName(0));
    EXPECT_EQ(view->RowText(1).toStdString(), "   12\t 6/ 8\t" + KeyName(-3));
    EXPECT_EQ(view->RowText(2).toStdString(), "   20\t 3/ 4\t" + KeyName(-3));
    GrabTo(view->GetChildFrame(), "auxviews", "meterkey-view.png");

    // The caret row's start is Now; a row runs to the next row's start; the last to the song's
    // last event.
    CSeq* song = doc->GetSong();
    CTrkEvtSelection* selection = doc->GetSelection();
    Select({1});
    // A quarter is 120 ticks, so a 4/4 measure is 480 and the 11 measures before measure 12 take
    // 11 * 480 = 5280.
    EXPECT_EQ(song->GetNow(), 5280);
    EXPECT_EQ(selection->GetFrom(), 5280);
    // Measures 12 to 19 are eight 6/8 measures of 360 ticks: 5280 + 2880 = 8160 is where row 2
    // starts, and the selection ends one tick before it.
    EXPECT_EQ(selection->GetThru(), 8159);
    Select({1, 2});
    EXPECT_EQ(song->GetNow(), 8160);
    EXPECT_EQ(selection->GetFrom(), 5280);
    // The last row has no next row to end it. The maximum keeps the end from falling before the
    // row's own start when the song's last event lies earlier.
    EXPECT_EQ(selection->GetThru(), std::max(8160, song->GetLastEventTime()));
    // Now moved elsewhere puts the caret on the change in force there.
    song->SetNow(1000);
    // Time 1000 is before 5280, so the 4/4 change of row 0 is in force. The caret was on row 2
    // until here, so row 0 shows that it really moved.
    view->OnUpdate(nullptr, 12, 1000);
    EXPECT_EQ(view->GetCaretRow(), 0);
}

TEST_F(MeterKeyViewTest, TheFirstRowIsNeverDeleted)
{
    ASSERT_NE(OpenMeterKey(MidoFile("meters.mid")), nullptr);
    // One protected row blocks the whole command: row 1 could go by itself, but with row 0 also
    // selected nothing is deleted.
    Select({0, 1});
    EXPECT_FALSE(view->IsCommandEnabled(CMeterKeyView::ID_DELETE));
    Key(view->GetList(), Qt::Key_Delete);
    Key(view->GetList(), Qt::Key_D);
    EXPECT_EQ(beeps, 1);  // the Delete key beeps; the accelerator does nothing
    EXPECT_EQ(Map()->GetCount(), 3);

    Select({1, 2});
    ASSERT_TRUE(view->IsCommandEnabled(CMeterKeyView::ID_DELETE));
    Key(view->GetList(), Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(Map()->GetCount(), 1);
    EXPECT_EQ(view->RowCount(), 1);
    // Both rows go in a single undo step, so one Undo brings the count from 1 back to 3.
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Change Meter/Key");
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    QApplication::processEvents();
    EXPECT_EQ(view->RowCount(), 3);
}

TEST_F(MeterKeyViewTest, InsertPutsNowAtTheStartOfTheChangeInForceAndChangeKeepsTheMeasure)
{
    ASSERT_NE(OpenMeterKey(MidoFile("meters.mid")), nullptr);
    CSeq* song = doc->GetSong();
    // Measure 14, beat 2 of the 6/8 part.
    song->SetNow(5280 + 2 * 360 + 60);
    AnswerMeterKey([](CMeterKeyDlg& dlg) {
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(&dlg, CMeterKeyDlg::kMeasureId))->text(), "14");
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(&dlg, CMeterKeyDlg::kBeatsId))->text(), "6");
        // With no measure given, the proposed 14 stays, and the new change lands at the start of
        // that measure, 6000, although Now was at 6060.
        SetMeter(dlg, nullptr, "2", 2, -3);
    });
    Key(view->GetList(), Qt::Key_A);
    ASSERT_EQ(Map()->GetCount(), 4);
    EXPECT_EQ(view->RowText(2).toStdString(), "   14\t 2/ 4\t" + KeyName(-3));
    EXPECT_EQ(Map()->GetEntry(2).start, 5280 + 2 * 360);
    // Now goes back to the start of the 6/8 change that was in force, not to the new change at
    // 6000.
    EXPECT_EQ(song->GetNow(), 5280);

    // Change: the measure stays, only the key changes.
    Select({2});
    AnswerMeterKey([](CMeterKeyDlg& dlg) {
        EXPECT_FALSE(GetDlgItem(&dlg, CMeterKeyDlg::kMeasureId)->isEnabled());
        static_cast<QComboBox*>(GetDlgItem(&dlg, CMeterKeyDlg::kKeyId))->setCurrentIndex(7 + 2);
    });
    Key(view->GetList(), Qt::Key_Return);
    ASSERT_EQ(Map()->GetCount(), 4);
    EXPECT_EQ(view->RowText(2).toStdString(), "   14\t 2/ 4\t" + KeyName(2));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 2);
}

TEST_F(MeterKeyViewTest, OneViewPerDocumentAndItsPlacementState)
{
    ASSERT_NE(OpenMeterKey(std::string()), nullptr);
    // The command toggles: given again while its view is active, it closes the view. The old
    // pointer must not be used after this, so the view is looked up again once it has been
    // reopened.
    OpenView(doc, CMeterKeyViewFactory::kCommand);
    QApplication::processEvents();
    EXPECT_EQ(CMeterKeyView::FindFor(doc), nullptr);
    ASSERT_TRUE(OpenView(doc, CMeterKeyViewFactory::kCommand));
    QApplication::processEvents();
    view = CMeterKeyView::FindFor(doc);
    ASSERT_NE(view, nullptr);
    view->GetChildFrame()->setGeometry(30, 40, 300, 400);
    CMemFile file;
    ASSERT_TRUE(view->SaveState(file));
    ASSERT_EQ(file.GetLength(), 44);
    // Exactly 44 bytes or nothing.
    for (uint32_t size : {43u, 45u}) {
        // Each wrong size gets its own copy, cut by one byte or padded with a zero, and the size
        // passed in matches the stream, so the length alone is what gets refused.
        std::vector<uint8_t> bytes(file.Data());
        bytes.resize(size);
        CMemFile wrong(std::move(bytes));
        EXPECT_FALSE(view->LoadState(wrong, CMeterKeyViewFactory::kGuid, size, true)) << size;
    }
    // Moves the frame away first; otherwise the geometry check below would pass even if LoadState
    // restored nothing.
    view->GetChildFrame()->setGeometry(0, 0, 200, 200);
    CMemFile right(std::vector<uint8_t>(file.Data()));
    ASSERT_TRUE(view->LoadState(right, CMeterKeyViewFactory::kGuid, 44, true));
    EXPECT_EQ(view->GetChildFrame()->geometry(), QRect(30, 40, 300, 400));
}

TEST_F(MeterKeyViewTest, InsertMenuCommandsWorkFromEveryView)
{
    ASSERT_TRUE(OpenDocument(MidoFile("meters.mid")));
    ASSERT_TRUE(OpenView(doc, CTempoViewFactory::kCommand));
    ASSERT_TRUE(OpenView(doc, CMeterKeyViewFactory::kCommand));
    ASSERT_TRUE(OpenView(doc, CMarkersViewFactory::kCommand));
    QApplication::processEvents();
    CSeq* song = doc->GetSong();
    // Starts past the file's last change at measure 20 and rises with each window, so every
    // insertion adds a new entry at the end of the map, where the check below looks for it.
    int measure = 30;
    for (QMdiSubWindow* frame : GetAppMdiArea()->subWindowList()) {
        GetAppMdiArea()->setActiveSubWindow(frame);
        // Focus goes into the window's own view, so that the commands start from a different kind
        // of view on each round.
        if (QWidget* w = frame->widget())
            w->setFocus();
        QApplication::processEvents();
        const std::string name = frame->windowTitle().toStdString();
        const int meters = Map()->GetCount();
        const int markers = song->GetMarkers()->GetCount();
        const std::string text = std::to_string(measure);
        AnswerMeterKey([text](CMeterKeyDlg& dlg) { SetMeter(dlg, text.c_str(), "5", 2, 0); });
        EXPECT_TRUE(app->RunCommand(ID_INSERT_METER_KEY_CHANGE)) << name;
        EXPECT_EQ(Map()->GetCount(), meters + 1) << name;
        EXPECT_EQ(Map()->GetEntry(Map()->GetCount() - 1).measure, measure) << name;
        AnswerWhenOpen<CMarkerDlg>([text](CMarkerDlg& dlg) {
            static_cast<QLineEdit*>(GetDlgItem(&dlg, CMarkerDlg::kNameId))->setText(QString::fromStdString("At " + text));
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        EXPECT_TRUE(app->RunCommand(ID_INSERT_MARKER)) << name;
        EXPECT_EQ(song->GetMarkers()->GetCount(), markers + 1) << name;
        ++measure;
    }
    // Four windows take measures 30 to 33, so 34 proves that no view was missing from the loop.
    EXPECT_EQ(measure, 34);  // the track view and the three others
}

TEST_F(MeterKeyViewTest, ChangesSavedAsMidiFileReadBackInMido)
{
    ASSERT_NE(OpenMeterKey(MidoFile("meters.mid")), nullptr);
    // A 2/4 change at measure 16, after four 6/8 measures.
    doc->GetSong()->SetNow(5280 + 4 * 360);
    AnswerMeterKey([](CMeterKeyDlg& dlg) { SetMeter(dlg, "16", "2", 2, -3); });
    Key(view->GetList(), Qt::Key_Insert);
    ASSERT_EQ(Map()->GetCount(), 4);
    const std::string path = home.Path() + "/saved.mid";
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    std::vector<std::string> meters;
    bool flatKey = false;
    for (const std::string& line : MidoRead(path)) {
        if (line.rfind("meter", 0) == 0)
            meters.push_back(line);
        // Once true it stays true, wherever the line comes in the output. Eb is the key of three
        // flats, the -3 that the view shows from measure 12.
        flatKey = flatKey || line == "key 5280 Eb";
    }
    EXPECT_TRUE(flatKey);
    // Measures 16-19 of 2/4 move the 3/4 part to 6720 + 4 * 240.
    const std::vector<std::string> want = {"meter 0 4 4", "meter 5280 6 8", "meter 6720 2 4", "meter 7680 3 4"};
    EXPECT_EQ(meters, want);
}
