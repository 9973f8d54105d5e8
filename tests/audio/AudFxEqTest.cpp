// The engine's equaliser measured with numpy on sox-made noise: a graphic band's peak lifts its
// octave by its gain and leaves two octaves away alone; the parametric high-pass, low-pass and
// notch answer as sox's filters of the same frequency and Q; filters not below half the rate are
// left out.
#include "support/AudioStoreFixture.h"

#include "audio/AudFxEq.h"

#include <sstream>
#include <vector>

namespace {

class AudFxEq : public AudioStoreFixture {
protected:
    // The clip of the wave through the records, exported.
    std::string Filtered(const std::string& wave, std::vector<EqParams> records, const std::string& name)
    {
        AudEventPtr clip(CAudEvent::Create());
        EXPECT_TRUE(clip->ImportRiffWave(nullptr, wave.c_str()));
        records.push_back(EqParams{});
        CAudFxEq fx(48000, records.data());
        EXPECT_TRUE(fx.Apply(clip.get(), 1, 0, clip->GetDuration()));
        const std::string out = File(name);
        EXPECT_TRUE(clip->ExportRiffWave(48000, out.c_str()));
        return out;
    }
    // The gain in dB from a to b at each frequency: the ratio of their spectra, averaged over a
    // third of an octave around it.
    static std::vector<double> Gains(const std::string& a, const std::string& b, const std::vector<int>& hz)
    {
        std::string list;
        for (int f : hz)
            list += " " + std::to_string(f);
        auto [text, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "a, r = sf.read(sys.argv[1]); b, _ = sf.read(sys.argv[2])\n"
            "A = np.abs(np.fft.rfft(a)) ** 2; B = np.abs(np.fft.rfft(b)) ** 2; f = np.fft.rfftfreq(len(a), 1 / r)\n"
            "for hz in map(float, sys.argv[3:]):\n"
            "    m = (f > hz * 2 ** -(1 / 6)) & (f < hz * 2 ** (1 / 6))\n"
            "    print(10 * np.log10(B[m].sum() / A[m].sum()))\" '" +
            a + "' '" + b + "'" + list + " 2>&1");
        EXPECT_EQ(status, 0) << text;
        std::vector<double> out;
        std::istringstream in(text);
        for (double v; in >> v;)
            out.push_back(v);
        EXPECT_EQ(out.size(), hz.size()) << text;
        return out;
    }
};

} // namespace

TEST_F(AudFxEq, AGraphicBandLiftsItsOctaveOnly)
{
    const std::string noise = File("noise.wav");
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + noise + "' synth 4 whitenoise vol 0.2");
    // Band 5 (689-1378 Hz) at +6 dB, as Graphic EQ hands it over.
    const std::string out = Filtered(noise, {{1, 3, 689, 1378, 1, 0, 6}}, "band5.wav");
    const std::vector<double> gains = Gains(noise, out, {1000, 250, 4000});
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_NEAR(gains[0], 6.0, 1.0);
    EXPECT_NEAR(gains[1], 0.0, 0.5);
    EXPECT_NEAR(gains[2], 0.0, 0.5);
}

TEST_F(AudFxEq, ParametricFiltersAnswerAsSoxsFilters)
{
    const std::string noise = File("noise.wav");
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + noise + "' synth 4 whitenoise vol 0.2");
    struct Case {
        const char* name;
        EqParams record;
        const char* sox;
    } cases[] = {
        {"high-pass", {2, 0, 1000, 4000, 2, 0, -96}, "highpass 1000 2q"},
        {"low-pass", {2, 1, 3000, 4000, 1, 0, -96}, "lowpass 3000 1q"},
        {"notch", {2, 3, 2000, 4000, 4, 0, -96}, "bandreject 2000 4q"},
    };
    const std::vector<int> probes = {200, 500, 1000, 1500, 2000, 2500, 3000, 6000, 12000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ours = Filtered(noise, {c.record}, std::string(c.name) + ".wav");
        const std::string theirs = File(std::string(c.name) + "-sox.wav");
        Sh("sox -D '" + noise + "' '" + theirs + "' " + c.sox);
        const std::vector<double> a = Gains(noise, ours, probes), b = Gains(noise, theirs, probes);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 0.5) << probes[i] << " Hz";
    }
}

TEST_F(AudFxEq, FiltersNotBelowHalfTheRateAreLeftOut)
{
    struct Case {
        const char* name;
        std::vector<EqParams> records;
        size_t filters;
    } cases[] = {
        {"graphic bands 8 and 9 at 22050 Hz", {{1, 3, 5512, 11025, 1, 0, 6}, {1, 1, 11025, 0, 2, 0, 6}}, 0},
        {"graphic band 7 and a shelf below", {{1, 3, 2756, 5512, 1, 0, 6}, {1, 0, 43, 0, 2, 0, 6}}, 2},
        {"a parametric filter at half the rate", {{2, 0, 11025, 4000, 2, 0, -96}}, 0},
        {"a parametric filter of no quality", {{2, 2, 1000, 4000, 0, 6, -96}}, 0},
        {"nothing", {}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.records.push_back(EqParams{});
        EXPECT_EQ(CAudFxEq(22050, c.records.data()).GetFilterCount(), c.filters);
    }
}
