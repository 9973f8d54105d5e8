// Peak levels of the store's files and the pictures of long clips drawn from them: pending at
// first, then equal to numpy's min/max of the clip's own samples (within half a peak block at the
// columns' inner edges where a column spans four blocks or more); peak files kept beside the store,
// read by a later run, built again when broken or when they name another file; a picture asked
// again after the audio changed shows the new audio.
#include "support/AudioStoreFixture.h"

#include "audio/AudPeaks.h"
#include "audio/AudStore.h"
#include "audio/AudWavePictures.h"

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>


namespace {

// Pictures of long clips of the store against numpy's min/max of the clip's exported samples,
// the channels' mean taken and rounded as the pictures take them.
class AudPeakPictures : public AudioStoreFixture {
protected:
    // Per column, what numpy allows its picture: the lowest at most the minimum of the column's
    // core and at least the minimum of its widened range, the highest the same way round. The
    // inner edges may move by slack samples: the core is the column less slack at each inner edge
    // and the widened range the column and slack more, both within first..last; with no slack
    // both are the column, and the picture must equal numpy's extremes.
    struct SBounds {
        int32_t lowFloor, lowCeil, highFloor, highCeil;
    };
    std::vector<SBounds> NumpyColumns(const CAudEvent* clip, int64_t first, int64_t last, int width, int slack = 0)
    {
        const std::string wave = File("clip" + std::to_string(m_exports++) + ".wav");
        EXPECT_TRUE(clip->ExportRiffWave(clip->GetSampleRate(), wave.c_str()));
        const std::string script =
            "import sys, numpy as np, soundfile as sf\n"
            "x, r = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "first, last, width, s = (int(a) for a in sys.argv[2:6])\n"
            "v = np.clip(np.rint(x.mean(axis=1) * 2.0**31), -2**31, 2**31 - 1).astype(np.int64)\n"
            "n = last - first + 1\n"
            "out = []\n"
            "for c in range(width):\n"
            "    a = first + n * c // width\n"
            "    b = min(last, max(a, first + n * (c + 1) // width - 1))\n"
            "    wa, wb = max(first, a - s), min(last, b + s)\n"
            "    w = v[wa:wb + 1]\n"
            "    core = v[a + s:b - s + 1]\n"
            "    lo, hi = (core.min(), core.max()) if len(core) else (w.max(), w.min())\n"
            "    out += [w.min(), lo, hi, w.max()]\n"
            "print(' '.join(str(int(k)) for k in out))\n";
        auto [text, status] = RunCommandLine("/usr/bin/python3 -c \"" + script + "\" '" + wave + "' " +
                                             std::to_string(first) + " " + std::to_string(last) + " " +
                                             std::to_string(width) + " " + std::to_string(slack) + " 2>&1");
        EXPECT_EQ(status, 0) << text;
        std::vector<SBounds> columns;
        std::istringstream in(text);
        for (long long a, b, c, d; in >> a >> b >> c >> d;)
            columns.push_back({static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                               static_cast<int32_t>(d)});
        return columns;
    }
    static void ExpectWithin(const std::vector<int32_t>& picture, const std::vector<SBounds>& bounds)
    {
        ASSERT_EQ(picture.size(), 2 * bounds.size());
        for (size_t c = 0; c < bounds.size(); ++c) {
            const SBounds& b = bounds[c];
            EXPECT_TRUE(picture[2 * c] >= b.lowFloor && picture[2 * c] <= b.lowCeil &&
                        picture[2 * c + 1] >= b.highFloor && picture[2 * c + 1] <= b.highCeil)
                << "column " << c << ": " << picture[2 * c] << ".." << picture[2 * c + 1] << " for lowest "
                << b.lowFloor << ".." << b.lowCeil << ", highest " << b.highFloor << ".." << b.highCeil;
        }
    }
    // Asks until the picture is in: pending at first, ready once the levels are built.
    static std::vector<int32_t> Picture(CAudWavePictures& pictures, const CAudEvent* clip, int64_t first, int64_t last,
                                        int width, bool* wasPending = nullptr)
    {
        std::vector<int32_t> columns(2 * static_cast<size_t>(width));
        bool notReady = false;
        bool ok = pictures.GetWavePicture(clip, first, last, columns.data(), width, &notReady);
        if (wasPending)
            *wasPending = notReady;
        for (int tries = 0; !ok && notReady && tries < 600; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (pictures.IsPictureReady(clip))
                ok = pictures.GetWavePicture(clip, first, last, columns.data(), width, &notReady);
        }
        EXPECT_TRUE(ok);
        return columns;
    }
    std::vector<std::string> PeakFiles() const
    {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(Store()))
            if (e.path().extension() == ".peak")
                files.push_back(e.path().string());
        return files;
    }
    void TearDown() override
    {
        CAudPeaks::Forget();
        AudioStoreFixture::TearDown();
    }
    int m_exports = 0;
};

} // namespace

