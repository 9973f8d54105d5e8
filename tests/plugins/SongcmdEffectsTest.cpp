// The effect plug-ins from outside: songcmd runs a MIDI effect (by menu name or class id, its
// controls by name) and an LV2 effect (by URI, its controls by port symbol, a mix mode) on the
// selection; the saved files are read by python3-mido and by the program's own loader against
// lv2apply.
#include "PlugInFixture.h"

#include "../editing/AudioEditFixture.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInManager.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <fstream>
#include <iterator>

namespace songcmdeffects {

constexpr const char* kBlupi = "/usr/share/planetblupi/music/music001.mid";

class SongcmdEffects : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        if (!plugtest::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
        std::filesystem::create_directories(home.File("mfx"));
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home.File("mfx/hd_test_mfx.so"));
        lv2 = std::make_unique<plugtest::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
    }
    void TearDown() override
    {
        lv2.reset();
        AudioEditFixture::TearDown();
    }
    // songcmd with the arguments; its output and exit status.
    static std::pair<std::string, int> Songcmd(const std::string& args)
    {
        return RunCommandLine(hd::test::BuildPath() + "/tools/songcmd/songcmd " + args + " 2>&1");
    }

    std::unique_ptr<plugtest::Lv2Path> lv2;
};

// Octave Up by name over a time range of a real file moves exactly the notes starting in it (mido
// reads both files); by class id with the interval 0 the saved file is byte-identical.
TEST_F(SongcmdEffects, MidiEffectOnARealFile)
{
    if (!std::filesystem::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CTunemillDoc loaded(10);
    ASSERT_TRUE(OnOpenDocument(loaded, kBlupi));
    int number = -1, most = 0, fileTrack = 0;
    for (int i = 0; i < loaded.GetSong()->GetTracks().GetCount(); ++i) {
        CTrack* t = loaded.GetSong()->GetTracks().GetValueAt(i);
        const int events = t->GetStreams().IsEmpty() ? 0 : t->GetStreams().GetAt(0)->GetEventCount();
        if (events > most) {
            most = events;
            number = t->GetNumber();
            fileTrack = i;
        }
    }
    ASSERT_GE(number, 0);
    const std::string before = File("before.mid"), after = File("after.mid"), same = File("same.mid");
    const int32_t from = 20 * 480, thru = 60 * 480 - 1;
    const std::string select = " --select " + std::to_string(number) + ":" + std::to_string(from) + "-" + std::to_string(thru);
    auto [plain, s0] = Songcmd(std::string(kBlupi) + " --save " + before);
    ASSERT_EQ(s0, 0) << plain;
    auto [text, s1] = Songcmd(std::string(kBlupi) + select + " --midi-effect 'Octave Up;Interval=12' --history --save " + after);
    ASSERT_EQ(s1, 0) << text;
    EXPECT_NE(text.find("* Octave Up"), std::string::npos) << text;
    const std::string out = ShellOutput("/usr/bin/python3 " + hd::test::SourcePath("tests/data/plugins/midi_fx_expect.py") +
                                        " transpose " + before + " " + after + " " + std::to_string(fileTrack + 1) + " " +
                                        std::to_string(from) + " " + std::to_string(thru) + " 12");
    EXPECT_EQ(out.substr(0, 6), "equal\n") << out;

    CMidiPlugInManager& manager = CMidiPlugInManager::GetInstance();
    ASSERT_TRUE(manager.Enumerate());
    std::string octave;
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetEntry(i)->GetMenuName() == "Octave Up")
            octave = ClassIdText(manager.GetEntry(i)->GetClassId());
    manager.Destroy();
    ASSERT_FALSE(octave.empty());
    auto [text2, s2] = Songcmd(std::string(kBlupi) + select + " --midi-effect '" + octave + ";Interval=0' --save " + same);
    ASSERT_EQ(s2, 0) << text2;
    EXPECT_EQ(plugtest::FileBytes(same), plugtest::FileBytes(before));
}

