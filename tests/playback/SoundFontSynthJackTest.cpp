// The built-in SoundFont synth on a private JACK server: the engine lists it, a port of it plays
// what the core sends at its frames and exact silence once nothing sounds, and a MIDI file played through it is heard on its outputs
// (synth_audible.py records them and measures the level where mido says notes sound).
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include "engine/Engine.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/SoundFontBanks.h"
#include "engine/SoundFontOps.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/SoundFontSynth.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "platform/sys/File.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/SysClock.h"
#include "song/Seq.h"
#include "support/SoundFontQueueHost.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool HaveGmSet()
{
    return !CSoundFontSynth::DefaultSoundFontPath().empty();
}

// Sums the squares of what a synth's left output carries, from a client of the test's own.
class Listener {
public:
    explicit Listener(const std::string& name)
    {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return;
        m_in = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &Listener::OnProcess, this);
        jack_activate(m_client);
    }
    ~Listener()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool Connect(const std::string& source)
    {
        return m_client && jack_connect(m_client, source.c_str(), jack_port_name(m_in)) == 0;
    }
    double Energy() const { return m_energy.load(); }
    // Samples heard that were not exactly zero.
    uint64_t NonZero() const { return m_nonZero.load(); }

private:
    static int OnProcess(jack_nframes_t n, void* arg)
    {
        auto* self = static_cast<Listener*>(arg);
        auto* in = static_cast<const float*>(jack_port_get_buffer(self->m_in, n));
        double sum = 0;
        uint64_t nonZero = 0;
        for (jack_nframes_t i = 0; i < n; ++i) {
            sum += double(in[i]) * in[i];
            nonZero += in[i] != 0.0f;
        }
        self->m_energy.store(self->m_energy.load() + sum);
        self->m_nonZero.store(self->m_nonZero.load() + nonZero);
        return 0;
    }
    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    std::atomic<double> m_energy{0};
    std::atomic<uint64_t> m_nonZero{0};
};

// The synth's left output by the client name it asked for (the server may add a suffix).
std::string SynthLeftPort(jack_client_t* any, const std::string& client)
{
    std::string found;
    const char** ports = jack_get_ports(any, (client + ".*:left").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (ports && ports[0])
        found = ports[0];
    if (ports)
        jack_free(ports);
    return found;
}

const char* kTimGm = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Bank 0's presets of a SoundFont as the `fluidsynth` program lists them ("inst"); empty when the
// program is missing.
std::map<int, std::string> FluidsynthPresets(const std::string& file, const std::string& dir)
{
    const std::string out = dir + "/inst.txt";
    const std::string cmd = "printf 'inst 1\\nquit\\n' | fluidsynth -n -q -a file -o audio.file.name=/dev/null " + file +
                            " > " + out + " 2>/dev/null";
    std::map<int, std::string> presets;
    if (std::system(cmd.c_str()) != 0)
        return presets;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int bank = -1, preset = -1;
        if (line.size() > 8 && std::sscanf(line.c_str(), "%d-%d", &bank, &preset) == 2 && bank == 0)
            presets[preset] = line.substr(8);
    }
    return presets;
}

}  // namespace

