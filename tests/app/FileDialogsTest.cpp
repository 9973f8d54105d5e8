// The file dialogs: the save dialog's type and extension following each other, the open dialog's
// jump list and remembered choices, the new-project list, and pictures of their extra parts.
#include "app/AboutDlg.h"
#include "app/AppUserFolders.h"
#include "app/FileExportAudioDlg.h"
#include "app/FileNewDlg.h"
#include "app/FileOpenDlg.h"
#include "app/FileSaveDlg.h"
#include "app/GenFileDialog.h"
#include "app/MarkMidiDlg.h"
#include "app/SaveFormatDlg.h"
#include "app/SoundFontSupport.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "support/TestHome.h"
#include "props/PropBool.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <fstream>

namespace {

// Drives the program's file dialogs directly, without a user: a test fills a throwaway home with
// the folders and files it needs, builds a dialog on them, then types, picks or clicks and checks
// what the dialog shows, returns or remembers. The registry and the user folders are state of the
// whole process, so they are dropped and read again around each test of the fixture, and a test
// that changes a folder path must reload the folders before it builds a dialog. Where a dialog
// runs modally, its answer is queued on a timer first. Pictures of the dialogs go to the build's
// test output.
class FileDialogsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's home is already constructed when this runs, so whatever is read after the
        // unload comes from a clean start and not from a test before it.
        RegUnloadAll();
        CUiApp::Ensure();
        ReloadAppUserFolders();
    }
    void TearDown() override
    {
        // The hook is global and would answer the message boxes of later tests too. Locals of the
        // test body, such as an app, are destroyed before this point, so they still have the hook
        // while they go.
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
        ReloadAppUserFolders();
    }
    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }
    std::string MakeFolder(const char* name)
    {
        const std::string dir = home.File(name);
        std::filesystem::create_directories(dir);
        return dir;
    }
    // Picks a type as the user would, through the dialog's type list.
    static void PickType(CFileSaveDlg& dlg, int entry)
    {
        // The list is found by its object name, so renaming the widget in the dialog fails here.
        auto* combo = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(entry);
        // Qt sends activated and textActivated only for a user's choice, not for setCurrentIndex,
        // so they are emitted by hand. They also make a repeated pick of the current entry count,
        // where setCurrentIndex alone would signal nothing.
        emit combo->activated(entry);
        emit combo->textActivated(combo->itemText(entry));
    }

    TestHome home;
};

} // namespace

TEST_F(FileDialogsFixture, SaveTypesOfFormatsAndExtensions)
{
    // Pairs of a song's format and the save type it leads to. Types count from 1 and list entries
    // from 0: format 2 gives type 5, which is entry 4, a .mid. Formats outside 0 to 5 fall back to
    // type 1.
    const int formats[][2] = {{0, 1}, {1, 2}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 1}, {-1, 1}};
    for (auto [format, type] : formats)
        EXPECT_EQ(CFileSaveDlg::TypeOfFormat(format), type) << format;
    // The match is case-sensitive and needs the dot; -1 means that no entry fits. Where two
    // entries share an extension the choice is fixed: .sqp takes the first of its two, 0, and .mid
    // its first, 4, but .rmi takes its second, 7.
    const std::pair<const char*, int> extensions[] = {
        {".sqp", 0}, {".tpl", 2}, {".bun", 3}, {".mid", 4}, {".rmi", 7},
        {".MID", -1}, {".Sqp", -1}, {".mff", -1}, {".txt", -1}, {"mid", -1},
    };
    for (auto [ext, entry] : extensions)
        EXPECT_EQ(CFileSaveDlg::EntryOfExtension(QString::fromLatin1(ext)), entry) << ext;
    // Not the inverse of the table above: entry 6 gives .rmi, but .rmi leads back to entry 7.
    const char* entryExt[8] = {".sqp", ".sqp", ".tpl", ".bun", ".mid", ".mid", ".rmi", ".rmi"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CFileSaveDlg::ExtensionOfEntry(i), QString::fromLatin1(entryExt[i]));
}

