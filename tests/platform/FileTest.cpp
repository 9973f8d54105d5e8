// Disk, memory and safe-save files: results, exceptions, and that a failed save keeps the old file.
#include "platform/sys/File.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/hd-file-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int FileCount(const fs::path& dir)
{
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A file whose descriptor another part of the process closed under it.
template <class Base>
class CLosableFile : public Base {
public:
    void CloseDescriptorUnderIt() { ::close(this->m_fd); }
};
} // namespace

TEST(File, WriteSeekReadAndShortReadAtEnd)
{
    TempDir dir;
    std::string path = (dir.path / "a.bin").string();
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeReadWrite | CFile::modeCreate));
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11);
    EXPECT_EQ(f.Seek(6, CFile::begin), 6);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, 4), 0u);
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5);
}

TEST(File, OpenFailuresReportTheirCause)
{
    TempDir dir;
    struct Case { std::string path; CFileException::ECause cause; };
    const Case cases[] = {
        {(dir.path / "missing").string(), CFileException::fileNotFound},
        {dir.path.string(), CFileException::badPath},
        {(dir.path / "missing" / "x").string(), CFileException::fileNotFound},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path, CFile::modeRead, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_FALSE(f.IsOpen());
    }
}

TEST(File, WriteOnReadOnlyFileThrows)
{
    TempDir dir;
    std::string path = (dir.path / "r.bin").string();
    std::ofstream(path) << "x";
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    EXPECT_THROW(f.Write("y", 1), CFileException);
}

// The buffer must not change what a file holds or reads: the same random mix of small and large
// reads, writes and seeks (across the buffer's edges, past the end, back into written bytes) on
// a disk file and a memory file gives the same results and the same bytes.
TEST(File, BufferedFileBehavesLikeAMemoryFile)
{
    TempDir dir;
    std::string path = (dir.path / "mix.bin").string();
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeReadWrite | CFile::modeCreate));
    CMemFile m;
    std::mt19937 rng(14);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int big = static_cast<int>(CFile::kBufferSize);
    std::vector<uint8_t> data, got(3 * big), want(3 * big);
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        int size = pick(0, 9) == 0 ? pick(big - 2, 2 * big + 3) : pick(1, 9);
        switch (pick(0, 5)) {
        case 0:
        case 1: {
            data.resize(size_t(size));
            for (uint8_t& b : data)
                b = uint8_t(pick(0, 255));
            f.Write(data.data(), uint32_t(size));
            m.Write(data.data(), uint32_t(size));
            break;
        }
        case 2:
            ASSERT_EQ(f.Read(got.data(), uint32_t(size)), m.Read(want.data(), uint32_t(size)));
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + size, want.begin()));
            break;
        case 3: {
            int64_t to = pick(0, int(m.GetLength()) + 10);
            ASSERT_EQ(f.Seek(to, CFile::begin), m.Seek(to, CFile::begin));
            break;
        }
        case 4: {
            int64_t back = -std::min<int64_t>(m.GetPosition(), pick(0, big + 8));
            ASSERT_EQ(f.Seek(back, CFile::current), m.Seek(back, CFile::current));
            break;
        }
        case 5:
            if (pick(0, 20) == 0) {
                int64_t len = pick(0, int(m.GetLength()));
                f.SetLength(len);
                m.SetLength(len);
                f.SeekToBegin();
                m.SeekToBegin();
            } else {
                int64_t back = -std::min<int64_t>(m.GetLength(), pick(0, 3));
                ASSERT_EQ(f.Seek(back, CFile::end), m.Seek(back, CFile::end));
            }
            break;
        }
        ASSERT_EQ(f.GetPosition(), m.GetPosition());
        ASSERT_EQ(f.GetLength(), m.GetLength());
    }
    f.Close();
    std::string disk = Slurp(path);
    EXPECT_EQ(std::vector<uint8_t>(disk.begin(), disk.end()), m.Data());
}

