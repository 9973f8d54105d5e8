// The commands other threads post to the core's process cycle, one payload each. The cycle
// applies them in the order they were posted, at the start of its next pass; each is a plain
// value, copied through a lock-free ring without allocation.
#pragma once

#include "engine/core/SeqCore.h"

#include <cstdint>
#include <variant>

struct SeqCmdSetTime { int32_t tick; };
struct SeqCmdStart { int32_t tick; };
struct SeqCmdStop {};
struct SeqCmdEnableOutput { int32_t on; };
struct SeqCmdTrackState { int32_t track, silenced, keyOffset, velocityOffset; };
// A console control held by the user: the track's own events of that controller are not played.
struct SeqCmdLiveController { int32_t track, hold, controller; };
struct SeqCmdTempo { int32_t tempo; };
struct SeqCmdTempoRatio { int32_t ratio; };
struct SeqCmdTimebase { int32_t ppq; };
struct SeqCmdSeekTime { int64_t tempoMapTime; };
struct SeqCmdMeterBeats { int32_t beats; };
struct SeqCmdMeterBeatLength { int32_t midiClocks; };
struct SeqCmdMetronomeOn { int32_t clocksIntoMeasure; SeqMetronome metronome; };
struct SeqCmdMetronomeOff {};
struct SeqCmdCountIn { int32_t ticks; };
struct SeqCmdSyncOut { int32_t sendClock, startNeverContinue; uint32_t device; };
struct SeqCmdRecordFilter { uint32_t kindMask, channelMask; };
struct SeqCmdEcho {
    int32_t mode;
    uint32_t device;
    int32_t channel, keyOffset, velocityOffset;
    uint32_t localOnDevice, channelMask;
};
struct SeqCmdLoop { int32_t on, from, thru; };
struct SeqCmdClockSource { EClockSource source; SeqSmpteClock smpte; };
// Where playback starts once the program has chased the time code: tick and SMPTE frame.
struct SeqCmdMtcOut { int32_t fps, dropFrame, offsetFrames; uint32_t device; };
struct SeqCmdSmpteTarget { int32_t tick, frames; int64_t microseconds; };

using SeqCommand = std::variant<SeqCmdSetTime, SeqCmdStart, SeqCmdStop, SeqCmdEnableOutput, SeqCmdTrackState,
                                SeqCmdTempo, SeqCmdTempoRatio, SeqCmdTimebase, SeqCmdSeekTime, SeqCmdMeterBeats,
                                SeqCmdMeterBeatLength, SeqCmdMetronomeOn, SeqCmdMetronomeOff, SeqCmdCountIn,
                                SeqCmdSyncOut, SeqCmdRecordFilter, SeqCmdEcho, SeqCmdLoop, SeqCmdClockSource,
                                SeqCmdSmpteTarget, SeqCmdMtcOut, SeqCmdLiveController>;
static_assert(std::is_trivially_copyable_v<SeqCommand>, "commands cross the ring as plain bytes");
