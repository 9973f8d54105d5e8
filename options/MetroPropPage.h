// "Metronome": when the metronome sounds, the count-in, and the MIDI note it sounds with. The
// first page of Project Options; the song's record moves in and out through Load and Store.
#pragma once

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "song/Metronome.h"
#include "ui/GenPropertyPage.h"

class CMetroPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 140 };
    enum EIds { kPlaybackId = 1067, kRecordingId = 1068, kAccentId = 1069, kCountInId = 1070, kMeasuresId = 1747,
                kBeatsId = 1748, kPcSpeakerId = 1071, kMidiNoteId = 1072, kPortId = 1073, kChannelId = 1074,
                kDurationId = 1075, kFirstKeyId = 1076, kFirstVelocityId = 1077, kOtherKeyId = 1078,
                kOtherVelocityId = 1079 };

    CMetroPropPage();

    // The record's values; the port shown from 1 (a port below 0 shows 1), its range 1..ports.
    void Load(const CMetronome& metronome, int portCount);
    // All fourteen fields back, port and channel from 0.
    void Store(CMetronome& metronome) const;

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
