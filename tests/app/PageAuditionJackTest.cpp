// The Audition button of the audio effects' pages, heard on a private JACK server: the running
// program (offscreen) plays the command's result over the audition length ("AuditionDuration")
// from the selection's start, again and again, on its audio output, which a test client
// captures, until the button (now "Stop") is clicked; the song, its undo history, Now, the mutes
// and the selection are as before afterwards. The tone rises steadily, so each pass shows as a
// step back down. Graphic EQ auditioned flat and then with the band around 974 Hz raised 12 dB is
// heard 12 dB louder; Parametric EQ and Remove Silence audition from their pages too.
#include "JackTestServer.h"

#include "app/TunemillApp.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudEq.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/GraphicEqPage.h"
#include "engine/Engine.h"
#include "engine/core/JackSeqCore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "support/PropertySheetDriver.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "ui/GenPropertySheet.h"
#include "views/base/WaveImport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <jack/jack.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

constexpr double kTone = 974.0; // the middle of the graphic band over 689..1378 Hz
constexpr int kAuditionSeconds = 1;

class PageAuditionJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
        REQUIRE_JACK();
        peer = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdauditioncap"));
        ASSERT_TRUE(peer->IsOpen());
        ASSERT_TRUE(peer->OpenAudio(2, 0, 40 * jacktest::Rate));
        std::ofstream(home.File("RODOVI.INI"))
            << "[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=0\nAudioConnectSystem=0\n"
               "[MIDI Output Devices]\n0="
            << peer->CaptureName() << "\n";
        std::filesystem::create_directories(home.Path() + "/audio");
        app = std::make_unique<CTunemillApp>();
        ASSERT_TRUE(app->InitApplication({}));
        ASSERT_TRUE(app->InitInstance());
        QApplication::processEvents();
        CAudStore::SetFolder(home.Path() + "/audio");
        CRegKey().SetDword("AuditionDuration", kAuditionSeconds);
        // The program's stereo output into the capture ports.
        auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine() ? app->GetEngine()->GetCore() : nullptr);
        ASSERT_NE(core, nullptr);
        const std::vector<std::string> outs = core->GetAudioPortNames(false);
        ASSERT_EQ(outs.size(), 2u);
        jack_status_t st;
        patch = jack_client_open(jacktest::UniqueName("hdaudition_patch").c_str(), JackNoStartServer, &st);
        ASSERT_NE(patch, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(jack_connect(patch, outs[i].c_str(), peer->AudioCaptureName(i).c_str()), 0) << outs[i];
    }
    void TearDown() override
    {
        if (patch)
            jack_client_close(patch);
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        CAudStore::SetFolder("");
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    // A song with a sox-made tone of four seconds on track 1, its event selected from 0.5 s on.
    bool MakeSong()
    {
        const std::string tone = home.Path() + "/tone.wav";
        // Rising linearly from silence over the four seconds.
        if (RunCommandLine("sox -D -n -r 48000 -c 1 -b 16 '" + tone + "' synth 4 sine " + std::to_string(kTone) +
                           " fade t 4 vol 0.2 2>&1")
                .second != 0)
            return false;
        doc = app->OpenDocumentFile(std::string());
        if (!doc || !ImportWaveIntoDocument(*doc, 0, 0, tone))
            return false;
        CTrkEvtSelection* sel = doc->GetSelection();
        sel->SelectNone();
        sel->SelectTrack(0, true);
        sel->SelectEvent(Clip(), 0);
        sel->SetSampleRange(jacktest::Rate / 2, 4 * jacktest::Rate);
        doc->GetSong()->SetNow(0);
        QApplication::processEvents();
        return true;
    }
    CStream* Clip() { return doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0); }

    // Runs the command's page: `drive` gets the sheet once it shows; it clicks Audition and ends
    // the sheet itself.
    void RunPage(int id, const std::function<void(CGenPropertySheet&)>& drive)
    {
        EXPECT_TRUE(DriveNextPropertySheet([&] { app->RunCommand(id); }, drive)) << id;
    }
    // Clicks Audition, then the same button, which reads "Stop" while the passes play, after
    // two and a half seconds; what the capture heard meanwhile.
    std::vector<float> Audition(CGenPropertySheet& sheet)
    {
        auto* button = dynamic_cast<QPushButton*>(GetDlgItem(&sheet, CGenPropertySheet::kAuditionId));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        EXPECT_TRUE(button->isEnabled());
        const QString caption = button->text();
        const size_t from = peer->AudioCaptured(0).size();
        QString whilePlaying;
        // Stop once two and a half seconds were heard: a loaded machine starts the sound late, so
        // a clock started at the click would stop it early.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, button, [&] {
            const std::vector<float> heard = peer->AudioCaptured(0);
            size_t first = from;
            while (first < heard.size() && std::fabs(heard[first]) <= 1e-3f)
                ++first;
            if (first == heard.size() || heard.size() - first < jacktest::Rate * 5 / 2)
                return;
            poll.stop();
            whilePlaying = button->text();
            button->click();
        });
        poll.start();
        button->click(); // returns once the audition was stopped and taken back
        poll.stop();
        EXPECT_EQ(whilePlaying, "Stop");
        EXPECT_EQ(button->text(), caption);
        // What is still on its way through the ports.
        const int64_t settle = peer->FrameNow() + jacktest::Rate / 4;
        while (peer->FrameNow() < settle || peer->FrameDone() < settle)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::vector<float> left = peer->AudioCaptured(0);
        return std::vector<float>(left.begin() + static_cast<std::ptrdiff_t>(std::min(from, left.size())), left.end());
    }
    static void Cancel(CGenPropertySheet& sheet)
    {
        auto* cancel = dynamic_cast<QPushButton*>(GetDlgItem(&sheet, IDCANCEL));
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    }
    struct SHeard {
        size_t frames = 0;               // from the first to the last frame above a small level
        std::vector<size_t> restarts;    // where the level stepped back down: a pass began again
        double firstPassRms = 0;         // over the first pass
    };
    // The level in windows of 10 ms: a pass starts again where it falls by more than a third.
    static SHeard Heard(const std::vector<float>& frames)
    {
        SHeard h;
        size_t first = frames.size(), last = 0;
        for (size_t i = 0; i < frames.size(); ++i)
            if (std::fabs(frames[i]) > 1e-3f) {
                first = std::min(first, i);
                last = i;
            }
        if (first >= frames.size())
            return h;
        h.frames = last - first + 1;
        constexpr size_t kWindow = jacktest::Rate / 100;
        double previous = -1;
        for (size_t at = first; at + kWindow <= last; at += kWindow) {
            double sum = 0;
            for (size_t i = at; i < at + kWindow; ++i)
                sum += double(frames[i]) * frames[i];
            const double rms = std::sqrt(sum / kWindow);
            if (previous > 0 && rms < previous * 2 / 3)
                h.restarts.push_back(at - first);
            previous = rms;
        }
        const size_t pass = h.restarts.empty() ? h.frames : h.restarts.front();
        double sum = 0;
        for (size_t i = first; i < first + pass; ++i)
            sum += double(frames[i]) * frames[i];
        h.firstPassRms = std::sqrt(sum / double(pass));
        return h;
    }
    // Passes of the audition length, heard for about as long as the button let them play.
    static void ExpectPasses(const SHeard& h, int id)
    {
        // The click comes through a loaded event loop: late, but before the program's own stop a
        // little after the audition length (here three seconds).
        EXPECT_GT(double(h.frames), 2.0 * jacktest::Rate) << id;
        EXPECT_LT(double(h.frames), 3.5 * jacktest::Rate) << id;
        ASSERT_GE(h.restarts.size(), 2u) << id;
        EXPECT_NEAR(double(h.restarts[0]), kAuditionSeconds * double(jacktest::Rate), 0.03 * jacktest::Rate) << id;
        EXPECT_NEAR(double(h.restarts[1] - h.restarts[0]), kAuditionSeconds * double(jacktest::Rate),
                    0.03 * jacktest::Rate) << id;
    }

    TestHome home;
    std::unique_ptr<jacktest::PeerClient> peer;
    std::unique_ptr<CTunemillApp> app;
    jack_client_t* patch = nullptr;
    CTunemillDoc* doc = nullptr;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(PageAuditionJack, GraphicEqIsHeardPassAfterPassUntilStoppedAndTakenBack)
{
    ASSERT_TRUE(MakeSong()) << "sox or the import failed";
    const CGraphicEqProps saved = GetGraphicEqProps();
    GetGraphicEqProps() = CGraphicEqProps();
    CSeq* song = doc->GetSong();
    const CAudEvent* audio = Clip()->GetEventPtr(0, nullptr)->GetAudEvent();
    const int64_t duration = audio->GetDuration();
    const int steps = doc->GetUndoHistory().GetCount();
    const bool muted = song->GetTrack(0)->IsMuted();

    SHeard flat, raised;
    RunPage(ID_AUDIO_GRAPHIC_EQ, [&](CGenPropertySheet& sheet) {
        flat = Heard(Audition(sheet));
        // Band 5 twelve steps up (its slider runs from +24 at the top).
        auto* band = dynamic_cast<QSlider*>(GetDlgItem(sheet.GetActivePage(), CGraphicEqPage::kFirstSliderId + 5));
        EXPECT_NE(band, nullptr);
        if (band)
            band->setValue(-12);
        raised = Heard(Audition(sheet));
        QDir().mkpath(QString::fromStdString(hd::test::BuildPath("/test-output/audio")));
        EXPECT_TRUE(sheet.grab().save(QString::fromStdString(hd::test::BuildPath("/test-output/audio/graphic-eq-audition.png"))));
        Cancel(sheet);
    });
    // Each audition plays the audition length from the selection's start, pass after pass: at
    // 0.5 s the tone is an eighth of its last level, at 1.5 s three eighths, so a pass's level is
    // about 0.18 of the tone's (times the pan law's gain), and 12 dB more with the band raised.
    ExpectPasses(flat, ID_AUDIO_GRAPHIC_EQ);
    ExpectPasses(raised, ID_AUDIO_GRAPHIC_EQ);
    ASSERT_GT(flat.firstPassRms, 0.0);
    EXPECT_NEAR(20.0 * std::log10(raised.firstPassRms / flat.firstPassRms), 12.0, 1.0);
    // Nothing of it stays: the same audio, no undo step, Now and the mute as they were.
    EXPECT_EQ(Clip()->GetEventCount(), 1);
    EXPECT_EQ(Clip()->GetEventPtr(0, nullptr)->GetAudEvent()->GetDuration(), duration);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_EQ(song->GetNow(), 0);
    EXPECT_EQ(song->GetTrack(0)->IsMuted(), muted);
    EXPECT_EQ(doc->GetSelection()->GetSampleFrom(), int64_t(jacktest::Rate / 2));
    EXPECT_EQ(doc->GetSelection()->GetSampleThru(), int64_t(4 * jacktest::Rate));
    GetGraphicEqProps() = saved;
}

TEST_F(PageAuditionJack, ParametricEqAndRemoveSilenceAuditionFromTheirPages)
{
    ASSERT_TRUE(MakeSong()) << "sox or the import failed";
    const int steps = doc->GetUndoHistory().GetCount();
    for (int id : {ID_AUDIO_PARAMETRIC_EQ, ID_AUDIO_REMOVE_SILENCE}) {
        SHeard heard;
        RunPage(id, [&](CGenPropertySheet& sheet) {
            heard = Heard(Audition(sheet));
            Cancel(sheet);
        });
        if (id == ID_AUDIO_PARAMETRIC_EQ) {
            ExpectPasses(heard, id);
        } else {
            // The gate may close where the tone is still quiet: only the passes' span is heard whole.
            EXPECT_GT(double(heard.frames), 2.0 * jacktest::Rate) << id;
            EXPECT_LT(double(heard.frames), 3.5 * jacktest::Rate) << id;
        }
    }
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_EQ(Clip()->GetEventCount(), 1);
}
