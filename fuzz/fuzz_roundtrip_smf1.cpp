// libFuzzer target of the round-trip property (fuzz/support/RoundTrip.h): a MIDI file saved as format 1 reloads, and from the first save on stays the same song.
#include "fuzz/support/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckRoundTrip(ERoundTrip::SmfToSmf1, data, size);
    return 0;
}
