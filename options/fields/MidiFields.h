// The fields of "MIDI" of Global Options: the event types recorded, system-exclusive recording and
// its buffers, and how far ahead playback prepares its data.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"

#include <cstdint>

struct CMidiFields {
    // Event types from word 0 of the filter; the rest from the engine's values.
    void Load(uint32_t kindMask, bool sysxRecord, int sysxBuffers, bool sysxEcho, int pumpMsec);
    // Word 0 of the record filter: 3 for notes, then 4, 8, 0x10, 0x20, 0x40.
    uint32_t GetKindMask() const;

    CPropBool m_notes{0}, m_keyAft{0}, m_controller{0}, m_patch{0}, m_chanAft{0}, m_wheel{0};
    CPropBool m_sysx{0};
    CPropInt m_buffers{2, 2, INT32_MAX};
    CPropBool m_echoSysx{0};
    CPropInt m_pumpMsec{100, 20, 10000};
};
