// A recording replays: the user's commands on one copy of a song are recorded as forms, the forms
// run as a program on another copy of the same file, and both copies save the same MIDI file.
#include "KspFixture.h"
#include "document/DocFile.h"
#include "editing/CmdQuantize.h"
#include "editing/CmdTranspose.h"
#include "editing/CommandDialogs.h"
#include "editing/KspRecordCommand.h"
#include "editing/KspRecordText.h"
#include "editing/QuantizeOptions.h"
#include "editing/TrackFlags.h"
#include "editing/TrackPropertyCommands.h"
#include "editing/TrkEvtSelection.h"
#include "song/Track.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kReplaySong = "/usr/share/planetblupi/music/music002.mid";

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KspRecordReplay : public KspFixture {
protected:
    void SetUp() override
    {
        KspFixture::SetUp();
        if (!fs::exists(kReplaySong))
            GTEST_SKIP() << "planetblupi-music-midi is not installed";
        dir = fs::temp_directory_path() / ("hd-ksp-replay-" + std::to_string(getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(OnOpenDocument(*doc, kReplaySong));
        song = doc->GetSong();
        original = std::make_unique<CTunemillDoc>(16);
        ASSERT_TRUE(OnOpenDocument(*original, kReplaySong));
        SetKspRecordSink([this](const std::string& text) { recorded += "\t" + text + "\r\n"; });
        KspSetRecordCount(0);
    }
    void TearDown() override
    {
        SetKspRecordSink(nullptr);
        InstallCommandDialog(CCmdTranspose::kCommandId, nullptr);
        InstallCommandDialog(CCmdTrackKeyPlus::kCommandId, nullptr);
        original.reset();
        if (!dir.empty())
            fs::remove_all(dir);
        KspFixture::TearDown();
    }
    std::string Saved(CTunemillDoc& d, const char* name)
    {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(OnSaveDocument(d, path));
        return FileBytes(path);
    }
    // The second and third tracks with events, picked as a click in the track grid picks one.
    std::vector<int> TracksWithEvents()
    {
        std::vector<int> numbers;
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            if (!tracks.GetValueAt(i)->GetStreams().IsEmpty())
                numbers.push_back(tracks.GetKeyAt(i));
        return numbers;
    }

    fs::path dir;
    std::unique_ptr<CTunemillDoc> original;
    std::string recorded;
};

}  // namespace

TEST_F(KspRecordReplay, TheRecordedCommandsGiveTheSameSongOnTheOriginalFile)
{
    const std::vector<int> tracks = TracksWithEvents();
    ASSERT_GE(tracks.size(), 2u);
    CTrkEvtSelection* selection = doc->GetSelection();

    // Select All, then Transpose +5 through its dialog.
    selection->SelectAll();
    InstallCommandDialog(CCmdTranspose::kCommandId, [](CCommand& c, CSelection*) {
        static_cast<CCmdTranspose&>(c).m_amount.m_value = 5;
        return true;
    });
    doc->RunCommand(new CCmdTranspose);

    // One track picked, Quantize to sixteenths as its sheet runs it.
    selection->SelectNone();
    selection->SelectTrack(tracks[1], true);
    doc->SetCurrentTrack(tracks[1]);
    QuantizeOptions& q = GetQuantizeOptions();
    const QuantizeOptions before = q;
    q.resolution.m_value = song->GetTimebase() / 4;
    q.strength.m_value = 100;
    {
        auto* quantize = new CCmdQuantize;
        CKspCommandRecording recording(selection);
        ASSERT_TRUE(quantize->Do(selection));
        recording.Ran(*quantize);
        ASSERT_TRUE(doc->GetUndoHistory().Push(quantize));
    }
    q.resolution.m_value = 7;  // the replay must take its options from the form, not from here

    // Track > Key+ 3 on the current track, and a mute toggle.
    selection->SelectNone();
    doc->SetCurrentTrack(tracks[0]);
    InstallCommandDialog(CCmdTrackKeyPlus::kCommandId, [](CCommand& c, CSelection*) {
        static_cast<CCmdTrackKeyPlus&>(c).m_value = 3;
        return true;
    });
    doc->RunCommand(new CCmdTrackKeyPlus);
    ToggleTrackFlag(selection, trackFlagMute);
    SetKspRecordSink(nullptr);

    EXPECT_NE(recorded.find("(EditTranspose40 5 0 0)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("(EditQuantize40 " + std::to_string(song->GetTimebase() / 4) + " 100 "), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("(TrackKey+ 3 -1)"), std::string::npos) << recorded;

    doc.swap(original);
    Run("(do\r\n" + recorded + ")\r\n");
    EXPECT_EQ(Report(), "");
    doc.swap(original);
    q = before;
    const std::string edited = Saved(*doc, "edited.mid");
    const std::string replayed = Saved(*original, "replayed.mid");
    EXPECT_FALSE(edited.empty());
    EXPECT_NE(edited, FileBytes(kReplaySong));
    // Where they part, not the bytes themselves.
    const auto parted = std::mismatch(edited.begin(), edited.end(), replayed.begin(), replayed.end());
    EXPECT_TRUE(parted.first == edited.end() && parted.second == replayed.end())
        << "the files part at byte " << (parted.first - edited.begin()) << " of " << edited.size() << " and "
        << replayed.size() << "\n"
        << recorded;
}
