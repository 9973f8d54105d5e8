// Output and input counts of the audio engine.
#include "audio/AudChannels.h"

#include <atomic>

namespace {
std::atomic<int> g_outputs{0};
std::atomic<int> g_inputs{0};
} // namespace

int CAudChannels::GetOutputCount() { return g_outputs.load(); }
int CAudChannels::GetInputCount() { return g_inputs.load(); }

void CAudChannels::SetCounts(int outputs, int inputs)
{
    g_outputs.store(outputs < 0 ? 0 : outputs);
    g_inputs.store(inputs < 0 ? 0 : inputs);
}
