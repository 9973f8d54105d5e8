// Native project files on disk: the loader and the saver reach the kernel once per buffer, not
// once per field, write the same bytes as to memory, and a save that the disk refuses fails.
#include "SongFileSupport.h"

#include "support/FileSizeLimit.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Counts the system calls the file layer makes under its buffer.
template <class Base>
class CCountingFile : public Base {
public:
    int reads = 0, writes = 0, stats = 0;
    int Calls() const { return reads + writes + stats; }

protected:
    int64_t SysRead(void* buffer, size_t count, int64_t offset) override
    {
        ++reads;
        return Base::SysRead(buffer, count, offset);
    }
    int64_t SysWrite(const void* buffer, size_t count, int64_t offset) override
    {
        ++writes;
        return Base::SysWrite(buffer, count, offset);
    }
    int SysStat(int64_t& length) const override
    {
        ++const_cast<CCountingFile*>(this)->stats;
        return Base::SysStat(length);
    }
};

struct TempDir {
    fs::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/hd-sqpio-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    int FileCount() const { return int(std::distance(fs::directory_iterator(path), fs::directory_iterator())); }
};

// Tracks of notes and controllers; a few thousand events each, so that a file layer that goes to
// the kernel per field makes hundreds of thousands of calls.
SongPtr NotesSong(int tracks, int eventsPerTrack)
{
    SongPtr song = NewSong();
    for (int t = 1; t <= tracks; ++t) {
        CTrack* track = CTrack::Create(song.get(), t);
        track->SetName(("Track " + std::to_string(t)).c_str());
        CStream* clip = CStream::Create(track, eventsPerTrack, true);
        for (int i = 0; i < eventsPerTrack; ++i) {
            CEvent e;
            int kind = i % 5 == 4 ? CEvent::Control : CEvent::Note;
            e.Init(kind, i * 30);
            e.SetChannel(t % 16);
            if (kind == CEvent::Note) {
                e.SetKey(36 + i % 60);
                e.SetVelocity(1 + i % 126);
                e.SetDuration(20 + i % 50);
            } else {
                e.SetParamNumber(7);
                e.SetParamValue(i % 128, 0);
            }
            clip->InsertEvents(clip->GetEventCount(), e, 1);
        }
    }
    return song;
}

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path.string(), bytes));
    return bytes;
}

} // namespace

TEST(NativeDiskIo, LoadAndSaveMakeAFewSystemCallsPerChunkNotPerField)
{
    TempDir dir;
    const fs::path path = dir.path / "big.sqp";
    for (int kind : {int(CSeq::ProjectFile), int(CSeq::OldProjectFile)}) {
        SCOPED_TRACE(kind);
        SongPtr song = NotesSong(16, 3000);
        const std::vector<uint8_t> image = SaveBytes(song.get(), kind);

        // Saved as SaveSongToPath saves, through a temporary file renamed into place.
        CCountingFile<CSafeSaveFile> out;
        ASSERT_TRUE(out.Open(path.string()));
        ASSERT_EQ(SaveSong(song.get(), out), sfsSuccess);
        const int writes = out.writes;
        ASSERT_TRUE(out.Commit());
        const std::vector<uint8_t> disk = FileBytes(path);
        ASSERT_EQ(disk, image); // the buffer changes nothing in the bytes

        const int chunks = int(ChunkIds(disk).size());
        const int buffers = int(disk.size() / CFile::kBufferSize) + 1;
        // Each chunk may write its length back once; the rest goes out a buffer at a time.
        EXPECT_LE(writes, buffers + 2 * chunks + 2);

        CCountingFile<CFile> in;
        ASSERT_TRUE(in.Open(path.string(), CFile::modeRead));
        SongPtr loaded = NewSong();
        ASSERT_EQ(LoadSong(loaded.get(), in, path.string().c_str()), sfsSuccess);
        EXPECT_EQ(in.writes, 0);
        // A buffer at a time (today exactly that), with room for a chunk that seeks back once.
        EXPECT_LE(in.stats, 1);
        EXPECT_LE(in.Calls(), buffers + chunks + 2) << disk.size() << " bytes, " << chunks << " chunks";
        if (kind == CSeq::ProjectFile) {
            EXPECT_EQ(SaveBytes(loaded.get(), kind), image);
        }
    }
}

// A disk that is full while the song is saved: when the whole file would still sit in the buffer
// (the failure shows only when it is written out at the commit) and when it fails mid-way.
TEST(NativeDiskIo, SaveOnAFullDiskFailsAndKeepsTheOldFile)
{
    struct Case { const char* name; int kind; int tracks; int events; };
    const Case cases[] = {
        {"small project", CSeq::ProjectFile, 1, 10},
        {"large project", CSeq::ProjectFile, 8, 3000},
        {"small older project", CSeq::OldProjectFile, 1, 10},
        {"large older project", CSeq::OldProjectFile, 8, 3000},
        {"MIDI file", CSeq::Smf1, 8, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path / "song.sqp";
        std::ofstream(path) << "old contents";
        SongPtr song = NotesSong(c.tracks, c.events);
        const size_t size = SaveBytes(song.get(), c.kind).size();
        if (c.tracks > 1) {
            ASSERT_GT(size, 2 * CFile::kBufferSize);
        } else {
            ASSERT_LT(size, CFile::kBufferSize);
        }
        {
            FileSizeLimit full(size / 2);
            ASSERT_TRUE(full.IsSet());
            EXPECT_EQ(SaveSongToPath(song.get(), path.string()), sfsWriteError);
        }
        std::ifstream in(path);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old contents");
        EXPECT_EQ(dir.FileCount(), 1);

        EXPECT_EQ(SaveSongToPath(song.get(), path.string()), sfsSuccess);
        EXPECT_EQ(FileBytes(path), SaveBytes(song.get(), c.kind));
    }
}