TEST_F(FileDialogsFixture, SaveDialogTypeFollowsTheTypedNameAndTheNameFollowsTheType)
{
    // The song is declared before the dialog that gets its address, so it is destroyed after it.
    // CSeq::Destroy serves as the deleter.
    std::unique_ptr<CSeq, void (*)(CSeq*)> owned(CSeq::Create(), CSeq::Destroy);
    CSeq& song = *owned;
    CFileSaveDlg dlg(&song, 0, QString(), nullptr);
    dlg.setDirectory(QString::fromStdString(home.Path()));
    dlg.show();
    QLineEdit* edit = dlg.NameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(dlg.GetChosenType(), 1);

    edit->clear();
    QTest::keyClicks(edit, "song.MID");
    EXPECT_EQ(dlg.GetChosenType(), 1) << "upper-case .MID does not switch";
    edit->clear();
    // The keys arrive one at a time, so the type has to settle on the finished extension after all
    // the partial names. Type 5 is entry 4, hence the two different numbers checked below.
    QTest::keyClicks(edit, "song.mid");
    EXPECT_EQ(dlg.GetChosenType(), 5);
    EXPECT_EQ(dlg.FilterIndex(), 4);

    edit->setText(QStringLiteral("song.sqp"));
    // Entry 2 is type 3. The typed name keeps its stem and only its extension is exchanged.
    PickType(dlg, 2);
    EXPECT_EQ(dlg.GetChosenType(), 3);
    EXPECT_EQ(edit->text(), QStringLiteral("song.tpl"));
    edit->clear();
    // With no name to change, the field gets the type's pattern instead, and the next pick
    // exchanges that pattern in turn.
    PickType(dlg, 2);
    EXPECT_EQ(edit->text(), QStringLiteral("*.tpl"));
    PickType(dlg, 6);
    EXPECT_EQ(edit->text(), QStringLiteral("*.rmi"));
    // Entry 6 stays chosen although the extension .rmi by itself would lead to entry 7: the name
    // written by a pick must not move the type again.
    EXPECT_EQ(dlg.GetChosenType(), 7);
}

TEST_F(FileDialogsFixture, SaveOptionsChangeTheSongAndCancelBecomesClose)
{
    std::unique_ptr<CSeq, void (*)(CSeq*)> owned(CSeq::Create(), CSeq::Destroy);
    CSeq& song = *owned;
    CFileSaveDlg dlg(&song, 2, QStringLiteral("tune.mid"), nullptr);
    dlg.setDirectory(QString::fromStdString(home.Path()));
    dlg.show();
    EXPECT_EQ(dlg.GetChosenType(), 5);
    QWidget* button = nullptr;
    // The button is looked up by its control ID, as the program's dialogs number their controls.
    for (QWidget* w : dlg.findChildren<QWidget*>())
        if (GetDlgCtrlID(w) == CFileSaveDlg::IDC_OPTIONS)
            button = w;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(static_cast<QPushButton*>(button)->text(), QStringLiteral("&Options..."));
    Grab(&dlg, "FileSaveDialog.png");

    // The Options dialog: mark the song and press OK.
    QTimer::singleShot(0, [] {
        // This runs inside the event loop of the Options dialog. If Qt does not report that dialog
        // as the active modal widget, the visible top-level windows are searched for it.
        auto* mark = dynamic_cast<CMarkMidiDlg*>(QApplication::activeModalWidget());
        if (!mark)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = dynamic_cast<CMarkMidiDlg*>(w); m && m->isVisible())
                    mark = m;
        ASSERT_NE(mark, nullptr);
        SetButtonCheck(GetDlgItem(mark, CMarkMidiDlg::IDC_MARK), BST_CHECKED);
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        mark->grab().save(dir + "/FileOptionsDialog.png");
        // The click ends the modal loop, which lets the waiting OnOptions call return.
        static_cast<QPushButton*>(GetDlgItem(mark, IDOK))->click();
    });
    // Blocks until the Options dialog closes, so the timer that answers it has to be armed before
    // this call.
    dlg.OnOptions();
    EXPECT_TRUE(song.GetMarkForMediaPlayer());
    auto* box = dlg.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    // An option that was accepted can't be cancelled any more, so the button now only offers to
    // close.
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Close"));
    static_cast<QDialog&>(dlg).reject();
    EXPECT_TRUE(song.GetMarkForMediaPlayer()) << "the change is kept after the dialog is closed";
}

