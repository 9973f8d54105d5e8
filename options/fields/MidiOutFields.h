// The fields of "MIDI Out": the song's MIDI sync, MIDI Machine Control and stop/start behaviour.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"
#include "song/Seq.h"

#include <cstdint>

struct CMidiOutFields {
    void Load(const CSeq::MidiOutSettings& settings);
    CSeq::MidiOutSettings Get() const;

    CPropBool m_sendClock{0}, m_startNeverContinue{0}, m_sendSpp{0};
    CPropInt m_locateDelay{0, 0, INT32_MAX};
    CPropInt m_syncPort{0, 0, INT32_MAX};
    CPropBool m_sendMmc{0};
    CPropInt m_mmcUnit{0, INT32_MIN, INT32_MAX};
    CPropBool m_zeroControllers{0}, m_searchback{0};
};
