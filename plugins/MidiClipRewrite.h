// Rewrites events of a clip through MIDI effects outside playback: the chosen events go into a
// queue with their absolute times and leave the clip, the effects run, and what comes out is put
// back after the clip's events of the same time, so equal times keep the order the effects made.
// A marker event holds the clip's start while its events are away.
#pragma once

#include <functional>

class CMidiEventQueue;
class CStream;

// The text of the marker event.
inline constexpr const char* kMidiFxMarkerText = "$$$MFX$$$";

struct SMidiClipRewrite {
    // Whether the event at this index goes through the effects.
    std::function<bool(int index)> take;
    // Runs the effects over in; answers the queue that holds the result (in or out).
    std::function<CMidiEventQueue*(CMidiEventQueue* in, CMidiEventQueue* out)> run;
    // Told the index each result event was put at (optional).
    std::function<void(int index)> placed;
};

// Events the queue does not take (text, system exclusive, audio) stay in the clip. False when the
// clip could not be changed or a queue not made; the clip may then be half rewritten, which only
// an edit's copy may be.
bool RewriteClipEvents(CStream* clip, const SMidiClipRewrite& how);
