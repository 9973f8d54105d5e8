// The live MIDI input as a document's transport hands it (PlayTransport.h, GetMidiInput): where
// views and panels watching the input sign their observers up and off. The application adapts
// the engine's input monitor to it (app/EngineMidiInput.h); whoever holds it keeps the input alive.
//
// Threads: AddObserver and RemoveObserver on the user-interface thread. Observers are called on
// the engine's input thread, and no longer once RemoveObserver returned.
#pragma once

#include <cstdint>

class IMidiInput {
public:
    virtual ~IMidiInput() = default;

    class CObserver {
    public:
        virtual ~CObserver() = default;
        // Packed message: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
        virtual void OnShortMsg(uint32_t message) = 0;
        virtual void OnLongMsg(const uint8_t* bytes, uint32_t length) = 0;
    };

    // False when the observer was already there (or is null).
    virtual bool AddObserver(CObserver* observer) = 0;
    // False when it was not there.
    virtual bool RemoveObserver(CObserver* observer) = 0;
};
