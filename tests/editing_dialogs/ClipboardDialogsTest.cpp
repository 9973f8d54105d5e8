// The Copy, Cut/Delete and Paste dialogs offscreen, with their pictures under
// test-output/editing, and the clipboard song on Qt's drag and drop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/PasteOptions.h"
#include "editing/dialogs/ClipboardMimeData.h"
#include "editing/dialogs/EditCopyDlg.h"
#include "editing/dialogs/EditCutDlg.h"
#include "editing/dialogs/EditPasteDlg.h"
#include "platform/registry/Registry.h"
#include "platform/sys/File.h"
#include "platform/ui/Wnd.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "ui/ActiveSong.h"
#include "ui/WidgetTestApp.h"

namespace {

// Runs the copy, cut or delete, and paste dialogs without a user, then passes a small song through
// the clipboard's drag-and-drop data. The dialogs take an options object and a description of what
// the selection or clipboard holds; controls are set directly, commands go in through OnCommand,
// and OK writes the choices back to the options. The fixture supplies an active song and clears
// the shared clipboard song and the registry afterwards, since both outlive a single dialog. This
// helper creates the picture folder when needed and returns a picture's path.
QString PicturePath(const QString& name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/editing");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

class ClipboardDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paste test expects its first dialog to open in the basic form, so no PasteAdvanced
        // value loaded earlier in the process may remain.
        RegUnloadAll();
        // Qt needs its application object before the first widget is created.
        EnsureTestApp();
        song = CSeq::Create();
        SetActiveSong(song);
    }
    void TearDown() override
    {
        // The active song is reset before the song is destroyed, so nothing can reach it through
        // the active-song pointer afterwards.
        SetActiveSong(nullptr);
        CClipboardSong::Get().Clear();
        CSeq::Destroy(song);
        RegUnloadAll();
    }
    // Null for an unknown id and also for a control of another kind.
    static QAbstractButton* Button(QWidget* d, int id) { return dynamic_cast<QAbstractButton*>(GetDlgItem(d, id)); }
    static QLineEdit* Edit(QWidget* d, int id) { return dynamic_cast<QLineEdit*>(GetDlgItem(d, id)); }
    // Imitates a user's click. An auto-exclusive button, such as a radio button, is always
    // switched on; another checkable button is flipped; a plain push button keeps its state. The
    // command is then sent by hand, because setChecked emits no click.
    static void Click(CDialog& d, int id)
    {
        if (QAbstractButton* b = Button(&d, id); b && b->isCheckable())
            b->setChecked(b->autoExclusive() ? true : !b->isChecked());
        d.OnCommand(id, BN_CLICKED, GetDlgItem(&d, id));
    }
    // ASSERT_TRUE leaves only this function, so a picture that cannot be saved fails the test but
    // does not stop it.
    static void Save(QWidget& d, const QString& name) { ASSERT_TRUE(d.grab().toImage().save(PicturePath(name))); }

    // As a member it is built before SetUp and destroyed after TearDown, so it outlasts both calls
    // of RegUnloadAll.
    TestHome home;
    CSeq* song = nullptr;
};

} // namespace

