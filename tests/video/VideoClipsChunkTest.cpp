// The video track's clips in the project file: their bytes as a round trip, malformed bytes
// refused, and through the song loader and saver: clip, start and trims kept, a moved file warned
// about and kept, the song's end counting the video.
#include <gtest/gtest.h>

#include "songfile/SongFileSupport.h"
#include "song/SeqFileChunks.h"
#include "song/TempoMap.h"
#include "support/VideoClipFiles.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoSongHost.h"
#include "song/SeqVideoHost.h"

#include <random>

using namespace hd::test;

namespace {

// Checks the video clips' byte form at two levels: directly on a CVideoTrack, and inside a whole
// project saved and loaded by a song. The direct tests build bytes by hand, load them and save
// them again, expecting equal bytes or, for bad input, an unchanged track. The project tests need
// the video song host installed before songs are made, and some take it away midway to see what a
// song does without it. SavedClip gathers what must survive: path, position and both trims.
struct SavedClip {
    std::string path;
    int64_t position, in, out;
    bool operator==(const SavedClip&) const = default;
};

std::vector<SavedClip> ClipsOf(const CVideoTrack& track)
{
    std::vector<SavedClip> clips;
    // Argument 0 counts missing clips too, while 1 leaves them out, as the moved-file test shows.
    // The comparison needs them all.
    for (int i = 0; i < track.GetClipCount(0); ++i) {
        const CVideoClip* c = track.GetClip(i);
        SavedClip s{c->GetPath(), c->GetPosition(), 0, 0};
        c->GetTrim(s.in, s.out);
        clips.push_back(s);
    }
    return clips;
}

std::vector<uint8_t> Saved(const CVideoTrack& track)
{
    std::vector<uint8_t> bytes;
    track.SaveClips(bytes);
    return bytes;
}

TEST(VideoClipBytes, RoundTripOfRandomTracks)
{
    std::mt19937_64 rng(66);
    for (int round = 0; round < 300; ++round) {
        Bytes b;
        const int count = static_cast<int>(rng() % 5);
        // The layout is a clip count, then for each clip its path length, path bytes, position and
        // two trims, and last the active index. An empty track is just its count.
        b.u32(count);
        for (int i = 0; i < count; ++i) {
            std::string path = "/v/" + std::to_string(rng() % 1000);
            // Values 1 to 255 leave out the zero byte, which the loader refuses in a path, but
            // include bytes that are not plain text.
            for (size_t n = rng() % 40; n > 0; --n)
                path.push_back(static_cast<char>(1 + rng() % 255));
            b.u32(int64_t(path.size())).raw(path);
            const int64_t position = static_cast<int64_t>(rng());
            // The shifts keep both trims valid: in is below 2^62, and out is at least one more yet
            // below 2^63, so the sum cannot overflow. The position has no such limit and may be
            // negative.
            const int64_t in = static_cast<int64_t>(rng() >> 2);
            const int64_t out = in + 1 + static_cast<int64_t>(rng() >> 3);
            // Each 64-bit value is written as two 32-bit halves, the low one first. The unsigned
            // cast keeps a negative position's sign from spreading into the shifted high half.
            for (int64_t v : {position, in, out})
                b.u32(v & 0xFFFFFFFF).u32(int64_t(uint64_t(v) >> 32));
        }
        // Gives -1, for no active clip, up to count - 1: with three clips the remainder is 0 to 3,
        // less one. It is left out when there are no clips.
        if (count > 0)
            b.u32(int64_t(rng() % (count + 1)) - 1);
        CVideoTrack track;
        // The paths are made up, so this load must succeed without finding the files.
        ASSERT_EQ(track.LoadClips(b.v().data(), b.size(), false), vidOk);
        EXPECT_EQ(Saved(track), b.v());
        CVideoTrack again;
        const std::vector<uint8_t> bytes = Saved(track);
        ASSERT_EQ(again.LoadClips(bytes.data(), bytes.size(), false), vidOk);
        EXPECT_EQ(ClipsOf(again), ClipsOf(track));
        EXPECT_EQ(again.GetActiveClip(), track.GetActiveClip());
    }
}

TEST(VideoClipBytes, MalformedBytesLeaveTheTrackAsItWas)
{
    const std::string path = VideoClipFile("silent.avi");
    CVideoTrack track;
    // The track starts with a real clip, so a refused load that emptied it or changed part of it
    // would show in the saved bytes.
    ASSERT_EQ(track.AddClip(path, nullptr), vidOk);
    const std::vector<uint8_t> before = Saved(track);
    // Writes one clip at position 0 and returns the buffer, so a caller can chain the active index
    // or leave it off. It does not write the count.
    auto clip = [](Bytes& b, const std::string& p, int64_t in, int64_t out) -> Bytes& {
        b.u32(int64_t(p.size())).raw(p).u32(0).u32(0);
        b.u32(in & 0xFFFFFFFF).u32(in >> 32);
        return b.u32(out & 0xFFFFFFFF).u32(out >> 32);
    };
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.push_back({"nothing", Bytes()});
    cases.push_back({"a short count", Bytes{0, 0}});
    cases.push_back({"too many clips", Bytes().u32(1000000)});
    { Bytes b; b.u32(1).u32(0); cases.push_back({"an empty path", b}); }
    { Bytes b; b.u32(1).u32(100).raw("short"); cases.push_back({"a path past the end", b}); }
    { Bytes b; b.u32(1); clip(b, std::string("a\0b", 3), 0, 10).u32(0); cases.push_back({"a NUL in the path", b}); }
    { Bytes b; b.u32(1); clip(b, "a.avi", 10, 10).u32(0); cases.push_back({"trims out of order", b}); }
    { Bytes b; b.u32(1); clip(b, "a.avi", -5, 10).u32(0); cases.push_back({"a negative trim", b}); }
    { Bytes b; b.u32(1); clip(b, "a.avi", 0, 10).u32(1); cases.push_back({"an active index past the clips", b}); }
    { Bytes b; b.u32(1); clip(b, "a.avi", 0, 10); cases.push_back({"no active index", b}); }
    for (auto& [name, bytes] : cases) {
        EXPECT_EQ(track.LoadClips(bytes.v().data(), bytes.size(), true), vidFail) << name;
        EXPECT_EQ(Saved(track), before) << name;
    }
    // Every cut of good bytes is refused as well.
    Bytes good;
    good.u32(2);
    clip(good, "one.avi", 0, 100);
    clip(good, "two.avi", 5, 50).u32(1);
    // The loop stops one byte short of the full length. Even a cut inside the final active index,
    // after two complete clips, must leave the track alone.
    for (size_t n = 0; n < good.size(); ++n) {
        ASSERT_EQ(track.LoadClips(good.v().data(), n, false), vidFail) << n;
        ASSERT_EQ(Saved(track), before);
    }
}

// Gives each test an installed video host and its own copy of a clip, which it can rename without
// touching the shared clip files.
class VideoProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallVideoSongHost();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_folder = VideoClipFolder() + "/project-" + std::to_string(getpid());
        std::filesystem::create_directories(m_folder);
        m_path = m_folder + "/clip.avi";
        std::filesystem::copy_file(VideoClipFile("stereo.avi"), m_path, std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        // The host is set through a static call and outlives the fixture, so it is taken out again
        // for the tests that follow.
        ISeqVideoHost::Install(nullptr);
    }
    // For songs that are meant to have a track. Tests that expect none ask FindVideoTrack, which
    // answers null.
    static CVideoTrack* Track(CSeq* song) { return CVideoPlayer::GetVideoTrack(song->GetAudDocument()); }

