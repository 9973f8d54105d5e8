// The audio commands on a stereo wave imported split into two tracks, both sides selected: each
// side comes out sample for sample as the command run on that side alone makes it, while the
// wave's blocks are read once for both sides (not once per side) and both results go into one new
// stereo store file, which the sides then take channel by channel as the import left them.
#include "AudioEditFixture.h"

#include "editing/CmdAudEq.h"
#include "editing/CmdAudFade.h"
#include "editing/CmdAudGain.h"
#include "editing/ImportWaveFile.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Bytes this process has read through read calls so far (/proc/self/io's rchar).
int64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

class CmdAudSidesTest : public AudioEditFixture {
protected:
    // The wave imported split at the track (the right side on the next one).
    void ImportSplit(const std::string& wave, int track)
    {
        SetStereoSplit(true);
        ASSERT_EQ(ImportWaveFile(doc.get(), track, 0, wave, -1, false), waveImported);
        ASSERT_EQ(Audio(track)->GetChannels(), 1);
        ASSERT_EQ(Audio(track + 1)->GetChannels(), 1);
    }
    // The sides' clips selected over the whole wave.
    void SelectSides(std::initializer_list<int> tracks)
    {
        Sel()->SelectNone();
        for (int t : tracks) {
            Sel()->SelectTrack(t, true);
            Sel()->SelectEvent(Clip(t), 0);
        }
        Sel()->SetSampleRange(0, Audio(*tracks.begin())->GetDuration());
    }
    std::vector<double> Samples(int track)
    {
        std::vector<double> out(static_cast<size_t>(Audio(track)->GetDuration()));
        EXPECT_TRUE(Audio(track)->GetWaveData(0, Audio(track)->GetDuration(), out.data()));
        return out;
    }
    bool Run(const std::function<CCommand*()>& make, const std::vector<std::string>& args)
    {
        std::string error;
        return doc->RunCommandFromKsp(make(), args, error);
    }
};

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST_F(CmdAudSidesTest, BothSidesAtOnceEqualEachSideAloneFromOneReadIntoOneFile)
{
    // Each side its own sound and level, so that Normalize raises them differently.
    for (int bits : {16, 24}) {
        const std::string wave = File("sides" + std::to_string(bits) + ".wav");
        Sh("sox -D -n -r 48000 -c 2 -b " + std::to_string(bits) + " '" + wave +
           "' synth 2.3 sine 300 whitenoise remix 1v0.3 2v0.7");
    }
    struct Case {
        const char* name;
        std::function<CCommand*()> make;
        std::vector<std::string> args;
        int passes; // reads of the wave the effect needs
    } cases[] = {
        {"louder", [] { return new CCmdAudLouder; }, {}, 1},
        {"normalize", [] { return new CCmdAudNormalize; }, {}, 2},
        {"reverse", [] { return new CCmdAudReverse; }, {}, 1},
        {"fade in",
         [] {
             auto* fade = new CCmdAudFade;
             std::string error;
             fade->SetOption("shape", "4", error);
             return fade;
         },
         {}, 1},
        {"graphic eq", [] { return new CCmdAudGraphEq; }, {"0", "0", "0", "0", "0", "6", "0", "0", "0", "-3"}, 1},
    };
    int left = 1; // the tracks of each case's import: left and left + 1
    for (int bits : {16, 24}) {
        const std::string wave = File("sides" + std::to_string(bits) + ".wav");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(bits) + "-bit " + c.name);
            const int right = left + 1;
            ImportSplit(wave, left);
            const int64_t waveBytes = int64_t(std::filesystem::file_size(wave));

            // Each side alone.
            SelectSides({left});
            ASSERT_TRUE(Run(c.make, c.args));
            SelectSides({right});
            ASSERT_TRUE(Run(c.make, c.args));
            const std::vector<double> leftAlone = Samples(left), rightAlone = Samples(right);
            ASSERT_TRUE(doc->GetUndoHistory().Undo());
            ASSERT_TRUE(doc->GetUndoHistory().Undo());

            // Both at once: one read of the wave per pass, one new file.
            SelectSides({left, right});
            const size_t files = StoreFiles();
            const int64_t before = BytesRead();
            ASSERT_TRUE(Run(c.make, c.args));
            const int64_t read = BytesRead() - before;
            EXPECT_EQ(StoreFiles(), files + 1);
            EXPECT_LT(read, c.passes * waveBytes + waveBytes / 4) << "read " << read << " of a " << waveBytes << "-byte wave";
            EXPECT_TRUE(SameBits(Samples(left), leftAlone));
            EXPECT_TRUE(SameBits(Samples(right), rightAlone));
            const SAudSegment& l = Audio(left)->GetMaterial()->GetSegments().front();
            const SAudSegment& r = Audio(right)->GetMaterial()->GetSegments().front();
            EXPECT_EQ(l.file.get(), r.file.get());
            EXPECT_EQ(l.channel, 0);
            EXPECT_EQ(r.channel, 1);

            // And again on what that made: still the sides of one file.
            ASSERT_TRUE(Run(c.make, c.args));
            EXPECT_EQ(StoreFiles(), files + 2);
            EXPECT_EQ(Audio(left)->GetMaterial()->GetSegments().front().file.get(),
                      Audio(right)->GetMaterial()->GetSegments().front().file.get());
            left += 2;
        }
    }
}
