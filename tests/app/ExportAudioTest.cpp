// File > Export Audio as the user runs it: the item is enabled once the song holds audio, the
// file picked in its dialog holds the song's mix as sox mixes the same waves (tracks' volumes and
// places kept, both sides, the song's rate and depth), a RealMedia type opens the RealAudio
// settings sheet and ends in its refusal without writing anything, and an encoder that is there
// gets the same mix to encode.
#include "support/ModalAnswer.h"
#include "VirtualAppFixture.h"

#include "app/ExportAudio.h"
#include "app/FileExportAudioDlg.h"
#include "app/RealAudioEncoder.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudGain.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "editing/UndoHistory.h"
#include "engine/MidiPorts.h"
#include "platform/ui/PropertySheet.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "views/base/CmdUI.h"
#include "views/base/WaveImport.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class ExportAudio : public VirtualAppFixture {
protected:
    // The virtual audio driver with two stereo outputs: the mix sums them.
    void PrepareHome() override
    {
        std::ofstream(home.Path() + "/RODOVI.INI") << "[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=2\nAudioInputs=0\n"
                                                       "[MIDI Input Devices]\n0=virtual:in_a\n"
                                                       "[MIDI Output Devices]\n0=virtual:out_a\n";
        std::ofstream(home.Path() + "/TUNEMILL.INI") << "[WINTUNE]\nAudExtDLL=virtual\n";
    }
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        std::filesystem::create_directories(Folder());
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        song = doc->GetSong();
        song->GetAudDocument()->SetSampleRate(CAudDocument::DefaultSampleRate);
    }
    std::string Folder() const { return home.Path() + "/waves"; }
    std::string File(const std::string& name) const { return Folder() + "/" + name; }
    static void Sh(const std::string& command)
    {
        auto [out, status] = RunCommandLine(command + " 2>&1");
        ASSERT_EQ(status, 0) << command << "\n" << out;
    }
    bool Enabled()
    {
        CCmdUI ui(ID_FILE_EXPORT_AUDIO);
        return app.RouteCommand(ID_FILE_EXPORT_AUDIO, &ui) && ui.IsEnabled();
    }
    // Two sox sines on tracks 1 and 2 through the program's wave import, the second on the other
    // output at volume 100 from tick 480; the reference is their mix by sox on both sides, and
    // the song's end.
    void TwoTracks()
    {
        Sh("sox -D -r 44100 -n -c 1 -b 16 '" + File("a.wav") + "' synth 30000s sine 440 vol 0.5");
        Sh("sox -D -r 44100 -n -c 1 -b 16 '" + File("b.wav") + "' synth 20000s sine 660 vol 0.4");
        ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, File("a.wav")));
        ASSERT_TRUE(ImportWaveIntoDocument(*doc, 1, 480, File("b.wav")));
        ASSERT_TRUE(song->GetTrack(0) && song->GetTrack(1));
        song->GetTrack(0)->SetVolume(127);
        song->GetTrack(1)->SetVolume(100);
        song->GetTrack(1)->SetPort(app.GetMidiPorts()->AudioChannelToPort(1));
        const int64_t offset = song->TicksToSamples(480);
        ASSERT_GT(offset + 20000, 30000) << "b must end after a";
        frames = offset + 20000;
        const std::string g = std::to_string(AudMidiVolToGain(100));
        Sh("sox -D '" + File("b.wav") + "' '" + File("b-late.wav") + "' pad " + std::to_string(offset) + "s");
        Sh("sox -D -m '" + File("a.wav") + "' -v " + g + " '" + File("b-late.wav") + "' -e float -b 32 '" +
           File("mono-ref.wav") + "'");
        Sh("sox -D -M '" + File("mono-ref.wav") + "' '" + File("mono-ref.wav") + "' '" + File("reference.wav") + "'");
    }
    // Largest difference from the reference in 16-bit steps, after checking the file's form.
    double Steps(const std::string& path, int rate, int channels, const char* subtype)
    {
        auto [text, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "i = sf.info(sys.argv[1])\n"
            "assert (i.samplerate, i.channels, i.subtype, i.frames) == (int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], "
            "int(sys.argv[6])), (i.samplerate, i.channels, i.subtype, i.frames)\n"
            "a, _ = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "b, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "print(np.max(np.abs(a - b)) * 32768)\" '" + path + "' '" + File("reference.wav") + "' " +
            std::to_string(rate) + " " + std::to_string(channels) + " " + subtype + " " + std::to_string(frames) +
            " 2>&1");
        EXPECT_EQ(status, 0) << text;
        return status == 0 ? std::stod(text) : 1e9;
    }
    // Runs File > Export Audio; each step gets the next modal window (the file dialog first).
    void RunExport(std::vector<ModalAnswers<>::Step> steps)
    {
        const size_t count = steps.size();
        ModalAnswers<> script(std::move(steps));
        EXPECT_TRUE(app.RunCommand(ID_FILE_EXPORT_AUDIO));
        EXPECT_EQ(script.Answered(), count);
    }
    // The file dialog's answer: the type chosen and a name typed in the folder.
    ModalAnswers<>::Step Choose(int type, const std::string& name)
    {
        return [this, type, name](QWidget* w) {
            auto* dlg = dynamic_cast<CFileExportAudioDlg*>(w);
            ASSERT_NE(dlg, nullptr) << "not the export dialog";
            dlg->setDirectory(QString::fromStdString(Folder()));
            dlg->SelectFilterIndex(type);
            dlg->selectFile(QString::fromStdString(name));
            static_cast<QDialog*>(dlg)->accept();
        };
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
    int64_t frames = 0;
};

} // namespace

