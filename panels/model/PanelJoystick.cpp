#include "panels/model/PanelJoystick.h"

#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"

#include <strings.h>

namespace {

const char* const kNames[kJoystickInputCount] = {
    "Joystick1_X", "Joystick1_Y", "Joystick1_Z", "Joystick1_Button1", "Joystick1_Button2",
    "Joystick1_Button3", "Joystick1_Button4", "Joystick2_X", "Joystick2_Y", "Joystick2_Z",
    "Joystick2_Button1", "Joystick2_Button2", "Joystick2_Button3", "Joystick2_Button4",
};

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

int BroadcastJoystickInput(int index, int32_t value)
{
    const int live = GetLivePanelCount();
    for (int i = 0; i < live; ++i)
        if (CPanel* panel = GetLivePanelAt(i))
            panel->SetJoystickInput(index, value);
    return live;
}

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