TEST_F(AudPeakPictures, LongClipsArePendingThenMatchNumpyMinMax)
{
    CAudPeaks::Forget();
    // Twelve seconds of stereo: noise on the left, a louder sine on the right.
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + File("long.wav") + "' synth 12 whitenoise vol 0.3 synth 12 sine mix 440 vol 0.9");
    AudEventPtr whole(CAudEvent::Create()), left(CAudEvent::Create()), right(CAudEvent::Create());
    AudEventPtr plain(CAudEvent::Create());
    ASSERT_TRUE(whole->ImportRiffWave(nullptr, File("long.wav").c_str()));
    ASSERT_TRUE(plain->ImportRiffWave(nullptr, File("long.wav").c_str()));
    ASSERT_TRUE(left->ImportRiffWave(nullptr, File("long.wav").c_str(), right.get()));
    // Edits put block edges and silence inside columns.
    ASSERT_TRUE(whole->Delete(1001, 200003));
    ASSERT_TRUE(whole->InsertSilence(300007, 5000));
    ASSERT_TRUE(right->Delete(0, 77));
    CAudWavePictures pictures;
    constexpr int kHalfBlock = SAudPeakLevels::BlockFrames / 2;
    bool pending = false;
    std::vector<int32_t> first = Picture(pictures, whole.get(), 0, whole->GetDuration(), 997, &pending);
    EXPECT_TRUE(pending);
    ExpectWithin(first, NumpyColumns(whole.get(), 0, whole->GetDuration() - 1, 997));
    struct Case {
        const char* what;
        const CAudEvent* clip;
        int64_t from, last;
        int width;
        int slack;  // four blocks or more per column: the inner edges keep to the blocks
    } cases[] = {
        {"the mean, an inner range", whole.get(), 12345, 380000, 333, kHalfBlock},
        {"edits and silence inside columns", whole.get(), 0, whole->GetDuration() - 1, 300, kHalfBlock},
        {"the left channel", left.get(), 0, 575999, 640, 0},
        {"the right channel, cut", right.get(), 5, 575000, 1201, 0},
        {"more columns than blocks", right.get(), 100000, 399999, 2000, 0},
        // Four whole blocks a column: no edge moves, and the levels are the samples' own.
        {"whole blocks of the mean", plain.get(), 0, 575487, 562, 0},
        {"whole blocks of a channel", left.get(), 0, 575487, 562, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectWithin(Picture(pictures, c.clip, c.from, c.last, c.width),
                     NumpyColumns(c.clip, c.from, c.last, c.width, c.slack));
    }
    EXPECT_EQ(pictures.GetRefCount(left.get()), left->GetRefCount());
}

TEST_F(AudPeakPictures, PeakFilesAreKeptBesideTheStoreAndBuiltAgainWhenBroken)
{
    CAudPeaks::Forget();
    Sh("sox -D -n -r 44100 -c 1 -b 24 '" + File("tone.wav") + "' synth 8 sine 1000 vol 0.5");
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(nullptr, File("tone.wav").c_str()));
    CAudWavePictures pictures;
    const std::vector<int32_t> built = Picture(pictures, clip.get(), 0, clip->GetDuration() - 1, 500);
    ASSERT_TRUE(CAudPeaks::WaitIdle(10000));
    const std::vector<std::string> peaks = PeakFiles();
    ASSERT_EQ(peaks.size(), 1u);
    const auto size = std::filesystem::file_size(peaks[0]);
    const std::string store = clip->GetMaterial()->GetSegments()[0].file->GetPath();
    EXPECT_EQ(CAudPeaks::PeakPath(store), peaks[0]);

    // A later run reads the file (it is not written again); a broken one is built again, to the
    // same picture, and so is one of a store file written since. Each run has a picture source of
    // its own (a source keeps the pictures it made).
    auto later = [&] {
        CAudWavePictures run;
        return Picture(run, clip.get(), 0, clip->GetDuration() - 1, 500);
    };
    const auto written = std::filesystem::last_write_time(peaks[0]);
    CAudPeaks::Forget();
    EXPECT_EQ(later(), built);
    ASSERT_TRUE(CAudPeaks::WaitIdle(10000));
    EXPECT_EQ(std::filesystem::last_write_time(peaks[0]), written);
    CAudPeaks::Forget();
    std::filesystem::resize_file(peaks[0], size - 4);
    EXPECT_EQ(later(), built);
    ASSERT_TRUE(CAudPeaks::WaitIdle(10000));
    EXPECT_EQ(std::filesystem::file_size(peaks[0]), size);
    const auto rebuilt = std::filesystem::last_write_time(peaks[0]);
    CAudPeaks::Forget();
    std::filesystem::last_write_time(store, std::filesystem::last_write_time(store) + std::chrono::seconds(5));
    EXPECT_EQ(later(), built);
    ASSERT_TRUE(CAudPeaks::WaitIdle(10000));
    EXPECT_NE(std::filesystem::last_write_time(peaks[0]), rebuilt);

    // A store file a project names but that is gone: the clip plays silence, and so is its
    // picture; no peak file is written for it.
    const std::string gone = Store() + "/hd-000000ff.wav";
    AudEventPtr missing(CAudEvent::Create());
    missing->SetMaterial(std::make_shared<const CAudMaterial>(
        1, 44100, std::vector<SAudSegment>{{CAudStore::Open(gone, {1, 44100, 24, 500000}), -1, 0, 500000}}));
    ASSERT_EQ(missing->GetDuration(), 500000);
    const std::vector<int32_t> silent = Picture(pictures, missing.get(), 0, missing->GetDuration() - 1, 500);
    EXPECT_EQ(silent, std::vector<int32_t>(1000, 0));
    ASSERT_TRUE(CAudPeaks::WaitIdle(10000));
    EXPECT_FALSE(std::filesystem::exists(CAudPeaks::PeakPath(gone)));
}

