// Tools > Compact Audio Data, Change Audio Format and Clean Audio Disk as the user runs them: the
// warning first, the undo history and clipboard gone, the percent box closed however the rewrite
// ends, a failed write told and every clip and the depth left as they were; Clean Audio Disk's
// Find, Play and Delete over a folder of projects, and its empty list after a project that
// cannot be read.
#include "VirtualAppFixture.h"
#include "support/ModalAnswer.h"
#include "support/TestPaths.h"

#include "app/CleanAudioDiskDlg.h"
#include "audio/AudDocument.h"
#include "audio/AudChannels.h"
#include "audio/AudEngine.h"
#include "engine/Engine.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudMaterial.h"
#include "editing/ClipboardSong.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/ChangeAudioFormatDlg.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "ui/PercentDoneDlg.h"
#include "views/base/CmdUI.h"
#include "views/base/WaveImport.h"
#include "support/TrackEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace {

// Each test drives the real application object. Message boxes go to a hook that records their text
// and replies with `answer`, while dialogs that need more than a reply go through RunWithDialog.
class AudioDataCommandsTest : public VirtualAppFixture {
protected:
    // The base SetUp has to come first, because `app` and `home` are used right after it. A failed
    // ASSERT here keeps the test body from running, so the tests can use `doc` unchecked.
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        // The lambda reads `answer` when a box comes up, not when the hook is set, so a test can
        // switch from IDCANCEL to IDOK between two commands.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            boxes.push_back(text.toStdString());
            return answer;
        });
        store = CUserPath(0, "WavFileFolder").GetPath();
        // The store is pointed at the same folder the tests list and hand to the clean-up dialog,
        // so files made by imports turn up where the checks look.
        CAudStore::SetFolder(store);
        std::filesystem::create_directories(home.Path() + "/waves");
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        song = doc->GetSong();
    }
    // Makes a two second 300 Hz tone with sox, 88200 samples per channel at 44100 Hz. -D turns off
    // sox's dither, and 2>&1 puts its error text into the failure message. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::string Wave(const std::string& name, const std::string& format)
    {
        const std::string path = home.Path() + "/waves/" + name;
        auto [out, status] = RunCommandLine("sox -D -n " + format + " '" + path + "' synth 2 sine 300 vol 0.5 2>&1");
        EXPECT_EQ(status, 0) << out;
        return path;
    }
    // Walks the tracks by index and skips events that carry no audio. The list is built anew on
    // each call, so call it again after a command instead of keeping an old result.
    std::vector<CAudEvent*> Clips() const
    {
        std::vector<CAudEvent*> out;
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int t = 0; t < tracks.GetCount(); ++t)
            for (const TrackEvent& e : EventsOnTrack(tracks.GetValueAt(t)))
                if (CAudEvent* a = e.event->GetAudEvent())
                    out.push_back(a);
        return out;
    }
    // Follows the order of Clips(), so two snapshots can be compared index by index to tell
    // whether a clip was given new material.
    std::vector<AudMaterialPtr> Materials() const
    {
        std::vector<AudMaterialPtr> out;
        for (CAudEvent* a : Clips())
            out.push_back(a->GetMaterial());
        return out;
    }
    // Runs a command whose modal dialog `fill` answers and closes.
    void RunWithDialog(int id, const std::function<void(QDialog*)>& fill)
    {
        ModalAnswers<QDialog> answer(fill);
        // The rewrite may raise its percent box while this is waiting for a dialog. Ignoring that
        // box keeps `fill` for the command's own dialog.
        answer.Ignore([](QDialog* dlg) { return dynamic_cast<CPercentDoneDlg*>(dlg) != nullptr; });
        EXPECT_TRUE(app.RunCommand(id));
        // The expectations inside `fill` count only if it ran, so a command that never opened its
        // dialog must fail here.
        EXPECT_TRUE(answer.Done());
    }
    // Keeps a picture of the dialog under the build folder. Only the saving is checked; the
    // picture is not compared with anything.
    static void Save(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/audio");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    std::string store;
    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
    int answer = IDOK;
};

// Writes beyond a size fail (as on a full disk) while it lives.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error instead, so this must come before the limit is lowered.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_was);
        rlimit limit = m_was;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft one again without special rights. The limit holds for the
        // whole process, not just for the store.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        // The limit goes back before the signal does; the other way round, a write in between
        // could still end the process.
        setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_was {};
};

} // namespace

