// The Layout command's dialog over a staff view of a song python3-mido wrote: clefs, the grand
// staff and its split, the 24-staff limit, percussion keys kept or restored as the sheet answers,
// what Esc and Close keep; and the percussion bindings page in its sheet: the pairing it opens
// with, binding, the default's notehead, notes learnt from the MIDI input, and its presets.
#include "StaffViewFixture.h"

#include "engine/Engine.h"
#include "engine/MidiInputMonitor.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "platform/sys/File.h"
#include "song/PercussionBindings.h"
#include "support/TestPaths.h"
#include "views/staff/PercussionBindingsPage.h"
#include "views/staff/StaffLayoutDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

// Flattens the track's bindings into the bytes their own Save writes, so that two states of a
// table can be compared with ==. A track with no table gives an empty vector, which differs from a
// table with no entries: that one still has its 7 leading bytes.
std::vector<uint8_t> BindingBytes(const CTrack* track)
{
    const CPercussionBindings* b = track->GetPercussionBindings();
    if (!b)
        return {};
    std::vector<uint8_t> bytes(b->GetDataSize());
    b->Save(bytes.data());
    return bytes;
}

// Adds a two-track staff view to the common fixture. The layout's entry 0 is then the song's own
// track and entry 1 the new one, which the tests rely on.
class StaffLayoutDialogTest : public StaffViewFixture {
protected:
    // The mido song's track "Notes" and a second, new track, in one staff view.
    CStaffView* OpenTwoTracks()
    {
        const std::string file = home.Path() + "/notes.mid";
        Run("/usr/bin/python3 " + hd::test::SourcePath("tests/views/staff/staff_song.py") + " make '" + file + "'");
        // The helper returns a pointer, so the ASSERT macros, which return nothing, cannot be used
        // here. Each failure is recorded and answered with nullptr, and the tests stop on that.
        if (!OpenDocument(file)) {
            ADD_FAILURE() << "cannot open " << file;
            return nullptr;
        }
        // The song's events need not be on track 0, so the first of tracks 0 to 63 that holds any
        // is made current before the staff view opens. GetTrack may answer null for a number.
        for (int i = 0; i < 64; ++i)
            if (CTrack* t = doc->GetSong()->GetTrack(i); t && t->GetEventCount() > 0) {
                doc->SetCurrentTrack(i);
                break;
            }
        CStaffViewFrame* frame = OpenStaff();
        CStaffView* view = frame ? frame->GetStaffView() : nullptr;
        if (!view) {
            ADD_FAILURE() << "no staff view";
            return nullptr;
        }
        std::map<int, CTrack*> picked = view->GetPickedTracks();
        if (picked.empty()) {
            ADD_FAILURE() << "no track picked";
            return nullptr;
        }
        // The map is ordered by track number, so its last key is the highest one picked. One more
        // than that puts the new track after the others: with only track 1 picked, the new one is
        // 2.
        const int next = picked.rbegin()->first + 1;
        picked[next] = doc->EnsureTrackWithStream(next);
        if (!view->ApplyPickedTracks(picked)) {
            ADD_FAILURE() << "tracks not taken";
            return nullptr;
        }
        return view;
    }
    // An entry is a position in the layout, not a track number, so the number is read from the
    // entry first.
    CTrack* TrackOfEntry(CStaffView* view, int entry)
    {
        return doc->GetSong()->GetTrack(view->GetLayout()->GetTrackEntry(entry).track);
    }
    void TearDown() override
    {
        // The runner outlives a test, and the one a test sets captures that test's locals by
        // reference. It has to be put back before another test opens the sheet.
        CStaffLayoutDlg::PercussionSheetRunner() = RunPercussionSheet;
        StaffViewFixture::TearDown();
    }
};

} // namespace