TEST_F(FileDialogsFixture, OpenDialogJumpsToUserFoldersAndRemembersItsChoices)
{
    const std::string songs = MakeFolder("songs"), templates = MakeFolder("templates");
    CUserPath(0, "SqpFolder").SetDefault(songs, true);
    CUserPath(0, "TplFolder").SetDefault(templates, true);
    ReloadAppUserFolders();
    // The remembered choices are static and outlive each dialog, so an earlier test in the same
    // process could have left some.
    CFileOpenDlg::ResetRemembered();
    {
        CFileOpenDlg dlg(QString(), nullptr);
        dlg.show();
        EXPECT_EQ(QDir(dlg.directory()).absolutePath().toStdString(), songs);
        ASSERT_EQ(dlg.JumpList()->count(), 4);
        EXPECT_EQ(dlg.JumpList()->itemText(0), QStringLiteral("Project Files (.SQP.MID,.BUN)"));
        EXPECT_EQ(dlg.JumpList()->itemText(3), QStringLiteral("Panelcraft"));
        Grab(&dlg, "FileOpenDialog.png");
        dlg.JumpList()->setCurrentIndex(1);
        EXPECT_EQ(QDir(dlg.directory()).absolutePath().toStdString(), templates);
        dlg.SelectFilterIndex(4);
        std::ofstream(songs + "/a.mid") << "x";
        dlg.selectFile(QString::fromStdString(songs + "/a.mid"));
        // QFileDialog::accept is protected, so the call goes through QDialog, where it is public;
        // being virtual, it still reaches the dialog's own version.
        static_cast<QDialog&>(dlg).accept();
    }
    // The jump entry picked is what counts, not where the file lay: a.mid came from the songs
    // folder, yet entry 1, the templates, is remembered.
    EXPECT_EQ(CFileOpenDlg::LastJumpEntry(), 1);
    EXPECT_EQ(CFileOpenDlg::LastFilterIndex(), 4);
    CFileOpenDlg again(QString(), nullptr);
    EXPECT_EQ(again.JumpList()->currentIndex(), 1);
    EXPECT_EQ(again.FilterIndex(), 4);
    CFileOpenDlg::ResetRemembered();
}

TEST_F(FileDialogsFixture, NewProjectListsTemplatesAndAlwaysOffersNormal)
{
    const std::string templates = MakeFolder("tpl");
    CUserPath(0, "TplFolder").SetDefault(templates, true);
    ReloadAppUserFolders();
    auto names = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    {
        CFileNewDlg dlg(nullptr);
        // Fills the list without showing the dialog. The template folder is still empty, so only
        // the built-in entries appear.
        dlg.EnsureInitialized();
        EXPECT_EQ(names(dlg.GetList()), (QStringList{"-- KSP program --", "-- Panelcraft panel --", "-- Play List set --", "Normal"}));
        EXPECT_EQ(dlg.GetList()->currentItem()->text(), QStringLiteral("Normal"));
    }
    for (const char* file : {"Band.TPL", "quartet.tpl", "notes.txt", ".hidden.tpl"})
        std::ofstream(templates + "/" + file) << "x";
    // A folder with a template's extension must not be listed.
    std::filesystem::create_directories(templates + "/folder.tpl");
    CFileNewDlg dlg(nullptr);
    dlg.show();
    // Extensions are dropped and matched in either case, while the text file, the hidden file and
    // the folder stay out. Normal is sorted in among the templates, which puts Band in row 3,
    // counted from 0.
    EXPECT_EQ(names(dlg.GetList()), (QStringList{"-- KSP program --", "-- Panelcraft panel --", "-- Play List set --", "Band", "Normal", "quartet"}));
    Grab(&dlg, "FileNewDialog.png");
    // A double-click chooses as OK does.
    dlg.GetList()->setCurrentRow(3);
    emit dlg.GetList()->itemDoubleClicked(dlg.GetList()->item(3));
    QApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetChosen(), QStringLiteral("Band"));
}

TEST_F(FileDialogsFixture, PicturesOfTheSmallDialogs)
{
    CSaveFormatDlg format(nullptr);
    format.show();
    Grab(&format, "SaveFormatDialog.png");
    EXPECT_EQ(format.GetFormat(), CSaveFormatDlg::NewFormat);
    // Wave files, and the RealMedia types the RealAudio encoder writes.
    CFileExportAudioDlg audio(nullptr);
    // The order matters as well as the text, since the export is told its type by index: 0 is the
    // wave, 1 and 2 the RealMedia types.
    EXPECT_EQ(audio.nameFilters(), (QStringList{"Wave (*.wav)", "RealMedia (*.rm)", "RealMedia Metafile (RTSL) (*.rts)"}));
    audio.show();
    Grab(&audio, "ExportAudioDialog.png");
}

