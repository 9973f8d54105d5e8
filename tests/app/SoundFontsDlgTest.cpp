// "SoundFont Banks": 128 rows with the song's files, row 0 greying Attach and Detach, a chosen file
// stored relative to the project's folder, Detach forgetting it, and the picture of the dialog.
#include "app/SoundFontsDlg.h"
#include "document/TunemillDoc.h"
#include "engine/SoundFontBanks.h"
#include "platform/registry/Registry.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace {

// Drives the dialog that ties a song's banks to files, using a project folder under TestHome whose
// song already names a file for bank 2. The tests pick a bank by making its row current, then
// either look at the buttons or call Attach and Detach and read the result back from the song. No
// synthesizer is passed, so the checks rest on the document and the widgets alone.
class SoundFontsDlgFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        project = home.File("project");
        std::filesystem::create_directories(project + "/fonts");
        std::ofstream(project + "/fonts/Pad.sf2") << "sfbk";
        doc.SetPathName(project + "/Song.sqp");
        doc.GetSong()->GetStringTable().Set(2, "fonts/Pad.sf2");
        // Preparing the song must not count as an edit, or the later checks of IsModified would
        // prove nothing.
        doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // The chooser is static and the test's lambda refers to that test's locals, so it must not
        // outlive the test.
        CSoundFontsDlg::SetFileChooser(nullptr);
        RegUnloadAll();
    }
    static bool Enabled(QWidget* dlg, int id) { return ::GetDlgItem(dlg, id)->isEnabled(); }

    // Declared first, so it is built before the document and the banks and destroyed after them.
    TestHome home;
    CTunemillDoc doc{16};
    CSoundFontBanks banks;
    std::string project;
};

}  // namespace

TEST_F(SoundFontsDlgFixture, RowsShowTheBanksAndRowZeroGreysAttachAndDetach)
{
    CSoundFontsDlg dlg(doc, banks, nullptr);
    dlg.show();
    QApplication::processEvents();
    QListWidget* list = dlg.GetList();
    ASSERT_EQ(list->count(), 128);
    // The dialog opens on row 1, not row 0, so both buttons start enabled.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(Enabled(&dlg, CSoundFontsDlg::kAttachId));
    EXPECT_TRUE(Enabled(&dlg, CSoundFontsDlg::kDetachId));
    list->setCurrentRow(0);
    EXPECT_FALSE(Enabled(&dlg, CSoundFontsDlg::kAttachId));
    EXPECT_FALSE(Enabled(&dlg, CSoundFontsDlg::kDetachId));
    // Greying follows the current row; leaving row 0 must bring the button back.
    list->setCurrentRow(2);
    EXPECT_TRUE(Enabled(&dlg, CSoundFontsDlg::kAttachId));

    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/options");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + "/SoundFontBanks.png"));
    dlg.EndDialog(IDCANCEL);
}

TEST_F(SoundFontsDlgFixture, AttachStoresTheFileRelativeToTheProjectAndDetachForgetsIt)
{
    // Without a synthesizer the dialog still edits the song's banks.
    std::string askedFolder, askedPresent;
    std::string answer = project + "/fonts/Pad.sf2";
    // The lambda reads answer by reference, so changing that string below changes what the next
    // Attach gets.
    CSoundFontsDlg::SetFileChooser([&](const std::string& folder, const std::string& present) {
        askedFolder = folder;
        askedPresent = present;
        return answer;
    });
    CSoundFontsDlg dlg(doc, banks, nullptr);
    dlg.show();
    QApplication::processEvents();
    dlg.GetList()->setCurrentRow(5);
    dlg.Attach();
    EXPECT_EQ(GetSongSoundFont(*doc.GetSong(), 5), "fonts/Pad.sf2");
    EXPECT_EQ(askedFolder, project) << "no file yet: the project's folder";
    EXPECT_TRUE(doc.IsModified());

    // The present file's folder next time; a file outside the project is stored whole.
    const std::string outside = home.File("elsewhere");
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/Other.SF2") << "sfbk";
    answer = outside + "/Other.SF2";
    dlg.Attach();
    EXPECT_EQ(askedFolder, project + "/fonts");
    // The song holds the relative fonts/Pad.sf2; the chooser is given the full path again.
    EXPECT_EQ(askedPresent, project + "/fonts/Pad.sf2");
    EXPECT_EQ(GetSongSoundFont(*doc.GetSong(), 5), outside + "/Other.SF2");

    // A cancelled choice changes nothing.
    answer.clear();
    // The attaches above left the flag set; cleared, it shows whether a cancelled one touches the
    // document.
    doc.SetModifiedFlag(false);
    dlg.Attach();
    EXPECT_EQ(GetSongSoundFont(*doc.GetSong(), 5), outside + "/Other.SF2");
    EXPECT_FALSE(doc.IsModified());

    dlg.Detach();
    EXPECT_EQ(GetSongSoundFont(*doc.GetSong(), 5), "");
    EXPECT_TRUE(doc.IsModified());
    // Bank 2 was filled in SetUp; detaching bank 5 must leave it alone.
    EXPECT_EQ(GetSongSoundFont(*doc.GetSong(), 2), "fonts/Pad.sf2");
    dlg.EndDialog(IDCANCEL);
}
