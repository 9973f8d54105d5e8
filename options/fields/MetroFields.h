// The fields of "Metronome" and how they move in and out of the song's metronome record.
#pragma once

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "song/Metronome.h"

#include <cstdint>
#include <vector>

struct CMetroFields {
    // The record's values; the port shown from 1 (a port below 0 shows 1), its range 1..ports.
    void Load(const CMetronome& metronome, int portCount);
    // All fourteen fields back, port and channel from 0.
    void Store(CMetronome& metronome) const;
    // The fields "SettingsMetronome" takes, in its order (the count-in unit is not one).
    std::vector<CProperty*> ScriptOrder()
    {
        return {&m_playback, &m_recording,     &m_accent,   &m_countIn,    &m_port,     &m_channel,       &m_otherKey,
                &m_otherVelocity, &m_duration, &m_pcSpeaker, &m_midiNote, &m_firstKey, &m_firstVelocity};
    }

    CPropBool m_playback{0}, m_recording{0}, m_accent{0};
    CPropInt m_countIn{0, 0, INT32_MAX};
    CPropEnum<CMetronome::ECountInUnits> m_countInUnit{0, 0, 1};
    CPropBool m_pcSpeaker{0}, m_midiNote{0};
    CPropInt m_port{1, 1, INT32_MAX};
    CPropInt m_channel{1, 1, 16};
    CPropInt m_duration{0, 0, INT32_MAX};
    CPropPitch m_firstKey{0, 0};
    CPropInt m_firstVelocity{1, 1, 127};
    CPropPitch m_otherKey{0, 0};
    CPropInt m_otherVelocity{1, 1, 127};
};
