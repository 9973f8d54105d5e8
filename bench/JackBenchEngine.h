// The engine of the audio benchmarks that play through JACK: a private `jackd -d dummy`, a home
// folder of its own (one stereo output, no inputs, the audio store inside) and the engine opened
// on them. The benchmark closes the engine before it destroys its song; the rest goes here.
#pragma once

#include "JackBenchServer.h"

#include "audio/AudStore.h"
#include "engine/Engine.h"
#include "platform/profile/PrivateProfile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace benchjack {

struct EngineOnPrivateServer {
    PrivateServer server;
    std::string home;
    std::unique_ptr<CEngine> engine;

    // False when the server, the folder or the engine did not start.
    bool Open(uint32_t period)
    {
        server.period = period;
        if (!server.Start())
            return false;
        char tmpl[] = "/tmp/hdjackbenchXXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        home = tmpl;
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=0\n";
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        engine = std::make_unique<CEngine>();
        if (engine->Open("") != CEngine::openOk)
            return false;
        CAudStore::SetFolder(home + "/audio");
        return true;
    }
    void CloseEngine()
    {
        if (!engine)
            return;
        engine->SetPlaySong(nullptr);
        engine->Close();
        engine.reset();
    }
    ~EngineOnPrivateServer()
    {
        CloseEngine();
        CAudStore::SetFolder("");
        if (!home.empty())
            std::filesystem::remove_all(home);
    }
};

}  // namespace benchjack
