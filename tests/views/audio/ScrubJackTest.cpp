// Scrubbing heard: the program runs on a private JACK server with two rows of tones of different
// loudness, the scrub tool is dragged over the first row, then the second, then held still and
// released; a capture client records the program's output. Audio is heard only while the mouse
// moves, at the loudness of the row under it, and afterwards every track is muted and archived
// as before.
#include "AudioViewFixture.h"
#include "JackTestServer.h"

#include "app/TunemillApp.h"
#include "audio/AudGain.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "support/MouseInput.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioToolScrub.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <tuple>
#include <utility>

namespace {

constexpr double kQuiet = 0.1, kLoud = 0.4;  // the rows' tones

class ScrubJack : public AudioViewFixture {
protected:
    void PrepareHome() override
    {
        REQUIRE_JACK();
        peer = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdscrubcap"));
        ASSERT_TRUE(peer->IsOpen());
        ASSERT_TRUE(peer->OpenAudio(2, 0, jacktest::Rate * 20));
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=0\n"
                                                  "AudioConnectSystem=0\n[MIDI Output Devices]\n0="
                                               << peer->CaptureName() << "\n";
    }
    void TearDown() override
    {
        if (patch)
            jack_client_close(patch);
        AudioViewFixture::TearDown();
        peer.reset();
    }
    // The program's loop and idle work for a while.
    void Pump(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The mouse moved along a row by step pixels every 20 ms for the time given.
    void Drag(QWidget* pane, int& x, int y, int step, int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            x += step;
            SendMouse(pane, QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton);
            Pump(20);
        }
    }
    // The loudest captured sample (left) between two of the peer's frames.
    double Peak(int64_t from, int64_t to) const
    {
        const std::vector<float> left = peer->AudioCaptured(0);
        const int64_t base = peer->AudioCaptureStart();
        double peak = 0;
        for (int64_t f = std::max<int64_t>(from - base, 0); f < std::min<int64_t>(to - base, static_cast<int64_t>(left.size())); ++f)
            peak = std::max(peak, static_cast<double>(std::fabs(left[static_cast<size_t>(f)])));
        return peak;
    }
    static int64_t Ms(int ms) { return static_cast<int64_t>(jacktest::Rate) * ms / 1000; }
    // The frame the capture has reached: a loaded machine's dummy server runs behind the clock,
    // so the phases are marked by what was captured rather than by the time.
    int64_t Captured() const { return peer->AudioCaptureStart() + static_cast<int64_t>(peer->AudioCaptured(0).size()); }
    // The later part of a phase, where the sound has settled.
    static std::pair<int64_t, int64_t> Settled(int64_t from, int64_t to, double share)
    {
        return {from + static_cast<int64_t>(static_cast<double>(to - from) * share), to};
    }

    std::unique_ptr<jacktest::PeerClient> peer;
    jack_client_t* patch = nullptr;
};

} // namespace

