// The one split of an audio event at a sample position, which Cut, Delete, Paste's replace and
// slide, Split, Create Clips and the recording's wipe share.
#pragma once

#include <cstdint>

class CStream;

enum ESplitAudio { splitAudioNone = 0, splitAudioDone = 1, splitAudioFailed = 2 };

// When event index of the clip is audio and sample lies strictly inside its extent [start, end):
// the event keeps [start, sample) at its index and a new event holding [sample, end), starting at
// sample, is appended at the end of the clip (which is then no longer sorted).
ESplitAudio SplitAudioEvent(CStream* clip, int index, int64_t sample);
