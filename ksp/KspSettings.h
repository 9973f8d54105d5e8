// The KSP settings a run reads: the evaluation stack's depth, the private heap's first size and
// whether sendMIDI sends raw bytes. The entry points fill it from the program's settings.
#pragma once

struct SKspSettings {
    int MaxEvalStack = 32;
    int HeapInitSize = 4096;
    int KspSendMIDIRaw = 0;
};

// The values stay within what the run can hold: a stack deeper than the recursive evaluator's
// machine stack allows, or a heap of absurd size, would crash the program instead of failing.
inline constexpr int kKspMinEvalStack = 1;
inline constexpr int kKspMaxEvalStack = 256;
inline constexpr int kKspMinHeapInitSize = 256;
inline constexpr int kKspMaxHeapInitSize = 16 << 20;

const SKspSettings& KspGetSettings();
// Takes the settings, each clamped to its range.
void KspSetSettings(const SKspSettings& settings);