// Bytes that wait in the buffer are written later; when that fails, the failure reaches the
// caller of Flush or Close (and the save's Commit), never a silent success.
TEST(File, FailedWritesOfBufferedBytesAreReported)
{
    const int big = static_cast<int>(CFile::kBufferSize) * 2;
    std::vector<uint8_t> bytes(size_t(big), 7);
    struct Case { const char* name; int size; bool closeWithFlush; };
    const Case cases[] = {
        {"small write, flush", 5, true},
        {"small write, close", 5, false},
        {"large write", big, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile f;
        ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite));
        try {
            f.Write(bytes.data(), uint32_t(c.size));
            if (c.closeWithFlush)
                f.Flush();
            else
                f.Close();
            ADD_FAILURE() << "the full device took the bytes";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::diskFull);
        }
        EXPECT_NO_THROW(f.Close()); // reported once; closing again is quiet
    }

    TempDir dir;
    CLosableFile<CFile> f;
    ASSERT_TRUE(f.Open((dir.path / "x.bin").string(), CFile::modeWrite | CFile::modeCreate));
    f.Write("abc", 3);
    f.CloseDescriptorUnderIt();
    EXPECT_THROW(f.Close(), CFileException);
}

TEST(SafeSaveFile, CommitFailsWhenTheBufferedBytesCannotBeWritten)
{
    TempDir dir;
    fs::path target = dir.path / "song.sqp";
    std::ofstream(target) << "old";

    CLosableFile<CSafeSaveFile> lost;
    ASSERT_TRUE(lost.Open(target.string()));
    lost.Write("new", 3);
    lost.CloseDescriptorUnderIt();
    CFileException e;
    EXPECT_FALSE(lost.Commit(&e));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(FileCount(dir.path), 1);

    // A write that failed on a full disk fails the save, even when the writer swallowed the
    // exception and the disk has room again by the time of the commit.
    CSafeSaveFile swallowed;
    ASSERT_TRUE(swallowed.Open(target.string()));
    std::vector<uint8_t> big(CFile::kBufferSize * 2, 1);
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(full.IsSet());
        try {
            swallowed.Write(big.data(), uint32_t(big.size()));
            ADD_FAILURE() << "the write went past the limit";
        } catch (const CFileException&) {
        }
    }
    EXPECT_FALSE(swallowed.Commit());
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(FileCount(dir.path), 1);
}

TEST(MemFile, GrowsOnWriteAndSeeksPastEnd)
{
    CMemFile m;
    m.Write("abc", 3);
    m.Seek(5, CFile::begin);
    m.Write("z", 1);
    EXPECT_EQ(m.GetLength(), 6);
    EXPECT_EQ(m.Data()[3], 0);
    m.SeekToBegin();
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 6u);
    EXPECT_THROW(m.Seek(-1, CFile::begin), CFileException);
}

TEST(SafeSaveFile, CommitReplacesAndAbortKeepsTheOldFile)
{
    TempDir dir;
    fs::path target = dir.path / "song.sqp";
    std::ofstream(target) << "old";

    {
        CSafeSaveFile f;
        ASSERT_TRUE(f.Open(target.string()));
        f.Write("new but unfinished", 18);
        // destroyed without Commit: a failed save
    }
    EXPECT_EQ(Slurp(target), "old");

    CSafeSaveFile f;
    ASSERT_TRUE(f.Open(target.string()));
    f.Write("new", 3);
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(Slurp(target), "new");

    // No temporary files are left behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(SafeSaveFile, OpenFailsInMissingFolder)
{
    TempDir dir;
    CSafeSaveFile f;
    CFileException e;
    EXPECT_FALSE(f.Open((dir.path / "nope" / "x.ini").string(), 0, &e));
    EXPECT_FALSE(WriteWholeFileSafely((dir.path / "nope" / "x.ini").string(), "a", 1));
}
