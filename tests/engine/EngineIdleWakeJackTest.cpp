// An engine open on a private JACK server with nothing to play: its suspended renderer waits for
// the next play instead of looking ten times a second, so an idle program wakes no more than the
// server's cycles make it.
#include "EngineFixture.h"

#include "JackTestServer.h"
#include "support/ThreadSwitches.h"

#include <chrono>
#include <thread>

using hd::test::ThreadSwitches;

TEST_F(EngineFixture, OnJackAnIdleEnginesRendererSleepsUntilPlay)
{
    REQUIRE_JACK();
    WriteIni("[Options]\nSendLocalOff=0\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = ThreadSwitches("renderer");
    ASSERT_GE(before, 0) << "no renderer thread";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(ThreadSwitches("renderer") - before, 3);
    engine->Close();
}
