// The default panel of real MIDI files read by the song loader: one strip per track in track
// order, named as python3-mido reads the file's track names, every widget at its place.
#include "WidgetFixture.h"

#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

const char kMusic[] = "/usr/share/planetblupi/music";

// The track names mido reads for each file, one per chunk after the conductor chunk of a format 1
// file (the song's track n is chunk n + 1, as the loader maps them); one interpreter for all.
// Empty when mido fails; a file of another format gets no names.
std::map<std::string, std::vector<std::string>> MidoTrackNames(const std::vector<std::string>& paths)
{
    std::string command = "/usr/bin/python3 -c \"import sys, mido\nfor p in sys.argv[1:]:\n m = mido.MidiFile(p)\n"
                          " if m.type == 1:\n  for t in m.tracks[1:]: print(p + '|' + t.name)\"";
    for (const std::string& p : paths)
        command += " '" + p + "'";
    command += " 2>/dev/null";
    std::map<std::string, std::vector<std::string>> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        const size_t bar = s.find('|');
        if (bar != std::string::npos)
            names[s.substr(0, bar)].push_back(s.substr(bar + 1));
    }
    if (pclose(pipe) != 0)
        names.clear();
    return names;
}

using DefaultPanelSong = WidgetFixture;

TEST_F(DefaultPanelSong, EveryFileGetsAStripPerTrack)
{
    if (!std::filesystem::is_directory(kMusic))
        GTEST_SKIP() << kMusic << " is missing (package planetblupi-music-midi)";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kMusic))
        if (entry.path().extension() == ".mid")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    // w = 6, h = 13 (the pinned measures): K = 57, L = 36, S = 171.
    const int w = 6, h = 13, K = 57, L = 36, S = 171;
    const auto allNames = MidoTrackNames(files);
    ASSERT_FALSE(allNames.empty()) << "python3-mido could not read the files";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(allNames.count(path));
        const std::vector<std::string>& names = allNames.at(path);
        panel.reset();
        CSeq::Destroy(songPtr);
        songPtr = CSeq::Create();
        ASSERT_EQ(LoadSongFromPath(songPtr, path), sfsSuccess);
        panel = std::make_unique<CPanel>(&host, songPtr);
        std::vector<int> numbers;
        const auto& tracks = songPtr->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            numbers.push_back(tracks.GetKeyAt(i));
        ASSERT_FALSE(numbers.empty());
        ASSERT_TRUE(panel->BuildDefaultPanel(numbers));
        CWCluster* root = panel->GetRootCluster();
        ASSERT_EQ(root->GetChildCount(), int(numbers.size()));
        int x = 3;
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i] + 1;
            auto* strip = static_cast<CWCluster*>(root->GetChild(int(i)));
            ASSERT_LT(size_t(numbers[i]), names.size());
            const std::string want = names[size_t(numbers[i])].empty() ? "Track " + std::to_string(n) : names[size_t(numbers[i])];
            EXPECT_STREQ(strip->GetText(), want.c_str());
            EXPECT_EQ(strip->GetTrackNumber(), n);
            EXPECT_EQ(strip->GetCtl()->GetRect(), (SPanelRect{x, 3, x + 6 * w + 7, 3 + L + S + 3 * K + 2 * h + 4}));
            const bool audio = CTrack::IsAudioPort(songPtr->GetTrack(numbers[i])->GetPort());
            ASSERT_EQ(strip->GetChildCount(), audio ? 4 : 5);
            const std::vector<int> tops = audio ? std::vector<int>{h + 2, h + L + 14, h + L + 2 * K + 2, h + L + 3 * K + 2}
                                                : std::vector<int>{h + 2, h + L + 2, h + L + K + 2, h + L + 2 * K + 2, h + L + 3 * K + 2};
            for (int c = 0; c < strip->GetChildCount(); ++c) {
                const SPanelRect r = strip->GetChild(c)->GetCtl()->GetRect();
                EXPECT_EQ(r.left, x + 3);
                EXPECT_EQ(r.Width(), 6 * w);
                EXPECT_EQ(r.top, tops[size_t(c)]);
            }
            const int count = strip->GetChildCount();
            EXPECT_EQ(strip->GetChild(count - 2)->GetValue(), 64);   // pan
            EXPECT_EQ(strip->GetChild(count - 1)->GetValue(), 127);  // volume
            EXPECT_EQ(strip->GetChild(count - 1)->GetCtl()->GetRect().Height(), S);
            x += 6 * w + 7;
        }
        EXPECT_EQ(services.transport.sent.size(), 0u);
    }
}

} // namespace
