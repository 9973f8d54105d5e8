// FluidSynth is opened on first use (FluidSynthLibrary.cpp) rather than linked.
#pragma once

// Whether the library could be opened; callers name it in their error when it could not.
bool FluidSynthLibraryLoaded();
// Whether the library can hold a preset's samples loaded (FluidSynth 2.2 on): without it, loading
// samples only as presets are chosen would load them on the audio thread.
bool FluidSynthCanPinPresets();
