// An observer of the live MIDI input that receives song events: short messages and
// system-exclusive blocks become CEvent values, controller runs become RPN and NRPN events.
// Called on the input thread, as every observer of the input is.
#pragma once

#include "document/MidiInput.h"
#include "song/Event.h"

#include <cstdint>
#include <memory>

class CRpnParserSet;

class CMidiEventObserver : public IMidiInput::CObserver {
public:
    CMidiEventObserver();
    ~CMidiEventObserver() override;
    void OnShortMsg(uint32_t message) override;
    void OnLongMsg(const uint8_t* bytes, uint32_t length) override;
    virtual void OnEvent(CEvent* event) = 0;

private:
    std::unique_ptr<CRpnParserSet> m_parsers;
    CEvent m_last;
};
