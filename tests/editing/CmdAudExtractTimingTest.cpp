// Extract Timing through the document: the pulses of a drum pattern written with mido and rendered
// by fluidsynth lie where aubioonset finds them and give the tempo aubio's tempo tracker finds;
// pulses turn into tempo entries (one for a steady beat, each on its pulse's tick, also for
// eighth-note pulses in 4/4) and into clipboard notes; a tempo out of range fails with its
// message and changes nothing; one pulse leaves the clipboard alone; the steady-rhythm search;
// Audition marks the pulses of the page's settings in the active audio view and changes nothing.
#include "AudioEditFixture.h"

#include "editing/ClipboardSong.h"
#include "editing/CmdAudExtractTiming.h"
#include "editing/CommandDialogs.h"
#include "editing/EditWarning.h"
#include "editing/PulseMarks.h"
#include "platform/sys/File.h"
#include "props/Variant.h"
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_timingWarnings;
void RecordTimingWarning(const char* text) { g_timingWarnings.push_back(text); }

// An audio view's marks, as shown now (empty when hidden), and how often they were hidden.
struct SMarks final : IPulseMarks {
    void ShowPulseMarks(const std::vector<int64_t>& pairs) override { shown = pairs; }
    void HidePulseMarks() override
    {
        shown.clear();
        ++hides;
    }
    std::vector<int64_t> shown;
    int hides = 0;
};
struct SMarksHost final : IPulseMarksHost {
    IPulseMarks* GetActivePulseMarks() override { return view; }
    IPulseMarks* view = nullptr;
};

class CmdAudExtractTimingTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        g_timingWarnings.clear();
        SetEditWarningHook(RecordTimingWarning);
        song->GetAudDocument()->SetSampleRate(44100);
        GetExtractTimingProps() = CExtractTimingProps{};
        CClipboardSong::Get().Clear();
    }
    void TearDown() override
    {
        CClipboardSong::Get().Clear();
        InstallCommandDialog(CCmdAudExtractTiming::kCommandId, nullptr);
        SetEditWarningHook(nullptr);
        AudioEditFixture::TearDown();
    }
    // Pulses at the samples, each of the level, through Do on the document's selection.
    bool Run(const std::vector<int64_t>& samples, int level = 1000)
    {
        auto* command = new CCmdAudExtractTiming;
        command->CopyProps();
        std::vector<int32_t> pairs;
        for (int64_t s : samples) {
            pairs.push_back(int32_t(s));
            pairs.push_back(level++);
        }
        command->SetPulses(pairs);
        if (command->Do(Sel()) && doc->GetUndoHistory().Push(command))
            return true;
        delete command;
        return false;
    }
    std::vector<std::pair<int, int>> Tempos()
    {
        std::vector<std::pair<int, int>> out;
        const CTempoMap* map = song->GetTempoMap();
        for (int i = 0; i < map->GetCount(); ++i)
            out.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
        return out;
    }
    static std::vector<int64_t> Every(int64_t first, int64_t step, int count)
    {
        std::vector<int64_t> s;
        for (int i = 0; i < count; ++i)
            s.push_back(first + step * i);
        return s;
    }
};

} // namespace

