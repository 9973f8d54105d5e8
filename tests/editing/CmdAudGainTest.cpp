// 3dB Louder, 3dB Quieter, Normalize and Reverse on sox-made files through the document, measured
// against sox itself with numpy (16-bit within one step, float within 1e-6); each is one undo step
// named after its menu text, and Undo and Redo restore the samples without the engine.
#include "AudioEditFixture.h"

#include "audio/AudProgress.h"
#include "editing/CmdAudGain.h"

#include <functional>

namespace {

// Counts every report of the engine: no report, no engine operation.
struct CountingSink : CAudProgressAdvise {
    int reports = 0;
    int OnProgress(int64_t, int64_t, const char*, int) override { return ++reports, 1; }
};

class CmdAudGainTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        AudSetProgressAdvise(&sink);
    }
    void TearDown() override
    {
        AudSetProgressAdvise(nullptr);
        AudioEditFixture::TearDown();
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
            if (std::string(c.name) == "reverse") {
                EXPECT_EQ(Difference(out, ref, integer), 0.0);
            }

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
