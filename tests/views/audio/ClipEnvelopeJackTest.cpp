// A volume envelope drawn in the audio view is heard: the program runs on a private JACK server,
// a sox-written tone gets a falling ramp from the clip menu and two node drags, the song is saved
// and opened again through the loader, played, and the captured output is the file's samples
// times numpy's ramp through the same nodes, within one 16-bit step.
#include "AudioViewFixture.h"
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include "app/TunemillApp.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudTransport.h"
#include "audio/AutomationTrack.h"
#include "document/DocFile.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "song/Stream.h"
#include "support/CommandLine.h"
#include "support/MouseInput.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/ClipEnvelope.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace ClipEnvelope;

namespace {

// Plays an edited clip through the real engine and compares what a second JACK client records with
// a result computed elsewhere. PrepareHome opens the recording client first, because its port name
// goes into the settings written for the program. The test edits and reloads a song, patches the
// outputs to the peer, starts playback and calls RunUntil, which keeps the program alive until the
// peer has recorded enough. The engine's start frame and the peer's capture start count on one
// clock, and their difference locates the clip in the recording.
class ClipEnvelopeJack : public AudioViewFixture {
protected:
    // The program's first stereo output goes nowhere but to the capture peer.
    void PrepareHome() override
    {
        REQUIRE_JACK();
        peer = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdenvcap"));
        ASSERT_TRUE(peer->IsOpen());
        ASSERT_TRUE(peer->OpenAudio(2, 0, jacktest::Rate * 10));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything can read it.
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=0\n"
                                                  "AudioConnectSystem=0\n[MIDI Output Devices]\n0="
                                               << peer->CaptureName() << "\n";
    }
    void TearDown() override
    {
        // A skipped or failed setup can arrive here without an app. Playback stops before any
        // client closes, and the peer goes last, after the base class has torn down.
        if (app && app->IsTransportRunning())
            app->RunCommand(ID_TRANSPORT_STOP);
        if (patch)
            jack_client_close(patch);
        AudioViewFixture::TearDown();
        peer.reset();
    }
    // The program's loop and idle work until the peer's clock passes the frame.
    void RunUntil(int64_t frame)
    {
        // The deadline keeps a stalled server from hanging the test. Running out of time is not
        // reported here; the caller's comparison has to show it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((peer->FrameNow() < frame || peer->FrameDone() < frame) && std::chrono::steady_clock::now() < end) {
            // No Qt event loop runs during the wait, so events and idle work are pumped by hand.
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::unique_ptr<jacktest::PeerClient> peer;
    // A raw handle owned by the fixture: TearDown closes it even when a failed ASSERT leaves the
    // test early, and null means it was not opened.
    jack_client_t* patch = nullptr;
};

} // namespace

TEST_F(ClipEnvelopeJack, AVolumeRampDrawnInTheViewPlaysAsNumpysRamp)
{
    // The echo runs only if the import succeeds, so empty output means that a module is missing.
    if (Run("/usr/bin/python3 -c 'import numpy, soundfile' && echo ok").empty())
        GTEST_SKIP() << "python3-numpy or python3-soundfile is not installed";
    const std::string tone = home.File("tone.wav");
    if (std::system(("sox -n -r 48000 -b 16 -c 1 '" + tone + "' synth 1 sine 440 gain -6 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "sox is not installed";
    ASSERT_NE(OpenDocument(std::string()), nullptr);
    // Captured frames are compared with file samples one to one, which needs the song and the
    // server at the same rate.
    ASSERT_EQ(doc->GetSong()->GetAudDocument()->GetSampleRate(), static_cast<int>(jacktest::Rate));
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, tone));
    CTrack* track = doc->GetSong()->GetTrack(0);
    track->SetPort(doc->Transport().AudioChannelToPort(0));
    track->SetPan(64);
    doc->SetCurrentTrack(0);
    doc->GetSelection()->SelectTrack(0, true);
    ASSERT_NE(OpenAudio(), nullptr);
    view->Horizontal().SetZoom(100.0);
    view->Vertical().SetZoom(300.0);
    view->RebuildRows(-1);
    // Centring on half the visible width puts time 0 at the left edge. It follows SetZoom because
    // the zoom decides that width.
    view->CentreHorizontal(view->Horizontal().VisibleUnits() / 2, true);
    QApplication::processEvents();
    QWidget* pane = view->GetPane();
    const CAudioAxis& h = view->Horizontal();
    // Fetched again on each call, so that positions and envelopes come from the current rows and
    // not from a copy taken before an edit.
    auto clip = [&] { return view->Rows().GetRow(0).GetClip(0); };
    const int top = view->Vertical().ToPixel(0), bottom = view->Vertical().ToPixel(CAudioRows::kRowUnits) - 2;

    // Create Volume, the first node down a quarter, then a node added by a double click on the
    // level after it and dragged down to near silence.
    {
        // The answer must exist before the click, since the menu opens while the mouse events are
        // being handled.
        MenuAnswer answer({"E&nvelope", "Create &Volume"});
        const QPoint in(h.ToPixel(clip().start + 20000), top + 30);
        SendMouse(pane, QEvent::MouseButtonPress, in, Qt::RightButton, Qt::RightButton);
        SendMouse(pane, QEvent::MouseButtonRelease, in, Qt::RightButton, Qt::NoButton);
        QApplication::processEvents();
        ASSERT_TRUE(answer.chosen);
    }
    // Gain runs from 2.0 at the top to 0.0 at the bottom, so unity is midway: row 60 in an area
    // from 10 to 110.
    const int unity = ValueToY(kVolume, 1.0, top, bottom);
    DragLeft(pane, {QPoint(h.ToPixel(clip().start) + 1, unity), QPoint(h.ToPixel(clip().start) + 1, unity + 10),
                    QPoint(h.ToPixel(clip().start) + 1, unity + 15)});
    // The envelope holds its last node's value, so this point lies on the line at the height the
    // first drag left it.
    const QPoint level(h.ToPixel(clip().start + 36000), ValueToY(kVolume, clip().event->GetAutomationTrack(0)->GetAt(0).value, top, bottom));
    SendMouse(pane, QEvent::MouseButtonPress, level, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, level, Qt::LeftButton, Qt::NoButton);
    // The button stays down after the double click, so the following move and release drag the new
    // node. Keeping x unchanged leaves its time alone.
    SendMouse(pane, QEvent::MouseButtonDblClick, level, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, QPoint(level.x(), bottom - 5), Qt::NoButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(level.x(), bottom - 3), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    Grab(frame, "envelope-ramp.png");
    const CAutomationTrack* drawn = clip().event->GetAutomationTrack(CAudEvent::VolumeEnvelope);
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->GetCount(), 2);
    EXPECT_LT(drawn->GetAt(0).value, 1.0);
    EXPECT_LT(drawn->GetAt(1).value, 0.2);
    EXPECT_EQ(drawn->GetAt(0).curve, CAutomationTrack::Linear);

    // Saved and opened again: the loaded song plays.
    const std::string path = home.File("ramp.sqp");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    // From here on doc is the loaded song; the track, pane and clip taken from the earlier one are
    // not used again.
    ASSERT_NE(OpenDocument(path), nullptr);
    CStream* stream = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
    const CAudEvent* loaded = stream->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(loaded, nullptr);
    const CAutomationTrack* env = loaded->GetAutomationTrack(CAudEvent::VolumeEnvelope);
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->GetCount(), 2);
    std::string nodes;
    for (int i = 0; i < env->GetCount(); ++i) {
        std::ostringstream line;
        // Seventeen significant digits carry a double through text unchanged; the default six
        // would give the script slightly different nodes.
        line.precision(17);
        line << env->GetAt(i).offset << " " << env->GetAt(i).value << " " << env->GetAt(i).curve << "\n";
        nodes += line.str();
    }

    auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore());
    ASSERT_NE(core, nullptr);
    const std::vector<std::string> outs = core->GetAudioPortNames(false);
    ASSERT_EQ(outs.size(), 2u);
    jack_status_t status;
    // JackNoStartServer makes the open fail if no server is running, instead of launching another
    // one.
    patch = jack_client_open(jacktest::UniqueName("hdenvpatch").c_str(), JackNoStartServer, &status);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(jack_connect(patch, outs[0].c_str(), peer->AudioCaptureName(0).c_str()), 0);
    ASSERT_EQ(jack_connect(patch, outs[1].c_str(), peer->AudioCaptureName(1).c_str()), 0);
    doc->GetSong()->SetNow(0);
    // Playback begins some time after the command, so a change from this value is the sign that it
    // has started. The loop below waits at least four seconds (2000 times 2 ms) before giving up.
    const int64_t before = app->GetEngine()->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    for (int i = 0; i < 2000 && app->GetEngine()->GetAudioTransport().GetStartFrame() == before; ++i) {
        QApplication::processEvents();
        app->OnIdle(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const int64_t start = app->GetEngine()->GetAudioTransport().GetStartFrame();
    ASSERT_NE(start, before);
    // The extra tenth of a second lets the clip's last samples reach the peer before the stop.
    RunUntil(start + loaded->GetDuration() + jacktest::Rate / 10);
    if (app->IsTransportRunning())
        app->RunCommand(ID_TRANSPORT_STOP);

    const std::vector<float> left = peer->AudioCaptured(0);
    // Index of the clip's first sample in the recording. With capture from frame 1000, a start at
    // 49000 and tick 0 at sample 0, it is 48000. A negative index would mean that playback began
    // before the capture did.
    const int64_t at = start - peer->AudioCaptureStart() + doc->GetSong()->TicksToSamples(0);
    ASSERT_GE(at, 0);
    const std::string raw = home.File("captured.f32");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(left.data()), static_cast<std::streamsize>(left.size() * sizeof(float)));
    const std::string in = home.File("nodes.txt");
    std::ofstream(in) << nodes;
    const std::string out = Run("/usr/bin/python3 '" + hd::test::SourcePath("tests/views/audio/wave_numpy.py") + "' ramp '" + tone + "' '" + raw + "' " +
                                std::to_string(at) + " < '" + in + "'");
    std::istringstream result(out);
    // Empty script output leaves both at -1, so the check for zero wrong samples fails instead of
    // passing by default.
    long wrong = -1;
    double largest = -1;
    result >> wrong >> largest;
    // A loaded machine that let the disk fall behind plays silence there and says so.
    EXPECT_EQ(app->GetEngine()->GetAudioTransport().GetUnderrunCount(), 0);
    EXPECT_EQ(wrong, 0) << out;
    EXPECT_LE(largest, 1.0 / 32768) << out;
}
