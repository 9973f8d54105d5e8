// Joystick inputs: names in any case, claims that open the devices once and close them with the
// last, a period change that re-opens them, and the decoding of the devices' event records.
#include "PanelLiveFixture.h"

#include "panels/model/PanelJoystick.h"
#include "panels/model/Variable.h"
#include "panels/ui/JoystickReader.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

namespace {

// Opens no hardware. It records the period of each opening and counts the closings, so a test can
// tell one shared opening from several and see a re-opening as one close and one open.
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

// Follows claims from the first reference to the last panel. A claim belongs to a variable held in
// a panel, so two panels holding the same input make two claims on one opening of the devices.
TEST_F(PanelJoystick, InputsAreClaimedOncePerDeviceAndReachEveryPanel)
{
    CCountingDevices devices;
    IJoystickDevices::Install(&devices);
    int index = -1;
    EXPECT_TRUE(FindJoystickInput("joystick2_button4", &index));
    // A joystick has seven inputs, three axes and then four buttons. Joystick 2 starts at 7, its
    // buttons at 10, so its button 4 is 13.
    EXPECT_EQ(index, 13);
    EXPECT_FALSE(FindJoystickInput("Joystick3_X", &index));
    CSongPanel a, b;
    auto pa = std::make_unique<CPanel>(a.host.get(), a.Song());
    auto pb = std::make_unique<CPanel>(b.host.get(), b.Song());
    // The claim count is shared by the whole program, so the checks compare with its value at the
    // start and not with 0.
    const int before = GetJoystickClaimCount();
    CVariable* xa = pa->GetVariable("Joystick1_X");
    CVariable* xb = pb->GetVariable("JOYSTICK1_x");
    CVariable* button = pb->GetVariable("joystick2_button4");
    xa->AddRef();
    xb->AddRef();
    button->AddRef();
    EXPECT_EQ(GetJoystickClaimCount(), before + 3);
    EXPECT_EQ(devices.opens.size(), 1u) << "one opening for all claims";
    // The result is the number of variables reached: Joystick1_X is held in both panels, under
    // names that differ in case.
    EXPECT_EQ(BroadcastJoystickInput(0, 40000), 2);
    BroadcastJoystickInput(13, 1);
    EXPECT_EQ(xa->GetValue(), 40000);
    EXPECT_EQ(xb->GetValue(), 40000);
    EXPECT_EQ(button->GetValue(), 1);
    // A period change re-opens at once with the new period.
    SetJoystickPollingRate(20);
    EXPECT_EQ(devices.opens.back(), 20);
    // Together with the new period at the back of opens, one closing shows that the devices were
    // closed and opened again, not just told the new rate.
    EXPECT_EQ(devices.closes, 1);
    // Destroying the panel gives up its claims even though the test still holds a reference to xa.
    pa.reset();
    EXPECT_TRUE(devices.IsOpen()) << "closing one panel keeps the other's claims";
    pb.reset();
    EXPECT_FALSE(devices.IsOpen());
    EXPECT_EQ(GetJoystickClaimCount(), before);
    // The references taken above keep the variables alive beyond their panels, so they are
    // released only now.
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
    // Rate and installed devices are shared by the whole program. The rate goes back to 0, and the
    // pointer is cleared before the local devices object is destroyed.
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
    // The copy has the same ranges and buttons. Only the joystick number differs, which moves its
    // inputs up by seven.
    SJoystickDevice second = first;
    second.joystick = 1;
    struct Case {
        const char* what;
        // The pointer is not const because decoding remembers the last value of an axis in the
        // device, and later cases depend on it.
        SJoystickDevice* device;
        uint16_t type, code;
        int32_t value;
        int input;  // -1: nothing passed on
        int32_t inputValue;
    };
    // The order matters: the second case passes nothing because the first has already reported
    // that y. Axes are scaled to 0..65535 from the low end of their range, so z at 0 in -512..511
    // gives 512 * 65535 / 1023 = 32799, and x at 128 in 0..255 gives 128 * 257 = 32896. The first
    // x is passed on although it is 0. A key value of 2 is the kernel's auto-repeat.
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

// A live panel holding variables of the inputs, so that what the reader passes on lands somewhere.
struct CJoystickPanel {
    // The variables are kept in the order of the names, and the tests pick them by position. The
    // song must outlive this object, since the panel is built on its host and its sequence.
    explicit CJoystickPanel(CSongPanel& song, std::vector<const char*> names)
        : panel(std::make_unique<CPanel>(song.host.get(), song.Song()))
    {
        for (const char* name : names) {
            CVariable* v = panel->GetVariable(name);
            v->AddRef();
            // Axes give 0..65535 and buttons 0 or 1, so -7 marks a variable that no input has
            // reached yet.
            v->SetValue(-7, 0, nullptr, 0);
            variables.push_back(v);
        }
    }
    // The references are given back here, before the panel member is destroyed.
    ~CJoystickPanel()
    {
        for (CVariable* v : variables)
            v->Release();
    }
    std::unique_ptr<CPanel> panel;
    std::vector<CVariable*> variables;
};

TEST_F(PanelJoystick, ThePollingPeriodHoldsAxisValuesBackAndTheLatestWins)
{
    TestApp();
    CSongPanel song;
    CJoystickPanel p(song, {"Joystick1_X", "Joystick1_Button1"});
    CVariable* x = p.variables[0];
    CVariable* button = p.variables[1];
    SJoystickDevice stick;
    // With the range 0..65535 the scaling changes nothing, so the values fed are the values
    // expected.
    stick.axisMax[0] = 65535;
    stick.buttons[0] = BTN_TRIGGER;
    // Period 0 passes every change on at once; period 20 lets an axis through once per 20 ms and
    // holds later values back.
    for (int period : {0, 20}) {
        SCOPED_TRACE(period);
        // Clears the press left by the first round, so that the second round has to set it again.
        button->SetValue(0, 0, nullptr, 0);
        // A folder that does not exist keeps real joysticks out. The only device is the one added
        // by hand, and its events come through Feed.
        CJoystickReader reader(QStringLiteral("/nonexistent"));
        reader.Open(period);
        EXPECT_FALSE(reader.IsOpen()) << "no devices in the folder";
        ASSERT_EQ(reader.AddFedDevice(stick), 0);
        const int64_t t = reader.Now(); // times are the reader's, so that its timer agrees
        reader.Feed(0, EV_ABS, ABS_X, 100, t + 0);
        EXPECT_EQ(x->GetValue(), 100) << "the first value goes out at once";
        reader.Feed(0, EV_ABS, ABS_X, 200, t + 5);
        reader.Feed(0, EV_ABS, ABS_X, 300, t + 10);
        reader.Feed(0, EV_KEY, BTN_TRIGGER, 1, t + 10);
        EXPECT_EQ(button->GetValue(), 1) << "buttons are never held back";
        if (period == 0) {
            EXPECT_EQ(x->GetValue(), 300);
            continue;
        }
        EXPECT_EQ(x->GetValue(), 100);
        // The last value went out at t, so the next is due at t + 20: 15 is too early and 20 is
        // just enough. The value 200 is never seen, because 300 replaced it while it was held.
        reader.FlushPending(t + 15);
        EXPECT_EQ(x->GetValue(), 100) << "not yet due";
        reader.FlushPending(t + 20);
        EXPECT_EQ(x->GetValue(), 300) << "the latest value wins";
        // The last value went out at t + 20, so 21 ms have passed and nothing holds this one back.
        reader.Feed(0, EV_ABS, ABS_X, 400, t + 41);
        EXPECT_EQ(x->GetValue(), 400) << "a value after the period goes out at once";
        // The reader's own timer flushes a held value.
        reader.Feed(0, EV_ABS, ABS_X, 450, t + 42);
        // Both 450 and 500 fall within 20 ms of the value sent at t + 41, so they are held and
        // only the later one should appear.
        reader.Feed(0, EV_ABS, ABS_X, 500, t + 43);
        QElapsedTimer wait;
        wait.start();
        // The timer needs a running event loop, so events are processed until the value arrives or
        // two seconds have passed.
        while (x->GetValue() != 500 && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(x->GetValue(), 500);
    }
}

// A virtual joystick made through /dev/uinput: x, y and z from 0 to 255 and four buttons.
class CVirtualJoystick {
public:
    explicit CVirtualJoystick(const char* name)
    {
        libevdev* dev = libevdev_new();
        libevdev_set_name(dev, name);
        input_absinfo abs{};
        abs.maximum = 255;
        for (unsigned axis : {ABS_X, ABS_Y, ABS_Z})
            libevdev_enable_event_code(dev, EV_ABS, axis, &abs);
        for (unsigned button : {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP})
            libevdev_enable_event_code(dev, EV_KEY, button, nullptr);
        // In managed mode libevdev opens /dev/uinput itself and closes it again when the device is
        // destroyed. The created device does not need dev any more, which is why dev is freed
        // right after.
        m_ok = libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_uinput) == 0;
        libevdev_free(dev);
    }
    ~CVirtualJoystick()
    {
        if (m_uinput)
            libevdev_uinput_destroy(m_uinput);
    }
    bool IsOk() const { return m_ok; }
    // Gives an empty string when there is no device or its node is not known, so that the path can
    // be passed on without a null check.
    std::string GetNode() const
    {
        const char* node = m_uinput ? libevdev_uinput_get_devnode(m_uinput) : nullptr;
        return node ? node : "";
    }
    void Send(unsigned type, unsigned code, int value)
    {
        libevdev_uinput_write_event(m_uinput, type, code, value);
        // Event readers take what comes before a SYN_REPORT as one update, so each value is closed
        // with its own. Call this only after IsOk has returned true.
        libevdev_uinput_write_event(m_uinput, EV_SYN, SYN_REPORT, 0);
    }

private:
    libevdev_uinput* m_uinput = nullptr;
    bool m_ok = false;
};

// Runs the event loop until the condition holds or two seconds passed.
template <class F>
bool WaitFor(F done)
{
    QElapsedTimer wait;
    wait.start();
    while (!done() && wait.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more after the loop, so a condition that became true in the last round still
    // counts.
    return done();
}

TEST_F(PanelJoystick, VirtualDevicesDriveTheInputs)
{
    if (access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is missing or not writable here: no virtual joystick can be made";
    TestApp();
    CVirtualJoystick first("hearthdesk test joystick 1"), second("hearthdesk test joystick 2");
    ASSERT_TRUE(first.IsOk() && second.IsOk());
    // The device nodes appear shortly after the devices.
    ASSERT_TRUE(WaitFor([&] { return access(first.GetNode().c_str(), R_OK) == 0 && access(second.GetNode().c_str(), R_OK) == 0; }));
    // Declared before the songs and panels, so that it is still there when their claims are given
    // up.
    CJoystickReader reader;
    IJoystickDevices::Install(&reader);
    CSongPanel a, b;
    auto pa = std::make_unique<CJoystickPanel>(a, std::vector<const char*>{"Joystick1_X", "Joystick1_Y",
                                                    "Joystick1_Button1", "Joystick1_Button2", "Joystick1_Button3"});
    auto pb = std::make_unique<CJoystickPanel>(b, std::vector<const char*>{"Joystick1_X", "joystick2_button4"});
    ASSERT_TRUE(reader.IsOpen());
    // The inputs go by the order in which the reader found the devices. If a real joystick took
    // one of the first two places, the events below would reach other inputs. The skip leaves the
    // test at once, so the reader is uninstalled first.
    if (reader.GetDevicePath(0) != first.GetNode() || reader.GetDevicePath(1) != second.GetNode()) {
        IJoystickDevices::Install(nullptr);
        GTEST_SKIP() << "another joystick comes first here (" << reader.GetDevicePath(0) << ")";
    }
    CVariable* x = pa->variables[0];
    CVariable* y = pa->variables[1];
    first.Send(EV_ABS, ABS_Y, 255);
    EXPECT_TRUE(WaitFor([&] { return y->GetValue() == 65535; }));
    EXPECT_EQ(x->GetValue(), -7) << "only y moved";
    first.Send(EV_KEY, BTN_TRIGGER, 1);
    first.Send(EV_KEY, BTN_THUMB2, 1);
    // Button 1 was sent before button 3, so once button 3 has arrived the value of button 1 can be
    // checked without waiting.
    EXPECT_TRUE(WaitFor([&] { return pa->variables[4]->GetValue() == 1; }));
    EXPECT_EQ(pa->variables[2]->GetValue(), 1);
    EXPECT_EQ(pa->variables[3]->GetValue(), -7) << "button 2 was not pressed";
    second.Send(EV_KEY, BTN_TOP, 1);
    EXPECT_TRUE(WaitFor([&] { return pb->variables[1]->GetValue() == 1; }));
    // Two panels hold Joystick1_X: closing one keeps the devices open, closing both closes them.
    pb.reset();
    EXPECT_TRUE(reader.IsOpen());
    // A new period re-opens at once.
    SetJoystickPollingRate(15);
    EXPECT_TRUE(reader.IsOpen());
    first.Send(EV_ABS, ABS_X, 51);
    // 65535 / 255 is 257, so 51 arrives as 13107. This also shows that the device is read again
    // after the re-opening.
    EXPECT_TRUE(WaitFor([&] { return x->GetValue() == 51 * 65535 / 255; }));
    pa.reset();
    EXPECT_FALSE(reader.IsOpen());
    SetJoystickPollingRate(0);
    IJoystickDevices::Install(nullptr);
}

} // namespace
