// The engine's input monitor as a document's transport hands it (document/MidiInput.h): each
// observer signed up gets a forwarder on the monitor, dropped again when it signs off. The adapter
// holds the monitor, so the input lives while anyone holds the adapter; Share hands every caller
// the same adapter of a monitor while one is held, so that an observer signed up through one
// caller is found already there through another, as on the monitor itself.
//
// Threads: as IMidiInput's; the forwarders run on the input thread. Kept in this header alone,
// so that the tests' transports over an engine of their own adapt the monitor the same way.
#pragma once

#include "document/MidiInput.h"
#include "engine/MidiInputMonitor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class CEngineMidiInput final : public IMidiInput {
public:
    explicit CEngineMidiInput(std::shared_ptr<CMidiInputMonitor> monitor) : m_monitor(std::move(monitor)) {}
    ~CEngineMidiInput() override
    {
        for (const auto& forwarder : m_forwarders)
            m_monitor->RemoveObserver(forwarder.second.get());
    }
    CEngineMidiInput(const CEngineMidiInput&) = delete;
    CEngineMidiInput& operator=(const CEngineMidiInput&) = delete;

    // The adapter of the monitor that `held` still holds, else a new one that `held` keeps track
    // of; null for no monitor.
    static std::shared_ptr<IMidiInput> Share(std::shared_ptr<CMidiInputMonitor> monitor,
                                             std::weak_ptr<CEngineMidiInput>& held)
    {
        if (!monitor)
            return nullptr;
        std::shared_ptr<CEngineMidiInput> input = held.lock();
        if (!input || input->m_monitor != monitor) {
            input = std::make_shared<CEngineMidiInput>(std::move(monitor));
            held = input;
        }
        return input;
    }

    bool AddObserver(CObserver* observer) override
    {
        if (!observer || m_forwarders.count(observer))
            return false;
        auto forwarder = std::make_unique<CForwarder>(*observer);
        if (!m_monitor->AddObserver(forwarder.get()))
            return false;
        m_forwarders.emplace(observer, std::move(forwarder));
        return true;
    }
    bool RemoveObserver(CObserver* observer) override
    {
        auto it = m_forwarders.find(observer);
        if (it == m_forwarders.end())
            return false;
        // Once the monitor let go of it, the forwarder runs no more.
        m_monitor->RemoveObserver(it->second.get());
        m_forwarders.erase(it);
        return true;
    }

private:
    class CForwarder final : public CMidiInputMonitor::CObserver {
    public:
        explicit CForwarder(IMidiInput::CObserver& to) : m_to(to) {}
        void OnShortMsg(uint32_t message) override { m_to.OnShortMsg(message); }
        void OnLongMsg(const uint8_t* bytes, uint32_t length) override { m_to.OnLongMsg(bytes, length); }

    private:
        IMidiInput::CObserver& m_to;
    };

    std::shared_ptr<CMidiInputMonitor> m_monitor;
    // User-interface thread only.
    std::map<IMidiInput::CObserver*, std::unique_ptr<CForwarder>> m_forwarders;
};