// A name that shows its patterns already gets the filter's patterns once, not twice; brackets that
// are part of a name stay.
TEST(GenFileDialogFilters, PatternsShownOnce)
{
    // A filter alternates names and patterns, separated by ^. "MPEG Video (*.mpg)" with
    // *.mpg;*.mpeg loses its bracket and gets "(*.mpg *.mpeg)", while "(Type 0)" and "()" hold no
    // patterns and stay. The patterns keep their own case, so *.BMP replaces *.bmp.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Video For Windows (*.avi)^*.avi^MPEG Video (*.mpg)^*.mpg;*.mpeg^All Files (*.*)^*.*",
         {"Video For Windows (*.avi)", "MPEG Video (*.mpg *.mpeg)", "All Files (*.*)"}},
        {"Wave^*.wav", {"Wave (*.wav)"}},
        {"Sysx Binary^*.syx^All Files^*.*", {"Sysx Binary (*.syx)", "All Files (*.*)"}},
        {"MIDI (Type 0)^*.mid", {"MIDI (Type 0) (*.mid)"}},
        {"*.sqp;*.mid^*.sqp;*.mid", {"*.sqp;*.mid (*.sqp *.mid)"}},
        {"Bitmap (*.bmp, *.dib)^*.BMP;*.DIB", {"Bitmap (*.BMP *.DIB)"}},
        {"Odd ()^*.x", {"Odd () (*.x)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGenFileDialog::FilterList(QString::fromLatin1(c.filter)), c.expected) << c.filter;
}

TEST_F(FileDialogsFixture, NewFromTemplateLoadsTheChosenTemplateWhateverTheCaseOfItsExtension)
{
    const std::string templates = MakeFolder("tpl");
    std::filesystem::copy_file(hd::test::DataPath() + "/sqp/full-old.sqp", templates + "/Band.TPL");
    CUserPath(0, "TplFolder").SetDefault(templates, true);
    ReloadAppUserFolders();
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    // Answers any message box with OK, so that none waits for a user.
    SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    // Queued before the command runs, because the command waits in the new-file dialog until this
    // clicks OK.
    QTimer::singleShot(0, [] {
        CFileNewDlg* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CFileNewDlg*>(w); d && d->isVisible())
                dlg = d;
        ASSERT_NE(dlg, nullptr);
        const auto found = dlg->GetList()->findItems(QStringLiteral("Band"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dlg->GetList()->setCurrentItem(found.first());
        static_cast<QPushButton*>(GetDlgItem(dlg, IDOK))->click();
    });
    EXPECT_TRUE(app.RunCommand(ID_FILE_NEW_FROM_TEMPLATE));
    // The untouched untitled song of the start gives way to the new one.
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    CTunemillDoc* doc = app.GetDocuments().back();
    EXPECT_TRUE(doc->GetPathName().empty()) << "a song made from a template stays untitled";
    EXPECT_GT(doc->GetSong()->GetTracks().GetCount(), 0);
    // The new window's empty song had its hardware state sent before the template replaced it:
    // the SoundFont banks, which load a song's banks again when the MIDI ports change, must not
    // keep it.
    CSeq* kept = AppSoundFontBanks().GetSong();
    // Only the pointers are compared; the kept song is never dereferenced, since it could already
    // be destroyed.
    EXPECT_TRUE(kept == nullptr || kept == doc->GetSong()) << "the SoundFont banks keep a song that is gone";
}

TEST_F(FileDialogsFixture, ExtraControlsExchangeTheirPropertiesOnOkAndPutThemBackOnCancel)
{
    for (bool ok : {true, false}) {
        // Declared before the dialog, which is bound to its address, so that it outlives it.
        CPropBool flag(1);
        CGenFileDialog dlg(false, QStringLiteral("syx"), QString(), LoadFilterText(16641), nullptr);
        dlg.setDirectory(QString::fromStdString(home.Path()));
        auto* check = new QCheckBox(QStringLiteral("&Extra"), dlg.ExtraArea());
        // The ID is what BindProperty finds the check box by, so it is set first.
        SetDlgCtrlID(check, 1292);
        ASSERT_TRUE(dlg.BindProperty(1292, &flag));
        dlg.show();
        // Showing the dialog has carried the property's 1 into the box.
        EXPECT_TRUE(check->isChecked());
        check->setChecked(false);
        if (ok) {
            dlg.NameEdit()->setText(QStringLiteral("bank"));
            static_cast<QDialog&>(dlg).accept();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // The name was typed without an extension and gets the dialog's default one, syx.
            EXPECT_EQ(QFileInfo(dlg.GetPathName()).fileName(), QStringLiteral("bank.syx"));
            EXPECT_EQ(flag.m_value, 0);
        } else {
            static_cast<QDialog&>(dlg).reject();
            // The box was unchecked in this round too, but reject leaves the property at the value
            // it had before the dialog.
            EXPECT_EQ(flag.m_value, 1);
        }
    }
}
