// Mixdown Audio as songcmd runs it (offline, without devices or the dialog) and the audio folder:
// a mix that is placed keeps its two store files as the new clips' audio, through Undo and Redo;
// a mix that cannot be placed leaves no undo step and no store file behind.
#include "EditFixture.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <algorithm>
#include <filesystem>

namespace {

class MixdownStoreFiles : public EditFixture {
protected:
    std::vector<std::string> Listing(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(MixdownStoreFiles, APlacedMixKeepsItsFilesAndOneThatCannotBePlacedLeavesNone)
{
    const std::string songcmd = hd::test::BuildPath() + "/tools/songcmd/songcmd";
    const std::string empty = home.File("empty.sqp"), tone = home.File("tone.wav");
    ASSERT_EQ(SaveSongToPath(song, empty), sfsSuccess);
    auto [made, soxStatus] = RunCommandLine("sox -D -n -r 48000 -c 1 -b 16 '" + tone + "' synth 0.5 sine 440 vol 0.4 2>&1");
    ASSERT_EQ(soxStatus, 0) << made;

    struct Case {
        const char* name;
        const char* args;
        int status;
        const char* says;     // in songcmd's output
        size_t mixFiles;      // store files beside the import's
    } cases[] = {
        // The last track number: the left side fits there, the right has no track to go to.
        {"no track for the right side", "--do 32938:track=256", 1, "Out of memory.", 0},
        {"placed, undone and done again", "--do 32938:track=5 --undo 1 --redo 1 --history", 0, "* Mixdown Audio", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string store = home.File(std::string("store-") + c.name);
        auto [text, status] = RunCommandLine(songcmd + " '" + empty + "' --audio-folder '" + store +
                                             "' --import-wave 1:0:'" + tone + "' " + c.args + " 2>&1");
        EXPECT_EQ(status, c.status) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(Listing(store).size(), 1 + c.mixFiles) << text;
    }
}
