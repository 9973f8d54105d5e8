// Compaction rewrites only the frames clips use into fresh store files: every clip plays the same
// afterwards, shared audio is written once, the new files are smaller than what the edits left,
// and an abort or a failed write leaves every clip as it was. A depth change converts with
// dither only where the depth goes down.
#include "support/AudioStoreFixture.h"

#include "audio/AudDataCompactor.h"
#include "audio/AudDocument.h"

#include <cmath>
#include <fstream>
#include <set>
#include <vector>

namespace {

class AudDataCompactorTest : public AudioStoreFixture {
protected:
    static std::vector<double> Samples(const CAudEvent* a)
    {
        std::vector<double> v(static_cast<size_t>(a->GetDuration() * a->GetChannels()));
        EXPECT_TRUE(a->GetWaveData(0, a->GetDuration(), v.data()));
        return v;
    }
    static std::set<std::string> Files(const CAudEvent* a)
    {
        std::set<std::string> out;
        for (const SAudSegment& s : a->GetMaterial()->GetSegments())
            if (s.file)
                out.insert(s.file->GetPath());
        return out;
    }
    static uintmax_t Bytes(const std::set<std::string>& files)
    {
        uintmax_t n = 0;
        for (const std::string& f : files)
            n += std::filesystem::file_size(f);
        return n;
    }
    // format: how sox writes the file; effects: what it writes.
    void Import(CAudEvent* e, const std::string& format, const std::string& effects, int rate = 48000)
    {
        const std::string in = File("in" + std::to_string(m_count++) + ".wav");
        Sh("sox -D -n -r " + std::to_string(rate) + " " + format + " '" + in + "' " + effects);
        CAudDocument* doc = CAudDocument::Create();
        doc->SetSampleRate(rate);
        EXPECT_TRUE(e->ImportRiffWave(doc, in.c_str()));
        CAudDocument::Destroy(doc);
    }
    int m_count = 0;
};

} // namespace

TEST_F(AudDataCompactorTest, EditedClipsKeepTheirSamplesInSmallerFiles)
{
    AudEventPtr a(CAudEvent::Create()), mono(CAudEvent::Create());
    Import(a.get(), "-c 2 -b 24", "synth 2 whitenoise vol 0.5");
    Import(mono.get(), "-c 1 -e floating-point -b 32", "synth 1 sine 300");
    AudEventPtr head(a->CreateClone()), shared(a->CreateClone());
    ASSERT_TRUE(a->Delete(1000, 90000));
    ASSERT_TRUE(a->InsertSilence(500, 48000));
    ASSERT_TRUE(head->Delete(4800, head->GetDuration()));
    ASSERT_TRUE(shared->Delete(4800, shared->GetDuration()));
    // shared and head hold equal but separate lists; this clone shares head's list itself.
    AudEventPtr twin(head->CreateClone());
    ASSERT_TRUE(mono->Delete(0, 40000));
    std::vector<CAudEvent*> clips = {a.get(), head.get(), shared.get(), twin.get(), mono.get()};
    std::vector<std::vector<double>> before;
    std::set<std::string> oldFiles;
    for (CAudEvent* c : clips) {
        before.push_back(Samples(c));
        for (const std::string& f : Files(c))
            oldFiles.insert(f);
    }

    CAudDataCompactor compactor;
    ASSERT_TRUE(compactor.CreateFile(0));
    for (CAudEvent* c : clips)
        ASSERT_TRUE(compactor.Write(c));
    ASSERT_TRUE(compactor.Close());

    std::set<std::string> newFiles;
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Samples(clips[i]), before[i]);
        for (const std::string& f : Files(clips[i])) {
            EXPECT_EQ(oldFiles.count(f), 0u);
            newFiles.insert(f);
        }
    }
    // One file per channel count and format; the silence stays silence, not written zeros.
    EXPECT_EQ(newFiles.size(), 2u);
    EXPECT_LT(Bytes(newFiles), Bytes(oldFiles) / 2);
    EXPECT_EQ(head->GetMaterial(), twin->GetMaterial());
    EXPECT_EQ(a->GetMaterial()->GetSegments()[1].file, nullptr);
    // Clips keep their formats.
    EXPECT_EQ(a->GetMaterial()->GetFormat(), 24);
    EXPECT_EQ(mono->GetMaterial()->GetFormat(), -32);
}

TEST_F(AudDataCompactorTest, AnAbortOrAFailureLeavesEveryClipAsItWas)
{
    AudEventPtr a(CAudEvent::Create());
    Import(a.get(), "-c 1 -b 16", "synth 0.5 sine 300");
    const AudMaterialPtr was = a->GetMaterial();
    auto filesInStore = [&] {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(Store()))
            n += e.is_regular_file();
        return n;
    };
    {
        CAudDataCompactor compactor;
        ASSERT_TRUE(compactor.CreateFile(0));
        ASSERT_TRUE(compactor.Write(a.get()));
        compactor.Abort();
        EXPECT_FALSE(compactor.Close());
    }
    EXPECT_EQ(a->GetMaterial(), was);
    EXPECT_EQ(filesInStore(), 1u); // the aborted output is gone
    {
        // An audio folder that cannot be made (a file is in the way): the output cannot be made.
        CAudDataCompactor compactor;
        ASSERT_TRUE(compactor.CreateFile(0));
        std::ofstream(Scratch() + "/file") << "x";
        CAudStore::SetFolder(Scratch() + "/file/audio");
        EXPECT_FALSE(compactor.Write(a.get()));
        compactor.Abort();
        CAudStore::SetFolder(Store());
    }
    EXPECT_EQ(a->GetMaterial(), was);
    CAudDataCompactor compactor;
    EXPECT_FALSE(compactor.CreateForBitDepth(20, false));
}

TEST_F(AudDataCompactorTest, ADepthChangeDithersOnlyWhenItLowersTheDepth)
{
    AudEventPtr deep(CAudEvent::Create()), shallow(CAudEvent::Create());
    Import(deep.get(), "-c 1 -b 24", "synth 1 sine 440 vol 0.3");
    Import(shallow.get(), "-c 1 -b 16", "synth 1 sine 440 vol 0.3");
    const std::vector<double> deepBefore = Samples(deep.get()), shallowBefore = Samples(shallow.get());
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither);
        AudEventPtr d(deep->CreateClone()), s(shallow->CreateClone());
        CAudDataCompactor compactor;
        ASSERT_TRUE(compactor.CreateForBitDepth(16, dither));
        ASSERT_TRUE(compactor.Write(d.get()));
        ASSERT_TRUE(compactor.Write(s.get()));
        ASSERT_TRUE(compactor.Close());
        EXPECT_EQ(d->GetMaterial()->GetFormat(), 16);
        // 16 bits stay exactly as they were, dither or not.
        EXPECT_EQ(Samples(s.get()), shallowBefore);
        const std::vector<double> after = Samples(d.get());
        double worst = 0, sum = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            const double err = (after[i] - deepBefore[i]) * 32768;
            worst = std::max(worst, std::fabs(err));
            sum += err;
        }
        // Rounding errs by half a step at most; triangular dither by up to a step and a half,
        // with no bias.
        EXPECT_LE(worst, dither ? 1.5 : 0.5);
        EXPECT_GT(worst, dither ? 0.5 : 0.0);
        EXPECT_LT(std::fabs(sum / after.size()), 0.05);
    }
}
