// The lyrics view over 8 KB of lyrics on a track of 20 000 notes (2 000 chords of ten, a sixteenth
// apart), the song a MIDI file on disk read through the document's loader: the write-back of the
// whole text (one undo step, then the rebuild the view shows), the rebuild alone, and one Now
// update while the song plays (the syllable found by bisection, highlighted, and the edit
// repainted), with what 60 of them a second cost.
#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/LyricsText.h"
#include "platform/ui/UiApp.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/aux/LyricsView.h"
#include "views/aux/LyricsViewEdit.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>
#include <ctime>
#include <memory>

namespace {

constexpr int kChords = 2000;
constexpr int kChordNotes = 10;
constexpr int kSixteenth = 120;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Format 1, 480 ticks a quarter: a conductor, then the chords on channel 1, each held an eighth of
// a sixteenth less than its step.
std::vector<uint8_t> ChordSongSmf()
{
    std::vector<uint8_t> file;
    AppendChunk(file, "MThd", {0, 1, 0, 2, 0x01, 0xE0});
    AppendChunk(file, "MTrk", {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0});
    std::vector<uint8_t> body;
    for (int c = 0; c < kChords; ++c) {
        for (int k = 0; k < kChordNotes; ++k) {
            AppendVarLen(body, c == 0 || k > 0 ? 0 : kSixteenth / 8);
            body.insert(body.end(), {0x90, static_cast<uint8_t>(55 + k * 2), 90});
        }
        for (int k = 0; k < kChordNotes; ++k) {
            AppendVarLen(body, k == 0 ? kSixteenth - kSixteenth / 8 : 0);
            body.insert(body.end(), {0x80, static_cast<uint8_t>(55 + k * 2), 0});
        }
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    AppendChunk(file, "MTrk", body);
    return file;
}

// About 8 KB of lines of six syllables, as many syllables as there are chords but the last two.
QString LyricsOf(const char* line)
{
    QString text;
    for (int i = 0; i < (kChords - 2) / 6; ++i)
        text += QString::fromUtf8(line);
    return text;
}

struct LyricsSong {
    CTunemillDoc doc;
    CTrack* track = nullptr;
    std::unique_ptr<CLyricsView> view;

    LyricsSong()
    {
        UseBenchHome();
        CUiApp::Ensure();
        OnOpenDocument(doc, WriteBenchFile("lyrics-20000.mid", ChordSongSmf()));
        const auto& tracks = doc.GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount() && !track; ++i)
            if (tracks.GetValueAt(i)->GetStreams().GetCount() > 0)
                track = tracks.GetValueAt(i);
        if (!track)
            return;
        doc.SetCurrentTrack(track->GetNumber());
        view.reset(CLyricsView::Create(&doc));
        if (!view)
            return;
        view->resize(700, 500);
        view->show();
        QCoreApplication::processEvents();
    }
    int Count(CEvent::Type type) const
    {
        int n = 0;
        for (int c = 0; track && c < track->GetStreams().GetCount(); ++c) {
            const CStream* clip = track->GetStreams().GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i)
                n += clip->GetEventPtr(i, nullptr)->GetType() == type;
        }
        return n;
    }
    int Notes() const { return Count(CEvent::Note); }
    int Lyrics() const { return Count(CEvent::Lyric); }
};

LyricsSong& Song()
{
    static LyricsSong song;
    return song;
}

// The view's write-back after the pause: the two texts take turns, so that every pass changes the
// track (and pushes an undo step), and the view rebuilds from the track as it does after it.
void BM_LyricsWriteBack8KOn20000Notes(benchmark::State& state)
{
    LyricsSong& s = Song();
    if (!s.view || s.Notes() != kChords * kChordNotes) {
        SkipRun(state, "the song did not load as written");
        return;
    }
    const QString texts[2] = {LyricsOf("hap-py birth-day to you\n"), LyricsOf("ev-ery wa-ter flows on\n")};
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.view->GetEdit()->setPlainText(texts[turn]);
        s.view->GetUpdateTimer()->stop();
        state.ResumeTiming();
        s.view->ApplyText();
        turn ^= 1;
    }
    state.counters["text_bytes"] = double(texts[0].toUtf8().size());
    state.counters["lyrics"] = s.Lyrics();
    state.counters["notes"] = s.Notes();
    if (s.Lyrics() != kChords - 2)
        state.SkipWithError("not every syllable was placed");
}
BENCHMARK(BM_LyricsWriteBack8KOn20000Notes)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LyricsRebuild8KOn20000Notes(benchmark::State& state)
{
    LyricsSong& s = Song();
    if (!s.view || s.Lyrics() == 0) {
        SkipRun(state, "no lyrics on the track (run the write-back first)");
        return;
    }
    for (auto _ : state)
        if (!s.view->RefreshText())
            state.SkipWithError("the rebuild failed");
    state.counters["text_chars"] = double(s.view->GetEdit()->toPlainText().size());
}
BENCHMARK(BM_LyricsRebuild8KOn20000Notes)->Unit(benchmark::kMillisecond);

// One Now update while playing: 1/60 s on (16 ticks at 120 bpm), the syllable sounding then
// highlighted and centred, and the edit repainted.
void BM_LyricsHighlightAtNowUpdate(benchmark::State& state)
{
    LyricsSong& s = Song();
    if (!s.view || s.Lyrics() == 0) {
        SkipRun(state, "no lyrics on the track (run the write-back first)");
        return;
    }
    int32_t now = 0;
    const int32_t end = kChords * kSixteenth;
    int64_t updates = 0;
    const double cpuFrom = CpuSeconds();
    for (auto _ : state) {
        now = (now + 16) % end;
        s.view->HighlightAt(now);
        s.view->GetEdit()->viewport()->repaint();
        ++updates;
    }
    const double perUpdate = updates ? (CpuSeconds() - cpuFrom) / double(updates) : 0;
    state.counters["cpu_percent_at_60_per_s"] = perUpdate * 60 * 100;
    state.counters["syllable"] = s.view->GetHighlighted();
}
BENCHMARK(BM_LyricsHighlightAtNowUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
