// The real program started inside a benchmark as the user starts it: on a private `jackd -d dummy`,
// in a fresh settings folder holding the settings given, with a new song open; the program ends,
// the folder goes and the environment is put back when the object goes.
#pragma once

#include "JackBenchServer.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct InProcessProgram {
    benchjack::PrivateServer server;
    std::string home;
    std::vector<std::pair<const char*, std::string>> savedEnv;
    std::unique_ptr<CTunemillApp> app;
    CTunemillDoc* doc = nullptr;

    InProcessProgram() = default;
    InProcessProgram(const InProcessProgram&) = delete;
    InProcessProgram& operator=(const InProcessProgram&) = delete;

    // Null once the program runs with its new song; else why it does not. folder: the settings
    // folder's name in /tmp before its unique ending; settings: the settings file's text.
    const char* StartProgram(const std::string& folder, const std::string& settings)
    {
        if (!server.Start())
            return "no private jackd";
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        CUiApp::Ensure();
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        std::string tmpl = "/tmp/" + folder + "XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return "no settings folder";
        home = tmpl;
        for (const char* name : {"HEARTHDESK_HOME", "XDG_RUNTIME_DIR"}) {
            const char* was = getenv(name);
            savedEnv.emplace_back(name, was ? was : "");
            setenv(name, home.c_str(), 1);
        }
        std::ofstream(home + "/RODOVI.INI") << settings;
        RegUnloadAll();
        app = std::make_unique<CTunemillApp>();
        if (!app->InitApplication({}) || !app->InitInstance())
            return "the program did not start";
        doc = app->OpenDocumentFile(std::string());
        return doc ? nullptr : "no new song";
    }

    ~InProcessProgram()
    {
        if (app) {
            if (doc)
                app->CloseDocumentWithoutAsking(doc);
            app->ExitInstance();
            app.reset();
        }
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
        for (const auto& [name, value] : savedEnv) {
            if (value.empty())
                unsetenv(name);
            else
                setenv(name, value.c_str(), 1);
        }
        if (!home.empty())
            std::filesystem::remove_all(home);
    }
};