// "Simple amplifier" by URI with its gain by symbol, in place: the saved project's clip, read by
// the program's loader, equals lv2apply's output; mode 1 makes the two output tracks.
TEST_F(SongcmdEffects, AudioEffectInPlaceAndIntoOutputTracks)
{
    const std::string wave = File("f32.wav"), empty = File("empty.sqp"), store = home.File("store");
    Sh("sox -D -n -r 44100 -c 1 -e floating-point -b 32 '" + wave + "' synth 0.8 whitenoise vol 0.3");
    ASSERT_EQ(SaveSongToPath(song, empty), sfsSuccess);
    const std::string import = empty + " --audio-folder '" + store + "' --import-wave 1:0:'" + wave + "' --do TrackName:Vocal,1 --select 1";
    const std::string amp = std::string(" --audio-effect '") + plugtest::kAmpUri + ";gain=6";
    auto [text, status] = Songcmd(import + amp + "' --save " + File("amp.sqp"));
    ASSERT_EQ(status, 0) << text;
    auto [ref, refStatus] = RunCommandLine("LV2_PATH='" + lv2->Folder() + "' lv2apply -i '" + wave + "' -o '" +
                                           File("ref.wav") + "' -c gain 6 " + plugtest::kAmpUri + " 2>&1");
    ASSERT_EQ(refStatus, 0) << ref;
    CTunemillDoc loaded(10);
    ASSERT_TRUE(OnOpenDocument(loaded, File("amp.sqp")));
    CStream* clip = loaded.GetSong()->GetTrack(1)->GetStreams().GetAt(0);
    ASSERT_TRUE(clip->GetEventPtr(0, nullptr)->GetAudEvent()->ExportRiffWave(44100, File("out.wav").c_str()));
    EXPECT_LE(Difference(File("out.wav"), File("ref.wav"), false), 1e-6);

    auto [text1, s1] = Songcmd(import + amp + ";mode=1;keep=1' --save " + File("stereo.sqp"));
    ASSERT_EQ(s1, 0) << text1;
    CTunemillDoc stereo(10);
    ASSERT_TRUE(OnOpenDocument(stereo, File("stereo.sqp")));
    for (int n : {2, 3}) {
        CTrack* t = stereo.GetSong()->GetTrack(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(std::string(t->GetName()), "Vocal + ");
    }
}

// Bad plug-ins and settings stop songcmd with a message, and nothing is saved.
TEST_F(SongcmdEffects, BadPlugInsAndSettingsAreRefused)
{
    const std::string empty = File("empty.sqp");
    ASSERT_EQ(SaveSongToPath(song, empty), sfsSuccess);
    struct Case {
        std::string option, message;
    };
    for (const Case& c : std::vector<Case>{
             {"--midi-effect 'No Such Effect'", "no MIDI plug-in \"No Such Effect\""},
             {"--audio-effect 'http://example.org/none'", "no audio plug-in"},
             {std::string("--audio-effect '") + plugtest::kAmpUri + ";volume=3'", "no control \"volume\""},
             {std::string("--audio-effect '") + plugtest::kAmpUri + ";gain=500'", "\"gain\" takes"},
             {std::string("--audio-effect '") + plugtest::kAmpUri + ";gain=loud'", "bad value \"loud\""},
             {std::string("--audio-effect '") + plugtest::kAmpUri + ";mode=3'", "mode: 0, 1 or 2"},
             {"--midi-effect 'Octave Up;Interval'", "bad setting \"Interval\""},
             {"--midi-effect 'Octave Up;Interval=30'", "\"Interval\" takes"},
         }) {
        std::filesystem::remove(File("never.sqp"));
        auto [text, status] = Songcmd(empty + " " + c.option + " --save " + File("never.sqp"));
        EXPECT_EQ(status, 1) << c.option << "\n" << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.option << "\n" << text;
        EXPECT_FALSE(std::filesystem::exists(File("never.sqp"))) << c.option;
    }
}

}  // namespace songcmdeffects
