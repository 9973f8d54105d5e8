// The audio view's rows: the clip under the mouse, the clip at a time and snapping on a row of
// 10 000 clips, and every row made again for 256 tracks of 100 clips each; one full repaint
// of the audio view's ruler over a song with markers, in each display format; and the waveform
// pane over 16 rows of 10-minute stereo 48 kHz clips: a full repaint at five zooms with the
// pictures made (goal: under 16 ms), a scroll step over clones and over distinct clips, and the
// first paint until every clip shows its waveform, the peak levels built from the store file
// (goal: under 1 s); and one move of each tool's drag over those rows with the repaint it asks
// for (goal: under 16 ms).
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudPeaks.h"
#include "audio/AudWavePictures.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "platform/ui/UiApp.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "views/audio/AudioAxis.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioTool.h"
#include "views/audio/AudioView.h"
#include "views/timeline/SnapGrid.h"

#include "PaintCounter.h"
#include "TenMinuteWave.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A 10-minute stereo 48 kHz wave file of float samples, written once for the run.
struct TenMinuteFile {
    static constexpr int kRate = kTenMinuteRate;
    std::string root, source;

    TenMinuteFile()
    {
        root = (std::filesystem::temp_directory_path() / "hd-audio-pane-bench").string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/store");
        source = root + "/ten-minutes.wav";
        if (!WriteTenMinuteWave(source, 440, 0.5, 660, 0.3))
            std::abort();
    }
    ~TenMinuteFile() { std::filesystem::remove_all(root); }
};

const TenMinuteFile& File10()
{
    static TenMinuteFile file;
    return file;
}

// 16 tracks each holding a clone of the file's clip in the store, as a take copied down the
// tracks leaves them, or with distinct clips each starting further into the take (audio of its
// own, so that no row shares another's pictures); the engine's pictures installed. Made for each run and gone before the
// program's own objects at exit.
struct TenMinuteRows {
    static constexpr int kRows = 16;
    const TenMinuteFile& file = File10();
    std::unique_ptr<CTunemillDoc> doc;
    CAudWavePictures pictures;

    explicit TenMinuteRows(bool distinct = false)
    {
        CUiApp::Ensure();
        setenv("HEARTHDESK_HOME", file.root.c_str(), 1);
        CAudStore::SetFolder(file.root + "/store");
        doc = std::make_unique<CTunemillDoc>(16);
        CSeq* song = doc->GetSong();
        song->GetAudDocument()->SetSampleRate(TenMinuteFile::kRate);
        CAudEvent* take = CAudEvent::Create();
        if (!take->ImportRiffWave(song->GetAudDocument(), file.source.c_str()))
            std::abort();
        for (int n = 0; n < kRows; ++n) {
            CTrack* track = CTrack::Create(song, n);
            CStream* clip = CStream::Create(track, 1, true);
            CAudEvent* audio = take->CreateClone();
            if (distinct && n > 0 && !audio->Delete(0, 4801 * n))
                std::abort();
            CEvent e;
            e.InitAudio(audio);  // the event owns its clip, the stream a copy
            e.SetTime(0);
            clip->AppendEvent(e);
        }
        CAudEvent::Destroy(take);
        IWavePictureSource::Install(&pictures);
    }
    ~TenMinuteRows()
    {
        IWavePictureSource::Install(nullptr);
        doc.reset();
        CAudPeaks::WaitIdle(60000);
        CAudPeaks::Forget();
        CAudStore::SetFolder("");
        for (const auto& e : std::filesystem::directory_iterator(file.root + "/store"))
            std::filesystem::remove(e.path());
    }
    // A view of every row at the zoom, as wide as the screen (the pictures are at most that wide).
    std::unique_ptr<CAudioView> View(double zoom)
    {
        auto view = std::make_unique<CAudioView>(doc.get());
        const QScreen* screen = QGuiApplication::primaryScreen();
        view->resize(screen ? screen->geometry().width() : 1600, 700);
        view->show();  // lays the children out
        view->OnInitialUpdate();
        for (int n = 0; n < kRows; ++n)
            view->PickedTracks()[n] = doc->GetSong()->GetTrack(n);
        view->Vertical().SetZoom(32768.0 * kRows / 600);
        view->Horizontal().SetZoom(zoom);
        view->RebuildRows(-1);
        view->Horizontal().ScrollTo(TenMinuteFile::kRate * 60, false);
        return view;
    }
    // Paints until no row waits for its pictures; the paints made.
    static int PaintUntilDrawn(CAudioView& view, QImage& image)
    {
        int paints = 0;
        for (;;) {
            view.GetPane()->render(&image);
            ++paints;
            if (view.GetPendingPictures().IsEmpty())
                return paints;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The pending rows' timer tick, which lets go of the rows whose pictures are in.
            view.PollPendingPictures();
        }
    }
};

// Samples per pixel.
const double kPaneZooms[] = {1, 10, 100, 1000, 10000};

