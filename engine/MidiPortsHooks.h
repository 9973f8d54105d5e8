// What follows the user's change of the MIDI port set-up ("MIDI Ports" OK): the SoundFont support
// reopens its synthesizer on the new ports and reloads the song's banks; an open control-surface
// mapping rebuilds its port list. Each owner sets its hook at start-up (and an empty one at exit)
// on the engine's port set (CMidiPorts, MidiPorts.h), which keeps it and which the port dialog
// runs after it applied the ports; without one the step does nothing. User-interface thread only.
#pragma once

#include <functional>

using MidiPortsHook = std::function<void()>;
