// Effects in the mixer's path. The effect host outside the engine installs a source on a transport
// (CAudTransport::SetInsertSource); when the transport builds its play list it takes from the
// source the insert of every track, aux bus and output of the document, and the process cycle
// runs each in place on stereo audio: a track's on its clips before its fader and pan, a bus's on
// the sum of its sends before its return, an output's on everything that plays on it, after its
// volume.
#pragma once

#include <cstdint>
#include <memory>

class CAudDocument;

class IAudInsert {
public:
    virtual ~IAudInsert() = default;
    // The process thread's: at most MaxFrames, in place; no allocation, no lock.
    virtual void Process(float* left, float* right, uint32_t frames) = 0;
    static constexpr uint32_t MaxFrames = 512;
};

class IAudInsertSource {
public:
    enum Point { TrackInsert = 0, LoopInsert = 1, MasterInsert = 2 };
    // On the user-interface thread while a play list is built: the insert of a track (by number),
    // an aux bus or a stereo output of the document; null for none. The list keeps it while it plays.
    virtual std::shared_ptr<IAudInsert> GetInsert(CAudDocument& doc, int point, int number) = 0;

protected:
    ~IAudInsertSource() = default;
};
