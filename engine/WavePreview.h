// A wave file played as it is on the first audio output, for the user to hear before importing
// or deleting it: the open dialog's and Clean Audio Disk's Play. A thread of its own reads the
// file (converted to the device's rate) into a ring; the core's cycle adds the ring to the
// output, so a preview is heard only while a device runs and is silent without one.
#pragma once

#include <string>

class CWavePreview {
public:
    // Stops any preview and starts this file; false when it is no wave the engine reads.
    static bool Play(const std::string& path);
    static void Stop();
    // True from Play until the file has played out or Stop; without a device it plays out at once.
    static bool IsPlaying();

    // The core's cycle: adds the preview's next frames to the first output's two buffers.
    // Real time: never allocates, locks or waits.
    static void MixInto(float* const* outs, int outCount, unsigned nframes);
};