TEST_F(AudioDataCommandsTest, CompactAudioDataAsksFirstThenRewritesWithTheHistoryAndClipboardGone)
{
    // The stereo wave becomes two clips but a single undo step, as the checks on 2 clips and a
    // history count of 1 show.
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, Wave("a.wav", "-r 44100 -c 2 -b 16")));
    ASSERT_EQ(Clips().size(), 2u);
    // Cuts the clip directly rather than through a command, so the undo count stays at 1. The
    // first clip now differs from what was imported, and its export must survive the rewrite byte
    // for byte.
    ASSERT_TRUE(Clips()[0]->Delete(0, 60000));
    const std::vector<AudMaterialPtr> was = Materials();
    const std::string before = home.Path() + "/before.wav", after = home.Path() + "/after.wav";
    ASSERT_TRUE(Clips()[0]->ExportRiffWave(44100, before.c_str()));
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);

    // Cancel at the warning: nothing happens.
    answer = IDCANCEL;
    boxes.clear();
    EXPECT_TRUE(app.RunCommand(ID_COMPACT_AUDIO_DATA));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Warning: This command will clear the clipboard and the 'Undo' history, "
                                               "and cannot be undone later.\n\nWould you still like to proceed?"}));
    EXPECT_EQ(Materials(), was);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);

    // OK: fresh store files for every clip, the same samples, the history gone, no box left.
    answer = IDOK;
    boxes.clear();
    // Cleared so that the IsModified check below can only be met by the command itself, not by the
    // earlier import.
    doc->SetModifiedFlag(false);
    EXPECT_TRUE(app.RunCommand(ID_COMPACT_AUDIO_DATA));
    // One box means just the warning: no failure was told after it.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GetPercentDoneDlg(), nullptr);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    EXPECT_TRUE(doc->IsModified());
    const std::vector<AudMaterialPtr> now = Materials();
    // The loop indexes `was` by the size of `now`, so differing sizes must stop the test here.
    ASSERT_EQ(now.size(), was.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_NE(now[i], was[i]) << i;
    ASSERT_TRUE(Clips()[0]->ExportRiffWave(44100, after.c_str()));
    EXPECT_EQ(ReadWholeFile(after), ReadWholeFile(before));
}

TEST_F(AudioDataCommandsTest, AFailedWriteIsToldClosesTheBoxAndLeavesClipsAndDepthAsTheyWere)
{
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, Wave("b.wav", "-r 44100 -c 1 -b 24")));
    // Gives the format change something to reduce, and a value that would show if the depth were
    // switched before the rewrite had succeeded.
    song->GetAudDocument()->SetBitDepth(24);
    const std::vector<AudMaterialPtr> was = Materials();
    // Collects names into a set because directory iteration has no fixed order. A leftover output
    // file would show as an extra name.
    const auto storeFiles = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(store))
            names.insert(e.path().filename().string());
        return names;
    };
    const std::set<std::string> files = storeFiles();
    // Both commands run on the same song with no new setup between them, since a failed run has to
    // leave everything as the next one expects it.
    for (int id : {ID_COMPACT_AUDIO_DATA, ID_CHANGE_AUDIO_FORMAT}) {
        boxes.clear();
        {
            // The rewrite's file cannot grow past 64 KiB: the clip needs 258 KiB.
            CFileSizeLimit limit(64 * 1024);
            // Compact only shows a message box, which the hook answers with IDOK. The format
            // change also has a dialog, accepted here as proposed: at 16 bits the clip would still
            // need 88200 x 2 = 176400 bytes, well over the limit of 65536.
            if (id == ID_COMPACT_AUDIO_DATA)
                EXPECT_TRUE(app.RunCommand(id));
            else
                RunWithDialog(id, [](QDialog* dlg) { dlg->accept(); });
        }
        // back() on an empty vector is undefined, so this has to be an ASSERT. The last box is the
        // one compared, because a warning may come before the failure.
        ASSERT_FALSE(boxes.empty()) << id;
        EXPECT_EQ(boxes.back(), "Unable to write output file.  The audio disk may be full.") << id;
        EXPECT_EQ(GetPercentDoneDlg(), nullptr) << id;
        EXPECT_EQ(Materials(), was) << id;
        EXPECT_EQ(song->GetAudDocument()->GetBitDepth(), 24) << id;
        // The aborted output is gone again.
        EXPECT_EQ(storeFiles(), files) << id;
    }
}