TEST_F(ClipboardDialogsTest, CopyDialogOffersOnlyTheKindsTheSelectionHolds)
{
    CCmdCopyProps options;
    SSelectionKinds kinds;
    kinds.events = true;
    kinds.markers = true;
    CEditCopyDlg d(options, kinds, nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Copy");
    EXPECT_TRUE(Button(&d, CEditCopyDlg::kEvents)->isEnabled());
    EXPECT_FALSE(Button(&d, CEditCopyDlg::kSplitAudio)->isEnabled()); // no audio
    EXPECT_FALSE(Button(&d, CEditCopyDlg::kTempo)->isEnabled());
    EXPECT_FALSE(Button(&d, CEditCopyDlg::kMeterKey)->isEnabled());
    EXPECT_TRUE(Button(&d, CEditCopyDlg::kMarkers)->isEnabled());
    EXPECT_TRUE(Button(&d, CEditCopyDlg::kLinkedClips)->isEnabled());
    Save(d, "copy.png");
    // No command is sent for these two boxes: OK reads their state when it runs.
    Button(&d, CEditCopyDlg::kMarkers)->setChecked(false);
    Button(&d, CEditCopyDlg::kLinkedClips)->setChecked(true);
    d.OnCommand(IDOK, BN_CLICKED, GetDlgItem(&d, IDOK));
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(options.markers.m_value, 0);
    EXPECT_EQ(options.linkedClips.m_value, 1);
    EXPECT_EQ(options.events.m_value, 1);
}

TEST_F(ClipboardDialogsTest, CutDialogOpensEveryKindWhileDeleteHoleIsChecked)
{
    for (bool isCut : {true, false}) {
        CCmdCutOrDeleteProps options;
        SSelectionKinds kinds;
        kinds.events = true;
        CEditCutDlg d(options, kinds, isCut, nullptr);
        d.show();
        EXPECT_EQ(d.windowTitle(), isCut ? "Cut" : "Delete");
        EXPECT_EQ(d.GetHelpContextId(), isCut ? 178 : 538);
        EXPECT_FALSE(Button(&d, CEditCutDlg::kTempo)->isEnabled());
        EXPECT_FALSE(Button(&d, CEditCutDlg::kAlign)->isEnabled());
        // The box starts unchecked, so this click turns it on, and the kinds open although the
        // selection holds only events.
        Click(d, CEditCutDlg::kDeleteHole);
        for (int id : {1007, 1008, 1009, 1010, 1012, 1014})
            EXPECT_TRUE(Button(&d, id)->isEnabled()) << id;
        // Possible only after the click on kDeleteHole, as the check above found this box closed.
        Click(d, CEditCutDlg::kAlign);
        Save(d, isCut ? "cut-hole.png" : "delete-hole.png");
        d.OnCommand(IDOK, BN_CLICKED, GetDlgItem(&d, IDOK));
        EXPECT_EQ(options.deleteHole.m_value, 1);
        EXPECT_EQ(options.alignToMeasures.m_value, 1);
        // Unchecked again, the kinds the selection lacks close.
        CEditCutDlg again(options, kinds, isCut, nullptr);
        again.show();
        // This dialog starts from the options just saved, with the box already on, so the same
        // click now turns it off.
        Click(again, CEditCutDlg::kDeleteHole);
        EXPECT_FALSE(Button(&again, CEditCutDlg::kTempo)->isEnabled());
        EXPECT_FALSE(Button(&again, CEditCutDlg::kAlign)->isEnabled());
        again.OnCommand(IDCANCEL, BN_CLICKED, GetDlgItem(&again, IDCANCEL));
        // The box was off when the dialog was cancelled; the 1 from the first dialog shows that
        // Cancel writes nothing back.
        EXPECT_EQ(options.deleteHole.m_value, 1);
    }
}

TEST_F(ClipboardDialogsTest, PasteDialogOpensAndClosesItsAdvancedPart)
{
    CPasteOptions options;
    // Both intervals start at 700, which is no whole number of 480-tick measures, so aligning has
    // something to change and unaligning something to restore.
    options.unalignedInterval = 700;
    options.interval.m_value = 700;
    options.start.m_value = 240;
    SClipboardKinds kinds;
    kinds.tracks = 2;
    kinds.tempo = true;
    CEditPasteDlg d(options, kinds, song, nullptr);
    d.show();
    EXPECT_FALSE(d.IsAdvancedShown());
    EXPECT_TRUE(Edit(&d, CEditPasteDlg::kStart)->isVisible());
    EXPECT_FALSE(GetDlgItem(&d, CEditPasteDlg::kInterval)->isVisible());
    EXPECT_EQ(dynamic_cast<QPushButton*>(GetDlgItem(&d, 442))->text(), "&Advanced >>");
    int basicWidth = d.width();
    // In the basic form OK stands just past the basic part; once the dialog is opened it has to
    // move beyond the advanced controls as well.
    EXPECT_GT(GetDlgItem(&d, IDOK)->x(), GetDlgItem(&d, CEditPasteDlg::kBasicEdge)->geometry().right());
    Save(d, "paste-basic.png");

    Click(d, CEditPasteDlg::kAdvanced);
    EXPECT_TRUE(d.IsAdvancedShown());
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kInterval)->isVisible());
    EXPECT_EQ(dynamic_cast<QPushButton*>(GetDlgItem(&d, 442))->text(), "&Advanced <<");
    EXPECT_GT(d.width(), basicWidth);
    EXPECT_GT(GetDlgItem(&d, IDOK)->x(), GetDlgItem(&d, CEditPasteDlg::kExistingClips)->geometry().right());
    // The default passed is 0, so a 1 must have been stored by the click. The check at the end
    // passes 1 as the default and expects 0 for the same reason.
    EXPECT_EQ(CRegKey().GetDword("PasteAdvanced", 0), 1u);

    // Blend with one repetition: no interval, no split audio; maps only where the clipboard has them.
    EXPECT_FALSE(GetDlgItem(&d, CEditPasteDlg::kInterval)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&d, CEditPasteDlg::kSplitAudio)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&d, CEditPasteDlg::kLinkRepetitions)->isEnabled());
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kTempo)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&d, CEditPasteDlg::kMarkers)->isEnabled());
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kOneTrack)->isEnabled());
    // Changing the text is enough to open the interval and the link box; no command is sent.
    Edit(&d, CEditPasteDlg::kRepetitions)->setText("3");
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kInterval)->isEnabled());
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kLinkRepetitions)->isEnabled());
    Click(d, CEditPasteDlg::kSlide);
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kSplitAudio)->isEnabled());
    // Slide opens the markers although the clipboard holds none; under blend they were closed.
    EXPECT_TRUE(GetDlgItem(&d, CEditPasteDlg::kMarkers)->isEnabled());

    // Align: the interval becomes whole measures at the start shown (480 ticks a measure).
    Click(d, CEditPasteDlg::kAlign);
    EXPECT_FALSE(GetDlgItem(&d, CEditPasteDlg::kInterval)->isEnabled());
    std::string shown = Edit(&d, CEditPasteDlg::kInterval)->text().toStdString();
    // Parse turns the measure text shown back into ticks using the song's measures, so the checks
    // do not depend on how the text is written.
    CPropTime parsed(0, 0, 2147483647);
    ASSERT_TRUE(parsed.Parse(shown.c_str(), song));
    // The next copy would start at 240 + 700 = 940, nearest to the measure at 960. The start, 240,
    // lies halfway between 0 and 480 and counts as 480, which leaves 960 - 480 = 480.
    EXPECT_EQ(parsed.m_value, 480); // from the measure nearest 240 to the one nearest 940
    Click(d, CEditPasteDlg::kAlign);
    shown = Edit(&d, CEditPasteDlg::kInterval)->text().toStdString();
    ASSERT_TRUE(parsed.Parse(shown.c_str(), song));
    // Turning align off brings back the interval from before, not the rounded 480.
    EXPECT_EQ(parsed.m_value, 700);
    Save(d, "paste-advanced.png");

    d.OnCommand(IDOK, BN_CLICKED, GetDlgItem(&d, IDOK));
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(options.repetitions.m_value, 3);
    EXPECT_EQ(options.existing.GetValue(), EPasteExisting::Slide);

    // Closed again, the next dialog opens closed.
    CEditPasteDlg next(options, kinds, song, nullptr);
    next.show();
    // The first dialog was left in its advanced form, and the stored value carries that over to
    // this one.
    EXPECT_TRUE(next.IsAdvancedShown());
    Click(next, CEditPasteDlg::kAdvanced);
    EXPECT_FALSE(next.IsAdvancedShown());
    EXPECT_EQ(CRegKey().GetDword("PasteAdvanced", 1), 0u);
}