// Pictures are kept per material: a clone shares its original's, an edited clip (new material)
// gets its own, and the original's stays as it was.
TEST_F(AudPeakPictures, APictureAskedAgainAfterAnEditShowsTheNewAudio)
{
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + File("noise.wav") + "' synth 2 whitenoise vol 0.5");
    AudEventPtr original(CAudEvent::Create());
    ASSERT_TRUE(original->ImportRiffWave(nullptr, File("noise.wav").c_str()));
    AudEventPtr clone(original->CreateClone());
    CAudWavePictures pictures;
    struct Range {
        int64_t first, last;
        int width;
    } ranges[] = {{0, 9999, 50}, {1000, 1000 + CAudWavePictures::kDirectSamples / 4, 640}};
    std::vector<std::vector<int32_t>> before;
    for (const Range& r : ranges) {
        before.push_back(Picture(pictures, original.get(), r.first, r.last, r.width));
        ExpectWithin(before.back(), NumpyColumns(original.get(), r.first, r.last, r.width));
        EXPECT_EQ(Picture(pictures, clone.get(), r.first, r.last, r.width), before.back());
    }
    ASSERT_TRUE(clone->Delete(0, 5000));
    for (size_t i = 0; i < std::size(ranges); ++i) {
        const Range& r = ranges[i];
        SCOPED_TRACE(r.first);
        const std::vector<int32_t> edited = Picture(pictures, clone.get(), r.first, r.last, r.width);
        ExpectWithin(edited, NumpyColumns(clone.get(), r.first, r.last, r.width));
        EXPECT_NE(edited, before[i]);
        EXPECT_EQ(Picture(pictures, original.get(), r.first, r.last, r.width), before[i]);
    }
}

TEST(AudPeakFile, OnlyAPeakFileOfTheSameStoreFileDecodes)
{
    SAudPeakLevels levels;
    levels.views = 3;
    levels.frames = 600; // three blocks, the last one short
    for (int i = 0; i < 3 * 3; ++i) {
        levels.levels.push_back(-i);
        levels.levels.push_back(i);
    }
    const SAudWaveInfo info{2, 48000, 16, 600};
    const SAudPeakStamp stamp{2444, 1700000000123456789};
    const std::vector<uint8_t> bytes = CAudPeaks::Encode(levels, info, stamp);
    ASSERT_EQ(bytes.size(), CAudPeaks::FileSize(info));
    SAudPeakLevels back;
    ASSERT_TRUE(CAudPeaks::Decode(bytes.data(), bytes.size(), info, stamp, back));
    EXPECT_EQ(back.levels, levels.levels);
    EXPECT_EQ(back.views, 3);
    constexpr size_t kLevels = 52; // where the levels start
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        SAudWaveInfo info;
        SAudPeakStamp stamp;
        size_t size;
    } cases[] = {
        {"another magic", 0, 'X', info, stamp, bytes.size()},
        {"another version", 4, 2, info, stamp, bytes.size()},
        {"another block size", 9, 0, info, stamp, bytes.size()},
        {"another file's frames", 0, 'H', {2, 48000, 16, 601}, stamp, bytes.size()},
        {"another file's format", 0, 'H', {2, 48000, 24, 600}, stamp, bytes.size()},
        {"another file's channels", 0, 'H', {1, 48000, 16, 600}, stamp, bytes.size()},
        {"a file of another size", 0, 'H', info, {2445, stamp.mtimeNsec}, bytes.size()},
        {"a file written later", 0, 'H', info, {2444, stamp.mtimeNsec + 1}, bytes.size()},
        {"cut short", 0, 'H', info, stamp, bytes.size() - 1},
        {"no levels", 0, 'H', info, stamp, kLevels},
        {"shorter than a header", 0, 'H', info, stamp, 20},
        {"a lowest above its highest", kLevels, 9, info, stamp, bytes.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> broken = bytes;
        broken[c.at] = c.value;
        EXPECT_FALSE(CAudPeaks::Decode(broken.data(), c.size, c.info, c.stamp, back));
    }
}
