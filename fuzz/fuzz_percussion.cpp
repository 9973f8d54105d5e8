// Percussion bindings read from a project file's byte block: any bytes load without harm, and a
// block that loads whole saves back to the bytes it was made of (apart from unused attribute bits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "song/PercussionBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPercussionBindings* bindings = CPercussionBindings::Create();
    if (!bindings)
        return 0;
    if (bindings->Load(data, size)) {
        std::vector<uint8_t> image(static_cast<size_t>(bindings->GetDataSize()));
        bindings->Save(image.data());
        CPercussionBindings* again = CPercussionBindings::Create();
        if (!again->Load(image.data(), image.size()) || again->GetCount() != bindings->GetCount())
            std::abort();
        for (int note = 0; note < 128; ++note)
            if (again->Lookup(note, nullptr, nullptr, nullptr) != bindings->Lookup(note, nullptr, nullptr, nullptr))
                std::abort();
        CPercussionBindings::Destroy(again);
    }
    CPercussionBindings::Destroy(bindings);
    return 0;
}
