// The video view's readout at 60 Now updates a second: each update moves the stopped song's Now by
// a sixtieth of a second, the view finds the video's frame there (decoding on from the last one)
// and paints its readout band and picture. Goal: each update within 16.7 ms. The clip is the
// video benchmarks' 1080p one, shown at 960 x 640 with the SMPTE readout.
#include "VideoBenchClip.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/SeqVideoHost.h"
#include "song/TempoMap.h"
#include "video/VideoPlayer.h"
#include "video/edits/InsertVideo.h"
#include "video/edits/VideoSongHost.h"
#include "views/video/VideoView.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct NoPrompts : IVideoInsertPrompts {
    bool AskReplace() override { return true; }
    void Warn(const std::string&) override {}
};

void BM_VideoReadoutAtNowUpdates(benchmark::State& state)
{
    char home[] = "/tmp/hdvideoviewbenchXXXXXX";
    setenv("HEARTHDESK_HOME", mkdtemp(home), 1);
    CUiApp::Ensure();
    InstallVideoSongHost();
    auto doc = std::make_unique<CTunemillDoc>(16);
    SVideoInsertOptions options;
    options.path = BenchVideoClip();
    options.importAudio = false;
    NoPrompts prompts;
    if (InsertVideoFile(doc.get(), options, prompts) != videoInserted) {
        SkipRun(state, "no clip");
        return;
    }
    CSeq* song = doc->GetSong();
    auto view = std::make_unique<CVideoView>(doc.get());
    view->resize(960, 640);
    view->show();
    view->OnInitialUpdate();
    view->OnCommand(CVideoView::ID_VIDEO_SMPTE);
    view->repaint();
    const CTempoMap* map = song->GetTempoMap();
    const int64_t step = 10'000'000 / 60, end = 29 * int64_t(10'000'000);
    int64_t t = 0;
    for (auto _ : state) {
        t = t + step < end ? t + step : 0;
        const int tick = map->RefTimeToTicks(t);
        song->SetNow(tick);
        view->OnUpdate(nullptr, hintNow, tick);
        view->repaint();
    }
    state.counters["frame"] = static_cast<double>(view->GetShownFrame());
    view.reset();
    doc.reset();
    ISeqVideoHost::Install(nullptr);
}
BENCHMARK(BM_VideoReadoutAtNowUpdates)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
