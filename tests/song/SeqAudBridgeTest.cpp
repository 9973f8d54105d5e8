// The bridge's hook for tempo changes: clips move at once after an edit, and once for a whole
// file however many tempo entries it reads.
#include "SongFixture.h"

#include "song/SeqAudBridge.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/TempoMap.h"

#include <filesystem>
#include <vector>
#include <unistd.h>

namespace {

class CountingBridge : public CSeqAudBridge {
public:
    using CSeqAudBridge::CSeqAudBridge;
    void ReplaceAudioTracks() override { ++replaced; }
    static inline int replaced = 0;
};

CSeqAudBridge* MakeCounting(CSeq* song) { return new CountingBridge(song); }

struct FactoryScope {
    FactoryScope() { CSeqAudBridge::SetFactory(&MakeCounting); }
    ~FactoryScope() { CSeqAudBridge::SetFactory(nullptr); }
};

TEST(SeqAudBridge, AudioFollowsEachTempoEditButALoadMovesItOnce)
{
    FactoryScope factory;
    SongPtr song = MakeSong();
    CountingBridge::replaced = 0;
    for (int i = 1; i <= 2000; ++i)
        song->GetTempoMap()->InsertEntry(TempoEntry{i * 30, 10000 + i, 0});
    EXPECT_GE(CountingBridge::replaced, 2000);

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("hd-refill-" + std::to_string(getpid()) + ".tml")).string();
    ASSERT_EQ(SaveSongToPath(song.get(), path), sfsSuccess);
    SongPtr loaded = MakeSong();
    CountingBridge::replaced = 0;
    EXPECT_EQ(LoadSongFromPath(loaded.get(), path), sfsSuccess);
    EXPECT_EQ(loaded->GetTempoMap()->GetCount(), song->GetTempoMap()->GetCount());
    EXPECT_EQ(CountingBridge::replaced, 1);
    std::filesystem::remove(path);
}


// A clip copied with its audio is registered while the copy is still being made: the engine's
// bridge asks the new clip for its event count then, which used to read through a clip with no
// storage yet.
class CountReadingBridge : public CSeqAudBridge {
public:
    using CSeqAudBridge::CSeqAudBridge;
    void RegisterAudioEvent(CStream* clip, const CEvent*) override { counts.push_back(clip->GetEventCount()); }
    static inline std::vector<int> counts;
};

CSeqAudBridge* MakeCountReading(CSeq* song) { return new CountReadingBridge(song); }

TEST(SeqAudBridge, AnAudioClipCopiedIsRegisteredWithoutReadingMissingStorage)
{
    CSeqAudBridge::SetFactory(&MakeCountReading);
    {
        SongPtr song = MakeSong();
        CTrack* from = CTrack::Create(song.get(), 1);
        CTrack* to = CTrack::Create(song.get(), 2);
        ASSERT_TRUE(from && to);
        CStream* clip = CStream::Create(from, 4, true);
        ASSERT_TRUE(clip);
        CEvent audio;
        audio.Init(CEvent::Audio, 0);
        ASSERT_TRUE(clip->AppendEvent(audio));
        CountReadingBridge::counts.clear();
        CStream* copy = CStream::Clone(clip, to, CStream::CloneCopy);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetEventCount(), 1);
        EXPECT_EQ(CountReadingBridge::counts, std::vector<int>({0}));
    }
    CSeqAudBridge::SetFactory(nullptr);
}

}  // namespace
