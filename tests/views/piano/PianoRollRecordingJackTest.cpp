// The piano roll follows a recording live: a peer on a private JACK server plays into the program
// while Record runs, and the note pane shows the take's notes before they join the track, a held
// note up to the Now line only, each drawn once more as an ordinary note after Stop.
#include "JackTestServer.h"
#include "PianoRollFixture.h"

#include "app/transport/TransportState.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "resources/CommandIds.h"
#include "song/RecordingSnapshot.h"
#include "platform/ui/SysColor.h"
#include "views/timeline/ScreenColors.h"
#include "support/TrackEvents.h"

#include <QImage>
#include <fstream>
#include <thread>

namespace {

constexpr int kRecord = ID_TRANSPORT_RECORD;
constexpr int kStop = ID_TRANSPORT_STOP;

class PianoRollRecordingJack : public PianoRollFixture {
protected:
    void PrepareHome() override
    {
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdrollcap"));
        source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdrollsrc"));
        ASSERT_TRUE(capture->IsOpen() && source->IsOpen());
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                                << capture->CaptureName() << "\n[MIDI Input Devices]\n0="
                                                << source->SourceName() << "\n";
    }

    // Runs the program's event loop and idle work (which moves the Now line) until the peer's
    // clock passes the frame and its cycles have run up to it (a loaded machine runs them late).
    void RunUntil(int64_t frame)
    {
        while (source->FrameNow() < frame || source->FrameDone() < frame) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        QApplication::processEvents();
    }

    // The notes of the take as the recorder holds them now.
    std::vector<SRecordedEvent> TakeNotes()
    {
        SRecordingSnapshot snap;
        std::vector<SRecordedEvent> notes;
        if (doc->Transport().ReadRecordingTake(doc->GetSong(), 0, snap))
            for (const SRecordedEvent& r : snap.events)
                if (r.event.GetType() == CEvent::Note)
                    notes.push_back(r);
        return notes;
    }

    // The colour in the middle of a key's row at a time, `dx` pixels further right.
    QRgb At(const QImage& picture, int32_t t, int key, int dx = 0) const
    {
        const int r = pane->RowHeight();
        return picture.pixel(pane->XOfTime(t) + dx, r * (pane->GetTopKey() - key) + r / 2) & 0xFFFFFF;
    }

    std::unique_ptr<jacktest::PeerClient> capture, source;
    CPianoRollView* pane = nullptr;
};

TEST_F(PianoRollRecordingJack, NotesBeingRecordedGrowWithTheNowLineAndJoinTheTrackAtStop)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    CSeq::RecordFilter all;
    all.kindMask = 0xFFFFFFFFu;
    song->SetRecordFilter(all);
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_TRUE(track);
    track->SetRecordArmed(true);
    doc->SetCurrentTrack(0);
    ASSERT_TRUE(OpenView(doc, CPianoRollViewFactory::kCommand));
    QApplication::processEvents();
    auto* frame = dynamic_cast<CPianoRollViewFrame*>(GetAppMdiArea()->activeSubWindow());
    ASSERT_TRUE(frame);
    frame->showMaximized();
    QApplication::processEvents();
    pane = frame->GetNotePane();
    // Two seconds of the default tempo across the pane.
    frame->GetTimeRuler()->RestoreZoom(100, 0);
    frame->GetTimeRuler()->SyncPanes();
    frame->SetTopKey(72);
    QApplication::processEvents();

    ASSERT_TRUE(app->RunCommand(kRecord));
    ASSERT_NE(app->GetTransportState().recording, 0);
    const int64_t at = source->FrameNow() + jacktest::Rate / 4;
    ASSERT_TRUE(source->Schedule(at, {0x90, 60, 100}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 4, {0x80, 60, 0}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 2, {0x90, 64, 100}));   // held on
    RunUntil(at + jacktest::Rate);

    // While recording: the take is no clip of the track yet, and the pane draws it from the read.
    auto notes = TakeNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(track->GetStreams().GetAt(0)->GetEventCount(), 0);
    const CEvent done = notes[0].event, held = notes[1].event;
    EXPECT_EQ(done.GetKey(), 60);
    EXPECT_NE(done.GetDuration(), SRecordedEvent::kHeldDuration);
    EXPECT_EQ(held.GetKey(), 64);
    EXPECT_EQ(held.GetDuration(), SRecordedEvent::kHeldDuration);
    const int32_t now = pane->GetNowTime();
    ASSERT_GT(pane->XOfTime(now), pane->XOfTime(held.GetTime()) + 30) << "the Now line passed the held note";
    const QRgb events = ToQColor(GetScreenColor(kScreenEvents)).rgb() & 0xFFFFFF;
    QImage live = pane->grab().toImage();
    Grab(pane, "recording-live.png");
    EXPECT_EQ(At(live, done.GetTime() + done.GetDuration() / 2, 60), events) << "a finished note";
    EXPECT_NE(At(live, done.GetTime() + done.GetDuration(), 60, 12), events) << "after its end";
    EXPECT_EQ(At(live, (held.GetTime() + now) / 2, 64), events) << "a held note up to Now";
    EXPECT_EQ(At(live, now, 64, -3), events) << "up to the Now line";
    EXPECT_NE(At(live, now, 64, 12), events) << "nothing past Now";

    // Later the held note has grown with the Now line.
    RunUntil(at + jacktest::Rate * 3 / 2);
    const int32_t later = pane->GetNowTime();
    ASSERT_GT(pane->XOfTime(later), pane->XOfTime(now) + 30);
    live = pane->grab().toImage();
    EXPECT_EQ(At(live, now, 64, 20), events) << "grown past the earlier Now";

    ASSERT_TRUE(source->Schedule(source->FrameNow() + 480, {0x80, 64, 0}));
    RunUntil(source->FrameNow() + jacktest::Rate / 10);
    ASSERT_TRUE(app->RunCommand(kStop));
    QApplication::processEvents();
    EXPECT_EQ(app->GetTransportState().recording, 0);
    // The take joined the track and is drawn as its notes are; the live copy is gone.
    int inTrack = 0;
    for (const TrackEvent& e : EventsOnTrack(track))
        inTrack += e.event->GetType() == CEvent::Note;
    EXPECT_EQ(inTrack, 2);
    QImage after = pane->grab().toImage();
    Grab(pane, "recording-stopped.png");
    const int r = pane->RowHeight();
    // An ordinary note has its window-text outline on its first row of pixels.
    EXPECT_EQ(after.pixel(pane->XOfTime(done.GetTime() + done.GetDuration() / 2), r * (pane->GetTopKey() - 60)) & 0xFFFFFF,
              ToQColor(GetScreenColor(kScreenWindowText)).rgb() & 0xFFFFFF);
    EXPECT_EQ(At(after, done.GetTime() + done.GetDuration() / 2, 60), events);
}

} // namespace
