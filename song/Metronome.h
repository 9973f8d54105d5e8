// A song's metronome settings, applied by the transport.
#pragma once

// Holds plain settings whose initializers are the defaults, and compares them with a defaulted
// operator that covers each field, so a field added here takes part in equality without further
// code.
class CMetronome {
public:
    enum ECountInUnits { Measures = 0, Beats = 1 };

    int soundDuringPlayback = 0;
    int soundDuringRecording = 1;
    int accentFirstBeat = 1;
    int countInLength = 0;
    int countInUnit = Measures;
    int usePcSpeaker = 0;
    int useMidiNote = 1;
    int port = 0;
    int channel = 9; // channel 10
    int firstBeatKey = 42;
    int otherBeatsKey = 42;
    int firstBeatVelocity = 127;
    int otherBeatsVelocity = 100;
    int noteDuration = 6;

    bool operator==(const CMetronome&) const = default;
};
