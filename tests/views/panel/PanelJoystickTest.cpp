// Joystick inputs: names in any case, claims that open the devices once and close them with the
// last, a period change that re-opens them, and the decoding of the devices' event records.
#include "PanelLiveFixture.h"

#include "panels/model/PanelJoystick.h"
#include "panels/model/Variable.h"

#include <linux/input-event-codes.h>

namespace {

struct CCountingDevices : IJoystickDevices {
    bool Open(int period) override
    {
        opens.push_back(period);
        open = true;
        return true;
    }
    void Close() override
    {
        ++closes;
        open = false;
    }
    bool IsOpen() const override { return open; }
    std::vector<int> opens;
    int closes = 0;
    bool open = false;
};

using PanelJoystick = PanelLiveFixture;

TEST_F(PanelJoystick, InputsAreClaimedOncePerDeviceAndReachEveryPanel)
{
    CCountingDevices devices;
    IJoystickDevices::Install(&devices);
    int index = -1;
    EXPECT_TRUE(FindJoystickInput("joystick2_button4", &index));
    EXPECT_EQ(index, 13);
    EXPECT_FALSE(FindJoystickInput("Joystick3_X", &index));
    CSongPanel a, b;
    auto pa = std::make_unique<CPanel>(a.host.get(), a.Song());
    auto pb = std::make_unique<CPanel>(b.host.get(), b.Song());
    const int before = GetJoystickClaimCount();
    CVariable* xa = pa->GetVariable("Joystick1_X");
    CVariable* xb = pb->GetVariable("JOYSTICK1_x");
    CVariable* button = pb->GetVariable("joystick2_button4");
    xa->AddRef();
    xb->AddRef();
    button->AddRef();
    EXPECT_EQ(GetJoystickClaimCount(), before + 3);
    EXPECT_EQ(devices.opens.size(), 1u) << "one opening for all claims";
    EXPECT_EQ(BroadcastJoystickInput(0, 40000), 2);
    BroadcastJoystickInput(13, 1);
    EXPECT_EQ(xa->GetValue(), 40000);
    EXPECT_EQ(xb->GetValue(), 40000);
    EXPECT_EQ(button->GetValue(), 1);
    // A period change re-opens at once with the new period.
    SetJoystickPollingRate(20);
    EXPECT_EQ(devices.opens.back(), 20);
    EXPECT_EQ(devices.closes, 1);
    pa.reset();
    EXPECT_TRUE(devices.IsOpen()) << "closing one panel keeps the other's claims";
    pb.reset();
    EXPECT_FALSE(devices.IsOpen());
    EXPECT_EQ(GetJoystickClaimCount(), before);
    xa->Release();
    xb->Release();
    button->Release();
    // With joysticks off in the settings, nothing is claimed.
    viewHost.ini["PanelcraftJoystickEnable"] = 0;
    CPanel off(a.host.get(), a.Song());
    CVariable* y = off.GetVariable("Joystick1_Y");
    y->AddRef();
    EXPECT_EQ(GetJoystickClaimCount(), before);
    y->Release();
    SetJoystickPollingRate(0);
    IJoystickDevices::Install(nullptr);
}

TEST_F(PanelJoystick, EventRecordsDecodeToInputsAndValues)
{
    SJoystickDevice first;
    first.axisMin[0] = first.axisMin[1] = 0;
    first.axisMax[0] = first.axisMax[1] = 255;
    first.axisMin[2] = -512;
    first.axisMax[2] = 511;
    const uint16_t buttons[4] = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP};
    std::copy(buttons, buttons + 4, first.buttons);
    SJoystickDevice second = first;
    second.joystick = 1;
    struct Case {
        const char* what;
        SJoystickDevice* device;
        uint16_t type, code;
        int32_t value;
        int input;  // -1: nothing passed on
        int32_t inputValue;
    };
    const std::vector<Case> cases = {
        {"only y moves: input 1", &first, EV_ABS, ABS_Y, 255, 1, 65535},
        {"the same y again passes nothing", &first, EV_ABS, ABS_Y, 255, -1, 0},
        {"x at its low end", &first, EV_ABS, ABS_X, 0, 0, 0},
        {"z from a signed range", &first, EV_ABS, ABS_Z, 0, 2, 512 * 65535 / 1023},
        {"z past its range is clamped", &first, EV_ABS, ABS_Z, 9999, 2, 65535},
        {"button 1 pressed", &first, EV_KEY, BTN_TRIGGER, 1, 3, 1},
        {"button 3 pressed", &first, EV_KEY, BTN_THUMB2, 1, 5, 1},
        {"button 3 auto-repeat", &first, EV_KEY, BTN_THUMB2, 2, -1, 0},
        {"button 1 released", &first, EV_KEY, BTN_TRIGGER, 0, 3, 0},
        {"a fifth button is no input", &first, EV_KEY, BTN_PINKIE, 1, -1, 0},
        {"a sync record", &first, EV_SYN, SYN_REPORT, 0, -1, 0},
        {"joystick 2's x", &second, EV_ABS, ABS_X, 128, 7, 128 * 65535 / 255},
        {"joystick 2's button 4", &second, EV_KEY, BTN_TOP, 1, 13, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int input = -1;
        int32_t value = 0;
        const bool passed = DecodeJoystickEvent(*c.device, c.type, c.code, c.value, &input, &value);
        EXPECT_EQ(passed, c.input >= 0);
        if (passed) {
            EXPECT_EQ(input, c.input);
            EXPECT_EQ(value, c.inputValue);
        }
    }
}

} // namespace
