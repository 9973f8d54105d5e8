// The application in-process with a private program-data folder, a MIDI file written by another
// program (python3-mido) opened through the real loader, and the track view frame of its song.
#pragma once

#include "app/MainFrame.h"
#include "app/MdiClient.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "support/TestHome.h"
#include "views/track/TrackViewFactory.h"
#include "views/track/TrackViewFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <cstdio>
#include <memory>
#include <string>

class TrackViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        RegisterTrackViewFactory();
        app = std::make_unique<CTunemillApp>();
        ASSERT_TRUE(app->InitApplication({}));
        ASSERT_TRUE(app->InitInstance());
        app->GetMainFrame()->resize(1300, 900);
        app->GetMainFrame()->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }

public:
    // Output of a shell command; empty when it failed.
    static std::string Run(const std::string& command)
    {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return out;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        return pclose(pipe) == 0 ? out : std::string();
    }

protected:
    // The reference files in the program-data folder; false without python3-mido.
    bool MakeReferenceFiles()
    {
        return !Run("/usr/bin/python3 " HD_MIDO_REFERENCE " make " + home.Path() + " 2>/dev/null").empty();
    }

    CTrackViewFrame* OpenFrame(const std::string& path)
    {
        doc = path.empty() ? app->OpenDocumentFile(std::string()) : app->OpenDocumentFile(path);
        if (!doc)
            return nullptr;
        auto* frame = dynamic_cast<CTrackViewFrame*>(app->GetFrameOf(doc));
        QApplication::processEvents();
        return frame;
    }

    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QStringLiteral(HD_BUILD_DIR "/test-output/views");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    CTunemillDoc* doc = nullptr;
};
