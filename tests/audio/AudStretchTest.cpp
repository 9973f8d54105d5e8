// Stretching and transposing clips on sox-made files, measured from outside with numpy: the new
// length is the old one scaled, the pitch is where the semitones put it, the level stays, the
// format is kept, and the clip's clones keep the old audio. Offsets and envelopes move with the
// time; refused stretches change nothing; a batch answers whether all of it succeeded.
#include "support/AudioStoreFixture.h"

#include "audio/AutomationTrack.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {

class AudStretch : public AudioStoreFixture {
protected:
    struct Measure {
        double hz = 0, rmsDb = 0;
        int64_t frames = 0;
    };
    // The strongest frequency of one channel of the middle second and the level of the whole file.
    Measure Analyse(const std::string& wave, int channel)
    {
        const std::string script =
            "import sys, numpy as np, soundfile as sf\n"
            "x, r = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "c = x[:, int(sys.argv[2])]\n"
            "m = len(c) // 2\n"
            "s = c[max(0, m - r // 2):m + r // 2]\n"
            "s = s * np.hanning(len(s))\n"
            "f = np.abs(np.fft.rfft(s, 8 * len(s)))\n"
            "k = int(np.argmax(f))\n"
            "hz = k * r / (8 * len(s))\n"
            "print(hz, 20 * np.log10(np.sqrt(np.mean(c * c)) + 1e-12), len(c))\n";
        auto [text, status] =
            RunCommandLine("/usr/bin/python3 -c \"" + script + "\" '" + wave + "' " + std::to_string(channel) + " 2>&1");
        EXPECT_EQ(status, 0) << text;
        Measure m;
        std::istringstream(text) >> m.hz >> m.rmsDb >> m.frames;
        return m;
    }
    std::string Export(const CAudEvent& clip)
    {
        const std::string path = File("out" + std::to_string(m_exports++) + ".wav");
        EXPECT_TRUE(clip.ExportRiffWave(clip.GetSampleRate(), path.c_str()));
        return path;
    }
    int m_exports = 0;
};

} // namespace

