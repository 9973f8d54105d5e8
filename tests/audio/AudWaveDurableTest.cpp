// What makes wave files durable. A wave file the writer closed (an export) is on the disk whole
// when Close returns, header and samples: the kernel's count of the file's cached pages still to
// be written is 0, for each way the writer writes a format (our own floating header, libsndfile's
// header rewritten at the close) and for files past the writer's write-behind step. A store file
// is committed without that wait and is made durable, once, when a project first names it.
#include "support/AudioStoreFixture.h"
#include "support/PageCache.h"

#include "audio/AudWaveFile.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class AudWaveDurable : public AudioStoreFixture {};

} // namespace

TEST_F(AudWaveDurable, AClosedFileHasNothingLeftToWriteAndAStoreFileOnceMadeDurable)
{
    if (!CanCountPagesNotOnDisk())
        GTEST_SKIP() << "the kernel has no cachestat";
    struct Case {
        int format, channels;
        int64_t frames;
    } cases[] = {{audFmtPcm16, 2, 1000}, {audFmtPcm24, 2, 1500001}, {audFmtPcm32, 3, 777}, {audFmtFloat, 2, 1200001},
                 {audFmtDouble, 3, 5}, {audFmtPcm8, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.channels << " channels, " << c.frames
                                        << " frames");
        std::vector<double> frames(static_cast<size_t>(c.frames * c.channels));
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = 0.5 * std::sin(0.001 * double(i));

        const std::string path = File("durable.wav");
        CAudWaveWriter writer;
        ASSERT_TRUE(writer.Create(path, c.channels, 48000, c.format));
        ASSERT_TRUE(writer.WriteFrames(frames.data(), c.frames));
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(PagesNotOnDisk(path), 0);

        CAudStore::CWriter store;
        ASSERT_TRUE(store.Create(c.channels, 48000, c.format));
        ASSERT_TRUE(store.Write(frames.data(), c.frames));
        const AudStoreFilePtr file = store.Commit();
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->MakeDurable());
        EXPECT_EQ(PagesNotOnDisk(file->GetPath()), 0);
        // What is on the disk is the whole file.
        CAudWaveReader reader;
        ASSERT_TRUE(reader.Open(file->GetPath()));
        EXPECT_EQ(reader.GetInfo().frames, c.frames);
    }
}
