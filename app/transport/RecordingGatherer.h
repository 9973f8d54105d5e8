// Turns the takes of a recording into part of the song when the transport stops: which takes are
// kept, a take recorded on several MIDI channels split over the armed tracks listening to them,
// loop passes into tracks of their own, the takes' names and Overwrite's wipe, all in one undo
// step "Recording" on the document.
#pragma once

#include "app/transport/TransportState.h"

#include <string>
#include <vector>

class CStream;
class CTunemillDoc;

struct SRecordedTake {
    CStream* clip;
    int pass;  // 0-based loop pass the take was recorded in
};

class CRecordingGatherer {
public:
    // Hands the takes over (they already sit on their tracks, as the recorder left them); the
    // failed-start flag is set when playback never began. Always raises the document's recording
    // count. Warnings and the status line go through the application when there is one.
    static void Gather(CTunemillDoc& doc, std::vector<SRecordedTake> takes, const STransportState& state,
                       bool failedStart);

    // "<patch name or Record> <count>", and ", Take <pass + 1>" when several passes were recorded.
    static std::string TakeName(CStream* take, int count, int pass, int passes);
};