TEST_F(AudStretch, LengthPitchLevelAndFormatOfRealFiles)
{
    struct Case {
        const char* what;
        const char* soxFormat; // sox's output options
        const char* subtype;   // what soundfile reads back
        int channels;
        double ratio, semitones;
    } cases[] = {
        {"16-bit mono, half as fast", "-b 16", "PCM_16", 1, 1.5, 0},
        {"24-bit mono, an octave up", "-b 24", "PCM_24", 1, 1.0, 12},
        {"float stereo, twice as fast and a fifth down", "-e floating-point -b 32", "FLOAT", 2, 0.5, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = File(std::string("src-") + std::to_string(m_exports) + ".wav");
        // Three seconds at 440 Hz on every channel.
        Sh(std::string("sox -D -n -r 48000 -c ") + std::to_string(c.channels) + " " + c.soxFormat + " '" + source +
           "' synth 3 sine 440 vol 0.5");
        AudEventPtr clip(CAudEvent::Create());
        ASSERT_TRUE(clip->ImportRiffWave(nullptr, source.c_str()));
        AudEventPtr before(clip->CreateClone());
        const Measure old = Analyse(source, 0);

        ASSERT_TRUE(clip->Stretch(c.ratio, c.semitones));
        EXPECT_EQ(clip->GetDuration(), std::llround(144000 * c.ratio));
        const std::string out = Export(*clip);
        EXPECT_EQ(Subtype(out), std::string(c.subtype) + "\n");
        const double hz = 440 * std::pow(2.0, c.semitones / 12);
        for (int ch = 0; ch < c.channels; ++ch) {
            const Measure m = Analyse(out, ch);
            EXPECT_EQ(m.frames, clip->GetDuration());
            EXPECT_NEAR(m.hz, hz, 2.0) << "channel " << ch;
            EXPECT_NEAR(m.rmsDb, old.rmsDb, 1.5) << "channel " << ch;
        }
        // The clone made before still plays the source.
        EXPECT_TRUE(SameSamples(Export(*before), source));
    }
}

TEST_F(AudStretch, OffsetsAndEnvelopesMoveWithTheTime)
{
    Sh("sox -D -n -r 44100 -c 1 -b 16 '" + File("tone.wav") + "' synth 1 sine 300 vol 0.5");
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(nullptr, File("tone.wav").c_str()));
    clip->SetAnchorPoint(1000);
    clip->SetHotSpot(44100);
    CAutomationTrack* volume = clip->CreateAutomationTrack(CAudEvent::VolumeEnvelope);
    volume->Insert(0, 1.0, CAutomationTrack::Linear);
    volume->Insert(22050, 0.5, CAutomationTrack::FastCurve);
    volume->Insert(44099, 0.0, CAutomationTrack::Jump);
    ASSERT_TRUE(clip->Stretch(2.0, 3));
    EXPECT_EQ(clip->GetDuration(), 88200);
    EXPECT_EQ(clip->GetAnchorPoint(), 2000);
    EXPECT_EQ(clip->GetHotSpot(), 88200);
    const CAutomationTrack* scaled = clip->GetAutomationTrack(CAudEvent::VolumeEnvelope);
    ASSERT_NE(scaled, nullptr);
    ASSERT_EQ(scaled->GetCount(), 3);
    const int64_t offsets[] = {0, 44100, 88198};
    const double values[] = {1.0, 0.5, 0.0};
    const int curves[] = {CAutomationTrack::Linear, CAutomationTrack::FastCurve, CAutomationTrack::Jump};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scaled->GetAt(i).offset, offsets[i]);
        EXPECT_EQ(scaled->GetAt(i).value, values[i]);
        EXPECT_EQ(scaled->GetAt(i).curve, curves[i]);
    }

    // A clip of silence only takes its new length without any processing.
    AudEventPtr silent(CAudEvent::Create());
    ASSERT_TRUE(silent->InsertSilence(0, 1000));
    ASSERT_TRUE(silent->Stretch(0.25, 0));
    EXPECT_EQ(silent->GetDuration(), 250);
}

TEST_F(AudStretch, RefusedStretchesChangeNothingAndLeaveNothingBehind)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("short.wav") + "' synth 0.2 sine 1000");
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(nullptr, File("short.wav").c_str()));
    const AudMaterialPtr audio = clip->GetMaterial();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double ratio, semitones;
    } refused[] = {
        {"no length", 0.0, 0}, {"below the shortest", 0.01, 0}, {"beyond the longest", 25.0, 0},
        {"a ratio of no number", nan, 0}, {"more than four octaves", 1.0, 49}, {"a shift of no number", 1.0, nan},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(clip->Stretch(c.ratio, c.semitones));
        EXPECT_EQ(clip->GetMaterial(), audio);
        EXPECT_EQ(clip->GetDuration(), 9600);
    }
    // Nothing asked: the audio stays the same, not a copy of it.
    EXPECT_TRUE(clip->Stretch(1.0, 0));
    EXPECT_EQ(clip->GetMaterial(), audio);

    // A refused stretch leaves nothing behind: the next one works as if it had not been.
    EXPECT_FALSE(clip->Stretch(0, 0));
    EXPECT_TRUE(clip->Stretch(1.1, 0));
    EXPECT_NE(clip->GetMaterial(), audio);

    // Without an audio folder no store file can be made: refused, the clip as it was.
    const AudMaterialPtr kept = clip->GetMaterial();
    const int64_t length = clip->GetDuration();
    CAudStore::SetFolder("");
    EXPECT_FALSE(clip->Stretch(2.0, 0));
    EXPECT_EQ(clip->GetMaterial(), kept);
    EXPECT_EQ(clip->GetDuration(), length);
}
