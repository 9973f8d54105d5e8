// Joystick inputs: three axes and four buttons of up to two joysticks appear in every panel as
// variables of fixed names ("Joystick1_X" ... "Joystick2_Button4", any case). The devices are open
// while any panel holds such a variable and the host allows joysticks; what they read goes to
// every live panel's variable of that input.
#pragma once

#include "QRVUtil/Installed.h"

#include <cstdint>
#include <vector>

constexpr int kJoystickInputCount = 14;

// The index of an input's name, compared without regard to case.
bool FindJoystickInput(const char* name, int* index);
const char* GetJoystickInputName(int index);

// The devices, installed by the window side; without one claims only count.
class IJoystickDevices : public CInstalled<IJoystickDevices, void> {
public:
    virtual ~IJoystickDevices() = default;
    virtual bool Open(int pollingPeriod) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// The period (milliseconds) between axis values passed on; setting it re-opens open devices.
void SetJoystickPollingRate(int period);
int GetJoystickPollingRate();
// Claimed inputs over all panels; the devices open with the first and close with the last.
int GetJoystickClaimCount();
// The value to every live panel's variable of the input; the number of live panels.
int BroadcastJoystickInput(int index, int32_t value);

// What one event device of a joystick reads: its number (0 or 1), the ranges of its x, y and z
// axes, the codes of its first four buttons in code order (0 for none) and the last axis values
// passed on (-1 after opening, so that only changes go out).
struct SJoystickDevice {
    int joystick = 0;
    int32_t axisMin[3] = {0, 0, 0};
    int32_t axisMax[3] = {0, 0, 0};
    uint16_t buttons[4] = {0, 0, 0, 0};
    int32_t last[3] = {-1, -1, -1};
};

// One input-event record of the device (type, code and value as the kernel gives them) as the
// input it sets and its value: axes as the 16-bit word (v - min) * 65535 / (max - min), buttons 1
// while pressed and 0 when released. False for records that set nothing (other codes, repeats,
// an axis that did not change).
bool DecodeJoystickEvent(SJoystickDevice& device, uint16_t type, uint16_t code, int32_t value, int* input,
                         int32_t* inputValue);
