// What the console's tests on a private JACK server share: the program with the track and
// console views, a peer client of the test's own whose MIDI capture is the program's output 1
// (the settings file written before the program starts), the event loop run with the program's
// idle work, and a user's click on a control.
#pragma once

#include "JackTestServer.h"

#include "support/AppViewFixture.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace consolejack {

class ConsoleJackFixture : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
    }
    // The server and the peer, then the settings: the peer's capture as MIDI output 1 and the
    // given option lines. Skips the test without a server.
    void StartPeer(const char* name, const std::string& options = std::string())
    {
        std::string why;
        if (!jacktest::EnsureServer(&why))
            GTEST_SKIP() << why;
        peer = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName(name));
        ASSERT_TRUE(peer->IsOpen());
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n"
                                               << options << "[MIDI Output Devices]\n0=" << peer->CaptureName() << "\n";
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        CloseClients();
        peer.reset();
    }
    // The test's other clients go after the program and before the peer.
    virtual void CloseClients() {}
    // The program's event loop and idle work (which sends the Now hints) for a while.
    void RunFor(int msec)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A press on a control's window at a point, as the user's mouse gives it.
    static void Press(QWidget* w, QPoint at)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    std::unique_ptr<jacktest::PeerClient> peer;
};

} // namespace consolejack
