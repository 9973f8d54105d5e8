// A wave file the writer closed, and a store file committed, are on the disk whole when the call
// returns, header and samples: the kernel's count of the file's cached pages still to be written
// (cachestat) is 0, for each way the writer writes a format (our own floating header, libsndfile's
// header rewritten at the close) and for files past the writer's write-behind step.
#include "support/AudioStoreFixture.h"

#include "audio/AudWaveFile.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#ifndef __NR_cachestat
#define __NR_cachestat 451
#endif

namespace {

struct CacheStatRange {
    uint64_t off, len;
};
struct CacheStat {
    uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
};

// The file's cached pages still dirty or being written; -1 without cachestat (kernels before 6.5).
int64_t PagesNotOnDisk(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -2;
    CacheStatRange range{0, 0};
    CacheStat stat{};
    const long got = syscall(__NR_cachestat, fd, &range, &stat, 0);
    close(fd);
    if (got != 0)
        return errno == ENOSYS ? -1 : -2;
    return int64_t(stat.dirty + stat.writeback);
}

class AudWaveDurable : public AudioStoreFixture {};

} // namespace

TEST_F(AudWaveDurable, AClosedOrCommittedFileHasNothingLeftToWrite)
{
    if (PagesNotOnDisk("/proc/self/exe") == -1)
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
        EXPECT_EQ(PagesNotOnDisk(file->GetPath()), 0);
        // What is on the disk is the whole file.
        CAudWaveReader reader;
        ASSERT_TRUE(reader.Open(file->GetPath()));
        EXPECT_EQ(reader.GetInfo().frames, c.frames);
    }
}
