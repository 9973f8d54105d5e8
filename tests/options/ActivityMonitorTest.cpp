// The MIDI activity monitor on a virtual core: state 0 without traffic and no icon change after
// the first, notes in and out switching the state and falling back at the next quiet poll, the
// "Enabled" value and the toggles, and no monitor without a notification area.
#include "OptionsTestKit.h"

#include "options/ActivityMonitor.h"
#include "platform/registry/Registry.h"
#include "settings/RegKey.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

namespace {

class ActivityMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        RegUnloadAll();
        CActivityMonitor::SetTrayAvailableHook([this] { return trayAvailable; });
    }
    void TearDown() override
    {
        CActivityMonitor::Get().Stop();
        CActivityMonitor::Get().SetPorts(nullptr);
        CActivityMonitor::SetTrayAvailableHook({});
        RegUnloadAll();
    }
    TestHome home;
    bool trayAvailable = true;
};

TEST_F(ActivityMonitorTest, TrafficSwitchesTheStateAndQuietFallsBack)
{
    CVirtualMidi midi(home.Path() + "/RODOVI.INI", "[MIDI Output Devices]\n0=virtual:out_a\n[MIDI Input Devices]\n0=virtual:in_a\n",
                      {"virtual:out_a"}, {"virtual:in_a"});
    ASSERT_TRUE(midi.opened);
    CActivityMonitor& monitor = CActivityMonitor::Get();
    monitor.SetPorts(&midi.ports);
    ASSERT_TRUE(monitor.Start(200));
    EXPECT_FALSE(monitor.Start(200));  // runs already
    for (int i = 0; i < 5; ++i)
        monitor.Poll();
    EXPECT_EQ(monitor.GetShownState(), 0);
    EXPECT_EQ(monitor.GetIconChanges(), 0);

    // A note out.
    ASSERT_TRUE(midi.ports.SendShortMsgToPort(0, 0x90, 60, 100));
    midi.core->Advance(256);
    monitor.Poll();
    const int outState = monitor.GetShownState();
    EXPECT_NE(outState, 0);
    monitor.Poll();
    EXPECT_EQ(monitor.GetShownState(), 0);
    // A note in.
    midi.core->Inject(0, midi.core->GetFrame(), {0x90, 64, 90});
    midi.core->Advance(256);
    monitor.Poll();
    const int inState = monitor.GetShownState();
    EXPECT_NE(inState, 0);
    EXPECT_NE(inState, outState);
    EXPECT_EQ(inState | outState, 3);
    // Both at once.
    midi.core->Inject(0, midi.core->GetFrame(), {0x80, 64, 0});
    ASSERT_TRUE(midi.ports.SendShortMsgToPort(0, 0x80, 60, 0));
    midi.core->Advance(256);
    monitor.Poll();
    EXPECT_EQ(monitor.GetShownState(), 3);
    monitor.Poll();
    EXPECT_EQ(monitor.GetShownState(), 0);
    EXPECT_EQ(monitor.GetIconChanges(), 5);  // out, quiet, in, both, quiet
    for (int state = 0; state < 4; ++state)
        CActivityMonitor::StateIcon(state).pixmap(16, 16).scaled(64, 64).save(
            OptionsOutputPath(QStringLiteral("activity-state-%1.png").arg(state)));
}

// "Enabled" 0: nothing at launch; a toggle shows it and writes 1; two toggles leave one icon.
TEST_F(ActivityMonitorTest, EnabledValueAndToggles)
{
    CRegKey(("MIDI Activity Monitor"), CRegKeyBase::modeCreate).SetDword("Enabled", 0);
    CActivityMonitor& monitor = CActivityMonitor::Get();
    monitor.StartAtLaunch();
    EXPECT_FALSE(monitor.IsOn());
    monitor.Toggle();
    EXPECT_TRUE(monitor.IsOn());
    ASSERT_NE(monitor.GetTrayIcon(), nullptr);
    EXPECT_EQ(monitor.GetTrayIcon()->toolTip(), "MIDI Input/Output Activity");
    EXPECT_EQ(CRegKey("MIDI Activity Monitor").GetDword("Enabled", 9), 1u);
    monitor.Toggle();
    monitor.Toggle();
    EXPECT_TRUE(monitor.IsOn());
    EXPECT_NE(monitor.GetTrayIcon(), nullptr);
    EXPECT_EQ(CRegKey("MIDI Activity Monitor").GetDword("Enabled", 9), 1u);
    // Stopping at exit keeps the choice.
    monitor.StopAtExit();
    EXPECT_FALSE(monitor.IsOn());
    EXPECT_EQ(CRegKey("MIDI Activity Monitor").GetDword("Enabled", 9), 1u);
    monitor.StartAtLaunch();
    EXPECT_TRUE(monitor.IsOn());
}

// Without a notification area the monitor stays off; a toggle still records the wish.
TEST_F(ActivityMonitorTest, NoNotificationAreaLeavesItOff)
{
    trayAvailable = false;
    CActivityMonitor& monitor = CActivityMonitor::Get();
    monitor.StartAtLaunch();
    EXPECT_FALSE(monitor.IsOn());
    monitor.Toggle();
    EXPECT_FALSE(monitor.IsOn());
    EXPECT_EQ(CRegKey("MIDI Activity Monitor").GetDword("Enabled", 9), 1u);
}

}  // namespace