TEST_F(ExportAudio, TheItemIsEnabledWithAudioAndTheFileHoldsTheSongsMix)
{
    // Nothing to export in an empty song.
    EXPECT_FALSE(Enabled());
    TwoTracks();
    ASSERT_TRUE(Enabled());
    // The File menu shows it so.
    CMainFrame* frame = app.GetMainFrame();
    QMenu* file = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&File")
            file = top->menu();
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    QAction* item = nullptr;
    for (QAction* a : file->actions())
        if (a->data().toInt() == ID_FILE_EXPORT_AUDIO)
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    // A name typed without an extension is a wave; the mix starts at the song's start whatever
    // its Now, and is no edit of the song.
    song->SetNow(960);
    const int steps = doc->GetUndoHistory().GetCount();
    const bool modified = doc->IsModified();
    RunExport({Choose(0, "mix")});
    EXPECT_LE(Steps(File("mix.wav"), 44100, 2, "PCM_16"), 1.0);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_EQ(doc->IsModified(), modified);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The dialog starts in the folder of this export next time.
    CFileExportAudioDlg again(nullptr);
    EXPECT_EQ(again.directory().absolutePath().toStdString(), Folder());

    // A 24-bit song exports 24-bit samples; an old file of the name is replaced whole.
    song->GetAudDocument()->SetBitDepth(24);
    ASSERT_TRUE(WriteSongAudio(song, File("mix.wav")));
    EXPECT_LE(Steps(File("mix.wav"), 44100, 2, "PCM_24"), 1.0);
    for (const std::string& name : Files())
        EXPECT_EQ(name.find("mix.wav."), std::string::npos) << "a temporary file left: " << name;
}

