// Watches the engine's device layer (the JACK server) from the main frame's half-second timer:
// when the server goes away the transport stops at once and the user is told; every second while
// it is away (also while the message is up, which waits for no answer), and at Reset, the layer is
// reopened with the same clients, ports and connections once a server runs again; links to ports
// that come back later are made at the next tick after they do, and what could not be brought
// back is told in words.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CEngine;
class CTunemillApp;
class QObject;

class CDeviceLayerWatch {
public:
    static constexpr int kReopenEveryTicks = 2;  // of the 500 ms timer

    explicit CDeviceLayerWatch(CTunemillApp& app);
    ~CDeviceLayerWatch();
    // One tick of the main frame's timer 1.
    void OnTick();
    // Reopens a lost layer now (Reset); true when it is up.
    bool Reopen();

private:
    bool IsUp() const;
    // Tells what the core could not bring back, in one box, once no other box of ours is up.
    void TellNotes();
    // Puts a warning box up once the tick has returned; m_telling until it is answered.
    void Tell(std::string text);

    CTunemillApp& m_app;
    bool m_wasUp;
    bool m_telling = false;
    int m_ticks = 0;
    std::vector<std::string> m_notes;
    // What the boxes' queued calls belong to: gone with the watch, they are dropped.
    std::unique_ptr<QObject> m_boxes;
};

// The program's watch: made when the engine opens, gone at exit; null in between and in tests
// that make no engine.
CDeviceLayerWatch* GetDeviceLayerWatch();
void InstallDeviceLayerWatch(CTunemillApp* app);
