// What the engine's parts read of playback: the play song, whether it plays or records, and
// whether its clock source can loop. The engine owns it, writes it on the user-interface thread
// and hands it to each part that needs it when the part is made.
#pragma once

#include <atomic>

class CSeq;

struct CEnginePlayState {
    std::atomic<CSeq*> song{nullptr};
    std::atomic<bool> playing{false};
    std::atomic<bool> recording{false};
    std::atomic<bool> clockCanLoop{false};
};
