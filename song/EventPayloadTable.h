// Process-wide table that maps the 32-bit payload handles of events to their out-of-line data.
// Events stay 8 bytes on 64-bit Linux because they hold a handle here instead of a pointer.
#pragma once

#include <cstdint>

class CEventPayloadTable {
public:
    // Handle 0 stands for "no payload". Alloc gives 0 when the table or memory is exhausted.
    // Alloc and Free may run on any thread (the recorder appends on the MIDI input thread while the
    // user-interface thread edits another song); Get and Set of one handle belong to the thread that
    // works on the song holding it.
    static uint32_t Alloc(void* payload);
    static void* Get(uint32_t handle);
    static void Set(uint32_t handle, void* payload);
    // Returns the payload the handle held so that the caller can free it.
    static void* Free(uint32_t handle);
    // Handles in use, for tests and memory figures.
    static uint32_t GetUsedCount();
};
