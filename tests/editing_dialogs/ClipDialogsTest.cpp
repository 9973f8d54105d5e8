// The Split Clips and Unlink Clips dialogs and the drag-and-drop options page: which controls each
// choice enables, what OK keeps, and a picture of each under build/test/test-output/views.
#include "DialogTestKit.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "editing/dialogs/DragDropPropPage.h"
#include "editing/dialogs/SplitClipsDlg.h"
#include "editing/dialogs/UnlinkClipsDlg.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"
#include "ui/GenPropertySheet.h"

namespace {

// Opens the split and unlink dialogs and the drag-and-drop page, makes choices and checks which
// controls are enabled. A choice takes two steps: setChecked changes the button but emits no
// click, so OnCommand is then called by hand to let the dialog update its fields. For the two
// dialogs, OnCommand with IDOK stores the result, which the tests read from the options passed in
// or from the dialog's member. This helper creates the picture folder when needed and returns the
// full path of a picture.
QString ViewsOutputPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/views");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

QAbstractButton* Button(QWidget* dlg, int id)
{
    return Item<QAbstractButton>(dlg, id);
}

// A control that is not found counts as disabled.
bool Enabled(QWidget* dlg, int id)
{
    QWidget* w = GetDlgItem(dlg, id);
    return w && w->isEnabled();
}

using ClipDialogsTest = DialogTest;

} // namespace

TEST_F(ClipDialogsTest, SplitEnablesOnlyTheChosenKindsFields)
{
    // The split time is shown in the active song's measures.
    CSeq* song = CSeq::Create();
    ASSERT_TRUE(song);
    // Has to come before the dialog is built, because the time field needs the song to turn 960
    // ticks into measures.
    SetActiveSong(song);
    CCmdSplitClips::Props options;
    options.time.m_value = 960;
    CSplitClipsDlg dlg(options, true);
    dlg.show();
    using D = CSplitClipsDlg;
    // Lists the fields a choice opens; the other fields out of the four checked must be closed.
    // The marker choice opens none.
    struct Case {
        int radio;
        std::vector<int> enabled;
    } cases[] = {{D::kAtTimeId, {D::kTimeId}},
                 {D::kRepeatedlyId, {D::kStartMeasureId, D::kEveryId}},
                 {D::kMarkersId, {}},
                 {D::kSilentId, {D::kSilenceId}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        Button(&dlg, c.radio)->setChecked(true);
        dlg.OnCommand(c.radio, BN_CLICKED, nullptr);
        for (int field : {D::kTimeId, D::kStartMeasureId, D::kEveryId, D::kSilenceId})
            EXPECT_EQ(Enabled(&dlg, field), std::count(c.enabled.begin(), c.enabled.end(), field) == 1) << field;
    }
    // The loop ended on the silence choice, so this reopens the repeat fields before a number goes
    // into one.
    Button(&dlg, D::kRepeatedlyId)->setChecked(true);
    dlg.OnCommand(D::kRepeatedlyId, BN_CLICKED, nullptr);
    Item<QLineEdit>(&dlg, D::kEveryId)->setText("4");
    EXPECT_TRUE(dlg.grab().save(ViewsOutputPath("split-clips.png")));
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    // An empty list means that OK accepted the fields without a complaint.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(options.kind.GetValue(), CCmdSplitClips::splitRepeatedly);
    EXPECT_EQ(options.everyMeasures.m_value, 4);
    // The time field was closed when OK ran, and its 960 has to survive that.
    EXPECT_EQ(options.time.m_value, 960);
    // The song is taken out of use before it is destroyed, so that no pointer to it stays active.
    SetActiveSong(nullptr);
    CSeq::Destroy(song);
}

TEST_F(ClipDialogsTest, SplitWithoutMarkersFallsBackFromTheMarkerChoice)
{
    CCmdSplitClips::Props options;
    // The options ask for markers while the dialog is told there are none, so it has to move to
    // another choice by itself and open that choice's field.
    options.kind.SetValue(CCmdSplitClips::splitAtMarkers);
    CSplitClipsDlg dlg(options, false);
    dlg.show();
    EXPECT_FALSE(Enabled(&dlg, CSplitClipsDlg::kMarkersId));
    EXPECT_TRUE(Button(&dlg, CSplitClipsDlg::kAtTimeId)->isChecked());
    EXPECT_TRUE(Enabled(&dlg, CSplitClipsDlg::kTimeId));
}

TEST_F(ClipDialogsTest, UnlinkKeepsTheChosenMethod)
{
    CUnlinkClipsDlg dlg;
    dlg.show();
    EXPECT_TRUE(Button(&dlg, CUnlinkClipsDlg::kNewGroupId)->isChecked());
    Button(&dlg, CUnlinkClipsDlg::kIndependentId)->setChecked(true);
    EXPECT_TRUE(dlg.grab().save(ViewsOutputPath("unlink-clips.png")));
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    // The new-group button was on at first, so 1 can come only from the switch to independent
    // clips.
    EXPECT_EQ(dlg.m_method.m_value, 1);
}

TEST_F(ClipDialogsTest, DragDropPageEnablesByDragAndBehaviour)
{
    using P = CDragDropPropPage;
    // Linked clips are open for a copy that does not transpose and for the menu. Splitting audio
    // is open when the drag holds audio, and from the menu even without it.
    struct Case {
        const char* what;
        P::EMode mode;
        bool transposing, hasAudio;
        bool linkedEnabled, splitEnabled;
    } cases[] = {
        {"move", P::modeMove, false, true, false, true},
        {"copy", P::modeCopy, false, false, true, false},
        {"transposing copy", P::modeCopy, true, true, false, true},
        {"from the menu", P::modeSheet, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDragDropOptions options;
        // Turned on for all cases, so that an unchecked box below is the page's doing and not the
        // option's value.
        options.linkedClips.m_value = 1;
        P page(options, c.mode, c.transposing, c.hasAudio);
        CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        sheet.AddPage(&page);
        sheet.show();
        EXPECT_EQ(Enabled(&page, P::kLinkedId), c.linkedEnabled);
        EXPECT_EQ(Button(&page, P::kLinkedId)->isChecked(), c.linkedEnabled);
        EXPECT_EQ(Enabled(&page, P::kSplitAudioId), c.splitEnabled);
        // Align to measures only with replace or slide.
        EXPECT_FALSE(Enabled(&page, P::kAlignId));
        // Align starts closed, opens with slide and closes again with blend, so both directions
        // are covered on the same page.
        Button(&page, P::kSlideId)->setChecked(true);
        page.OnCommand(P::kSlideId, BN_CLICKED, nullptr);
        EXPECT_TRUE(Enabled(&page, P::kAlignId));
        if (c.mode == P::modeCopy && !c.transposing)
            EXPECT_TRUE(sheet.grab().save(ViewsOutputPath("drag-drop-options.png")));
        Button(&page, P::kBlendId)->setChecked(true);
        page.OnCommand(P::kBlendId, BN_CLICKED, nullptr);
        EXPECT_FALSE(Enabled(&page, P::kAlignId));
        sheet.close();
    }
}
