// libFuzzer target of the round-trip property (fuzz/support/RoundTrip.h): a native project file saved again reloads as the same song, in the same bytes.
#include "fuzz/support/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckRoundTrip(ERoundTrip::NativeToNative, data, size);
    return 0;
}