TEST_F(ExportAudio, CancelWritesNothingAndAFailedOrCancelledExportKeepsTheOldFile)
{
    TwoTracks();
    const std::vector<std::string> before = Files();
    RunExport({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(boxes.empty());

    // A folder that is not there: refused, nothing left behind.
    const std::string nowhere = home.Path() + "/gone/mix.wav";
    EXPECT_FALSE(WriteSongAudio(song, nowhere));
    EXPECT_NE(AudGetLastError(), AUD_ERR_NONE);
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/gone"));

    // The progress box cancelled while the mix renders, and while it is written: the file of the
    // name keeps its bytes, and no temporary file stays.
    struct SCancelAt : CAudProgressAdvise {
        std::string at;
        int OnProgress(int64_t, int64_t total, const char* text, int) override
        {
            return !(total > 0 && text && at == text);
        }
    } cancel;
    const std::string old = File("old.wav");
    std::filesystem::copy_file(File("a.wav"), old);
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string kept = bytes(old);
    CAudProgressAdvise* installed = AudGetProgressAdvise();
    AudSetProgressAdvise(&cancel);
    for (const char* at : {"Processing audio", "Exporting audio"}) {
        SCOPED_TRACE(at);
        cancel.at = at;
        EXPECT_FALSE(WriteSongAudio(song, old));
        EXPECT_EQ(AudGetLastError(), AUD_ERR_CANCELLED);
        EXPECT_EQ(bytes(old), kept);
        for (const std::string& name : Files())
            EXPECT_EQ(name.find("old.wav."), std::string::npos) << "a temporary file left: " << name;
    }
    AudSetProgressAdvise(installed);
}

// The mix's sides pass through the audio store on their way into the file: however an export
// ends, the audio folder then holds what it held before, and the next export's sides take
// identities none of the old files had.
TEST_F(ExportAudio, TheAudioFolderKeepsNothingOfAnExportHoweverItEnds)
{
    TwoTracks();
    const std::string store = CAudStore::GetFolder();
    ASSERT_FALSE(store.empty());
    const auto listing = [&store] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(store))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    ASSERT_FALSE(before.empty()) << "the imports' files";

    struct SCancelAt : CAudProgressAdvise {
        std::string at;
        int OnProgress(int64_t, int64_t total, const char* text, int) override
        {
            return !(total > 0 && text && at == text);
        }
    } cancel;
    struct Case {
        const char* name;
        std::function<bool()> run;
        bool written;
    } cases[] = {
        {"File > Export Audio", [&] { RunExport({Choose(0, "menu")}); return std::filesystem::exists(File("menu.wav")); }, true},
        {"exported", [&] { return WriteSongAudio(song, File("mix.wav")); }, true},
        {"exported again over it", [&] { return WriteSongAudio(song, File("mix.wav")); }, true},
        {"into a folder that is not there", [&] { return WriteSongAudio(song, home.Path() + "/gone/mix.wav"); }, false},
        {"cancelled while mixed", [&] { cancel.at = "Processing audio"; return WriteSongAudio(song, File("c1.wav")); }, false},
        {"cancelled while written", [&] { cancel.at = "Exporting audio"; return WriteSongAudio(song, File("c2.wav")); }, false},
    };
    CAudProgressAdvise* installed = AudGetProgressAdvise();
    AudSetProgressAdvise(&cancel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.written);
        EXPECT_EQ(listing(), before);
    }
    AudSetProgressAdvise(installed);
    EXPECT_LE(Steps(File("mix.wav"), 44100, 2, "PCM_16"), 1.0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ExportAudio, ARealMediaTypeOpensTheRealAudioSheetThenItsRefusalAndWritesNothing)
{
    TwoTracks();
    const std::vector<std::string> before = Files();
    // Chosen as the type with a bare name, and as a typed extension.
    for (const auto& [type, name] : std::vector<std::pair<int, std::string>>{{1, "song"}, {0, "song.rts"}, {2, "meta"}}) {
        SCOPED_TRACE(name);
        boxes.clear();
        std::string caption;
        RunExport({Choose(type, name), [&](QWidget* sheet) {
                       caption = sheet->windowTitle().toStdString();
                       dynamic_cast<QAbstractButton*>(GetDlgItem(sheet, IDOK))->click();
                   }});
        EXPECT_EQ(caption, "RealAudio Settings");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("no RealAudio encoder library is installed"), std::string::npos) << boxes[0];
        EXPECT_EQ(Files(), before);
    }
}

#ifdef HD_REALAUDIO_STUB
TEST_F(ExportAudio, AnEncoderThatIsThereEncodesTheSongsMix)
{
    TwoTracks();
    ASSERT_TRUE(app.WriteIniString(kRealAudioEncoderSetting, (hd::test::BuildPath() + "/" HD_REALAUDIO_STUB).c_str()));
    RunExport({Choose(1, "song"), [](QWidget* sheet) { dynamic_cast<QAbstractButton*>(GetDlgItem(sheet, IDOK))->click(); }});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The tests' encoder wrote its request to song.rm and kept the wave it was handed.
    std::ifstream in(File("song.rm"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), sizeof(SRealAudioRequest));
    SRealAudioRequest request;
    std::memcpy(&request, bytes.data(), sizeof request);
    EXPECT_STREQ(request.output, File("song.rm").c_str());
    EXPECT_EQ(request.format, 5) << "28.8 Music, stereo: the sheet's own choice";
    EXPECT_LE(Steps(File("song.rm.source.wav"), 44100, 2, "PCM_16"), 1.0);
    EXPECT_FALSE(std::filesystem::exists(request.source)) << "the wave handed over is gone afterwards";
}
#endif
