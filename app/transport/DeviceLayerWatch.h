// Watches the engine's device layer (the JACK server) from the main frame's half-second timer:
// when the server goes away the transport stops at once and the user is told; every three
// seconds while it is away, and at Reset, the layer is reopened with the same ports and
// connections once a server runs again.
#pragma once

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

    CTunemillApp& m_app;
    bool m_wasUp;
    bool m_telling = false;
    int m_ticks = 0;
};

// The program's watch: made when the engine opens, gone at exit; null in between and in tests
// that make no engine.
CDeviceLayerWatch* GetDeviceLayerWatch();
void InstallDeviceLayerWatch(CTunemillApp* app);
