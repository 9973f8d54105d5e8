// The MIDI activity monitor: an icon in the notification area showing whether MIDI data comes in
// or goes out. The engine's activity state is polled every 20 ms on the user-interface thread (no
// worker to stop or free), and the icon is touched only when the state changes. Without a
// notification area the monitor stays off. Settings: "MIDI Activity Monitor" "Enabled" (1) and
// "Residue" (200).
#pragma once

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class CMidiPorts;
class QSystemTrayIcon;
class QTimer;

class CActivityMonitor : public QObject {
public:
    static CActivityMonitor& Get();

    // The port set whose activity the icon shows: the engine's, from launch to exit; without one
    // it shows none.
    void SetPorts(const CMidiPorts* ports) { m_ports = ports; }
    // Starts when "Enabled" is not 0.
    void StartAtLaunch();
    // False when it runs already or no notification area takes the icon.
    bool Start(uint32_t residue);
    // False when it was off.
    bool Stop();
    void StopAtExit() { Stop(); }
    bool IsOn() const { return m_timer != nullptr; }
    // Stops a running monitor or starts a stopped one, then writes "Enabled" as the opposite of
    // the state before.
    void Toggle();

    int GetShownState() const { return m_state; }
    // How often the icon was changed after it was added (tests and the benchmark).
    int GetIconChanges() const { return m_iconChanges; }
    // One poll now (tests drive the clock themselves).
    void Poll();

    // Our own picture of a state: bit 0 lights the left lamp, bit 1 the right one.
    static QIcon StateIcon(int state);
    // Tests: whether a notification area is there; empty asks the system.
    static void SetTrayAvailableHook(std::function<bool()> hook);
    QSystemTrayIcon* GetTrayIcon() const { return m_tray.get(); }

private:
    CActivityMonitor() = default;
    ~CActivityMonitor() override;

    const CMidiPorts* m_ports = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QTimer* m_timer = nullptr;
    uint32_t m_residue = 200;
    int m_state = 0;
    int m_iconChanges = 0;
};
