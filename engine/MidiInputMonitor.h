// The fan-out point of live MIDI input for receivers other than recording (console, panels, step
// recorder, system-exclusive receiver). Observers are called on the input thread under the
// observer lock, so one is never removed while it runs.
#pragma once

#include "song/Event.h"

#include <cstdint>
#include <memory>

class CRpnParserSet;

class CMidiInputMonitor {
public:
    CMidiInputMonitor() = delete;

    class CObserver {
    public:
        virtual ~CObserver() = default;
        // Packed message: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
        virtual void OnShortMsg(uint32_t message) = 0;
        virtual void OnLongMsg(const uint8_t* bytes, uint32_t length) = 0;
    };

    // Turns messages into song events (composing RPN and NRPN events) for OnEvent.
    class CEventObserver : public CObserver {
    public:
        CEventObserver();
        ~CEventObserver() override;
        void OnShortMsg(uint32_t message) override;
        void OnLongMsg(const uint8_t* bytes, uint32_t length) override;
        virtual void OnEvent(CEvent* event) = 0;

    private:
        std::unique_ptr<CRpnParserSet> m_parsers;
        CEvent m_last;
    };

    // False when the observer was already there (or is null).
    static bool AddObserver(CObserver* observer);
    // False when it was not there.
    static bool RemoveObserver(CObserver* observer);
    static void NotifyShortMsg(uint32_t message);
    static void NotifyLongMsg(const uint8_t* bytes, uint32_t length);
    static int GetObserverCount();
};
