// The bridge's hook for tempo changes: clips move at once after an edit, and once for a whole
// file however many tempo entries it reads.
#include "SongFixture.h"

#include "song/SeqAudBridge.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/TempoMap.h"

#include <filesystem>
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

}  // namespace