TEST_F(AudioDataCommandsTest, ChangeAudioFormatOffersSixteenBitsAndDithersFromDeeperSongs)
{
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, Wave("c.wav", "-r 44100 -c 1 -b 24")));
    // A 24-bit song: dither on and enabled; the list offers 16 bits only.
    song->GetAudDocument()->SetBitDepth(24);
    RunWithDialog(ID_CHANGE_AUDIO_FORMAT, [&](QDialog* dlg) {
        auto* list = qobject_cast<QComboBox*>(GetDlgItem(dlg, CChangeAudioFormatDlg::IDC_BIT_DEPTH));
        auto* dither = qobject_cast<QCheckBox*>(GetDlgItem(dlg, CChangeAudioFormatDlg::IDC_DITHER));
        ASSERT_TRUE(list && dither);
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentText(), "16");
        EXPECT_TRUE(dither->isEnabled());
        EXPECT_TRUE(dither->isChecked());
        Save(dlg, "change-audio-format.png");
        dlg->accept();
    });
    EXPECT_EQ(song->GetAudDocument()->GetBitDepth(), 16);
    // The song's depth and the clips' own format are separate values, and both must have moved to
    // 16.
    for (CAudEvent* a : Clips())
        EXPECT_EQ(a->GetMaterial()->GetFormat(), 16);
    EXPECT_EQ(GetPercentDoneDlg(), nullptr);

    // A 16-bit song proposes dither disabled; Cancel changes nothing.
    const std::vector<AudMaterialPtr> was = Materials();
    RunWithDialog(ID_CHANGE_AUDIO_FORMAT, [&](QDialog* dlg) {
        auto* dither = qobject_cast<QCheckBox*>(GetDlgItem(dlg, CChangeAudioFormatDlg::IDC_DITHER));
        ASSERT_TRUE(dither);
        EXPECT_FALSE(dither->isEnabled());
        dlg->reject();
    });
    EXPECT_EQ(Materials(), was);
}

