// What follows the user's change of the MIDI port set-up ("MIDI Ports" OK): the SoundFont support
// reopens its synthesizer on the new ports and reloads the song's banks; an open control-surface
// mapping rebuilds its port list. Each owner installs its hook at start-up (and an empty one at
// exit) on the active port set (the engine's, MidiPorts.h), which keeps it; without one the step
// does nothing. User-interface thread only.
#pragma once

#include <functional>

using MidiPortsHook = std::function<void()>;

void SetSoundFontPortsHook(MidiPortsHook hook);
void SetSurfacePortsHook(MidiPortsHook hook);

// Run by the port dialog after it applied the ports.
void RunSoundFontPortsHook();
void RunSurfacePortsHook();
