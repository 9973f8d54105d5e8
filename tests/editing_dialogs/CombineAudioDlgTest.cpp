// The Combine Audio Events dialog as Combine runs it: the choice comes back to the command on OK,
// Cancel answers false. Picture under test-output/audio.
#include "DialogTestKit.h"

#include "editing/CmdAudCombine.h"
#include "editing/CommandDialogs.h"
#include "editing/dialogs/CombineAudioDlg.h"
#include "editing/dialogs/EditCommandDialogs.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

// mkpath makes the missing parent folders and also succeeds when they exist. Saving a picture does
// not create its folder, so this has to run first.
QString CombinePicturePath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/audio");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

class CombineAudioDlgTest : public DialogTest {};

} // namespace

// Each row builds a fresh command, runs its dialog and presses one button. Monophonic is clicked
// in both rows, so after Cancel a polyphonic command shows that the click stayed inside the
// dialog.
TEST_F(CombineAudioDlgTest, TheChoiceReachesTheCommandOnOkOnly)
{
    InstallEditCommandDialogs();
    struct Case {
        int button;  // IDOK or IDCANCEL
        bool result;
        int mode;    // the command's afterwards
    } cases[] = {{IDOK, true, CCmdAudJoinEvents::monophonic}, {IDCANCEL, false, CCmdAudJoinEvents::polyphonic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CCmdAudJoinEvents command;
        // The answer is set up before RunCommandDialog, because that call returns only when the
        // dialog has closed. An ASSERT in here leaves the lambda alone, not the test.
        ModalAnswers<CCombineAudioDlg> answer([&](CCombineAudioDlg* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Combine Audio Events"));
            auto* poly = Item<QAbstractButton>(dlg, CCombineAudioDlg::kPolyphonicId);
            auto* mono = Item<QAbstractButton>(dlg, CCombineAudioDlg::kMonophonicId);
            ASSERT_TRUE(poly && mono);
            EXPECT_EQ(poly->text(), QStringLiteral("&Polyphonic"));
            EXPECT_EQ(mono->text(), QStringLiteral("&Monophonic"));
            // This holds in the second row too, so the monophonic choice accepted in the first is
            // not carried over to a new command.
            EXPECT_TRUE(poly->isChecked()); // the first choice to begin with
            QStringList texts;
            for (QLabel* label : dlg->findChildren<QLabel*>())
                texts << label->text();
            EXPECT_TRUE(texts.contains(QStringLiteral("Some of the selected events are overlapping.  Please specify "
                                                      "how the overlapping parts should be combined.")));
            mono->click();
            // The picture is taken in the OK row only, with Monophonic already selected.
            if (c.button == IDOK)
                EXPECT_TRUE(dlg->grab().save(CombinePicturePath("combine-audio-217.png")));
            dlg->OnCommand(c.button, BN_CLICKED, nullptr);
        });
        EXPECT_EQ(RunCommandDialog(CCmdAudJoinEvents::kCommandId, command, nullptr), c.result);
        EXPECT_TRUE(answer.Done());
        EXPECT_EQ(command.m_mode.m_value, c.mode);
    }
}