TEST_F(ClipboardDialogsTest, MimeDataRendersWhenAskedAndDropsLoad)
{
    CSeq* source = CSeq::Create();
    CStream* clip = CStream::Create(CTrack::Create(source, 2), 4, true);
    CEvent note;
    note.Init(CEvent::Note, 240);
    note.SetKey(64);
    note.SetVelocity(90);
    note.SetDuration(100);
    clip->AppendEvent(note);
    CClipboardSong& board = CClipboardSong::Get();
    board.Clear();
    ASSERT_TRUE(board.Create(source));
    // The track is cloned without its clips, then the one clip is copied into it, so the clipboard
    // song has its own track and clip apart from the source.
    CStream::Clone(clip, CTrack::Clone(source->GetTrack(2), board.GetSong(), CTrack::NoClips, true), CStream::CloneCopy);

    int fills = 0;
    // The callback stands in for filling the clipboard and counts its calls, which shows when
    // rendering really happens.
    CClipboardMimeData data([&fills] { ++fills; return true; }, 7);
    EXPECT_EQ(data.formats(), QStringList({SourceMimeType(), kMimeNative, kMimeSmf}));
    EXPECT_FALSE(data.hasFormat(kMimeOld));
    EXPECT_EQ(fills, 0); // nothing rendered before a target asks
    QByteArray smf = data.data(kMimeSmf);
    EXPECT_EQ(fills, 1);
    ASSERT_TRUE(smf.startsWith("MThd"));
    // The header is the four letters, a four-byte length and then the format, two bytes with the
    // high one first; byte 9 is therefore the format's low byte.
    EXPECT_EQ(smf.at(9), 1); // format 1
    EXPECT_FALSE(data.data(kMimeNative).isEmpty());
    EXPECT_EQ(data.data(SourceMimeType()).size(), 4);
    EXPECT_TRUE(CanTakeClipboardDrop(&data));

    // A drop from elsewhere: the Standard MIDI File alone is taken when no image comes with it.
    QMimeData other;
    other.setData(kMimeSmf, smf);
    EXPECT_TRUE(CanTakeClipboardDrop(&other));
    // Emptied first, so a song found afterwards can only have come from the dropped file.
    board.Clear();
    ASSERT_TRUE(LoadClipboardFromDrop(&other, song));
    ASSERT_TRUE(board.GetSong());
    EXPECT_EQ(board.GetSong()->GetTracks().GetCount(), 1);
    // The length equals the note's start at tick 240; its duration of 100 is not added.
    EXPECT_EQ(board.GetLength(), 240);
    QMimeData text;
    text.setText("not a song");
    // Plain text offers none of the song formats, so both the question and the load itself have to
    // refuse it.
    EXPECT_FALSE(CanTakeClipboardDrop(&text));
    EXPECT_FALSE(LoadClipboardFromDrop(&text, song));
    CSeq::Destroy(source);
}
