// Names for the threads the JACK library starts in this process (our clients' and FluidSynth's),
// so that a profiler tells them from the program's own.
#pragma once

#include <jack/jack.h>

// Every thread the library starts from now on is named "jack client"; once is enough per process.
void NameJackThreads();
// The client's process thread (where the cycle runs) takes the given name; after activation.
void NameJackProcessThread(jack_client_t* client, const char* name);