TEST_F(CmdAudExtractTimingTest, PulsesBecomeTempoEntriesOnTheirTicks)
{
    CExtractTimingProps& p = GetExtractTimingProps();
    p.insertTempo.m_value = 1;
    p.convertToNotes.m_value = 0;
    Sel()->SetSampleRange(0, 10 * 44100);
    const int tb = song->GetTimebase();
    const int before = song->GetTempoMap()->GetCount();
    struct Case {
        const char* what;
        int durationIndex;              // 3 quarter, 5 eighth
        std::vector<int64_t> pulses;
        std::vector<std::pair<int, int>> tempos;  // beyond the map's first entry
    } cases[] = {
        // Quarter notes 22050 samples apart at 44100 Hz: 120 BPM, one entry.
        {"steady quarters", 3, Every(0, 22050, 8), {{0, 12000}}},
        // Eighths at 120 then 100 BPM: each entry on its pulse's eighth-note tick in 4/4.
        {"eighths slowing", 5, [] {
             std::vector<int64_t> s = Every(0, 11025, 4);
             for (int i = 1; i <= 4; ++i)
                 s.push_back(33075 + 13230 * i);
             return s;
         }(), {{0, 12000}, {3 * tb / 2, 10000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.pulseDuration.m_value = c.durationIndex;
        ASSERT_TRUE(Run(c.pulses));
        std::vector<std::pair<int, int>> got = Tempos();
        ASSERT_EQ(got.size(), before + c.tempos.size() - (got.front().first == 0 ? 1u : 0u));
        for (const auto& want : c.tempos)
            EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want.first << " " << want.second;
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(song->GetTempoMap()->GetCount(), before);
    }

    // 8 seconds between quarter-note pulses is 7.5 BPM: refused with its message, nothing changed.
    p.pulseDuration.m_value = 3;
    const int steps = doc->GetUndoHistory().GetCursor();
    EXPECT_FALSE(Run({0, 8 * 44100}));
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    EXPECT_EQ(song->GetTempoMap()->GetCount(), before);
}

TEST_F(CmdAudExtractTimingTest, PulsesBecomeClipboardNotesAndOnePulseLeavesTheClipboard)
{
    CExtractTimingProps& p = GetExtractTimingProps();
    Sel()->SetSampleRange(0, 4 * 44100);
    // One pulse: nothing done, the clipboard as it was.
    ASSERT_TRUE(CClipboardSong::Get().Create(song));
    CSeq* before = CClipboardSong::Get().GetSong();
    ASSERT_TRUE(Run({22050}));
    EXPECT_EQ(CClipboardSong::Get().GetSong(), before);

    // Four pulses a half second apart, levels 100, 200, 400, 50: one note each at its tick,
    // lasting to the next pulse, velocity by level.
    p.notePitch.m_value = 38;
    auto* command = new CCmdAudExtractTiming;
    command->CopyProps();
    command->SetPulses({0, 100, 22050, 200, 44100, 400, 66150, 50});
    ASSERT_TRUE(command->Do(Sel()));
    EXPECT_TRUE(command->NotesWritten());
    ASSERT_TRUE(doc->GetUndoHistory().Push(command));
    CSeq* clip = CClipboardSong::Get().GetSong();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->GetTrack(0), nullptr);
    const CStream* notes = clip->GetTrack(0)->GetStreams().GetAt(0);
    ASSERT_EQ(notes->GetEventCount(), 4);
    const int velocities[] = {31, 63, 127, 15};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        int32_t t = 0;
        const CEvent* e = notes->GetEventPtr(i, &t);
        EXPECT_EQ(e->GetType(), CEvent::Note);
        EXPECT_EQ(t, song->SamplesToTicks(22050 * i));
        EXPECT_EQ(e->GetKey(), 38);
        EXPECT_EQ(e->GetVelocity(), velocities[i]);
        const int64_t next = i < 3 ? 22050 * (i + 1) : 4 * 44100; // the last one lasts to the selection's end
        EXPECT_EQ(e->GetDuration(), song->SamplesToTicks(next) - t - 1);
    }
}

TEST_F(CmdAudExtractTimingTest, TheSteadyRhythmSearchKeepsTheChainOfOnePeriod)
{
    struct Case {
        const char* what;
        std::vector<int32_t> positions;
        bool found;
        std::vector<int32_t> kept;
    } cases[] = {
        // A beat of 1000 with stray hits in between: the strays go.
        {"strays", {0, 1000, 1300, 2000, 3000, 3550, 4000, 5000}, true, {0, 1000, 2000, 3000, 4000, 5000}},
        // No two gaps alike: no rhythm.
        {"none", {0, 100, 1000, 1900, 4000, 9000}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> pairs;
        for (int32_t s : c.positions) {
            pairs.push_back(s);
            pairs.push_back(1);
        }
        EXPECT_EQ(CCmdAudExtractTiming::FindSteadyRhythm(pairs), c.found);
        if (c.found) {
            std::vector<int32_t> kept;
            for (size_t i = 0; i < pairs.size(); i += 2)
                kept.push_back(pairs[i]);
            EXPECT_EQ(kept, c.kept);
        }
    }
}

TEST_F(CmdAudExtractTimingTest, TheDrumPatternsPulsesAreWhereAubioFindsThem)
{
    // Eight bars of kick, snare and hats at 112 BPM, rendered by fluidsynth with a GM SoundFont.
    const std::string mid = File("drums.mid"), wav = File("drums.wav");
    Sh("/usr/bin/python3 -c \"import mido\n"
       "f = mido.MidiFile(ticks_per_beat=480); t = mido.MidiTrack(); f.tracks.append(t)\n"
       "t.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(112)))\n"
       "pattern = [36, 42, 38, 42, 36, 36, 38, 42]\n"
       "for bar in range(8):\n"
       "    for k in pattern:\n"
       "        t.append(mido.Message('note_on', channel=9, note=k, velocity=110, time=0))\n"
       "        t.append(mido.Message('note_off', channel=9, note=k, velocity=0, time=240))\n"
       "f.save('" + mid + "')\"");
    Sh("fluidsynth -ni -q -g 1 -r 44100 -F '" + wav + "' /usr/share/sounds/sf2/FluidR3_GM.sf2 '" + mid + "'");
    Sh("sox -D '" + wav + "' '" + File("mono.wav") + "' remix - trim 0 17.5");
    ClipOf(File("mono.wav"), 1);
    Sel()->SetSampleRange(0, 20 * 44100);

    CExtractTimingProps& p = GetExtractTimingProps();
    p.insertTempo.m_value = 1;
    p.convertToNotes.m_value = 1;
    p.pulseDuration.m_value = 5; // eighths
    InstallCommandDialog(CCmdAudExtractTiming::kCommandId, [](CCommand&, CSelection*) { return true; });
    CCmdAudExtractTiming::StockPulseLoaded() = false;
    auto* command = new CCmdAudExtractTiming;
    doc->RunCommand(command);
    ASSERT_EQ(g_timingWarnings.size(), 1u);
    EXPECT_EQ(g_timingWarnings[0],
              "The events were placed on the Clipboard. Next, you can choose Edit | Groove Quantize or Edit | Paste "
              "to make use of them.");
    ASSERT_EQ(UndoName(), "Extract Timing");

    // aubioonset on the same file, with the same silence and minimum interval.
    auto [onsets, status] = RunCommandLine("aubioonset -i '" + File("mono.wav") + "' -s -90 -M 0.012 2>/dev/null");
    ASSERT_EQ(status, 0);
    std::vector<double> theirs;
    std::istringstream in(onsets);
    for (double t; in >> t;)
        theirs.push_back(t);
    const CStream* notes = CClipboardSong::Get().GetSong()->GetTrack(0)->GetStreams().GetAt(0);
    ASSERT_GT(notes->GetEventCount(), 10);
    ASSERT_GT(song->GetTempoMap()->GetCount(), 1);
    std::vector<double> ours;
    for (int i = 0; i < notes->GetEventCount(); ++i) {
        int32_t t = 0;
        notes->GetEventPtr(i, &t);
        // The clipboard's ticks under the song's new tempo map.
        ours.push_back(double(song->TicksToSamples(t)) / 44100.0);
    }
    EXPECT_LE(std::abs(double(ours.size()) - double(theirs.size())), 0.05 * theirs.size())
        << ours.size() << " vs " << theirs.size();
    int far = 0;
    for (double t : ours) {
        double nearest = 1e9;
        for (double u : theirs)
            nearest = std::min(nearest, std::fabs(t - u));
        far += nearest > 0.010;
    }
    EXPECT_LE(far, int(ours.size()) / 20) << "pulses more than 10 ms from aubioonset's";

    // The tempo: within 2 % of aubio's tracker.
    auto [bpm, tempoStatus] = RunCommandLine("aubio tempo '" + File("mono.wav") + "' 2>/dev/null");
    ASSERT_EQ(tempoStatus, 0);
    const double theirBpm = std::stod(bpm.substr(0, bpm.find(' ')));
    // The new tempo map's own average over the pulses: beats by ticks, minutes by its samples.
    int32_t first = 0, last = 0;
    notes->GetEventPtr(0, &first);
    notes->GetEventPtr(notes->GetEventCount() - 1, &last);
    const double beats = double(last - first) / song->GetTimebase();
    const double minutes = double(song->TicksToSamples(last) - song->TicksToSamples(first)) / 44100.0 / 60.0;
    EXPECT_NEAR(beats / minutes, theirBpm, 0.02 * theirBpm);
}

TEST_F(CmdAudExtractTimingTest, OlderPresetsKeepTheirDefaultsAndTurnPercentagesIntoDecibels)
{
    struct Case {
        const char* name;
        std::vector<int32_t> values; // the records' values
        std::vector<int32_t> expected; // the nine settings, booleans as 0/1
    } cases[] = {
        {"every record", {50, 300, 1, 7, 0, 60, 1, 1, 90}, {-13, 300, 1, 7, 0, 60, 1, 1, 90}},
        {"dB already", {-40, 12, 0, 4, 1, 36, 0, 0, 100}, {-40, 12, 0, 4, 1, 36, 0, 0, 100}},
        // Missing records keep 0, 0, 0, 2, 1, 42, 0, 0, 127 (a length of 0 is brought up to 1).
        {"two records", {100, 0}, {0, 1, 0, 2, 1, 42, 0, 0, 127}},
        {"out of range", {-200, 1, 5, 99, 3, 300, 2, 9, -5}, {-96, 1, 1, 10, 1, 127, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> legacy = LegacyPresetRecords(c.values, 0xEE);
        CMemFile out;
        ASSERT_TRUE(CCmdAudExtractTiming().ConvertLegacyPreset(legacy.data(), legacy.size(), out));
        // Read back in order as the page loads a preset, each value accepted.
        out.SeekToBegin();
        GetExtractTimingProps() = CExtractTimingProps{};
        CProperty* all[CExtractTimingProps::kCount];
        GetExtractTimingProps().All(all);
        std::vector<int32_t> got;
        for (CProperty* p : all) {
            CVariant v;
            ASSERT_TRUE(v.ReadFrom(out));
            EXPECT_TRUE(p->SetVariant(v));
            p->GetVariant(v);
            got.push_back(v.vt == VT_BOOL ? v.boolVal : v.lVal);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(CmdAudExtractTimingTest, AuditionMarksThePagesPulsesInTheActiveAudioViewAndChangesNothing)
{
    // Four 20 ms bursts half a second apart.
    Sh("sox -D -n -r 44100 -c 1 -b 16 '" + File("bursts.wav") + "' synth 0.02 sine 1000 pad 0 0.48 repeat 3");
    ClipOf(File("bursts.wav"), 1);
    CCmdAudExtractTiming::StockPulseLoaded() = false;
    SMarks marks;
    SMarksHost host;
    IPulseMarksHost::Install(&host);
    ASSERT_TRUE(CClipboardSong::Get().Create(song));
    CSeq* clipboard = CClipboardSong::Get().GetSong();
    const int steps = doc->GetUndoHistory().GetCursor(), tempos = song->GetTempoMap()->GetCount();

    // The page: Audition with the stock settings, then with a minimum length that takes every
    // other burst, then Cancel. Each Audition leaves the song, its history and the clipboard be.
    struct SSeen {
        bool withoutView = true, withView = false, auditionAnswer = true;
        std::vector<int64_t> first, second;
        size_t historyDuring = 0;
        CSeq* clipboardDuring = nullptr;
    };
    static SSeen seen;
    static SMarks* view;
    static SMarksHost* active;
    seen = SSeen{};
    view = &marks;
    active = &host;
    InstallCommandDialog(CCmdAudExtractTiming::kCommandId, [](CCommand& command, CSelection* selection) {
        seen.withoutView = command.CanAudition();
        active->view = view;
        seen.withView = command.CanAudition();
        ISongDocument* document = selection->GetOwner();
        seen.auditionAnswer = command.Audition(document);
        seen.first = view->shown;
        GetExtractTimingProps().insertTempo.m_value = 1;
        GetExtractTimingProps().minLength.m_value = 700;
        command.Audition(document);
        seen.second = view->shown;
        seen.historyDuring = size_t(document->GetUndoHistory().GetCursor());
        seen.clipboardDuring = CClipboardSong::Get().GetSong();
        return false;
    });
    auto* command = new CCmdAudExtractTiming;
    doc->RunCommand(command);
    IPulseMarksHost::Install(nullptr);

    EXPECT_FALSE(seen.withoutView);
    EXPECT_TRUE(seen.withView);
    EXPECT_FALSE(seen.auditionAnswer); // nothing was done to the song
    ASSERT_EQ(seen.first.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(seen.first[2 * i]), 22050.0 * double(i), 0.010 * 44100);
        EXPECT_GT(seen.first[2 * i + 1], 0); // a level
    }
    ASSERT_EQ(seen.second.size(), 4u);
    EXPECT_EQ(seen.second[0], seen.first[0]);
    EXPECT_EQ(seen.second[2], seen.first[4]);
    EXPECT_EQ(seen.historyDuring, size_t(steps));
    EXPECT_EQ(seen.clipboardDuring, clipboard);
    // The sheet closed: the marks are gone, and Cancel changed nothing.
    EXPECT_TRUE(marks.shown.empty());
    EXPECT_EQ(marks.hides, 1);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    EXPECT_EQ(song->GetTempoMap()->GetCount(), tempos);
    EXPECT_EQ(CClipboardSong::Get().GetSong(), clipboard);
    EXPECT_TRUE(g_timingWarnings.empty());
}
