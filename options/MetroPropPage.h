// "Metronome": when the metronome sounds, the count-in, and the MIDI note it sounds with. The
// first page of Project Options; the song's record moves in and out through Load and Store.
#pragma once

#include "options/fields/MetroFields.h"
#include "ui/GenPropertyPage.h"

class CMetroPropPage : public CGenPropertyPage, public CMetroFields {
public:
    enum { kTemplateId = 140 };
    enum EIds { kPlaybackId = 1067, kRecordingId = 1068, kAccentId = 1069, kCountInId = 1070, kMeasuresId = 1747,
                kBeatsId = 1748, kPcSpeakerId = 1071, kMidiNoteId = 1072, kPortId = 1073, kChannelId = 1074,
                kDurationId = 1075, kFirstKeyId = 1076, kFirstVelocityId = 1077, kOtherKeyId = 1078,
                kOtherVelocityId = 1079 };

    CMetroPropPage();
    // The fields\' Load, not the page base\'s.
    using CMetroFields::Load;
};
