// The video engine's speed goals: an exact seek into a 1080p h264 clip whose key frames lie 10 s
// apart (the frame in the middle of an interval, decoded forward from its key frame), decoding on
// at least as fast as the clip plays, and a frame step forward and back. The clip is made by
// ffmpeg into the temporary folder on the first run (VideoBenchClip.h).
#include <benchmark/benchmark.h>

#include "VideoBenchClip.h"
#include "video/VideoClip.h"
#include "video/VideoDecoder.h"
#include "video/VideoResult.h"

namespace {

void BM_VideoExactSeekMidInterval(benchmark::State& state)
{
    CVideoDecoder decoder;
    if (decoder.Open(BenchVideoClip()) != vidOk) {
        state.SkipWithError("no clip");
        return;
    }
    // Frames in the middle of the key-frame intervals, never the one decoded last.
    const int64_t frames[] = {125, 375, 625, 130, 380, 620};
    size_t i = 0;
    for (auto _ : state) {
        if (decoder.DecodeFrame(frames[i++ % std::size(frames)]) != vidOk)
            state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_VideoExactSeekMidInterval)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One frame decoded on after another: the real-time goal is 40 ms a frame at 25 frames a second.
void BM_VideoDecodeOn(benchmark::State& state)
{
    CVideoDecoder decoder;
    if (decoder.Open(BenchVideoClip()) != vidOk) {
        state.SkipWithError("no clip");
        return;
    }
    int64_t n = 0;
    decoder.DecodeFrame(0);
    for (auto _ : state) {
        n = n + 1 < decoder.Facts().frameCount ? n + 1 : 0;
        if (decoder.DecodeFrame(n) != vidOk)
            state.SkipWithError("decode failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoDecodeOn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A step of +1 and one of -1 from inside an interval, in turn.
void BM_VideoFrameStep(benchmark::State& state)
{
    CVideoDecoder decoder;
    if (decoder.Open(BenchVideoClip()) != vidOk) {
        state.SkipWithError("no clip");
        return;
    }
    int64_t n = 40;
    decoder.DecodeFrame(n);
    bool forward = true;
    for (auto _ : state) {
        n += forward ? 1 : -1;
        forward = !forward;
        if (decoder.DecodeFrame(n) != vidOk)
            state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_VideoFrameStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
