// The video engine's speed goals: an exact seek into a 1080p h264 clip whose key frames lie 10 s
// apart (the frame in the middle of an interval, decoded forward from its key frame; ffmpeg's own
// accurate seek to the same frames beside it), decoding on at least as fast as the clip plays, a
// frame step forward and back, and a seek to a frame decoded ahead of the picture. The clip is
// made by ffmpeg into the temporary folder on the first run (VideoBenchClip.h).
#include <benchmark/benchmark.h>

#include "VideoBenchClip.h"
#include "video/VideoClip.h"
#include "video/VideoDecoder.h"
#include "video/VideoPrefetch.h"
#include "video/VideoResult.h"

#include "BenchSkip.h"

#include <chrono>
#include <string>

namespace {

void BM_VideoExactSeekMidInterval(benchmark::State& state)
{
    CVideoDecoder decoder;
    if (decoder.Open(BenchVideoClip()) != vidOk) {
        SkipRun(state, "no clip");
        return;
    }
    // The first frame, as a clip shows it once opened: the decoder's threads are started then,
    // once per clip, not at each seek.
    decoder.DecodeFrame(0);
    // Frames in the middle of the key-frame intervals, never the one decoded last.
    const int64_t frames[] = {125, 375, 625, 130, 380, 620};
    size_t i = 0;
    for (auto _ : state) {
        if (decoder.DecodeFrame(frames[i++ % std::size(frames)]) != vidOk)
            state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_VideoExactSeekMidInterval)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What the exact seek is measured against: ffmpeg's own accurate seek to the same frames, the
// whole command (`ffmpeg -ss T -i clip -frames:v 1 -f null -`), its start included. With the
// argument 0 the command goes to the first frame instead: its start and one frame, to take away.
void BM_FfmpegAccurateSeekMidInterval(benchmark::State& state)
{
    const std::string clip = BenchVideoClip();
    const char* const times[] = {"5", "15", "25", "5.2", "15.2", "24.8"};
    size_t i = 0;
    for (auto _ : state) {
        const char* at = state.range(0) ? times[i++ % std::size(times)] : "0";
        const std::string command = std::string("ffmpeg -v error -ss ") + at + " -i '" + clip + "' -frames:v 1 -f null - 2>&1";
        if (RunCommandLine(command).second != 0)
            state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_FfmpegAccurateSeekMidInterval)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exact seek to a frame that was decoded ahead while the picture stood before it: a jump of
// 0.8 s forward each time, shown at 960 x 540, the time to wait for the decoding ahead to reach it
// left out. What is timed is making the picture (the frame is converted, not decoded); the
// counter says how many pictures had to be decoded when asked for (1: the first).
void BM_VideoSeekIntoDecodedAhead(benchmark::State& state)
{
    CVideoPrefetch frames;
    if (frames.Open(BenchVideoClip()) != vidOk) {
        SkipRun(state, "no clip");
        return;
    }
    frames.SetOutputSize(960, 540);
    VideoImage image;
    int64_t shown = 0;
    frames.Picture(shown, image);
    for (auto _ : state) {
        state.PauseTiming();
        int64_t target = shown + 20;
        if (target >= frames.Facts().frameCount) {
            // Back to the start, decoded when asked.
            shown = 0;
            frames.Picture(shown, image);
            target = 20;
        }
        const bool ready = frames.WaitAhead(target, std::chrono::seconds(120));
        state.ResumeTiming();
        if (!ready || frames.Picture(target, image) != vidOk) {
            state.SkipWithError("not decoded ahead");
            break;
        }
        shown = target;
    }
    state.counters["decodedWhenAsked"] = frames.DecodedWhenAsked();
}
BENCHMARK(BM_VideoSeekIntoDecodedAhead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One frame decoded on after another: the real-time goal is 40 ms a frame at 25 frames a second.
void BM_VideoDecodeOn(benchmark::State& state)
{
    CVideoDecoder decoder;
    if (decoder.Open(BenchVideoClip()) != vidOk) {
        SkipRun(state, "no clip");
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
        SkipRun(state, "no clip");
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
