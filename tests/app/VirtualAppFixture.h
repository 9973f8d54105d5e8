// The application in-process, offscreen, with a private program-data folder whose engine runs on
// the virtual core: one input device whose messages the test injects, and the input thread's
// hand-over to the observers made observable by a marker message.
#pragma once

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/EngineThread.h"
#include "engine/MidiInputMonitor.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/registry/Registry.h"
#include "platform/sys/File.h"
#include "platform/sys/SysEvent.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <string>
#include <vector>

class VirtualAppFixture : public ::testing::Test {
protected:
    // Tells when the input thread has handed on the marker that ends a batch (all notes off on
    // channel 16, which the step recorder never stores).
    class Marker : public CMidiInputMonitor::CObserver {
    public:
        void OnShortMsg(uint32_t message) override
        {
            if ((message & 0xFFFF) == 0x7BBF)
                seen.Set();
        }
        void OnLongMsg(const uint8_t*, uint32_t) override {}
        CSysEvent seen;
    };

    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        const std::string ini = "[Options]\nCore=virtual\nSendLocalOff=0\n[MIDI Input Devices]\n0=virtual:in_a\n"
                                "[MIDI Output Devices]\n0=virtual:out_a\n";
        ASSERT_TRUE(WriteWholeFileSafely(home.Path() + "/RODOVI.INI", ini.data(), ini.size()));
        PrepareHome();
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            boxes.push_back(text.toStdString());
            return IDNO;
        });
        SetBeepHook([this] { ++beeps; });
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        QApplication::processEvents();
        ASSERT_TRUE(app.GetEngine() && app.GetEngine()->IsOpen());
        ASSERT_TRUE(app.GetEngine()->GetInputMonitor()->AddObserver(&marker));
    }
    void TearDown() override
    {
        if (CEngine* engine = app.GetEngine())
            engine->GetInputMonitor()->RemoveObserver(&marker);
        app.ExitInstance();
        SetBeepHook(nullptr);
        SetMessageBoxHook(nullptr);
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        RegUnloadAll();
    }
    // More settings before the program starts (the engine's written above).
    virtual void PrepareHome() {}
    CVirtualSeqCore& Virtual() { return *static_cast<CVirtualSeqCore*>(app.GetEngine()->GetCore()); }
    // Plays messages into the engine's input; returns once the input thread has handed them all
    // to the observers and the user-interface thread has taken what they posted.
    void PlayInput(const std::vector<std::vector<uint8_t>>& messages)
    {
        app.GetEngine()->GetThreads().GetInputThread()->Resume();
        for (const auto& m : messages)
            Virtual().Inject(0, m_frame++, m);
        Virtual().Inject(0, m_frame++, {0xBF, 123, 0});
        Virtual().Advance(512);
        m_frame += 512;
        app.GetEngine()->GetInputEvent()->Set();
        ASSERT_TRUE(marker.seen.Wait(3000));
        QApplication::processEvents();
    }
    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    CTunemillApp app;
    Marker marker;
    std::vector<std::string> boxes;
    int beeps = 0;
    int64_t m_frame = 10;
};
