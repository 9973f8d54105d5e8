// A project's audio routing through a save without audio devices, as a property over projects
// the program makes on a private JACK server with two stereo outputs and two aux buses: audio
// tracks on either output (and on an output a smaller machine lacks), aux sends, an amplifier in
// track, bus and output chains, buses returning to either output, a MIDI track beside them. Each
// is saved by the program with JACK; opened and saved as another file by the program with no
// JACK server, and by songcmd; each of those opened and saved by the program with JACK again:
// every file holds the same bytes as the first, ports included.
#include "JackAppFixture.h"
#include "support/CommandLine.h"
#include "support/Lv2Path.h"
#include "support/TestPaths.h"

#include "audio/AudDocument.h"
#include "audio/AudStore.h"
#include "audio/AudFxLoop.h"
#include "document/FileStats.h"
#include "document/TunemillDoc.h"
#include "editing/ImportWaveFile.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInClassId.h"
#include "settings/UserPath.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace {

constexpr const char* kAmpUri = "http://plugin.org.uk/swh-plugins/amp";

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "" for the same bytes, else where they part.
std::string Difference(const std::string& a, const std::string& b)
{
    if (a == b)
        return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return "byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

class ProjectRoutingJack : public JackAppFixture {
protected:
    void SetUp() override
    {
        JackAppFixture::SetUp();
        // The editing time every save adds to the file's statistics stays still: the bytes
        // compared are the routing's, not the clock's.
        SetFileStatsClock([] { return int64_t(1'700'000'000'000); });
        std::filesystem::create_directories(home.File("files"));
        if (hd::test::PackageInstalled("swh-lv2"))
            lv2 = std::make_unique<hd::test::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
    }
    void TearDown() override
    {
        Stop();
        lv2.reset();
        SetFileStatsClock(nullptr);
        JackAppFixture::TearDown();
    }
    // The program with two audio outputs, two aux buses and the store in the home; on the private
    // server, or with none (a server name nobody runs, and none started).
    void Open(bool jack)
    {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        const std::string real = server ? server : "";
        if (!jack)
            setenv("JACK_DEFAULT_SERVER", "hd-routing-nobody", 1);
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\nAudioOutputs=2\nAudioInputs=0\nAuxBuses=2\n"
                                                  "AudioConnectSystem=0\n";
        app = std::make_unique<CTunemillApp>();
        const bool ok = app->InitApplication({}) && app->InitInstance();
        if (!jack)
            setenv("JACK_DEFAULT_SERVER", real.c_str(), 1);
        ASSERT_TRUE(ok);
        QApplication::processEvents();
        ASSERT_EQ(app->GetMidiPorts()->GetAudioOutputCount(), jack ? 2 : 0);
        // The store is the user's audio folder, as the main window's disk query sets it.
        CAudStore::SetFolder(CUserPath(0, "WavFileFolder").GetPath());
    }
    void Stop()
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
    }
    // File > Save As of the song opened from the file (a new song for an empty path).
    void OpenAndSaveAs(const std::string& from, const std::string& to, void (*build)(ProjectRoutingJack&, CTunemillDoc*, int),
                       int seed)
    {
        CTunemillDoc* doc = app->OpenDocumentFile(from);
        ASSERT_NE(doc, nullptr) << from;
        if (build)
            build(*this, doc, seed);
        CTunemillApp::SetFileNameHook([&](bool, const std::string&) { return to; });
        EXPECT_TRUE(app->DoSave(doc, true)) << to;
        CTunemillApp::SetFileNameHook(nullptr);
        ASSERT_TRUE(app->CloseDocument(doc));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string File(const std::string& name) { return home.File("files/" + name); }

    // A project of the seed: audio tracks through the program's wave import, their ports, pans,
    // volumes and aux sends, the amplifier in some chains, the buses' outputs, a MIDI track.
    static void Build(ProjectRoutingJack& self, CTunemillDoc* doc, int seed)
    {
        std::mt19937 rng(static_cast<unsigned>(seed));
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        CSeq* song = doc->GetSong();
        CAudDocument& audio = *song->GetAudDocument();
        const int tracks = 1 + pick(4);
        for (int i = 0; i < tracks; ++i) {
            const int number = 1 + 2 * i;
            // -3 names an output this machine lacks (a project of a bigger one).
            CTrack::Create(song, number)->SetPort(-1 - pick(3));
            ASSERT_EQ(ImportWaveFile(doc, number, 120 * pick(8), self.wave, -1, false), waveImported);
            CTrack* track = song->GetTrack(number);
            track->SetPan(pick(128));
            track->SetVolume(pick(128));
            for (int bus = 0; bus < 2; ++bus)
                track->SetUseAuxBus(bus, pick(2) != 0);
            if (self.lv2 && pick(2)) {
                FxInfo info{};
                info.clsid = ClassIdFromUri(kAmpUri);
                CAudFxChain* chain = CAudFxChains::GetTrackChain(audio, number);
                ASSERT_TRUE(chain && chain->Insert(0, info));
                ASSERT_TRUE(chain->SetParam(0, 0, static_cast<float>(pick(13) - 6)));
            }
        }
        for (int bus = 0; bus < 2; ++bus) {
            audio.GetFxLoop(bus)->SetOutputChannel(pick(2));
            audio.GetFxLoop(bus)->SetPostFader(pick(2) != 0);
            if (self.lv2 && pick(2)) {
                FxInfo info{};
                info.clsid = ClassIdFromUri(kAmpUri);
                ASSERT_TRUE(CAudFxChains::GetLoopChain(audio, bus)->Insert(0, info));
            }
        }
        if (self.lv2 && pick(2)) {
            FxInfo info{};
            info.clsid = ClassIdFromUri(kAmpUri);
            ASSERT_TRUE(CAudFxChains::GetMasterChain(audio, pick(2))->Insert(0, info));
        }
        CTrack* midi = CTrack::Create(song, 0);
        midi->SetChannel(pick(16));
        CStream* clip = CStream::Create(midi, 4, true);
        CEvent note;
        note.Init(CEvent::Note, 0);
        note.SetKey(60);
        note.SetVelocity(100);
        note.SetDuration(120);
        clip->AppendEvent(note);
        // The MIDI echo follows the current track's output, as it does when the user sets it.
        doc->UpdateTrackOutput(doc->GetCurrentTrack());
    }

    std::unique_ptr<hd::test::Lv2Path> lv2;
    std::string wave;
};

}  // namespace

