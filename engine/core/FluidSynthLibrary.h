// FluidSynth is opened on first use (FluidSynthLibrary.cpp) rather than linked.
#pragma once

// Whether the library could be opened; callers name it in their error when it could not.
bool FluidSynthLibraryLoaded();
