// The KSP settings record.
#include "ksp/KspSettings.h"

#include <algorithm>

namespace {
// Keeps one program-wide settings record; the setter clamps stack depth and heap size, so readers
// never see either out of range.
SKspSettings g_settings;
}

const SKspSettings& KspGetSettings()
{
    return g_settings;
}

void KspSetSettings(const SKspSettings& settings)
{
    g_settings.MaxEvalStack = std::clamp(settings.MaxEvalStack, kKspMinEvalStack, kKspMaxEvalStack);
    g_settings.HeapInitSize = std::clamp(settings.HeapInitSize, kKspMinHeapInitSize, kKspMaxHeapInitSize);
    g_settings.KspSendMIDIRaw = settings.KspSendMIDIRaw;
}
