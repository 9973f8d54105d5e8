// The application in-process for the views' tests: a private program-data folder, message boxes
// answered OK and kept in `messages`, the view factories the suite registers, and the main window
// shown at 1300 x 900. Songs open through the real loader, as File > Open opens them.
#pragma once

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/CommandLine.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class AppViewFixture : public ::testing::Test {
protected:
    // The factories of the views the suite opens; the track view's at the least.
    virtual void RegisterFactories() = 0;
    // What the program-data folder holds before the application starts (a device list, ...).
    virtual void PrepareHome() {}

    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        // The context menus list the LV2 plug-ins: none here, rather than the machine's hundreds
        // (seconds to read, and libraries' memory the leak checker blames on the test).
        setenv("LV2_PATH", home.Path().c_str(), 1);
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        RegisterFactories();
        PrepareHome();
        if (IsSkipped() || HasFatalFailure())
            return;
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
    static std::string Run(const std::string& command) { return ShellOutput(command); }

protected:
    // Opens a song file (a new song for an empty path) as File > Open does.
    CTunemillDoc* OpenDocument(const std::string& path)
    {
        doc = path.empty() ? app->OpenDocumentFile(std::string()) : app->OpenDocumentFile(path);
        if (doc)
            QApplication::processEvents();
        return doc;
    }
    // Reads a saved file back into a new document: its song closes first (without asking), as a
    // file still open would only come forward.
    CTunemillDoc* ReopenDocument(const std::string& path)
    {
        if (CTunemillDoc* open = app->FindOpenDocument(path))
            app->CloseDocumentWithoutAsking(open);
        doc = nullptr;
        return OpenDocument(path);
    }

    // The widget's picture under test-output/<folder>.
    static void GrabTo(QWidget* w, const char* folder, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/") + QString::fromUtf8(folder);
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    CTunemillDoc* doc = nullptr;
    std::vector<std::string> messages;
};
