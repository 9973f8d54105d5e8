// The fan-out point of one engine's live MIDI input for receivers other than recording (console,
// panels, step recorder, system-exclusive receiver). The engine's threads own it (EngineThread.h);
// the engine's parts reach it through the engine, views and panels through their document's
// transport, which hands it adapted to the document's own face of it (app/EngineMidiInput.h).
// Observers are called on the input thread under the observer lock, so one is never removed
// while it runs.
#pragma once

#include "QRVUtil/Set.h"
#include "platform/sys/CritSec.h"

#include <atomic>
#include <cstdint>

class CMidiInputMonitor {
public:
    CMidiInputMonitor() = default;
    CMidiInputMonitor(const CMidiInputMonitor&) = delete;
    CMidiInputMonitor& operator=(const CMidiInputMonitor&) = delete;

    class CObserver {
    public:
        virtual ~CObserver() = default;
        // Packed message: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
        virtual void OnShortMsg(uint32_t message) = 0;
        virtual void OnLongMsg(const uint8_t* bytes, uint32_t length) = 0;
    };

    // False when the observer was already there (or is null).
    bool AddObserver(CObserver* observer);
    // False when it was not there.
    bool RemoveObserver(CObserver* observer);
    void NotifyShortMsg(uint32_t message);
    void NotifyLongMsg(const uint8_t* bytes, uint32_t length);
    int GetObserverCount() const { return m_count.load(); }

private:
    CCritSec m_lock;
    CSet<CObserver*> m_observers GUARDED_BY(m_lock){16};
    // The size of the set, read without the lock.
    std::atomic<int> m_count{0};
};
