// Disk, memory and safe-save files: results, exceptions, and that a failed save keeps the old file.
#include "platform/sys/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
