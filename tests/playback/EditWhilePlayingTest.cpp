// Edits while the song plays, on the virtual core (its clock moved by a thread of its own, as a
// device would) and on a private JACK server: transpose, quantize, delete and paste, each undone
// and redone, in a loop through the document while the play thread renders the song. Under
// ThreadSanitizer (scripts/tsan) any access of the song the threads do not order fails the run.
// The edits pause playback through the transport the program installs at start-up.
#include "EngineFixture.h"
#include "JackTestServer.h"

#include "document/TunemillDoc.h"
#include "editing/CommandRegistry.h"
#include "editing/EditTransport.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/MidiPorts.h"
#include "engine/edits/EngineEditTransport.h"
#include "platform/registry/Registry.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The edits of one pass, each a command the scripts name with its arguments, on a selection of
// tracks and time (track -1 every track). The paste makes a track.
struct Edit {
    const char* command;
    std::vector<std::string> args;
    int track;
    int32_t from, thru;
};
const Edit kEdits[] = {
    {"EditTranspose40", {"3", "0"}, -1, 0, 1 << 20},
    {"EditQuantize40", {"120", "100", "1", "1"}, 1, 0, 7680},
    {"EditDelete40", {"1", "0", "0", "0", "0"}, 2, 960, 2879},
    {"EditCopy40", {"1", "0", "0", "0"}, 0, 0, 1919},
    {"EditPaste40", {"3840", "5", "0", "2", "1920", "0", "1", "0", "0", "0"}, 0, 3840, 5759},
};

// A song of three tracks of notes, a beat long each way, as a document that the edits run on.
class EditWhilePlaying {
public:
    explicit EditWhilePlaying(CEngine& engine) : transport(engine), doc(CUndoHistory::kDefaultMaximum)
    {
        song = doc.GetSong();
        for (int t = 0; t < 3; ++t) {
            CTrack* track = CTrack::Create(song, t);
            track->SetPort(0);
            track->SetChannel(t);
            CStream* clip = CStream::Create(track, 16, true);
            for (int32_t tick = 7 * t; tick < 16 * 1920; tick += 120) {
                CEvent e;
                e.Init(CEvent::Note, tick);
                e.SetKey(48 + t * 7 + tick / 120 % 12);
                e.SetVelocity(90);
                e.SetDuration(100);
                clip->AppendEvent(e);
            }
        }
        IEditTransport::Install(&transport);
    }
    ~EditWhilePlaying() { IEditTransport::Install(nullptr); }

    // Edits, undoes and redoes for the time given while the song plays; idle steps between.
    // The number of passes.
    int Run(CEngine& engine, std::chrono::milliseconds time)
    {
        // The transport pauses the song that plays and plays it on, as every edit below asks.
        EXPECT_TRUE(transport.PausePlayback(song));
        EXPECT_FALSE(engine.IsPlaying());
        transport.ResumePlayback(song);
        EXPECT_TRUE(engine.IsPlaying());
        EXPECT_FALSE(transport.PausePlayback(nullptr));
        const auto end = std::chrono::steady_clock::now() + time;
        int passes = 0;
        while (std::chrono::steady_clock::now() < end) {
            for (const Edit& edit : kEdits) {
                CTrkEvtSelection* selection = doc.GetSelection();
                selection->SelectNone();
                if (edit.track < 0)
                    selection->SelectAll();
                else
                    selection->SelectTrack(edit.track, true);
                selection->SelectTimeRange(edit.from, edit.thru);
                doc.GetSelectionHolder()->NotifyChanged(nullptr);
                const SCommandMaker* maker = FindCommandMaker(edit.command);
                EXPECT_NE(maker, nullptr) << edit.command;
                if (!maker)
                    return passes;
                std::string error;
                EXPECT_TRUE(doc.RunCommandFromKsp(maker->make(), edit.args, error)) << edit.command << ": " << error;
                Idle(engine);
            }
            // Undo two, redo one, then undo the rest; every other pass redo it all and undo it
            // all again. Each pass leaves the song as it began.
            CUndoHistory& history = doc.GetUndoHistory();
            EXPECT_TRUE(history.Undo());
            EXPECT_TRUE(history.Undo());
            EXPECT_TRUE(history.Redo());
            Idle(engine);
            for (int round = 0; round < (passes % 2 ? 2 : 1); ++round) {
                while (history.Undo())
                    Idle(engine);
                if (passes % 2 && round == 0)
                    while (history.Redo())
                        Idle(engine);
            }
            EXPECT_TRUE(engine.IsPlaying());
            ++passes;
        }
        return passes;
    }

    // The idle step between two edits, about a period apart as a quick hand makes them: every
    // edit restarts playback, and many restarts in one period would fill a port's buffer.
    static void Idle(CEngine& engine)
    {
        engine.PumpAudio(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }

    CEngineEditTransport transport;
    CTunemillDoc doc;
    CSeq* song = nullptr;
};

class EditWhilePlayingVirtual : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        RegUnloadAll();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=100\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
    }
    void TearDown() override
    {
        engine->Close();
        EngineFixture::TearDown();
        RegUnloadAll();
    }
};

TEST_F(EditWhilePlayingVirtual, EditsUndoAndRedoInALoopWhileTheSongPlays)
{
    EditWhilePlaying edits(*engine);
    ASSERT_TRUE(engine->SetPlaySong(edits.song));
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    // The device's clock: a period every few milliseconds, on a thread of its own.
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        while (!stop.load()) {
            Virtual().Advance(Virtual().GetPeriod());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const int passes = edits.Run(*engine, std::chrono::milliseconds(3000));
    EXPECT_TRUE(engine->Stop(nullptr, false));
    stop.store(true);
    clock.join();
    EXPECT_GT(passes, 1);
    // It played all along.
    EXPECT_FALSE(Virtual().GetCaptured(0).empty());
    engine->SetPlaySong(nullptr);
}

class EditWhilePlayingJack : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        std::string why;
        if (!jacktest::EnsureServer(&why)) {
            if (HasFailure())
                FAIL() << why;
            GTEST_SKIP() << why;
        }
        RegUnloadAll();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdedit_cap"));
        ASSERT_TRUE(capture->IsOpen());
        WriteIni("[Options]\nSendLocalOff=0\nPumpDataMsec=100\n[MIDI Output Devices]\n0=" +
                 capture->CaptureName() + "\n");
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        ASSERT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), 1);
    }
    void TearDown() override
    {
        if (engine->IsOpen())
            engine->Close();
        capture.reset();
        EngineFixture::TearDown();
        RegUnloadAll();
    }
    std::unique_ptr<jacktest::PeerClient> capture;
};

TEST_F(EditWhilePlayingJack, EditsUndoAndRedoInALoopWhileTheSongPlaysOnJack)
{
    EditWhilePlaying edits(*engine);
    ASSERT_TRUE(engine->SetPlaySong(edits.song));
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    const int passes = edits.Run(*engine, std::chrono::milliseconds(3000));
    EXPECT_TRUE(engine->Stop(nullptr, false));
    EXPECT_GT(passes, 1);
    EXPECT_GT(capture->CapturedCount(), 0u);
    engine->SetPlaySong(nullptr);
}

}  // namespace
