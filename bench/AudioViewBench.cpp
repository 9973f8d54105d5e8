// The audio view's rows: the clip under the mouse, the clip at a time and snapping on a row of
// 10 000 clips, and every row made again for 256 tracks of 100 clips each; and one full repaint
// of the audio view's ruler over a song with markers, in each display format.
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "platform/ui/UiApp.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "views/audio/AudioAxis.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioView.h"
#include "views/timeline/SnapGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <memory>

namespace {

class BenchPane : public IAudioAxisWindows {
public:
    int VisibleSize() const override { return 1600; }
    void SetScrollBar(bool, int, int) override {}
    void ScrollWindows(int) override {}
    void InvalidateWindows() override {}
};

// Tracks 0..trackCount-1, each with clipsPerTrack clips of 10 000 samples every 60 ticks, in
// clips of 16 events as recording and imports leave them.
struct AudioRowsSong {
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
    CAudioRows rows;
    CSnapGrid grid;
    BenchPane pane;
    CAudioAxis h, v;

    AudioRowsSong(int trackCount, int clipsPerTrack)
    {
        char tmpl[] = "/tmp/hdaudioviewbenchXXXXXX";
        setenv("HEARTHDESK_HOME", mkdtemp(tmpl), 1);
        doc = std::make_unique<CTunemillDoc>(16);
        song = doc->GetSong();
        for (int n = 0; n < trackCount; ++n) {
            CTrack* track = CTrack::Create(song, n);
            CStream* clip = nullptr;
            for (int i = 0; i < clipsPerTrack; ++i) {
                if (i % 16 == 0)
                    clip = CStream::Create(track, 16, true);
                CAudEvent* a = CAudEvent::Create();
                a->SetDuration(10000);
                CEvent e;
                e.InitAudio(a);
                e.SetTime(60 * i);
                clip->AppendEvent(e);
            }
            rows.Picked()[n] = track;
        }
        rows.BuildRows();
        rows.ComputeClipBoundaries(song, 0);
        grid.SetOwner(doc.get());
        grid.SetGridTimebase(song->GetTimebase());
        grid.SetGrid(song->GetTimebase());
        h.Setup(100.0f, 128, 10000.0f, 0.03125f, CAudioAxis::kHorizontal, &pane);
        v.Setup(1000.0f, 16, 1500.0f, 2.0f, CAudioAxis::kVertical, &pane);
    }
};

void BM_AudioViewFindClip(benchmark::State& state)
{
    // Made for each run and gone before the program's own objects at exit.
    AudioRowsSong s(1, 10000);
    const CAudViewTrk& row = s.rows.GetRow(0);
    const int64_t extent = s.rows.GetAudioExtent();
    int64_t t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(row.FindClip(t, true));
        t = (t + 7777777) % extent;
    }
}
BENCHMARK(BM_AudioViewFindClip);

void BM_AudioViewHitTest(benchmark::State& state)
{
    AudioRowsSong s(1, 10000);
    auto width = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    SAudioHit hit;
    int64_t origin = 0;
    const int64_t extent = s.rows.GetAudioExtent();
    for (auto _ : state) {
        s.h.SetOrigin(origin);
        benchmark::DoNotOptimize(s.rows.HitTestClip(s.h, s.v, 800, 16, width, 14, hit));
        origin = (origin + 7777777) % extent;
    }
}
BENCHMARK(BM_AudioViewHitTest);

void BM_AudioViewSnapToGrid(benchmark::State& state)
{
    AudioRowsSong s(1, 10000);
    s.grid.SetGrid(static_cast<int32_t>(state.range(0)));
    const int64_t extent = s.rows.GetAudioExtent();
    int64_t t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.rows.SnapSamples(s.song, s.grid, t, 0));
        t = (t + 7777777) % extent;
    }
}
// A quarter note, and -1: the clip boundaries.
BENCHMARK(BM_AudioViewSnapToGrid)->Arg(120)->Arg(-1);

void BM_AudioViewRebuildRows(benchmark::State& state)
{
    AudioRowsSong s(256, 100);
    for (auto _ : state) {
        s.rows.BuildRows();
        s.rows.ComputeClipBoundaries(s.song, 0);
        benchmark::DoNotOptimize(s.rows.GetRowCount());
    }
}
BENCHMARK(BM_AudioViewRebuildRows)->Unit(benchmark::kMillisecond);

void BM_AudioRulerRepaint(benchmark::State& state)
{
    CUiApp::Ensure();
    AudioRowsSong s(4, 200);
    CSeq* song = s.song;
    if (song->GetMarkers()->GetCount() == 0)
        for (int32_t t = 0; t < 200 * 60; t += 8 * song->GetTimebase())
            song->GetMarkers()->Insert(CMarker(t, false, "Verse"));
    CAudioView view(s.doc.get());
    view.resize(1600, 400);
    view.OnInitialUpdate();
    view.SetTimeFormat(static_cast<int>(state.range(0)));
    view.Horizontal().SetZoom(200.0);
    CAudioRulerWnd* ruler = view.GetRuler();
    QImage image(ruler->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        ruler->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Measures and beats, SMPTE, samples.
BENCHMARK(BM_AudioRulerRepaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
