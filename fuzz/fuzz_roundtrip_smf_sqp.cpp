// libFuzzer target of the round-trip property (fuzz/support/RoundTrip.h): a MIDI file saved as a native project file reloads as the same song.
#include "fuzz/support/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckRoundTrip(ERoundTrip::SmfToNative, data, size);
    return 0;
}
