// The engine's input monitor as documents hand it to their views: what arrives reaches the
// observers signed up through it, one sign-up per observer whoever hands it, and none outlive it.
#include "app/EngineMidiInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Heard : IMidiInput::CObserver {
    void OnShortMsg(uint32_t message) override { shorts.push_back(message); }
    void OnLongMsg(const uint8_t*, uint32_t length) override { longs.push_back(length); }
    std::vector<uint32_t> shorts, longs;
};

TEST(EngineMidiInput, ObserversHearTheMonitorWhileSignedUp)
{
    auto monitor = std::make_shared<CMidiInputMonitor>();
    std::weak_ptr<CEngineMidiInput> held;
    std::shared_ptr<IMidiInput> input = CEngineMidiInput::Share(monitor, held);
    ASSERT_NE(input, nullptr);
    Heard a, b;
    EXPECT_TRUE(input->AddObserver(&a));
    EXPECT_TRUE(input->AddObserver(&b));
    EXPECT_FALSE(input->AddObserver(nullptr));
    EXPECT_EQ(monitor->GetObserverCount(), 2);
    monitor->NotifyShortMsg(0x643C90);
    const uint8_t sysx[] = {0xF0, 0x7E, 0xF7};
    monitor->NotifyLongMsg(sysx, 3);
    EXPECT_EQ(a.shorts, std::vector<uint32_t>{0x643C90});
    EXPECT_EQ(b.longs, std::vector<uint32_t>{3});

    EXPECT_TRUE(input->RemoveObserver(&a));
    EXPECT_FALSE(input->RemoveObserver(&a));
    monitor->NotifyShortMsg(0x90);
    EXPECT_EQ(a.shorts.size(), 1u) << "signed off";
    EXPECT_EQ(b.shorts.size(), 2u);

    // The one left signed up leaves the monitor with the last holder of the input.
    input.reset();
    EXPECT_EQ(monitor->GetObserverCount(), 0);
    EXPECT_EQ(CEngineMidiInput::Share(nullptr, held), nullptr);
}

// Two callers handed the input of one monitor get one input: an observer signed up through the
// first is already there for the second, as on the monitor itself. Another monitor (an engine
// opened again) gets an input of its own.
TEST(EngineMidiInput, CallersShareTheInputOfAMonitorWhileItIsHeld)
{
    auto monitor = std::make_shared<CMidiInputMonitor>();
    std::weak_ptr<CEngineMidiInput> held;
    std::shared_ptr<IMidiInput> first = CEngineMidiInput::Share(monitor, held);
    std::shared_ptr<IMidiInput> second = CEngineMidiInput::Share(monitor, held);
    EXPECT_EQ(first, second);
    Heard a;
    ASSERT_TRUE(first->AddObserver(&a));
    EXPECT_FALSE(second->AddObserver(&a));
    EXPECT_TRUE(second->RemoveObserver(&a));

    auto reopened = std::make_shared<CMidiInputMonitor>();
    std::shared_ptr<IMidiInput> other = CEngineMidiInput::Share(reopened, held);
    EXPECT_NE(other, first);
    EXPECT_TRUE(other->AddObserver(&a));
    EXPECT_EQ(reopened->GetObserverCount(), 1);
    EXPECT_EQ(monitor->GetObserverCount(), 0);
    EXPECT_TRUE(other->RemoveObserver(&a));
}

} // namespace