    std::string m_folder, m_path;
};

TEST_F(VideoProjectTest, SaveAndReloadKeepClipStartAndTrims)
{
    SongPtr song = NewSong();
    CVideoClip* clip = nullptr;
    ASSERT_EQ(Track(song.get())->AddClip(m_path, &clip), vidOk);
    const VideoFacts f = clip->GetFacts();
    ASSERT_EQ(Track(song.get())->MoveClip(0, 2 * kVideoUnitsPerSecond), vidOk);
    ASSERT_EQ(clip->SetTrim(f.FrameStart(5), f.FrameStart(80)), vidOk);
    // The song lasts until the video ends: 2 s + 75 frames at 25 a second = 5 s.
    EXPECT_EQ(song->GetEndTime(), song->GetTempoMap()->RefTimeToTicks(5 * kVideoUnitsPerSecond));
    const std::vector<uint8_t> file = SaveBytes(song.get(), CSeq::ProjectFile);
    const std::vector<uint8_t> body = ChunkBody(file, chunkVideo);
    ASSERT_GE(body.size(), 6u);
    // The chunk starts with two zero bytes, ahead of the track's own clip bytes.
    EXPECT_EQ(body[0] | body[1], 0);

    SongPtr loaded = NewSong();
    ASSERT_EQ(LoadBytes(loaded.get(), file), sfsSuccess);
    const CVideoTrack* track = Track(loaded.get());
    ASSERT_EQ(track->GetClipCount(1), 1);
    EXPECT_EQ(ClipsOf(*track), ClipsOf(*Track(song.get())));
    EXPECT_EQ(track->GetActiveClip(), 0);
    // Comparing the whole file also catches a change outside the video chunk.
    EXPECT_EQ(SaveBytes(loaded.get(), CSeq::ProjectFile), file);
}

TEST_F(VideoProjectTest, MovedFileWarnsAndKeepsTheClip)
{
    SongPtr song = NewSong();
    ASSERT_EQ(Track(song.get())->AddClip(m_path, nullptr), vidOk);
    ASSERT_EQ(Track(song.get())->MoveClip(0, 1234567), vidOk);
    const std::vector<uint8_t> file = SaveBytes(song.get(), CSeq::ProjectFile);
    // Renamed after saving, so the project names a path that no longer exists by the time it is
    // loaded.
    std::filesystem::rename(m_path, m_path + ".moved");

    SongPtr loaded = NewSong();
    // The result is a warning rather than a refusal: the song is loaded and usable, as the checks
    // below show.
    EXPECT_EQ(LoadBytes(loaded.get(), file), sfsMissingVideo);
    const CVideoTrack* track = Track(loaded.get());
    ASSERT_EQ(track->GetClipCount(0), 1);
    EXPECT_EQ(track->GetClipCount(1), 0);
    EXPECT_TRUE(track->GetClip(0)->IsMissing());
    // A missing clip adds no length to the track, in spite of its stored position.
    EXPECT_EQ(track->GetEndTime(), 0);
    // Saved again, the project still names the file where it was.
    EXPECT_EQ(ChunkBody(SaveBytes(loaded.get(), CSeq::ProjectFile), chunkVideo), ChunkBody(file, chunkVideo));
}

