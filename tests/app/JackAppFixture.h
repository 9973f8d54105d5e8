// The application in-process (offscreen) on the private JACK server: it plays to a capture
// peer and records from a source peer; message boxes are answered OK and collected.
#pragma once

#include "JackTestServer.h"

#include "app/TunemillApp.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "engine/MidiPorts.h"
#include "platform/ui/Wnd.h"
#include "support/AppTestSetUp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A song from a Debian package of game music (scripts/deps installs it): written by nobody here.
inline constexpr char kForeignSong[] = "/usr/share/planetblupi/music/music006.mid";

class JackAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        SetUpAppTest(home, boxes);
    }
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    // The program plays to the capture peer and records from the source peer; options: more lines
    // of the settings' [Options].
    void Start(jacktest::PeerClient& capture, jacktest::PeerClient* source, const std::string& options = "")
    {
        std::string ini = "[Options]\nSendLocalOff=0\n" + options + "[MIDI Output Devices]\n0=" + capture.CaptureName() + "\n";
        if (source)
            ini += "[MIDI Input Devices]\n0=" + source->SourceName() + "\n";
        std::ofstream(home.File("RODOVI.INI")) << ini;
        app = std::make_unique<CTunemillApp>();
        ASSERT_TRUE(app->InitApplication({}));
        ASSERT_TRUE(app->InitInstance());
        QApplication::processEvents();
        ASSERT_EQ(app->GetMidiPorts()->GetMidiOutPortCount(), 1);
    }
    // Runs the program's event loop and idle work until the peer has run its cycles up to a frame.
    void RunUntil(jacktest::PeerClient& peer, int64_t frame)
    {
        while (peer.FrameNow() < frame || peer.FrameDone() < frame) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    std::vector<std::string> boxes;
};
