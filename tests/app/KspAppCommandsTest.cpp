// KSP programs driving the running application (offscreen): menu rows refused inside a body and
// when their menu item is disabled, the File rows' dialogs as the user sees them, and the
// transport rows on a private JACK server; Run KSP and keys bound to program files.
#include "JackAppFixture.h"
#include "support/ModalAnswer.h"
#include "VirtualAppFixture.h"

#include "app/AppUserFolders.h"
#include "app/FileOpenDlg.h"
#include "app/GenFileDialog.h"
#include "editing/ClipboardSong.h"
#include "document/GlobalAtoms.h"
#include "document/KeyBindings.h"
#include "editing/TrkEvtSelection.h"
#include "ksp/KspRun.h"
#include "resources/CommandIds.h"
#include "settings/RecentFileList.h"
#include "settings/UserPath.h"
#include "song/SeqBag.h"
#include "song/SeqBagList.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

std::string RunKsp(CTunemillDoc* doc, const char* program)
{
    char out[64];
    KspRun(doc, program, out, sizeof out, nullptr, nullptr);
    return out;
}

// Types the path into a file dialog's name field and presses its OK, as the user would.
void ChooseFile(QWidget* w, const std::string& path)
{
    auto* dialog = dynamic_cast<CGenFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->NameEdit(), nullptr);
    dialog->NameEdit()->setText(QString::fromStdString(path));
    // The dialog's own accept (protected there) takes the typed name.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

class KspAppCommands : public VirtualAppFixture {
protected:
    void GrabKsp(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/ksp");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }
    // A song someone else wrote, without banks that would ask to be sent.
    CTunemillDoc* OpenSample()
    {
        CTunemillDoc* doc = std::filesystem::exists(kForeignSong) ? app.OpenDocumentFile(kForeignSong) : nullptr;
        boxes.clear();  // the virtual core has no audio: its start-up warning is not ours
        return doc;
    }
};

TEST_F(KspAppCommands, PlayInsideABodyIsRefusedWhileFileNewThereRuns)
{
    CTunemillDoc* doc = OpenSample();
    if (!doc)
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    doc->GetSelection()->SelectAll();
    const size_t documents = app.GetDocuments().size();
    EXPECT_EQ(RunKsp(doc, "(long n 0)\n(do (FileNew) (Play))"), "#ERROR#");
    // FileNew ran in the body (one new song, the first event's), Play did not.
    EXPECT_EQ(app.GetDocuments().size(), documents + 1);
    EXPECT_FALSE(app.IsTransportRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "KSP Error 016:\n  Not valid in (forEachEvent), or, body expression\nPlay");
}

TEST_F(KspAppCommands, TrackCloneWithoutACurrentTrackIsADisabledMenuItem)
{
    CTunemillDoc* doc = OpenSample();
    if (!doc)
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    CSeq* song = doc->GetSong();
    int free = 0;
    while (song->GetTrack(free))
        ++free;
    doc->SetCurrentTrack(free);
    int tracks = 0;
    for (int n = 0; n < 256; ++n)
        tracks += song->GetTrack(n) != nullptr;
    EXPECT_EQ(RunKsp(doc, "(TrackClone)"), "#ERROR#");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "KSP Error 024:\n  Command is disabled on the menu\nTrackClone");
    int after = 0;
    for (int n = 0; n < 256; ++n)
        after += song->GetTrack(n) != nullptr;
    EXPECT_EQ(after, tracks);
}

