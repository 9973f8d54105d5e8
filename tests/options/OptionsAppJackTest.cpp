// The song's MIDI input options at work in the running program (offscreen) on a private JACK
// server: Project Options opened from the menu command and filled in with real clicks, then a
// peer plays into the program. Record channels 1 and 2 keep only those channels of a burst on 1 to
// 4 in the saved file (note-ons and note-offs, as python3-mido reads it); a manual echo with Key+
// 12 sends what comes in transposed; the activity icon's state follows notes in and a song out
// and falls back when the traffic ends.
#include "OptionsTestKit.h"

#include "JackTestServer.h"
#include "document/DocFile.h"
#include "engine/MidiPorts.h"
#include "options/ActivityMonitor.h"
#include "options/MidiInputPropPage.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/CommandLine.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

namespace {

enum { kRecord = ID_TRANSPORT_RECORD, kPlay = ID_TRANSPORT_PLAY, kStop = ID_TRANSPORT_STOP,
      kProjectOptions = ID_TOOLS_PROJECT_OPTIONS };

class OptionsAppJack : public AppViewFixture {
protected:
    void RegisterFactories() override {}  // the options open no views
    // The program plays to the capture peer and listens to the source peer; the activity icon
    // finds a notification area.
    void PrepareHome() override
    {
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdoptcap"));
        source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdoptsrc"));
        ASSERT_TRUE(capture->IsOpen() && source->IsOpen());
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                                << capture->CaptureName() << "\n[MIDI Input Devices]\n0="
                                                << source->SourceName() << "\n";
        CActivityMonitor::SetTrayAvailableHook([] { return true; });
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        CActivityMonitor::Get().Stop();
        CActivityMonitor::SetTrayAvailableHook({});
    }

    // Project Options from the menu, the MIDI Input page filled in by `fill`, then OK. The sheet
    // closes on its first page, as it opened.
    void SetMidiInput(std::function<void(CGenPropertySheet*)> fill)
    {
        auto answer = AnswerModal<CGenPropertySheet>(IDOK, [fill](CGenPropertySheet* sheet) {
            ClickTab(sheet, 1);
            fill(sheet);
            ClickTab(sheet, 0);
        });
        ASSERT_TRUE(app->RunCommand(kProjectOptions));
        ASSERT_TRUE(answer->Answered());
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    // Runs the program's event loop and idle work until the peer's clock passes a frame and it
    // has sent what it had to send before it; `each` after every round.
    void RunUntil(jacktest::PeerClient& peer, int64_t frame, const std::function<void()>& each = {})
    {
        while (peer.FrameNow() < frame || peer.FrameDone() < frame) {
            QApplication::processEvents();
            app->OnIdle(0);
            if (each)
                each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Schedules a note-on and its note-off (0x80) on a channel (0-based).
    void PlayNote(int64_t at, int channel, int key)
    {
        ASSERT_TRUE(source->Schedule(at, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), 100}));
        ASSERT_TRUE(source->Schedule(at + 2400, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0}));
    }

    std::unique_ptr<jacktest::PeerClient> capture, source;
};

// python3-mido's note-ons and note-offs (a note-on of velocity 0 is an off) of a file per channel
// (0-based): "on" and "off" counts, and the keys of the ons.
const char kCountNotes[] = R"PY(
import sys, mido
counts = {}
for msg in mido.merge_tracks(mido.MidiFile(sys.argv[1]).tracks):
    if msg.type in ('note_on', 'note_off'):
        kind = 'on' if msg.type == 'note_on' and msg.velocity > 0 else 'off'
        counts[(msg.channel, kind)] = counts.get((msg.channel, kind), 0) + 1
for (channel, kind), n in sorted(counts.items()):
    print(channel, kind, n)
)PY";