TEST_F(VideoProjectTest, WithoutTheVideoEngineTheChunkIsKeptAsItWas)
{
    SongPtr song = NewSong();
    ASSERT_EQ(Track(song.get())->AddClip(m_path, nullptr), vidOk);
    const std::vector<uint8_t> file = SaveBytes(song.get(), CSeq::ProjectFile);
    // The saving song had the host, the loading one does not. The chunk must pass through unread
    // for the two files to be equal.
    ISeqVideoHost::Install(nullptr);
    SongPtr loaded = NewSong();
    ASSERT_EQ(LoadBytes(loaded.get(), file), sfsSuccess);
    EXPECT_EQ(CVideoPlayer::FindVideoTrack(loaded->GetAudDocument()), nullptr);
    EXPECT_EQ(SaveBytes(loaded.get(), CSeq::ProjectFile), file);
}

// Whether this process holds the file open (the video decoder of a song does).
bool OpenHere(const std::string& path)
{
    std::error_code ec;
    // The links under /proc/self/fd show resolved paths, so the wanted path is resolved as well
    // before comparing.
    const auto wanted = std::filesystem::canonical(path, ec);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        // Each link gets its own error code, so a descriptor that cannot be read neither throws
        // nor disturbs the iteration.
        std::error_code none;
        if (std::filesystem::read_symlink(fd.path(), none) == wanted)
            return true;
    }
    return false;
}

// A song that goes while no video engine is installed (the end of a tool's or a test's run)
// takes its video along: the decoder's file is closed, and the songs made afterwards, one of them
// as likely as not where the old one lay in memory, start without video and save none.
TEST_F(VideoProjectTest, ASongGoneWithoutTheVideoEngineTakesItsVideoAlong)
{
    SongPtr song = NewSong();
    const CAudDocument* doc = song->GetAudDocument();
    ASSERT_EQ(Track(song.get())->AddClip(m_path, nullptr), vidOk);
    // These two calls bring the decoder to open the file. The assertion after them matters:
    // without an open file, the later check that it was closed would prove nothing.
    CVideoPlayer::OnModifyTrack(doc);
    ASSERT_EQ(CVideoPlayer::RefreshWindow(doc), vidOk);
    ASSERT_TRUE(OpenHere(m_path));
    // The order is the point of the test: the host goes first, so the song's end must release the
    // video without it.
    ISeqVideoHost::Install(nullptr);
    song.reset();
    EXPECT_FALSE(OpenHere(m_path));

    InstallVideoSongHost();
    // Each song is destroyed before the next is made, which gives many chances to reuse the old
    // address. Video state still kept under that address would turn up as a track here.
    for (int i = 0; i < 16; ++i) {
        SongPtr next = NewSong();
        EXPECT_EQ(CVideoPlayer::FindVideoTrack(next->GetAudDocument()), nullptr);
        EXPECT_EQ(ChunkBody(SaveBytes(next.get(), CSeq::ProjectFile), chunkVideo), std::vector<uint8_t>(6, 0));
    }
}

TEST_F(VideoProjectTest, SongWithoutVideoAndMalformedChunk)
{
    SongPtr song = NewSong();
    const std::vector<uint8_t> file = SaveBytes(song.get(), CSeq::ProjectFile);
    // Two leading zero bytes and a four-byte clip count of 0 make six; no active index follows.
    EXPECT_EQ(ChunkBody(file, chunkVideo), std::vector<uint8_t>(6, 0));
    // The chunk's clips cut short: the load fails as a read error.
    std::vector<uint8_t> bad = file;
    const std::vector<uint8_t> body = ChunkBody(file, chunkVideo);
    // Walks the chunks from offset 11. Each has a five-byte header: the id, three length bytes
    // with the low one first, and one byte not read here. Length bytes 6, 0, 0 move on by 5 + 6 =
    // 11. The bound keeps the header reads inside the file.
    for (size_t at = 11; at + 5 <= bad.size(); at += 5 + (bad[at + 1] | bad[at + 2] << 8 | bad[at + 3] << 16)) {
        if (bad[at] == chunkVideo) {
            // Offset 5 skips the header and 2 the leading zero bytes, which lands on the low byte
            // of the count.
            bad[at + 5 + 2] = 3;   // three clips in a body of none
            break;
        }
    }
    SongPtr loaded = NewSong();
    // This also guards the walk above: had it missed the chunk, the bytes would be unchanged and
    // the load would not fail.
    EXPECT_EQ(LoadBytes(loaded.get(), bad), sfsReadError);
}

}  // namespace
