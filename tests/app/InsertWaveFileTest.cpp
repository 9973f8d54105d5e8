// Insert > Wave File as the user runs it: the open dialog's side panel describes the file picked
// in it, its Stereo Split box decides between two panned events and one, the events land at the
// current track and Now as one undo step, and a file that is no wave is refused with a word.
#include "VirtualAppFixture.h"
#include "support/ModalAnswer.h"
#include "support/TestPaths.h"

#include "app/InsertWaveFileDlg.h"
#include "app/AppUserFolders.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "editing/ImportWaveFile.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "support/TrackEvents.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <functional>

namespace {

struct SClipInfo {
    std::string name;
    int32_t time;
    int64_t frames;
    bool operator==(const SClipInfo&) const = default;
};

class InsertWaveFileTest : public VirtualAppFixture {
protected:
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        std::filesystem::create_directories(Waves());
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        song = doc->GetSong();
        // A JACK server that an earlier test of this process started gives new songs its rate:
        // these tests want the program's own default.
        song->GetAudDocument()->SetSampleRate(CAudDocument::DefaultSampleRate);
    }
    void TearDown() override
    {
        SetStereoSplit(true);
        VirtualAppFixture::TearDown();
    }
    std::string Waves() const { return home.Path() + "/waves"; }
    std::string Wave(const std::string& name, const std::string& format, const std::string& length)
    {
        const std::string path = Waves() + "/" + name;
        auto [out, status] = RunCommandLine("sox -D -n " + format + " '" + path + "' synth " + length + " sine 300 2>&1");
        EXPECT_EQ(status, 0) << out;
        return path;
    }
    std::vector<SClipInfo> Clips(int number) const
    {
        std::vector<SClipInfo> out;
        for (const TrackEvent& e : EventsOnTrack(song->GetTrack(number)))
            if (const CAudEvent* a = e.event->GetAudEvent())
                out.push_back({a->GetDescription(), e.time, a->GetDuration()});
        return out;
    }
    // Runs Insert > Wave File; `answer` gets the open dialog once it shows and closes it.
    void RunInsert(const std::function<void(CInsertWaveFileDlg*)>& answer)
    {
        ModalAnswers<CInsertWaveFileDlg> driver([&](CInsertWaveFileDlg* dlg) {
            answer(dlg);
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                static_cast<QDialog*>(dlg)->reject();
            }
        });
        EXPECT_TRUE(app.RunCommand(ID_INSERT_WAVE_FILE));
        EXPECT_TRUE(driver.Done());
    }
    // Picks the file in the dialog and waits until its side panel describes it.
    static void Pick(CInsertWaveFileDlg* dlg, const std::string& path)
    {
        dlg->setDirectory(QString::fromStdString(std::filesystem::path(path).parent_path().string()));
        dlg->selectFile(QString::fromStdString(path));
        QElapsedTimer clock;
        clock.start();
        while (Text(dlg, CInsertWaveFileDlg::IDC_FILE_LENGTH).isEmpty() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The side panel is the dialog's child window, which holds the controls by their ids.
    static QString Text(CInsertWaveFileDlg* dlg, int id)
    {
        auto* label = qobject_cast<QLabel*>(GetDlgItem(dlg->SidePanel(), id));
        return label ? label->text() : QString("(none)");
    }
    static void Save(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/audio");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
};

} // namespace

TEST_F(InsertWaveFileTest, AStereoFileBecomesTwoPannedEventsAtTheCurrentTrackAndNowAsOneUndoStep)
{
    // The song's rate: nothing is converted.
    const std::string path = Wave("take.wav", "-r 44100 -c 2 -b 16", "1.05");
    ASSERT_EQ(song->GetSampleRate(), 44100);
    doc->SetCurrentTrack(3);
    song->SetNow(960);
    const int steps = doc->GetUndoHistory().GetCount();
    boxes.clear();
    RunInsert([&](CInsertWaveFileDlg* dlg) {
        Pick(dlg, path);
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_FORMAT_TAG), "PCM");
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_ATTRIBUTES), "44100 Hz, 16 Bits, Stereo");
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_FILE_LENGTH), "46305 Samples (1.05 Seconds)");
        auto* split = qobject_cast<QCheckBox*>(GetDlgItem(dlg->SidePanel(), CInsertWaveFileDlg::IDC_STEREO_SPLIT));
        ASSERT_TRUE(split);
        EXPECT_TRUE(split->isChecked());
        Save(dlg, "insert-wave-file.png");
        // Play previews through the engine (heard only on a device); the same button stops it.
        auto* play = qobject_cast<QPushButton*>(GetDlgItem(dlg->SidePanel(), CInsertWaveFileDlg::IDC_PLAY));
        ASSERT_TRUE(play);
        play->click();
        EXPECT_TRUE(dlg->IsPreviewPlaying());
        EXPECT_EQ(play->text(), "&Stop");
        play->click();
        EXPECT_FALSE(dlg->IsPreviewPlaying());
        EXPECT_EQ(play->text(), "&Play");
        static_cast<QDialog*>(dlg)->accept();
    });
    EXPECT_EQ(Clips(3), (std::vector<SClipInfo>{{"take1", 960, 46305}}));
    EXPECT_EQ(Clips(4), (std::vector<SClipInfo>{{"take2", 960, 46305}}));
    ASSERT_TRUE(song->GetTrack(3) && song->GetTrack(4));
    EXPECT_EQ(song->GetTrack(3)->GetPan(), 0);
    EXPECT_EQ(song->GetTrack(4)->GetPan(), 127);
    EXPECT_EQ(song->GetClock(), CSeq::AudioClock);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    EXPECT_TRUE(boxes.empty());
    // The dialog starts in the picked file's folder next time.
    ASSERT_NE(GetAppUserFolder("WavFileFolder"), nullptr);
    EXPECT_EQ(GetAppUserFolder("WavFileFolder")->GetPath(), Waves());

    // One undo takes both events out.
    EXPECT_TRUE(app.RunCommand(ID_EDIT_UNDO));
    EXPECT_TRUE(Clips(3).empty());
    EXPECT_TRUE(Clips(4).empty());
}