TEST_F(ScrubJack, HeardOnlyWhileDraggingFromTheRowUnderTheMouse)
{
    const std::string quiet = home.File("quiet.wav"), loud = home.File("loud.wav");
    for (const auto& [file, level, freq] : {std::tuple{quiet, kQuiet, 440}, std::tuple{loud, kLoud, 660}})
        if (std::system(("sox -n -r 48000 -b 16 -c 1 '" + file + "' synth 8 sine " + std::to_string(freq) + " vol " +
                         std::to_string(level) + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "sox is not installed";
    ASSERT_NE(OpenDocument(std::string()), nullptr);
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, quiet));
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 1, 0, loud));
    CSeq* song = doc->GetSong();
    for (int n : {0, 1}) {
        song->GetTrack(n)->SetPort(doc->Transport().AudioChannelToPort(0));
        doc->GetSelection()->SelectTrack(n, true);
    }
    // Neither would play: the scrub hears them all the same, and leaves them so.
    song->GetTrack(0)->SetArchive(true);
    song->GetTrack(1)->SetMute(true);
    doc->SetCurrentTrack(0);
    ASSERT_NE(OpenAudio(), nullptr);
    view->Vertical().SetZoom(300.0);
    view->RebuildRows(-1);
    view->GetSnapGrid().Enable(false);
    QApplication::processEvents();
    ASSERT_TRUE(app->RunCommand(ID_TOOL_SCRUB));
    auto* scrub = dynamic_cast<CAudioToolScrub*>(view->GetTool());
    ASSERT_NE(scrub, nullptr);

    auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore());
    ASSERT_NE(core, nullptr);
    const std::vector<std::string> outs = core->GetAudioPortNames(false);
    ASSERT_EQ(outs.size(), 2u);
    jack_status_t status;
    patch = jack_client_open(jacktest::UniqueName("hdscrubpatch").c_str(), JackNoStartServer, &status);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(jack_connect(patch, outs[0].c_str(), peer->AudioCaptureName(0).c_str()), 0);
    ASSERT_EQ(jack_connect(patch, outs[1].c_str(), peer->AudioCaptureName(1).c_str()), 0);

    // About normal speed: 20 ms of audio every 20 ms.
    QWidget* pane = view->GetPane();
    const double perPixel = static_cast<double>(view->Horizontal().ToValue(1000) - view->Horizontal().ToValue(0)) / 1000;
    const int step = std::max(1, static_cast<int>(std::lround(Ms(20) / perPixel)));
    auto rowY = [&](int row) { return view->Vertical().ToPixel(row * CAudioRows::kRowUnits + CAudioRows::kRowUnits / 2); };
    int x = view->Horizontal().ToPixel(Ms(300));

    Pump(300);
    const int64_t idle = Captured();
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, rowY(0)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    const int64_t first = Captured();
    Drag(pane, x, rowY(0), step, 800);
    const int64_t second = Captured();
    Drag(pane, x, rowY(1), step, 800);
    Grab(frame, "scrub-dragging.png");
    const int64_t still = Captured();
    Pump(700);
    const int64_t release = Captured();
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, rowY(1)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    Pump(400);
    const int64_t end = Captured();
    Grab(frame, "scrub-after.png");

    double centre = 1, right = 1;
    AudPanToGains(64, &centre, &right);
    auto peak = [&](std::pair<int64_t, int64_t> span) { return Peak(span.first, span.second); };
    const double before = Peak(idle - Ms(250), idle), row0 = peak(Settled(first, second, 0.2)),
                 row1 = peak(Settled(second, still, 0.2)), held = peak(Settled(still, release, 0.6)),
                 after = peak(Settled(release, end, 0.25));
    const std::string figures = "before " + std::to_string(before) + " row 0 " + std::to_string(row0) + " row 1 " +
                                std::to_string(row1) + " held " + std::to_string(held) + " after " + std::to_string(after);
    EXPECT_LT(before, 1e-4) << figures;
    // Each row's tone at about its level (the converter's ripple adds a few per cent), well apart
    // from the other row's and from both together.
    EXPECT_NEAR(row0, kQuiet * centre, kQuiet * centre * 0.3) << figures;
    EXPECT_NEAR(row1, kLoud * centre, kLoud * centre * 0.15) << figures;
    EXPECT_LT(held, 1e-3) << figures;
    EXPECT_LT(after, 1e-4) << figures;
    EXPECT_TRUE(song->GetTrack(0)->IsArchived());
    EXPECT_FALSE(song->GetTrack(0)->IsMuted());
    EXPECT_TRUE(song->GetTrack(1)->IsMuted());
    EXPECT_FALSE(song->GetTrack(1)->IsArchived());
    EXPECT_TRUE(song->GetTrack(0)->GetAudTrack()->GetArchive());
    EXPECT_TRUE(song->GetTrack(1)->GetAudTrack()->GetMute());
    EXPECT_EQ(app->GetEngine()->GetAudioTransport().GetPlayDocument(), song->GetAudDocument());

    // Over the ruler both rows sound together.
    QWidget* ruler = view->GetRuler();
    SendMouse(ruler, QEvent::MouseButtonPress, QPoint(x, ruler->height() - 3), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    const int64_t both = Captured();
    Drag(pane, x, -4, step, 800);
    const int64_t bothEnd = Captured();
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, -4), Qt::LeftButton, Qt::NoButton);
    Pump(100);
    EXPECT_GT(peak(Settled(both, bothEnd, 0.2)), (kLoud + kQuiet * 0.5) * centre);
}