TEST_F(AudioDataCommandsTest, CleanAudioDiskListsOnlyWhatNoProjectAndNoOpenSongUses)
{
    // A saved project names the first file; the open song (not saved) the second; the third is
    // nobody's.
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, Wave("saved.wav", "-r 44100 -c 1 -b 16")));
    const std::string projects = home.Path() + "/projects";
    // The project is saved one level below the folder given to the dialog, so Find must search
    // subfolders to learn that the first file is in use.
    std::filesystem::create_directories(projects + "/deeper");
    ASSERT_EQ(SaveSongToPath(song, projects + "/deeper/Saved.SQP"), sfsSuccess);
    CAudEvent* saved = Clips()[0];
    const std::string savedFile = saved->GetMaterial()->GetSegments()[0].file->GetPath();
    // Imported after the save, so the project on disk does not name this file and only the open
    // song can protect it.
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 1, 0, Wave("open.wav", "-r 44100 -c 1 -b 16")));
    // This event is never put on a track. Importing into it writes a store file, and destroying it
    // leaves that file behind with no user. Its path has to be read before the Destroy.
    CAudEvent* orphan = CAudEvent::Create();
    ASSERT_TRUE(orphan->ImportRiffWave(song->GetAudDocument(), Wave("orphan.wav", "-r 44100 -c 1 -b 16").c_str()));
    const std::string orphanFile = orphan->GetMaterial()->GetSegments()[0].file->GetPath();
    CAudEvent::Destroy(orphan);
    ASSERT_TRUE(std::filesystem::exists(orphanFile));
    // Two steps, one for each import into the document, so the count of 0 after Find is a real
    // change.
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 2);

    CCleanAudioDiskDlg dlg({projects}, 0, store, app.GetPlayTransport(), app.GetMainFrame());
    // Shown without a modal loop, so the test itself can click the buttons and look at the result
    // after each click.
    dlg.show();
    QApplication::processEvents();
    auto button = [&](int id) { return qobject_cast<QPushButton*>(GetDlgItem(&dlg, id)); };
    for (int id : {CCleanAudioDiskDlg::IDC_PLAY, CCleanAudioDiskDlg::IDC_DELETE, CCleanAudioDiskDlg::IDC_DELETE_ALL})
        EXPECT_FALSE(button(id)->isEnabled()) << id;
    boxes.clear();
    button(CCleanAudioDiskDlg::IDC_FIND)->click();
    EXPECT_EQ(boxes.size(), 1u); // the warning
    // The store holds three imported files, and the saved and the open one must be left out. The
    // ASSERT also guards item(0) below.
    ASSERT_EQ(dlg.Files()->count(), 1);
    EXPECT_EQ(dlg.Files()->item(0)->text().toStdString(), orphanFile);
    EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(&dlg, CCleanAudioDiskDlg::IDC_STATUS))->text(), "1 files found.");
    // The open songs' undo histories went.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    Save(&dlg, "clean-audio-disk.png");

    // Play holds the other buttons until Stop (the same button) gives them back.
    button(CCleanAudioDiskDlg::IDC_PLAY)->click();
    // Playback may not start on a machine without audio hardware. The checks inside are then
    // skipped, while those after the block hold either way.
    if (dlg.IsPlaying()) {
        EXPECT_EQ(button(CCleanAudioDiskDlg::IDC_PLAY)->text(), "&Stop");
        EXPECT_FALSE(button(CCleanAudioDiskDlg::IDC_FIND)->isEnabled());
        EXPECT_FALSE(button(CCleanAudioDiskDlg::IDC_DELETE)->isEnabled());
        button(CCleanAudioDiskDlg::IDC_PLAY)->click();
    }
    EXPECT_FALSE(dlg.IsPlaying());
    EXPECT_EQ(button(CCleanAudioDiskDlg::IDC_PLAY)->text(), "&Play");
    EXPECT_TRUE(button(CCleanAudioDiskDlg::IDC_FIND)->isEnabled());

    // Deleting the only item removes the file and disables the three buttons.
    button(CCleanAudioDiskDlg::IDC_DELETE)->click();
    EXPECT_FALSE(std::filesystem::exists(orphanFile));
    EXPECT_TRUE(std::filesystem::exists(savedFile));
    EXPECT_EQ(dlg.Files()->count(), 0);
    for (int id : {CCleanAudioDiskDlg::IDC_PLAY, CCleanAudioDiskDlg::IDC_DELETE, CCleanAudioDiskDlg::IDC_DELETE_ALL})
        EXPECT_FALSE(button(id)->isEnabled()) << id;

    // A project that cannot be read beside the saved one: nothing is listed, since its audio
    // might be among the files (here a new orphan would be).
    orphan = CAudEvent::Create();
    // Reuses the wave made earlier but gets a new store file, as the first orphan's was just
    // deleted.
    ASSERT_TRUE(orphan->ImportRiffWave(song->GetAudDocument(), (home.Path() + "/waves/orphan.wav").c_str()));
    CAudEvent::Destroy(orphan);
    // 13 is the length of the text "not a project".
    ASSERT_TRUE(WriteWholeFileSafely(projects + "/broken.sqp", "not a project", 13));
    boxes.clear();
    button(CCleanAudioDiskDlg::IDC_FIND)->click();
    // The first box is the warning and the second names the unreadable project, so both must be
    // there before boxes[1] is read.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "This file cannot be read.  If you have a backup copy of this file, you should restore it prior "
                        "to proceeding with Clean Audio Disk.  Press Help for more information.\n\n" +
                            projects + "/broken.sqp");
    EXPECT_EQ(dlg.Files()->count(), 0);
    std::filesystem::remove(projects + "/broken.sqp");
    // With the broken project gone the orphan is listed, which shows that the empty list came from
    // that project and not from a lack of orphans.
    button(CCleanAudioDiskDlg::IDC_FIND)->click();
    EXPECT_EQ(dlg.Files()->count(), 1);
    // Called through QDialog, where reject is public; as it is virtual, an override in the dialog
    // would still run.
    static_cast<QDialog&>(dlg).reject();
}

TEST_F(AudioDataCommandsTest, CleanAudioDiskNeedsTheAudioHardware)
{
    CCmdUI compact(ID_COMPACT_AUDIO_DATA), format(ID_CHANGE_AUDIO_FORMAT), clean(ID_CLEAN_AUDIO_DISK);
    // Passing a CCmdUI asks for the command's state instead of running it, so no box or dialog has
    // to be answered here.
    ASSERT_TRUE(app.RouteCommand(ID_COMPACT_AUDIO_DATA, &compact));
    ASSERT_TRUE(app.RouteCommand(ID_CHANGE_AUDIO_FORMAT, &format));
    ASSERT_TRUE(app.RouteCommand(ID_CLEAN_AUDIO_DISK, &clean));
    EXPECT_TRUE(compact.IsEnabled());
    EXPECT_TRUE(format.IsEnabled());
    // Compared with what the engine reports rather than with a fixed value, so the test holds on
    // machines with and without audio hardware.
    EXPECT_EQ(clean.IsEnabled(), app.GetEngine()->GetAudioChannels().IsHardwareInstalled());
}
