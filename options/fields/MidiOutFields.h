// The fields of "MIDI Out": the song's MIDI sync, MIDI Machine Control and stop/start behaviour.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"
#include "song/Seq.h"

#include <cstdint>
#include <vector>

struct CMidiOutFields {
    void Load(const CSeq::MidiOutSettings& settings);
    CSeq::MidiOutSettings Get() const;
    // The fields "SettingsMidiOut" takes, in its order.
    std::vector<CProperty*> ScriptOrder()
    {
        return {&m_sendClock, &m_startNeverContinue, &m_sendSpp, &m_locateDelay, &m_zeroControllers,
                &m_searchback, &m_sendMmc, &m_mmcUnit, &m_syncPort};
    }

    CPropBool m_sendClock{0}, m_startNeverContinue{0}, m_sendSpp{0};
    CPropInt m_locateDelay{0, 0, INT32_MAX};
    CPropInt m_syncPort{0, 0, INT32_MAX};
    CPropBool m_sendMmc{0};
    CPropInt m_mmcUnit{0, INT32_MIN, INT32_MAX};
    CPropBool m_zeroControllers{0}, m_searchback{0};
};
