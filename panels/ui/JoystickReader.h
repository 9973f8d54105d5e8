// The joysticks as Linux event devices: joysticks 1 and 2 are the first two devices under the
// input folder (by number) with an x axis and a joystick or gamepad button. While open, each is
// read by a socket notifier on the user-interface thread; what it reads is decoded into the
// fourteen joystick inputs and goes to every live panel.
#pragma once

#include "panels/model/PanelJoystick.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct libevdev;

class CJoystickReader : public QObject, public IJoystickDevices {
public:
    // The folder holding the event devices ("eventN" files).
    explicit CJoystickReader(QString folder = QStringLiteral("/dev/input"), QObject* parent = nullptr);
    ~CJoystickReader() override;

    // True when at least one joystick was found and opened; the period is the shortest time
    // (ms) between axis values passed on, the latest value of an axis winning; 0 passes each.
    bool Open(int pollingPeriod) override;
    void Close() override;
    bool IsOpen() const override { return !m_devices.empty(); }
    int GetDeviceCount() const { return int(m_devices.size()); }
    // The path of the open joystick (0 or 1), empty when none.
    std::string GetDevicePath(int joystick) const;

    // A joystick whose records the caller feeds rather than a device file; its number.
    int AddFedDevice(const SJoystickDevice& description);
    // One event record of joystick (0 or 1) at a time in ms: decoded, held back or passed on.
    void Feed(int joystick, uint16_t type, uint16_t code, int32_t value, int64_t now);
    // The reader's clock (ms), the one its records and timer count in.
    int64_t Now() const { return m_clock.elapsed(); }
    // Held-back axis values go out now.
    void FlushPending(int64_t now);

private:
    struct SDevice;
    void ReadDevice(SDevice& device);
    void ScheduleFlush(int64_t delay);

    QString m_folder;
    int m_period = 0;
    std::vector<std::unique_ptr<SDevice>> m_devices;
    QElapsedTimer m_clock;
    QTimer m_flush;
};
