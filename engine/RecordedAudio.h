// Turns what the audio inputs recorded into clips at the end of a recording: each recorded clip
// becomes a new clip of the first record-enabled track that uses its input, its audio beginning
// on the song sample it was heard at, numbered as a take among clips that started on the same
// sample, and joins the recording's finished takes with its loop pass. What cannot become a clip
// is told, never dropped unsaid.
#pragma once

#include <string>
#include <vector>

class CAudTransport;
class CSeq;
class CStream;

// What of a recording's audio did not reach the song.
struct SRecordedAudioLoss {
    // Captured frames were lost (the capture could not keep up, or the disk was full).
    bool incomplete = false;
    // Waves no armed track took (its input's track disarmed or given another input before the
    // stop), or that could not be made a clip: by input, with the store file that holds each.
    struct Wave {
        int input;
        std::string path;
    };
    std::vector<Wave> unplaced;
    bool Any() const { return incomplete || !unplaced.empty(); }
};

void TakeRecordedAudio(CAudTransport& transport, CSeq& song, std::vector<CStream*>& finished, std::vector<int>& passes, SRecordedAudioLoss& loss);
