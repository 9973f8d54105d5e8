// The Mixdown Audio dialog: all 256 slots with their names or "<blank>", the proposed destination,
// what Start hands the command, and Start when mixing cannot be enabled (no audio folder): the
// error and the dialog closed as Cancel. Picture under test-output/audio.
#include "DialogTestKit.h"

#include "audio/AudChannels.h"
#include "audio/AudEvent.h"
#include "editing/CmdAudMixdown.h"
#include "editing/EditTransport.h"
#include "editing/EditWarning.h"
#include "editing/dialogs/MixdownDlg.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_mixdownWarnings;
void RecordMixdownWarning(const char* text) { g_mixdownWarnings.push_back(text); }

class MixdownDlgTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        g_mixdownWarnings.clear();
        SetEditWarningHook(RecordMixdownWarning);
        song = CSeq::Create();
        CTrack::Create(song, 0)->SetName("Drums");
        CTrack::Create(song, 1)->SetName("Bass");
        CTrack::Create(song, 3)->SetName("Lead");
    }
    void TearDown() override
    {
        CSeq::Destroy(song);
        SetEditWarningHook(nullptr);
        DialogTest::TearDown();
    }
    CSeq* song = nullptr;
};

} // namespace

TEST_F(MixdownDlgTest, SlotsProposalAndAFailedStart)
{
    // Slot 3 (index 2) is free but its successor is not; 5 and 6 are the first free pair.
    EXPECT_EQ(CCmdAudMixdown::ProposeDestination(song), 4);
    CCmdAudMixdown command;
    CMixdownDlg dlg(command, song);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(CMixdownDlg::GetOpen(), &dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Mixdown Audio"));
    QComboBox* list = dlg.GetTrackList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 256);
    EXPECT_EQ(list->currentIndex(), 4);
    EXPECT_EQ(dlg.GetEachOutput()->text(), QStringLiteral("&Create a mix for each wave device"));
    EXPECT_EQ(dlg.GetStartButton()->text(), QStringLiteral("Start")); // real time until the engine says otherwise
    // The pictures' folder first: this test may be the first to write there.
    QDir().mkpath(QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/audio"));
    list->showPopup();
    QTest::qWait(50);
    EXPECT_TRUE(list->view()->window()->grab().save(
        QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/audio/mixdown-261-list.png")));
    list->hidePopup();
    list->setCurrentIndex(9);
    dlg.GetEachOutput()->setChecked(true);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString(hd::test::BuildPath()) +
                                QStringLiteral("/test-output/audio/mixdown-261.png")));

    // No audio folder: mixing cannot start; the error, the dialog closed as Cancel, the choices
    // handed over all the same.
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(g_mixdownWarnings, std::vector<std::string>{"Error creating audio mixdown file."});
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.GetState(), CMixdownDlg::stateIdle);
    EXPECT_EQ(command.m_track.m_value, 9);
    EXPECT_EQ(command.m_eachOutput.m_value, 1);
    CAudChannels& channels = IEditTransport::Get().GetAudioChannels();
    for (int output = 0; output < std::max(channels.GetOutputCount(), 1); ++output) {
        CAudEvent* sides[2] = {nullptr, nullptr};
        EXPECT_TRUE(channels.GetMixdownEvents(output, &sides[0], &sides[1]));
        EXPECT_TRUE(!sides[0] && !sides[1]);
    }
}
