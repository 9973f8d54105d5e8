/*
 * Counts which panels want which joystick inputs, opens and closes the shared devices to match,
 * and turns kernel input events into variable values. A claim sets a bit in the panel and raises a
 * program-wide count, whose first rise from zero opens the devices and whose return to zero closes
 * them. DecodeJoystickEvent yields an input index and value, the same pair BroadcastJoystickInput
 * takes and hands to each live panel. There the index becomes a name again, and the variable of
 * that name receives the value.
 */
#include "panels/model/PanelJoystick.h"

#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"

#include <algorithm>

#include <linux/input-event-codes.h>
#include <strings.h>

namespace {

// The position is the input index: 0 to 6 for the first joystick, 7 to 13 for the second, axes
// before buttons. DecodeJoystickEvent computes these positions, so the order must not change.
const char* const kNames[kJoystickInputCount] = {
    "Joystick1_X", "Joystick1_Y", "Joystick1_Z", "Joystick1_Button1", "Joystick1_Button2",
    "Joystick1_Button3", "Joystick1_Button4", "Joystick2_X", "Joystick2_Y", "Joystick2_Z",
    "Joystick2_Button1", "Joystick2_Button2", "Joystick2_Button3", "Joystick2_Button4",
};

// The sum of the claims of all panels; two panels claiming the same input count as two.
int g_claims = 0;
int g_period = 0;

} // namespace

bool FindJoystickInput(const char* name, int* index)
{
    if (!name)
        return false;
    for (int i = 0; i < kJoystickInputCount; ++i)
        if (strcasecmp(name, kNames[i]) == 0) {
            if (index)
                *index = i;
            return true;
        }
    return false;
}

const char* GetJoystickInputName(int index)
{
    return index >= 0 && index < kJoystickInputCount ? kNames[index] : "";
}

void SetJoystickPollingRate(int period)
{
    // Every claim reads the settings again: only a new period re-opens the devices.
    if (period == g_period)
        return;
    // Kept even while the devices are closed, because the next first claim opens them with it.
    g_period = period;
    IJoystickDevices* devices = IJoystickDevices::GetInstalled();
    if (devices && devices->IsOpen()) {
        devices->Close();
        devices->Open(g_period);
    }
}

int GetJoystickPollingRate()
{
    return g_period;
}

int GetJoystickClaimCount()
{
    return g_claims;
}

// The answer counts live panels, including those that have no variable for the input.
int BroadcastJoystickInput(int index, int32_t value)
{
    const int live = GetLivePanelCount();
    for (int i = 0; i < live; ++i)
        if (CPanel* panel = GetLivePanelAt(i))
            panel->SetJoystickInput(index, value);
    return live;
}

// False when the index is out of range, this panel already holds the input, or the host offers no
// joystick settings. The panel's bit stops a repeated claim from being counted twice.
bool CPanel::ClaimJoystickInput(int index)
{
    if (index < 0 || index >= kJoystickInputCount || (m_joystickClaims & (1u << index)))
        return false;
    if (!m_host || !m_host->GetJoystickSettings())
        return false;
    m_joystickClaims |= 1u << index;
    if (g_claims++ == 0)
        if (IJoystickDevices* devices = IJoystickDevices::GetInstalled())
            devices->Open(g_period);
    return true;
}

// Refuses an input this panel does not hold, which keeps the shared count balanced and lets
// ReleaseJoystickInputs try every index.
bool CPanel::ReleaseJoystickInput(int index)
{
    if (index < 0 || index >= kJoystickInputCount || !(m_joystickClaims & (1u << index)))
        return false;
    m_joystickClaims &= ~(1u << index);
    if (--g_claims == 0)
        if (IJoystickDevices* devices = IJoystickDevices::GetInstalled())
            devices->Close();
    return true;
}

void CPanel::ReleaseJoystickInputs()
{
    for (int i = 0; i < kJoystickInputCount; ++i)
        ReleaseJoystickInput(i);
}

void CPanel::SetJoystickInput(int index, int32_t value)
{
    if (CVariable* variable = FindVariable(GetJoystickInputName(index)))
        variable->SetValue(value, 1, nullptr, 0);
}

bool DecodeJoystickEvent(SJoystickDevice& device, uint16_t type, uint16_t code, int32_t value, int* input,
                         int32_t* inputValue)
{
    // Seven inputs per joystick: the third button (b = 2) of device 1 becomes 7 + 3 + 2 = 12,
    // "Joystick2_Button3".
    const int base = device.joystick == 1 ? 7 : 0;
    if (type == EV_ABS && code <= ABS_Z) {
        const int axis = code - ABS_X;
        // An empty or reversed range is turned away below, as the scaling would otherwise divide
        // by zero.
        const int64_t low = device.axisMin[axis], high = device.axisMax[axis];
        if (high <= low)
            return false;
        const int64_t v = std::clamp<int64_t>(value, low, high);
        // With a range of -128 to 127, the value 0 gives 128 * 65535 / 255 = 32896. The product
        // needs 64 bits once the range exceeds 32768.
        const int32_t word = int32_t((v - low) * 65535 / (high - low));
        // Words run from 0 to 65535, so the initial -1 lets the first value through.
        if (word == device.last[axis])
            return false;
        device.last[axis] = word;
        *input = base + axis;
        *inputValue = word;
        return true;
    }
    // Value 2 is the kernel's auto-repeat of a held key: the button did not change.
    if (type == EV_KEY && (value == 0 || value == 1))
        for (int b = 0; b < 4; ++b)
            if (device.buttons[b] && device.buttons[b] == code) {
                *input = base + 3 + b;
                *inputValue = value;
                return true;
            }
    return false;
}
