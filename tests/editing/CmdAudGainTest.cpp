// 3dB Louder, 3dB Quieter, Normalize and Reverse on sox-made files through the document, measured
// against sox itself with numpy (16-bit within one step, float within 1e-6); each is one undo step
// named after its menu text, and Undo and Redo restore the samples without the engine.
#include "EditFixture.h"

#include "audio/AudEvent.h"
#include "audio/AudDocument.h"
#include "audio/AudFileSys.h"
#include "audio/AudProgress.h"
#include "editing/CmdAudGain.h"
#include "editing/UndoHistory.h"
#include "support/CommandLine.h"

#include <filesystem>
#include <functional>

namespace {

// Counts every report of the engine: no report, no engine operation.
struct CountingSink : CAudProgressAdvise {
    int reports = 0;
    int OnProgress(int64_t, int64_t, const char*, int) override { return ++reports, 1; }
};

class CmdAudGainTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        CAudFileSys::SetFolder(home.File("audio"));
        std::filesystem::create_directories(home.File("scratch"));
        song->GetAudDocument()->SetSampleRate(48000);
        AudSetProgressAdvise(&sink);
    }
    void TearDown() override
    {
        AudSetProgressAdvise(nullptr);
        EditFixture::TearDown();
        CAudFileSys::SetFolder("");
    }
    std::string File(const std::string& name) { return home.File("scratch/" + name); }
    static void Sh(const std::string& command)
    {
        auto [out, status] = RunCommandLine(command + " 2>&1");
        ASSERT_EQ(status, 0) << command << "\n" << out;
    }
    // The wave as a clip on its own track at tick 0, alone selected, with the whole song's range.
    CStream* ClipOf(const std::string& wave, int track)
    {
        CAudEvent* a = CAudEvent::Create();
        EXPECT_TRUE(a->ImportRiffWave(song->GetAudDocument(), wave.c_str()));
        CStream* clip = CStream::Create(CTrack::Create(song, track), 16, true);
        CEvent e;
        e.InitAudio(a);
        clip->AppendEvent(e);
        Sel()->SelectNone();
        Sel()->SelectTrack(track, true);
        Sel()->SelectEvent(clip, 0);
        Sel()->SetSampleRange(0, a->GetDuration() + 100000);
        return clip;
    }
    const CAudEvent* Audio(int track)
    {
        return song->GetTrack(track)->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetAudEvent();
    }
    size_t StoreFiles()
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(home.File("audio")))
            n += e.path().extension() == ".wav";
        return n;
    }
    std::string UndoName()
    {
        CUndoHistory& h = doc->GetUndoHistory();
        return h.GetCursor() > 0 ? h.GetAt(h.GetCursor() - 1)->GetName() : "";
    }
    // Largest difference from the reference, in steps of the reference's format (float: in full scale).
    static double Difference(const std::string& a, const std::string& b, bool integer16)
    {
        auto [out, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "a, _ = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "b, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "assert a.shape == b.shape, (a.shape, b.shape)\n"
            "print(np.max(np.abs(a - b)) * (32768 if sys.argv[3] == '1' else 1))\" '" +
            a + "' '" + b + "' " + (integer16 ? "1" : "0") + " 2>&1");
        EXPECT_EQ(status, 0) << out;
        return status == 0 ? std::stod(out) : 1e9;
    }

    CountingSink sink;
};

} // namespace

TEST_F(CmdAudGainTest, EachEqualsSoxAndIsOneUndoStep)
{
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + File("s16.wav") + "' synth 2.3 sine 300 sine 440 vol 0.4");
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + File("f32.wav") + "' synth 1.7 whitenoise vol 0.3");
    struct Case {
        const char* name;
        std::function<CCommand*()> make;
        const char* sox;
        const char* undoName;
    } cases[] = {
        {"louder", [] { return new CCmdAudLouder; }, "gain 3", "3dB Louder"},
        {"quieter", [] { return new CCmdAudSofter; }, "gain -3", "3dB Quieter"},
        {"normalize", [] { return new CCmdAudNormalize; }, "gain -n", "Normalize"},
        {"reverse", [] { return new CCmdAudReverse; }, "reverse", "Reverse"},
    };
    int track = 0;
    for (const char* source : {"s16.wav", "f32.wav"}) {
        const bool integer = std::string(source) == "s16.wav";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(source) + " " + c.name);
            ++track;
            ClipOf(File(source), track);
            const std::string ref = File(std::string(c.name) + "-ref.wav"), out = File(std::string(c.name) + ".wav");
            Sh("sox -D '" + File(source) + "' '" + ref + "' " + c.sox);
            const int steps = doc->GetUndoHistory().GetCount();
            const int reports = sink.reports;
            doc->RunCommand(c.make());
            ASSERT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
            EXPECT_GT(sink.reports, reports);
            EXPECT_EQ(UndoName(), c.undoName);
            ASSERT_TRUE(Audio(track)->ExportRiffWave(48000, out.c_str()));
            EXPECT_LE(Difference(out, ref, integer), integer ? 1.0 : 1e-6);
            if (std::string(c.name) == "reverse")
                EXPECT_EQ(Difference(out, ref, integer), 0.0);

            // Undo and Redo swap the clips: the samples come back and go again, the engine idle
            // (it would write a new store file).
            const size_t files = StoreFiles();
            ASSERT_TRUE(doc->GetUndoHistory().Undo());
            ASSERT_TRUE(Audio(track)->ExportRiffWave(48000, File("undone.wav").c_str()));
            EXPECT_EQ(Difference(File("undone.wav"), File(source), integer), 0.0);
            ASSERT_TRUE(doc->GetUndoHistory().Redo());
            ASSERT_TRUE(Audio(track)->ExportRiffWave(48000, File("redone.wav").c_str()));
            EXPECT_EQ(Difference(File("redone.wav"), out, integer), 0.0);
            EXPECT_EQ(StoreFiles(), files);
        }
    }
}

TEST_F(CmdAudGainTest, OnlyTheRangeChangesAndNothingInItIsSuccessWithoutTheEngine)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("m.wav") + "' synth 1 sine 500 vol 0.5");
    ClipOf(File("m.wav"), 1);
    // Samples 12000..24000 only.
    Sel()->SetSampleRange(12000, 24000);
    doc->RunCommand(new CCmdAudReverse);
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("r.wav").c_str()));
    Sh("sox '" + File("m.wav") + "' '" + File("a.wav") + "' trim 0 12000s");
    Sh("sox '" + File("m.wav") + "' '" + File("b.wav") + "' trim 12000s 12000s reverse");
    Sh("sox '" + File("m.wav") + "' '" + File("c.wav") + "' trim 24000s");
    Sh("sox '" + File("a.wav") + "' '" + File("b.wav") + "' '" + File("c.wav") + "' '" + File("abc.wav") + "'");
    EXPECT_EQ(Difference(File("r.wav"), File("abc.wav"), true), 0.0);

    // A range past the clip: an undo step, no engine call, nothing changed.
    const int reports = sink.reports;
    const size_t files = StoreFiles();
    const int steps = doc->GetUndoHistory().GetCount();
    Sel()->SetSampleRange(96000, 200000);
    doc->RunCommand(new CCmdAudLouder);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    EXPECT_EQ(sink.reports, reports);
    EXPECT_EQ(StoreFiles(), files);
}