// Clefs and splits reach the track and the layout while the dialog is still open, so they can be
// checked inside the callback and they survive Esc. The switches are written only on Close.
TEST_F(StaffLayoutDialogTest, GrandStaffThenAltoRestoresTheStavesAndEscKeepsClefsButNotSwitches)
{
    CStaffView* view = OpenTwoTracks();
    ASSERT_NE(view, nullptr);
    CStaffLayout* layout = view->GetLayout();
    ASSERT_EQ(layout->GetStaffCount(), 2);
    CStaffDoc* settings = view->GetStaffDoc();
    const uint8_t beamRests = settings->beamRests;
    CTrack* notes = TrackOfEntry(view, 0);
    CTrack* second = TrackOfEntry(view, 1);

    // An ASSERT that fails in this callback leaves the callback alone, not the test.
    const int answer = view->RunLayoutDialog([&](CStaffLayoutDlg& dlg) {
        ASSERT_EQ(dlg.GetTrackList()->count(), 2);
        EXPECT_EQ(dlg.GetTrackList()->item(0)->text(), QStringLiteral("Notes"));
        EXPECT_EQ(dlg.GetTrackList()->item(1)->text(), QStringLiteral("Untitled -- %1").arg(second->GetNumber() + 1));
        EXPECT_EQ(dlg.GetClefBox()->count(), 8);
        EXPECT_EQ(dlg.GetFontBox()->count(), 6);
        EXPECT_FALSE(dlg.GetSplitEdit()->isEnabled());

        // The first track now takes staves 0 and 1, so the second track's first staff moves from 1
        // to 2.
        dlg.ApplyClef(0, CStaffLayoutDlg::TrebleBass);
        EXPECT_EQ(layout->GetStaffCount(), 3);
        EXPECT_EQ(layout->GetTrackEntry(1).firstStaff, 2);
        EXPECT_EQ(layout->GetStaff(1).clef, ClefBass);
        int clef = 0, split = 0;
        // A grand staff is stored as the automatic clef with a split pitch other than 0. A single
        // staff stores its own clef and a split of 0, as the alto step below shows.
        notes->GetStoredPair(&clef, &split);
        EXPECT_EQ(clef, ClefAutomatic);
        EXPECT_EQ(split, 60);
        EXPECT_TRUE(dlg.GetSplitEdit()->isEnabled());
        EXPECT_EQ(dlg.GetClefBox()->currentIndex(), CStaffLayoutDlg::TrebleBass);
        dlg.show();
        Grab(&dlg, "layout-dialog.png");

        // A split typed as 0 is kept as 1.
        char lowest[32] = {};
        // The text for pitch 0 comes from the program's own conversion, so the edit gets a
        // spelling the program itself produces. Storing 0 would read as no split at all, hence the
        // 1.
        StaffPitchToString(0, 0, lowest, 0);
        dlg.GetSplitEdit()->setText(QString::fromUtf8(lowest));
        dlg.ApplySplit();
        notes->GetStoredPair(&clef, &split);
        EXPECT_EQ(split, 1);
        EXPECT_EQ(layout->GetTrackEntry(0).splitPitch, 1);

        dlg.ApplyClef(0, CStaffLayoutDlg::Alto);
        EXPECT_EQ(layout->GetStaffCount(), 2);
        EXPECT_EQ(layout->GetTrackEntry(1).firstStaff, 1);
        EXPECT_EQ(layout->GetStaff(0).clef, ClefAlto);
        // Middle C lies on the alto clef's middle line. The top line is two lines higher, on G,
        // and C to G is four steps.
        EXPECT_EQ(layout->GetStaff(0).topLineStep, MiddleCStep + 4);
        notes->GetStoredPair(&clef, &split);
        EXPECT_EQ(clef, ClefAlto);
        EXPECT_EQ(split, 0);

        // A clef and a switch are both changed before the Cancel, so one run shows that the two
        // are treated differently.
        dlg.GetTrackList()->setCurrentRow(1);
        dlg.ApplyClef(1, CStaffLayoutDlg::Bass);
        dlg.findChild<QCheckBox*>()->setChecked(!beamRests);
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(settings->beamRests, beamRests) << "Esc keeps no switch";
    EXPECT_EQ(layout->GetStaff(1).clef, ClefBass) << "the clef change stays";
    EXPECT_EQ(layout->GetStaff(0).clef, ClefAlto);

    // Close keeps the switches.
    const uint8_t pedal = settings->showPedalEvents;
    EXPECT_EQ(view->RunLayoutDialog([&](CStaffLayoutDlg& dlg) {
        // The box is found by its label, and text() keeps the ampersand that marks the shortcut
        // letter, so the search string needs it too.
        for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
            if (box->text().contains(QStringLiteral("Pe&dal")))
                box->setChecked(!pedal);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    }),
              IDOK);
    EXPECT_EQ(settings->showPedalEvents, pedal ? 0 : 1);
}

TEST_F(StaffLayoutDialogTest, AtTwentyFourStavesAGrandStaffWarnsAndChangesNothing)
{
    CStaffView* view = OpenTwoTracks();
    ASSERT_NE(view, nullptr);
    std::map<int, CTrack*> picked = view->GetPickedTracks();
    // The loop runs on the map's size, not on n, because emplace leaves a track that is already
    // picked as it is and adds nothing. With tracks 1 and 2 picked, n has to run from 0 to 23 to
    // reach 24.
    for (int n = 0; static_cast<int>(picked.size()) < MaxStaves; ++n)
        picked.emplace(n, doc->EnsureTrackWithStream(n));
    ASSERT_TRUE(view->ApplyPickedTracks(picked));
    CStaffLayout* layout = view->GetLayout();
    ASSERT_EQ(layout->GetStaffCount(), MaxStaves);
    messages.clear();
    view->RunLayoutDialog([&](CStaffLayoutDlg& dlg) {
        // Each track has one staff and all 24 are taken, so a second staff for the first track
        // would be the 25th.
        dlg.ApplyClef(0, CStaffLayoutDlg::TrebleBass);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(layout->GetStaffCount(), MaxStaves);
    EXPECT_EQ(layout->GetTrackEntry(0).splitPitch, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Exceeded max # of staves (24)");
}

TEST_F(StaffLayoutDialogTest, PercussionAgainGivesTheDrumTableAndACancelledSheetRestoresTheBindings)
{
    CStaffView* view = OpenTwoTracks();
    ASSERT_NE(view, nullptr);
    CTrack* track = TrackOfEntry(view, 0);
    view->RunLayoutDialog([&](CStaffLayoutDlg& dlg) {
        dlg.ApplyClef(0, CStaffLayoutDlg::Percussion);
        ASSERT_NE(track->GetPercussionBindings(), nullptr);
        EXPECT_TRUE(dlg.GetPercussionButton()->isEnabled());
        const std::vector<uint8_t> drums = BindingBytes(track);
        ASSERT_TRUE(track->GetPercussionBindings()->IsBound(36));
        // The table stays on the track but is empty, so the equal bytes below can only come from
        // choosing Percussion again.
        track->GetPercussionBindings()->RemoveAll();
        dlg.ApplyClef(0, CStaffLayoutDlg::Percussion);
        EXPECT_EQ(BindingBytes(track), drums) << "the drum table again";

        // The sheet changes the bindings; Cancel takes them back, OK keeps them.
        for (int sheetAnswer : {IDCANCEL, IDOK}) {
            CStaffLayoutDlg::PercussionSheetRunner() = [&](CStaffView*, CTrack* t, const StaffInfo&, QWidget*) {
                t->GetPercussionBindings()->Unbind(36);
                return sheetAnswer;
            };
            dlg.EditPercussion();
            // The table is fetched from the track again, so the check reads whatever table the
            // track holds after the sheet.
            EXPECT_EQ(track->GetPercussionBindings()->IsBound(36), sheetAnswer != IDOK);
        }
        dlg.ApplyClef(0, CStaffLayoutDlg::Treble);
        EXPECT_EQ(track->GetPercussionBindings(), nullptr);
        EXPECT_FALSE(dlg.GetPercussionButton()->isEnabled());
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
}

TEST_F(StaffLayoutDialogTest, PercussionPagePairsBindsLearnsAndKeepsPresets)
{
    CStaffView* view = OpenTwoTracks();
    ASSERT_NE(view, nullptr);
    CTrack* track = TrackOfEntry(view, 0);
    track->SetPercussionBindings(MakeDefaultPercussionBindings(0));
    CPercussionBindings* b = track->GetPercussionBindings();
    ASSERT_NE(b, nullptr);
    CPercussionBindingsPropPage page(view);
    page.SetTrack(track, view->GetLayout()->GetStaff(0));
    page.resize(540, 520);
    page.show();
    page.EnsureInitialized();
    QApplication::processEvents();

    // Opens with 36 and 65 paired.
    EXPECT_EQ(page.SelectedMidiNote(), 36);
    EXPECT_EQ(page.SelectedDisplayNote(), 65);
    // From F at 53 to E at 88 are three octaves of seven naturals, 21 in all; 89 and 91 make 23.
    EXPECT_EQ(page.GetDisplayList()->count(), 23) << "the naturals from 53 to 91";
    // The MIDI list has a row for each note number, so row 36 is note 36. The display list has
    // rows for naturals only, so its rows are not note numbers.
    EXPECT_TRUE(page.GetMidiList()->item(36)->text().startsWith('*'));
    Grab(&page, "percussion-page.png");
    // The fields stand in columns at the tab stops, so each entry fits its list whole.
    for (QListWidget* list : {page.GetMidiList(), page.GetDisplayList(), page.GetDefaultList()}) {
        QStyleOptionViewItem option;
        option.font = list->font();
        option.widget = list;
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, list->itemDelegate()->sizeHint(option, list->model()->index(i, 0)).width());
        EXPECT_LE(widest, list->viewport()->width()) << list->objectName().toStdString();
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->objectName().toStdString();
    }

    // Binding 36 to another display note moves it: 65 loses its mark when nothing else uses it.
    const int only = b->GetTargetCount(65);
    // Counting naturals from 53 at row 0, row 7 is 65 and row 10 is 71.
    page.GetDisplayList()->setCurrentRow(10);
    const int target = page.SelectedDisplayNote();
    page.Bind();
    EXPECT_EQ(b->Lookup(36, nullptr, nullptr, nullptr), target);
    EXPECT_EQ(page.GetDisplayList()->item(7)->text().startsWith('*'), only > 1);
    EXPECT_TRUE(page.GetDisplayList()->item(10)->text().startsWith('*'));

    // The notehead with no display note selected is the default's.
    int head36 = 0;
    b->Lookup(36, &head36, nullptr, nullptr);
    page.GetDisplayList()->setCurrentRow(-1);
    page.GetDisplayList()->clearSelection();
    page.notehead = 3;
    // UpdateData(false) carries the member to the controls, as in MFC, so the handler finds the
    // same notehead in both.
    page.UpdateData(false);
    page.OnAttributeChanged();
    int head = 0, headAfter = 0;
    b->GetDefault(&head, nullptr, nullptr);
    b->Lookup(36, &headAfter, nullptr, nullptr);
    EXPECT_EQ(head, 3);
    EXPECT_EQ(headAfter, head36);

    // Notes from the MIDI input, while Display As has the focus: only its naturals are taken.
    page.activateWindow();
    // A widget has the focus only while its window is active, so the page must be active before
    // the list can take it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.GetDisplayList()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(page.GetDisplayList()->hasFocus());
    // What arrives at the engine's input, as its input thread hands it on.
    ASSERT_NE(app->GetEngine(), nullptr);
    const std::shared_ptr<CMidiInputMonitor> input = app->GetEngine()->GetInputMonitor();
    ASSERT_NE(input, nullptr);
    // 61 is a sharp, 52 lies below the list and 92 above it, so the selection cleared earlier
    // stays empty. 67 comes last because it does select a row.
    for (int note : {61, 52, 92, 67}) {
        // A short message packs the status in the low byte, then the note, then the velocity: note
        // 61 gives 0x643D90, a note-on on the first channel.
        input->NotifyShortMsg(0x90 | note << 8 | 100 << 16);
        QTest::qWait(260);
        EXPECT_EQ(page.SelectedDisplayNote(), note == 67 ? 67 : -1) << note;
    }

    // Presets: the base's part, a length and 7 + 5n bytes; a short block changes nothing.
    CMemFile saved;
    ASSERT_EQ(page.Save(saved, false), S_OK);
    const std::vector<uint8_t> bindings = BindingBytes(track);
    ASSERT_GE(saved.Data().size(), 4 + bindings.size());
    // The bindings stand last in the preset, so they are cut from its end and the length of the
    // base's part need not be known.
    std::vector<uint8_t> tail(saved.Data().end() - bindings.size(), saved.Data().end());
    EXPECT_EQ(tail, bindings);
    EXPECT_EQ(bindings.size(), 7u + 5u * b->GetCount());
    // The table is emptied so that Load has to bring back every entry, and the file is rewound
    // because Save leaves its position at the end.
    b->RemoveAll();
    saved.Seek(0, CFile::begin);
    ASSERT_EQ(page.Load(saved), S_OK);
    EXPECT_EQ(BindingBytes(track), bindings);

    std::vector<uint8_t> shortBlock = saved.Data();
    // Three bytes less cut into the last five-byte entry while the stored length still names the
    // whole block. Load must refuse it before it touches the table.
    shortBlock.resize(shortBlock.size() - 3);
    CMemFile damaged(shortBlock);
    EXPECT_NE(page.Load(damaged), S_OK);
    EXPECT_EQ(BindingBytes(track), bindings) << "a refused preset leaves the bindings";
    page.close();
}