TEST_F(KspAppCommands, FileOpenWithoutAPathShowsTheOpenDialog)
{
    CTunemillDoc* doc = OpenSample();
    if (!doc)
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    const size_t documents = app.GetDocuments().size();
    bool isOpenDialog = false;
    ModalAnswers<> user({[&](QWidget* w) {
        isOpenDialog = dynamic_cast<CFileOpenDlg*>(w) != nullptr;
        GrabKsp(w, "FileOpenDialog.png");
        qobject_cast<QDialog*>(w)->reject();
    }});
    EXPECT_EQ(RunKsp(doc, "(do (FileOpen) 7)"), "7 ");
    EXPECT_EQ(user.Answered(), 1u);
    EXPECT_TRUE(isOpenDialog);
    EXPECT_EQ(app.GetDocuments().size(), documents);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KspAppCommands, FileOpenAndFileSaveAsGoWhereTheMenusGo)
{
    CTunemillDoc* doc = OpenSample();
    if (!doc)
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    // The song open already: the run goes on with it, no second copy is read.
    const size_t documents = app.GetDocuments().size();
    const std::string again = "(FileOpen \"" + std::filesystem::path(kForeignSong).parent_path().string() + "/./" +
                              std::filesystem::path(kForeignSong).filename().string() + "\")";
    EXPECT_EQ(RunKsp(doc, again.c_str()), "1 ");
    EXPECT_EQ(app.GetDocuments().size(), documents);

    // Saved under a name as Save As saves it: the song's window in its layout, the name on the
    // window and first on the recent-file list.
    const std::string saved = home.File("by ksp.sqp");
    EXPECT_EQ(RunKsp(doc, ("(FileSaveAs \"" + saved + "\")").c_str()), "1 ");
    EXPECT_EQ(doc->GetPathName(), saved);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(app.GetFrameOf(doc));
    EXPECT_TRUE(app.GetFrameOf(doc)->windowTitle().startsWith(QStringLiteral("by ksp.sqp")))
        << app.GetFrameOf(doc)->windowTitle().toStdString();
    ASSERT_TRUE(GetRecentFileList() && GetRecentFileList()->GetSize() > 0);
    EXPECT_EQ((*GetRecentFileList())[0], saved);
    // The window layout is the one File > Save As stores, and the file as long.
    const std::string byMenu = home.File("by menu.sqp");
    CTunemillApp::SetFileNameHook([&](bool, const std::string&) { return byMenu; });
    ASSERT_TRUE(app.RunCommand(ID_FILE_SAVE_AS));
    CTunemillApp::SetFileNameHook(nullptr);
    auto layoutOf = [](const std::string& path) {
        CSeq* reread = CSeq::Create();
        EXPECT_EQ(LoadSongFromPath(reread, path), sfsSuccess);
        CSeqBag* bag = nullptr;
        std::vector<uint8_t> layout;
        if (reread->GetBags().Find("WindowInstanceData", &bag) && bag)
            layout.assign(bag->GetData(), bag->GetData() + bag->GetLength());
        CSeq::Destroy(reread);
        return layout;
    };
    const std::vector<uint8_t> stored = layoutOf(saved);
    EXPECT_FALSE(stored.empty()) << "the KSP save stored no window layout";
    EXPECT_EQ(stored, layoutOf(byMenu));
    EXPECT_EQ(std::filesystem::file_size(saved), std::filesystem::file_size(byMenu));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KspAppCommands, FileMergeAndFileExtractAskForTheirFiles)
{
    CTunemillDoc* doc = OpenSample();
    if (!doc)
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    CClipboardSong::Get().Clear();
    const std::string extracted = home.File("Extracted.mid");
    QString mergeTitle, extractTitle;
    ModalAnswers<> user({[&](QWidget* w) {
                          mergeTitle = w->windowTitle();
                          GrabKsp(w, "FileMergeDialog.png");
                          ChooseFile(w, hd::test::SourcePath() + "/tests/data/sqp/full");
                      },
                      [&](QWidget* w) {
                          extractTitle = w->windowTitle();
                          GrabKsp(w, "FileExtractDialog.png");
                          ChooseFile(w, extracted);
                      },
                      [&](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
    EXPECT_EQ(RunKsp(doc, "(do (FileMerge) (FileExtract))"), "1 ");
    EXPECT_EQ(mergeTitle, QStringLiteral("Merge"));
    EXPECT_EQ(extractTitle, QStringLiteral("Extract"));
    EXPECT_TRUE(CClipboardSong::Get().HasData());
    EXPECT_GT(std::filesystem::file_size(extracted), 22u);
    // Cancel: nothing is merged and the answer is 0.
    EXPECT_EQ(RunKsp(doc, "(FileMerge)"), "0 ");
    EXPECT_EQ(user.Answered(), 3u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KspAppCommands, RunKspAndBoundKeysRunProgramFiles)
{
    CTunemillDoc* doc = OpenSample();
    if (!doc)
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    CSeq* song = doc->GetSong();
    const std::string folder = home.File("programs");
    std::filesystem::create_directories(folder);
    GetAppUserFolder("KspFolder")->SetDefault(folder, false);
    std::ofstream(folder + "/x.KSP") << "(= Now 480)";
    ModalAnswers<> user({[&](QWidget* w) {
                          GrabKsp(w, "RunKspDialog.png");
                          // An open dialog of its own name, in the KSP folder.
                          EXPECT_EQ(w->windowTitle(), QStringLiteral("Open"));
                          auto* dialog = qobject_cast<QFileDialog*>(w);
                          ASSERT_NE(dialog, nullptr);
                          EXPECT_EQ(dialog->directory().absolutePath().toStdString(), folder);
                          dialog->reject();
                      },
                      [&](QWidget* w) { ChooseFile(w, folder + "/x.KSP"); }});
    song->SetNow(0);
    ASSERT_TRUE(app.RunCommand(ID_TOOLS_RUN_KSP));  // Cancel
    EXPECT_EQ(song->GetNow(), 0);
    ASSERT_TRUE(app.RunCommand(ID_TOOLS_RUN_KSP));
    EXPECT_EQ(song->GetNow(), 480);
    EXPECT_EQ(user.Answered(), 2u);

    CKeyBindings& keys = *app.GetKeyBindings();
    const ATOM named = GlobalAddAtom("x.KSP"), dotted = GlobalAddAtom(".x");
    song->SetNow(0);
    EXPECT_EQ(keys.RunBinding(MakeBindingCode(kBindKspFile, named)), 2);
    EXPECT_EQ(song->GetNow(), 480);
    // A name beginning with a dot runs AUTOEXEC.KSP, and says nothing when there is none.
    EXPECT_EQ(keys.RunBinding(MakeBindingCode(kBindKspFile, dotted)), 1);
    std::ofstream(folder + "/AUTOEXEC.KSP") << "(= Now 960)";
    EXPECT_EQ(keys.RunBinding(MakeBindingCode(kBindKspFile, dotted)), 2);
    EXPECT_EQ(song->GetNow(), 960);
    EXPECT_TRUE(boxes.empty());
    for (ATOM a : {named, dotted})
        GlobalDeleteAtom(a);
}

// The transport rows are the menu's Play and Rewind, on the program's real device path.
using KspAppTransportJack = JackAppFixture;

TEST_F(KspAppTransportJack, PlayAndRewindDriveTheTransport)
{
    REQUIRE_JACK();
    if (!std::filesystem::exists(kForeignSong))
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    jacktest::PeerClient capture(jacktest::UniqueName("hdkspcap"));
    ASSERT_TRUE(capture.IsOpen());
    Start(capture, nullptr);
    CTunemillDoc* doc = app->OpenDocumentFile(kForeignSong);
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    ASSERT_EQ(song->GetNow(), 0);

    EXPECT_EQ(RunKsp(doc, "(do (Play) 1)"), "1 ");
    EXPECT_TRUE(app->IsTransportRunning());
    // Half a second of the server's clock: Now moves on and notes reach the device.
    RunUntil(capture, capture.FrameNow() + jacktest::Rate / 2);
    EXPECT_GT(song->GetNow(), 0);
    EXPECT_GT(capture.CapturedCount(), 0u);

    EXPECT_EQ(RunKsp(doc, "(do (Rewind) 2)"), "2 ");
    EXPECT_FALSE(app->IsTransportRunning());
    EXPECT_EQ(song->GetNow(), 0);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