TEST(SoundFontSynthJack, TheEngineListsTheSynthAsACardSynthesizerAndItSoundsOnlyWhenPlayed)
{
    REQUIRE_JACK();
    if (!HaveGmSet())
        GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    const std::string name = jacktest::UniqueName("hdsfcore");
    CJackSeqCore core(name);
    core.SetSoundFontDeviceCount(2);
    ASSERT_NE(core.Seq16Open(nullptr, nullptr, nullptr, nullptr), 0);
    // Both synthesizers come before the core's own port, which stays last.
    const int own = core.GetOwnMidiOutDev();
    ASSERT_GE(own, 2);
    EXPECT_EQ(core.GetMidiOutDevName(own - 2), "SoundFont synth");
    EXPECT_EQ(core.GetMidiOutDevName(own - 1), "SoundFont synth 2");
    EXPECT_GT(core.GetMidiOutDevVoices(own - 2), 0);
    EXPECT_EQ(core.GetMidiOutDevVoices(own), 0);
    EXPECT_EQ(core.GetSoundFontSynth(own - 2), nullptr) << "made only when a port opens";

    uint32_t handle = 0;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(core.Seq16MidiOutOpen(&handle, own - 2), seqOk);
    const auto openMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The General MIDI set (about 140 MB) loads on the synth's own thread, not in the open.
    EXPECT_LT(openMs, 1000);
    CSoundFontSynth* synth = core.GetSoundFontSynth(own - 2);
    ASSERT_NE(synth, nullptr);
    ASSERT_TRUE(synth->WaitReady(60000));
    EXPECT_EQ(synth->GetDefaultLoadResult(), CSoundFontSynth::loadOk);
    EXPECT_EQ(synth->PresetName(0, 0).empty(), false);

    Listener listener(jacktest::UniqueName("hdsflisten"));
    std::string left;
    jack_client_t* probe = jack_client_open(jacktest::UniqueName("hdsfprobe").c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(probe, nullptr);
    for (int i = 0; i < 200 && (left = SynthLeftPort(probe, name + "-synth")).empty(); ++i)
        SleepMsec(10);
    jack_client_close(probe);
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(listener.Connect(left));
    SleepMsec(300);
    // Silent before any note: well under -90 dBFS over the 0.3 s.
    EXPECT_LT(listener.Energy(), 1e-6) << "silent before any note";
    ASSERT_EQ(core.Seq16MidiOutShortMsg(handle, 0x643C90), seqOk);  // note-on, key 60, velocity 100
    SleepMsec(300);
    EXPECT_GT(listener.Energy(), 1.0) << "a note sounds";
    core.Seq16MidiOutShortMsg(handle, 0x003C80);
    // Once the note and its reverb have died away (about 2 s), the synth writes exact silence,
    // not the reverb's residue, and the next note sounds at once.
    SleepMsec(4000);
    const uint64_t nonZero = listener.NonZero();
    SleepMsec(300);
    EXPECT_EQ(listener.NonZero(), nonZero) << "exact silence once nothing sounds";
    const double quiet = listener.Energy();
    ASSERT_EQ(core.Seq16MidiOutShortMsg(handle, 0x643C90), seqOk);
    SleepMsec(200);
    EXPECT_GT(listener.Energy() - quiet, 1.0) << "a note after the silence sounds";
    core.Seq16MidiOutShortMsg(handle, 0x003C80);
    EXPECT_EQ(core.Seq16MidiOutClose(handle), seqOk);
    EXPECT_EQ(core.GetSoundFontSynth(own - 2), nullptr) << "gone with its last port";
    core.Seq16Close();
}

TEST(SoundFontSynthJack, AFileMidoWroteIsHeardWhereItsNotesSoundAndSilentInItsRest)
{
    REQUIRE_JACK();
    if (!HaveGmSet())
        GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    char tmpl[] = "/tmp/hdsynthaudibleXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string cmd = "/usr/bin/python3 " + hd::test::SourcePath("tests/playback/synth_audible.py") + " " + hd::test::BuildPath(HD_SONGPLAY) + " " + dir + " > " + dir + "/out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream outFile(dir + "/out.txt");
    std::stringstream text;
    text << outFile.rdbuf();
    std::printf("%s", text.str().c_str());
    std::filesystem::remove_all(dir);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << text.str();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
}

TEST(SoundFontSynthJack, TimGm6mbAsBankOneNamesThePatchesFluidsynthListsAndAChosenOneSounds)
{
    REQUIRE_JACK();
    if (!HaveGmSet() || !std::filesystem::exists(kTimGm))
        GTEST_SKIP() << "fluid-soundfont-gm or timgm6mb-soundfont is not installed";
    TestHome home;
    const std::map<int, std::string> expected = FluidsynthPresets(kTimGm, home.Path());
    if (expected.empty())
        GTEST_SKIP() << "the fluidsynth program is not installed";
    const std::string ini = "[Options]\nSendLocalOff=0\n";
    ASSERT_TRUE(WriteWholeFileSafely(home.File("RODOVI.INI"), ini.data(), ini.size()));
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    SoundFontQueueHost host;
    ISoundFontHost::Install(&host);
    std::unique_ptr<CSeq, void (*)(CSeq*)> owned(CSeq::Create(), [](CSeq* s) { CSeq::Destroy(s); });
    CSeq* song = owned.get();
    {
        CEngine engine;
        ASSERT_EQ(engine.Open(""), CEngine::openOk);
        engine.GetMidiPorts().CloseMidiOutPorts();
        ASSERT_TRUE(engine.GetMidiPorts().OpenMidiOutPortByName("SoundFont synth"));
        CEngineSoundFontOps ops(*engine.GetCore());
        CSoundFontBanks banks;
        ASSERT_TRUE(banks.Start(&ops, engine.GetMidiPorts()));
        song->GetStringTable().Set(1, kTimGm);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(banks.LoadSongSoundFonts(home.File("song.sqp"), song));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100)) << "the load runs elsewhere";
        for (int i = 0; i < 6000 && banks.GetPendingLoads() > 0; ++i) {
            host.Drain();
            SleepMsec(10);
        }
        ASSERT_EQ(banks.GetPendingLoads(), 0);

        CNameList* list = nullptr;
        ASSERT_TRUE(GetPatchNameLists().FindByName("SF:  [1]", list));
        std::map<int, std::string> named;
        for (int p = 0; p < 128; ++p)
            if (*list->LookupItem(p))
                named[p] = list->LookupItem(p);
        EXPECT_EQ(named, expected);
        // The patch menu of every channel on port 1 offers them for bank 1.
        CInstrument* device = nullptr;
        ASSERT_TRUE(GetInstruments().FindByName("SoundFont Device", device));
        for (int ch = 0; ch < 16; ++ch) {
            ASSERT_EQ(GetAssignedInstrument(0, ch), device) << ch;
            EXPECT_EQ(device->GetPatchNames(1), list) << ch;
        }

        // A chosen patch (bank 1 by controller 0, then the program) sounds.
        Listener listener(jacktest::UniqueName("hdsfpatch"));
        jack_client_t* probe = jack_client_open(jacktest::UniqueName("hdsfprobe2").c_str(), JackNoStartServer, nullptr);
        ASSERT_NE(probe, nullptr);
        std::string left;
        for (int i = 0; i < 200 && (left = SynthLeftPort(probe, "hearthdesk-synth")).empty(); ++i)
            SleepMsec(10);
        jack_client_close(probe);
        ASSERT_TRUE(listener.Connect(left)) << left;
        SleepMsec(200);
        const double before = listener.Energy();
        const int patch = expected.rbegin()->first > 40 ? 40 : expected.begin()->first;
        ASSERT_TRUE(engine.GetMidiPorts().SendShortMsgToPort(0, 0xB0, 0, 1));
        ASSERT_TRUE(engine.GetMidiPorts().SendShortMsgToPort(0, 0xC0, patch, 0));
        ASSERT_TRUE(engine.GetMidiPorts().SendShortMsgToPort(0, 0x90, 64, 110));
        SleepMsec(400);
        EXPECT_GT(listener.Energy() - before, 1.0) << expected.at(patch);
        // Its samples were loaded before the program change reached the synth's audio thread.
        CSoundFontSynth* synth = engine.GetCore()->GetSoundFontSynth(engine.GetMidiPorts().GetMidiOutPort(0)->GetId());
        ASSERT_NE(synth, nullptr);
        EXPECT_TRUE(synth->IsPresetHeld({0, 1, patch}));
        engine.GetMidiPorts().SendShortMsgToPort(0, 0x80, 64, 0);
        banks.Stop();
        engine.Close();
    }
    ISoundFontHost::Install(nullptr);
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
}
