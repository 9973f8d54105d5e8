// Joystick inputs: three axes and four buttons of up to two joysticks appear in every panel as
// variables of fixed names ("Joystick1_X" ... "Joystick2_Button4", any case). The devices are open
// while any panel holds such a variable and the host allows joysticks; what they read goes to
// every live panel's variable of that input.
#pragma once

#include "QRVUtil/Installed.h"

#include <cstdint>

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