void BM_AudioPaneRepaint(benchmark::State& state)
{
    TenMinuteRows r;
    auto view = r.View(kPaneZooms[state.range(0)]);
    QImage image(view->GetPane()->size(), QImage::Format_RGB32);
    TenMinuteRows::PaintUntilDrawn(*view, image);
    for (auto _ : state) {
        view->GetPane()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::to_string(static_cast<int>(kPaneZooms[state.range(0)])) + " samples/pixel");
    state.counters["width"] = view->GetPane()->width();
}
BENCHMARK(BM_AudioPaneRepaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A line of the horizontal scroll bar and the pane painted again: 0 the clones, 1 distinct clips;
// at a zoom of kPaneZooms.
void BM_AudioPaneScrollStep(benchmark::State& state)
{
    TenMinuteRows r(state.range(0) != 0);
    auto view = r.View(kPaneZooms[state.range(1)]);
    QImage image(view->GetPane()->size(), QImage::Format_RGB32);
    TenMinuteRows::PaintUntilDrawn(*view, image);
    // Always onwards, so that every step shows columns not drawn before (back and forth would
    // find the last pictures kept); from the start again at the end.
    for (auto _ : state) {
        const int64_t before = view->Horizontal().GetOrigin();
        view->OnHScroll(kScrollLineDown, 0);
        if (view->Horizontal().GetOrigin() == before)
            view->Horizontal().ScrollTo(0, true);
        view->GetPane()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(state.range(0) ? "distinct clips, " : "clones, ") +
                   std::to_string(static_cast<int>(kPaneZooms[state.range(1)])) + " samples/pixel");
}
BENCHMARK(BM_AudioPaneScrollStep)->Args({0, 2})->Args({1, 2})->Args({1, 4})->Unit(benchmark::kMillisecond);

void SendPaneMouse(QWidget* pane, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(at), QPointF(pane->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, mods);
    QApplication::sendEvent(pane, &e);
}

// One move of a tool's drag across the 16 rows at 100 samples a pixel, and the repaint the move
// asks for, painted as the window system's update request paints it: 0 Select's band (Alt: a time
// range over every row), 1 Select moving the clips of all 16 rows (their outlines), 2 Draw Line
// with its preview on the row's waveform, 3 the scissors' band. The moves go back and forth
// between two places 40 pixels apart, so that each one changes what is drawn.
void BM_AudioToolDragRepaint(benchmark::State& state)
{
    struct Drag {
        int tool;
        Qt::KeyboardModifiers mods;
        const char* label;
    };
    static const Drag kDrags[] = {{CAudioView::kToolSelect, Qt::AltModifier, "select band"},
                                  {CAudioView::kToolSelect, Qt::NoModifier, "select moving 16 clips"},
                                  {CAudioView::kToolLine, Qt::NoModifier, "draw line"},
                                  {CAudioView::kToolScissors, Qt::NoModifier, "scissors band"}};
    const Drag& drag = kDrags[state.range(0)];
    TenMinuteRows r;
    auto view = r.View(kPaneZooms[2]);
    QWidget* pane = view->GetPane();
    QImage image(pane->size(), QImage::Format_RGB32);
    TenMinuteRows::PaintUntilDrawn(*view, image);
    if (!view->SelectToolByKind(drag.tool))
        std::abort();
    if (state.range(0) == 1)
        for (int row = 0; row < view->Rows().GetRowCount(); ++row) {
            const SAudViewClip& clip = view->Rows().GetRow(row).GetClip(0);
            r.doc->GetSelection()->SelectEvent(clip.stream, clip.index);
        }
    const int rowHeight = pane->height() / TenMinuteRows::kRows;
    // The line from a row's top towards its centre; the bands and the move from the first row to
    // the last.
    const bool line = drag.tool == CAudioView::kToolLine;
    const QPoint press(pane->width() / 4, line ? 3 * rowHeight + 2 : rowHeight / 2);
    const QPoint ends[2] = {QPoint(pane->width() / 2, line ? 3 * rowHeight + rowHeight / 3 : pane->height() - rowHeight / 2),
                            QPoint(pane->width() / 2 + 40, line ? 3 * rowHeight + rowHeight / 4 : pane->height() - rowHeight)};
    SendPaneMouse(pane, QEvent::MouseButtonPress, press, Qt::LeftButton, drag.mods);
    SendPaneMouse(pane, QEvent::MouseMove, ends[1], Qt::LeftButton, drag.mods);
    QApplication::processEvents();
    PaintCounter counter;
    pane->installEventFilter(&counter);
    int moves = 0;
    for (auto _ : state) {
        SendPaneMouse(pane, QEvent::MouseMove, ends[moves++ % 2], Qt::LeftButton, drag.mods);
        QApplication::processEvents();
    }
    pane->removeEventFilter(&counter);
    // A drag that painted nothing measured nothing.
    if (counter.paints == 0)
        state.SkipWithError("the drag's moves were never painted");
    view->GetTool()->Cancel();
    state.SetLabel(drag.label);
    state.counters["paints/move"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AudioToolDragRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// From the first paint of a new view, no peak levels in memory or on disk, until every row shows
// its waveform, at 10 000 samples a pixel.
void BM_AudioPaneFirstPaint(benchmark::State& state)
{
    TenMinuteRows r;
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CAudPeaks::WaitIdle(60000);
        CAudPeaks::Forget();
        for (const auto& e : std::filesystem::directory_iterator(r.file.root + "/store"))
            if (e.path().extension() == ".peak")
                std::filesystem::remove(e.path());
        auto view = r.View(10000);
        QImage image(view->GetPane()->size(), QImage::Format_RGB32);
        state.ResumeTiming();
        paints += TenMinuteRows::PaintUntilDrawn(*view, image);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AudioPaneFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
