// The pictures of a clip's frames, decoded ahead: after a frame is shown, the frames after it are
// decoded on a thread of their own and kept as the decoder made them, so that playing on,
// stepping forward and a seek to a frame already decoded ahead only convert it to a picture. A
// frame not kept is decoded when asked for, as CVideoDecoder decodes it (exactly, from the key
// frame before it when it lies elsewhere); the decoding ahead then starts again after it. Both use
// the one decoder, in turn: the one asked for waits at most for the frame being decoded ahead.
// Kept frames are of the native size, so a new picture size converts them again, still exactly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "video/VideoDecoder.h"

class CVideoPrefetch {
public:
    // At most this many bytes of decoded frames are kept (the frames behind the one shown go first).
    static constexpr size_t kDefaultBudget = size_t(192) << 20;
    // Frames decoded ahead of the one shown at most (a key-frame interval of ten seconds).
    static constexpr int64_t kAheadFrames = 250;

    explicit CVideoPrefetch(size_t budget = kDefaultBudget);
    ~CVideoPrefetch();
    CVideoPrefetch(const CVideoPrefetch&) = delete;
    CVideoPrefetch& operator=(const CVideoPrefetch&) = delete;

    // Opens the file (the frames kept go); a negative result on failure.
    int32_t Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }
    const VideoFacts& Facts() const { return m_facts; }
    // The size pictures come out at, as CVideoScaler takes it; true when it changed.
    bool SetOutputSize(int width, int height);

    // The picture of frame n (clamped to the file's frames) into out; a negative result on failure.
    int32_t Picture(int64_t n, VideoImage& out);

    // For tests and benchmarks: waits until frame n is kept or nothing is being decoded ahead;
    // true when it is kept.
    bool WaitAhead(int64_t n, std::chrono::milliseconds limit);
    // How many pictures were decoded when asked for (the rest came from the frames kept).
    int DecodedWhenAsked() const { return m_decodedWhenAsked; }
    int SeekCount() const;
    size_t KeptFrames() const;

private:
    struct FrameFreer {
        void operator()(AVFrame* f) const;
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

    void Run();
    void DropKeptLocked();
    void KeepLocked(int64_t n, const AVFrame* frame);

    // The decoder and what it decodes, for one thread at a time.
    mutable std::mutex m_decoding;
    CVideoDecoder m_decoder;

    // What is decoded ahead and the pictures kept; m_decoding is never taken while this is held.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_progress;
    std::map<int64_t, FramePtr> m_kept;
    size_t m_bytes = 0;
    const size_t m_budget;
    int64_t m_from = 0, m_next = 0, m_end = 0;   // frames [m_from, m_end) wanted, m_next the next one
    uint64_t m_generation = 0;                   // counts changes of file or size: older pictures are not kept
    bool m_quit = false;

    bool m_open = false;
    int m_width = 0, m_height = 0;   // the size pictures come out at
    CVideoScaler m_scaler;
    VideoFacts m_facts;
    int m_decodedWhenAsked = 0;
    std::thread m_thread;
};
