// A waveform picture source for the picture caches' tests: column c of a picture holds
// (-(first + c), first + c), events marked pending are still being computed, reference counts are
// set per event, and every request is counted.
#pragma once

#include "audio/AudEvent.h"
#include "audio/WavePictureSource.h"

#include <map>
#include <memory>

class FakePictureSource : public IWavePictureSource {
public:
    bool GetWavePicture(const CAudEvent* event, int64_t first, int64_t, int32_t* buffer, int width,
                        bool* notReady) override
    {
        ++calls;
        if (pending.count(event)) {
            *notReady = true;
            return false;
        }
        for (int c = 0; c < width; ++c) {
            buffer[2 * c] = -(c + static_cast<int>(first));
            buffer[2 * c + 1] = c + static_cast<int>(first);
        }
        return true;
    }
    bool IsPictureReady(const CAudEvent* event) override { return !pending.count(event); }
    int GetRefCount(const CAudEvent* event) override { return refs.count(event) ? refs[event] : 1; }

    int calls = 0;
    std::map<const CAudEvent*, bool> pending;
    std::map<const CAudEvent*, int> refs;
};

struct FakeEventDeleter {
    void operator()(CAudEvent* e) const { CAudEvent::Destroy(e); }
};
using FakeEventPtr = std::unique_ptr<CAudEvent, FakeEventDeleter>;

// A clip of the length without audio of the store.
inline FakeEventPtr MakeFakeEvent(int64_t samples)
{
    FakeEventPtr e(CAudEvent::Create());
    e->SetDuration(samples);
    return e;
}