TEST_F(InsertWaveFileTest, SplitOffCancelAndAFileThatIsNoWave)
{
    const std::string path = Wave("pair.wav", "-r 48000 -c 2 -b 24", "0.5");
    doc->SetCurrentTrack(0);
    song->SetNow(0);
    // Stereo Split turned off in the panel: one stereo event named after the file (converted to
    // the song's 44100 Hz); the flag stays off for the next run.
    RunInsert([&](CInsertWaveFileDlg* dlg) {
        Pick(dlg, path);
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_ATTRIBUTES), "48000 Hz, 24 Bits, Stereo");
        qobject_cast<QCheckBox*>(GetDlgItem(dlg->SidePanel(), CInsertWaveFileDlg::IDC_STEREO_SPLIT))->click();
        static_cast<QDialog*>(dlg)->accept();
    });
    EXPECT_EQ(Clips(0), (std::vector<SClipInfo>{{"pair", 0, 22050}}));
    EXPECT_TRUE(Clips(1).empty());
    EXPECT_FALSE(GetStereoSplit());
    const int steps = doc->GetUndoHistory().GetCount();

    // Cancel inserts nothing.
    RunInsert([&](CInsertWaveFileDlg* dlg) {
        Pick(dlg, path);
        static_cast<QDialog*>(dlg)->reject();
    });
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);

    // A ".wav" that holds no wave: the panel says "Unknown", the import is refused with the box.
    boxes.clear();
    const std::string junk = Waves() + "/junk.wav";
    ASSERT_TRUE(WriteWholeFileSafely(junk, "not a wave", 10));
    RunInsert([&](CInsertWaveFileDlg* dlg) {
        dlg->setDirectory(QString::fromStdString(Waves()));
        dlg->selectFile(QString::fromStdString(junk));
        dlg->ShowDetails(QString::fromStdString(junk));
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_FORMAT_TAG), "Unknown");
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_ATTRIBUTES), "");
        EXPECT_EQ(Text(dlg, CInsertWaveFileDlg::IDC_FILE_LENGTH), "");
        // Nor can it be played.
        qobject_cast<QPushButton*>(GetDlgItem(dlg->SidePanel(), CInsertWaveFileDlg::IDC_PLAY))->click();
        EXPECT_FALSE(dlg->IsPreviewPlaying());
        static_cast<QDialog*>(dlg)->accept();
    });
    EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot play wave file",
                                               "Unable to import wave file.  The audio disk may be full."}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_EQ(Clips(0).size(), 1u);
}
