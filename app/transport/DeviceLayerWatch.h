// Watches the engine's device layer (the JACK server) from the main frame's half-second timer:
// when the server goes away the transport stops at once and the user is told; every three
// seconds while it is away (also while the message is up), and at Reset, the layer is reopened
// with the same clients, ports and connections once a server runs again, and what could not be
// brought back is told in words.
#pragma once

#include <string>
#include <vector>

class CEngine;
class CTunemillApp;

class CDeviceLayerWatch {
public:
    static constexpr int kReopenEveryTicks = 6;  // of the 500 ms timer

    explicit CDeviceLayerWatch(CTunemillApp& app);
    // One tick of the main frame's timer 1.
    void OnTick();
    // Reopens a lost layer now (Reset); true when it is up.
    bool Reopen();

private:
    bool IsUp() const;
    // Tells what the core could not bring back, in one box, once no other box of ours is up.
    void TellNotes();

    CTunemillApp& m_app;
    bool m_wasUp;
    bool m_telling = false;
    int m_ticks = 0;
    std::vector<std::string> m_notes;
};

// The program's watch: made when the engine opens, gone at exit; null in between and in tests
// that make no engine.
CDeviceLayerWatch* GetDeviceLayerWatch();
void InstallDeviceLayerWatch(CTunemillApp* app);
