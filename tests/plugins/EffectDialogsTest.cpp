// The effect commands' dialogs answered with real clicks, as the program shows them (its plug-in
// windows' host): the plug-in dialog's Audition does the edit, plays it and takes it back, and OK
// then applies it once; Apply MIDI Effects' dialog passes its check box on, and Cancel changes
// nothing. Pictures under test-output/plugins.
#include "PlugInFixture.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/AuditionPlayer.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/MidiFxChain.h"
#include "engine/MidiFxHost.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "plugins/CmdApplyMidiFx.h"
#include "plugins/ui/ApplyMidiFxDlg.h"
#include "plugins/ui/PlugInDlg.h"
#include "plugins/ui/PlugInUiHost.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/ModalAnswer.h"
#include "ui/PresetStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <functional>

namespace effectdialogs {

using plugtest::PlugInFixture;

std::vector<int> Keys(CStream* clip)
{
    std::vector<int> keys;
    for (int i = 0; clip && i < clip->GetEventCount(); ++i)
        keys.push_back(clip->GetEventPtr(i, nullptr)->GetKey());
    return keys;
}

// What the song holds while the audition plays it.
struct HeardPlayer : IAuditionPlayer {
    CStream* clip = nullptr;
    std::vector<int> heard;
    int plays = 0, polls = 0;
    bool Play(CSeq*) override
    {
        ++plays;
        polls = 0;
        heard = Keys(clip);
        return true;
    }
    bool IsPlaying() override { return polls < 2; }
    void Poll() override { ++polls; }
    void Stop() override {}
};

class EffectDialogs : public PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        CUiApp::Ensure();
        ASSERT_TRUE(UsePackages({}));
        CMidiFxHost::Install();
        ASSERT_TRUE(manager.Enumerate());
        IPlugInUiHost::Install(&windows);
        IAuditionPlayer::Install(&player);
        doc = std::make_unique<CTunemillDoc>(10);
        ASSERT_TRUE(OnNewDocument(*doc));
        CTrack* track = CTrack::Create(doc->GetSong(), 1);
        clip = CStream::Create(track, 16, true);
        for (int i = 0; i < 2; ++i)
            clip->AppendEvent(plugtest::NoteAt(i * 480, 60 + 2 * i, 240));
        player.clip = clip;
        doc->GetSelection()->SelectTrack(1, true);
    }
    void TearDown() override
    {
        doc.reset();
        IAuditionPlayer::Install(nullptr);
        IPlugInUiHost::Install(nullptr);
        manager.Destroy();
        // What the dialogs remembered for the run (each class's last preset and tab) goes too.
        CPresetStore::ForgetAllRecords();
        PlugInFixture::TearDown();
    }
    int IdOf(const char* name) { return plugtest::MenuCommandId(manager, name); }
    // Runs steps on the modal dialogs the call opens, one step per dialog shown; false when a
    // dialog was left unanswered.
    static bool Answer(const std::function<void()>& call, std::vector<ModalAnswers<>::Step> steps)
    {
        ModalAnswers<> answers(std::move(steps), 20);
        call();
        return answers.Done();
    }
    static void Grab(QWidget* w, const char* name)
    {
        const std::string dir = hd::test::BuildPath("test-output/plugins");
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w->grab().save(QString::fromStdString(dir + "/" + name)));
    }
    static void Click(QWidget* dialog, int id)
    {
        auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(dialog, id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    CMidiPlugInManager& manager = CMidiPlugInManager::GetInstance();
    CPlugInUiHost windows;
    HeardPlayer player;
    std::unique_ptr<CTunemillDoc> doc;
    CStream* clip = nullptr;
};

// Audition plays the edited song and takes the edit back; OK then applies it once.
TEST_F(EffectDialogs, AuditionDoesAndUndoesTheEditAndOkAppliesItOnce)
{
    std::vector<int> afterAudition;
    bool auditionOffered = false;
    const bool answered = Answer([&] { manager.RunCommand(IdOf("Octave Up"), doc.get()); },
                                 {[&](QWidget* dlg) {
                                      auto* audition = GetDlgItem(dlg, CPlugInDlg::kAuditionId);
                                      auditionOffered = audition && audition->isVisible();
                                      Grab(dlg, "midi-effect-audition.png");
                                      Click(dlg, CPlugInDlg::kAuditionId);
                                      afterAudition = Keys(clip);
                                      // Twice: each audition starts from the song as it is.
                                      Click(dlg, CPlugInDlg::kAuditionId);
                                      Click(dlg, IDOK);
                                  }});
    ASSERT_TRUE(answered);
    EXPECT_TRUE(auditionOffered);
    EXPECT_EQ(player.plays, 2);
    EXPECT_EQ(player.heard, (std::vector<int>{72, 74})) << "the audition plays the edit";
    EXPECT_EQ(afterAudition, (std::vector<int>{60, 62})) << "and takes it back";
    CStream* now = doc->GetSong()->GetTrack(1)->GetStreams().GetAt(0);
    EXPECT_EQ(Keys(now), (std::vector<int>{72, 74})) << "OK applies it once";
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    doc->GetUndoHistory().Undo();
    EXPECT_EQ(Keys(doc->GetSong()->GetTrack(1)->GetStreams().GetAt(0)), (std::vector<int>{60, 62}));
}

// Apply MIDI Effects' dialog: its texts, the check box set at first; cleared and OK keeps the chain,
// Cancel changes nothing.
TEST_F(EffectDialogs, ApplyMidiEffectsDialogPassesItsCheckBoxOn)
{
    void* chainPtr = nullptr;
    ASSERT_TRUE(doc->GetSong()->GetTrack(1)->GetFxInsert(nullptr, &chainPtr, true));
    auto* chain = static_cast<CMidiFxChain*>(chainPtr);
    ASSERT_TRUE(chain->InsertPlugIn(0, manager.GetPlugIn(IdOf("Octave Up"))->GetClassId()));

    ASSERT_TRUE(Answer([&] { doc->RunCommand(new CCmdApplyMidiFx); }, {[&](QWidget* dlg) { Click(dlg, IDCANCEL); }}));
    EXPECT_EQ(Keys(clip), (std::vector<int>{60, 62}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);

    QStringList texts;
    bool checkedAtFirst = false;
    ASSERT_TRUE(Answer([&] { doc->RunCommand(new CCmdApplyMidiFx); },
                       {[&](QWidget* dlg) {
                           EXPECT_EQ(dlg->windowTitle(), "Apply MIDI Effects");
                           for (QLabel* label : dlg->findChildren<QLabel*>())
                               texts << label->text();
                           auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(dlg, CApplyMidiFxDlg::kDeleteEffectsId));
                           ASSERT_NE(box, nullptr);
                           checkedAtFirst = box->isChecked();
                           EXPECT_EQ(box->text(), "Delete the effects from the track inserts");
                           Grab(dlg, "apply-midi-effects.png");
                           QTest::mouseClick(box, Qt::LeftButton);
                           Click(dlg, IDOK);
                       }}));
    EXPECT_TRUE(checkedAtFirst);
    EXPECT_TRUE(texts.contains("NOTE: You cannot Undo this later!")) << texts.join("|").toStdString();
    EXPECT_EQ(Keys(doc->GetSong()->GetTrack(1)->GetStreams().GetAt(0)), (std::vector<int>{72, 74}));
    EXPECT_EQ(chain->GetCount(), 1) << "the box cleared keeps the effect";
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
}

}  // namespace effectdialogs