TEST_F(OptionsAppJack, RecordChannelsOneAndTwoKeepOnlyThemInTheSavedFile)
{
    if (ShellOutput("/usr/bin/python3 -c 'import mido' && echo ok").empty())
        GTEST_SKIP() << "python3-mido is not installed";
    ASSERT_NE(OpenDocument(""), nullptr);
    // A new song records every channel; channels 3 to 16 are unticked.
    ASSERT_EQ(doc->GetSong()->GetRecordFilter().channelMask & 0xFFFF, 0xFFFFu);
    SetMidiInput([](CGenPropertySheet* sheet) {
        for (int n = 2; n < 16; ++n)
            Click(sheet->GetActivePage(), CMidiInputPropPage::kFirstChannelId + n);
    });
    ASSERT_EQ(doc->GetSong()->GetRecordFilter().channelMask, 3u);

    ASSERT_TRUE(app->RunCommand(kRecord));
    ASSERT_NE(app->GetTransportState().recording, 0);
    // A burst: three notes on each of channels 1 to 4, the channels taking turns.
    const int64_t at = source->FrameNow() + jacktest::Rate / 2;
    for (int i = 0; i < 12; ++i)
        PlayNote(at + i * 2400, i % 4, 60 + i);
    RunUntil(*source, at + 12 * 2400 + jacktest::Rate / 2);
    ASSERT_TRUE(app->RunCommand(kStop));
    EXPECT_EQ(app->GetTransportState().recording, 0);

    const std::string path = home.File("recorded.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    const std::string script = home.File("count_notes.py");
    std::ofstream(script) << kCountNotes;
    const std::string counted = ShellOutput("/usr/bin/python3 " + script + " " + path);
    EXPECT_EQ(counted, "0 off 3\n0 on 3\n1 off 3\n1 on 3\n");
}

TEST_F(OptionsAppJack, ManualEchoWithKeyPlusTwelveSendsTheNotesTransposed)
{
    ASSERT_NE(OpenDocument(""), nullptr);
    SetMidiInput([](CGenPropertySheet* sheet) {
        Click(sheet->GetActivePage(), CMidiInputPropPage::kManualId);
        Type(sheet, CMidiInputPropPage::kPortId, "1");
        Type(sheet, CMidiInputPropPage::kChannelId, "0");  // each note keeps its channel
        Type(sheet, CMidiInputPropPage::kKeyId, "12");
    });
    ASSERT_EQ(doc->GetSong()->GetMidiEcho().GetMode(), CMidiEcho::Manual);
    ASSERT_EQ(doc->GetSong()->GetMidiEcho().GetKeyOffset(), 12);

    const size_t before = capture->CapturedCount();
    const int64_t at = source->FrameNow() + jacktest::Rate / 5;
    PlayNote(at, 0, 60);
    PlayNote(at + 4800, 2, 64);
    RunUntil(*source, at + 4800 + 2400);
    ASSERT_TRUE(capture->WaitCaptured(before + 4, 3000)) << capture->CapturedCount() - before << " messages";
    std::vector<std::vector<int>> got;
    const auto events = capture->Captured();
    for (size_t i = before; i < events.size(); ++i)
        got.push_back(std::vector<int>(events[i].bytes, events[i].bytes + events[i].size));
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{0x90, 72, 100}, {0x80, 72, 0}, {0x92, 76, 100}, {0x82, 76, 0}}));
}

// The icon's state as the 20-ms poll shows it: bit 0 for notes in, bit 1 for a song out; each
// falls back to 0 once the traffic ends.
TEST_F(OptionsAppJack, TheActivityIconFollowsNotesInAndASongOutAndFallsBack)
{
    CActivityMonitor& monitor = CActivityMonitor::Get();
    ASSERT_TRUE(monitor.IsOn());  // started with the program
    ASSERT_NE(OpenDocument(""), nullptr);
    // No echo: notes in stay in.
    SetMidiInput([](CGenPropertySheet* sheet) { Click(sheet->GetActivePage(), CMidiInputPropPage::kNoneId); });
    // States seen, each once for every run of polls that showed it.
    std::vector<int> seen{monitor.GetShownState()};
    auto watch = [&] {
        if (monitor.GetShownState() != seen.back())
            seen.push_back(monitor.GetShownState());
    };
    RunUntil(*source, source->FrameNow() + jacktest::Rate / 5, watch);
    EXPECT_EQ(seen, std::vector<int>{0}) << "traffic without notes";

    // Notes in, while nothing plays.
    int64_t at = source->FrameNow() + jacktest::Rate / 5;
    PlayNote(at, 0, 60);
    RunUntil(*source, at + jacktest::Rate / 2, watch);
    // Lit and quiet by turns (the note-on and the note-off may light it apart), ending quiet.
    auto expectTurns = [&seen](int lit, size_t atLeast) {
        EXPECT_GE(seen.size(), 2 * atLeast + 1);
        EXPECT_EQ(seen.size() % 2, 1u);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], i % 2 ? lit : 0) << "state " << i << " of " << seen.size();
    };
    expectTurns(1, 1);

    // A song of four notes a quarter apart played out; the input stays quiet.
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_NE(track, nullptr);
    for (int i = 0; i < 4; ++i) {
        CEvent e;
        e.Init(CEvent::Note, i * doc->GetSong()->GetTimebase());
        e.SetKey(60 + i);
        e.SetVelocity(90);
        e.SetDuration(60);
        ASSERT_TRUE(track->GetStreams().GetAt(0)->AppendEvent(e));
    }
    seen = {monitor.GetShownState()};
    const size_t before = capture->CapturedCount();
    ASSERT_TRUE(app->RunCommand(kPlay));
    at = source->FrameNow();
    RunUntil(*source, at + 3 * jacktest::Rate, watch);
    if (app->IsTransportRunning())
        ASSERT_TRUE(app->RunCommand(kStop));
    RunUntil(*source, source->FrameNow() + jacktest::Rate / 2, watch);
    EXPECT_GE(capture->CapturedCount() - before, 8u);
    expectTurns(2, 4);
}

}  // namespace