TEST_F(ProjectRoutingJack, AProjectSavedWithoutAudioDevicesKeepsEveryByte)
{
    REQUIRE_JACK();
    if (!lv2)
        GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
    setenv("LV2_PATH", lv2->Folder().c_str(), 1);
    wave = File("voice.wav");
    auto [made, status] = RunCommandLine("sox -D -n -r 48000 -c 1 -b 16 '" + wave + "' synth 0.3 sine 330 vol 0.4 2>&1");
    ASSERT_EQ(status, 0) << made;
    constexpr int kProjects = 6;

    Open(true);
    for (int seed = 0; seed < kProjects; ++seed) {
        SCOPED_TRACE(seed);
        OpenAndSaveAs("", File(std::to_string(seed) + "-jack.sqp"), &ProjectRoutingJack::Build, seed);
    }
    Stop();

    Open(false);
    for (int seed = 0; seed < kProjects; ++seed) {
        SCOPED_TRACE(seed);
        const std::string first = File(std::to_string(seed) + "-jack.sqp");
        OpenAndSaveAs(first, File(std::to_string(seed) + "-nodevice.sqp"), nullptr, seed);
        auto [text, s] = RunCommandLine(hd::test::BuildPath() + "/tools/songcmd/songcmd '" + first + "' --save '" +
                                        File(std::to_string(seed) + "-songcmd.sqp") + "' 2>&1");
        EXPECT_EQ(s, 0) << text;
    }
    Stop();

    Open(true);
    for (int seed = 0; seed < kProjects; ++seed) {
        SCOPED_TRACE(seed);
        const std::string first = Bytes(File(std::to_string(seed) + "-jack.sqp"));
        ASSERT_FALSE(first.empty());
        for (const char* via : {"nodevice", "songcmd"}) {
            SCOPED_TRACE(via);
            const std::string mid = File(std::to_string(seed) + "-" + via + ".sqp");
            EXPECT_EQ(Difference(Bytes(mid), first), "");
            const std::string again = File(std::to_string(seed) + "-" + via + "-jack.sqp");
            OpenAndSaveAs(mid, again, nullptr, seed);
            EXPECT_EQ(Difference(Bytes(again), first), "");
        }
    }
}
