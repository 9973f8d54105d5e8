// Shift held and Space tapped plays the list event after event on a private JACK server: a
// capture client receives each row's message (a note's note-off on Space's release) in row order.
#include "EventListFixture.h"
#include "JackTestServer.h"

#include "editing/EnsureTrack.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// Taps Space on an event list of three rows and compares the MIDI bytes that reach a JACK capture
// client with the messages those rows stand for. PrepareHome creates the client and then writes
// its port name into the settings as output device 0. The test fills a clip, puts the current cell
// on row 0, sends the keys and reads back what the client gathered.
class EventListAuditionJack : public EventListFixture {
protected:
    // The program plays to the capture peer.
    void PrepareHome() override
    {
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdlistcap"));
        ASSERT_TRUE(capture->IsOpen());
        // The port name comes from the client, so the client has to exist first. The temporary
        // stream closes at the end of the statement, so the file is complete on return.
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                                << capture->CaptureName() << "\n";
    }
    static void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(type, key, mods, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(w, &e);
    }

    std::unique_ptr<jacktest::PeerClient> capture;
};

TEST_F(EventListAuditionJack, ShiftSpacePlaysTheRowsInOrder)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_NE(OpenEventList("", {}), nullptr);
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_NE(track, nullptr);
    CStream* clip = track->GetStreams().GetAt(0);
    auto add = [&](int kind, int32_t time, int a, int b) {
        CEvent e;
        e.Init(kind, time);
        // The low four bits hold the channel and are masked off before the comparison: 0x92 is a
        // note on channel 2, 0xB2 a controller.
        if ((kind & 0xF0) == CEvent::Note) {
            e.SetKey(a);
            e.SetVelocity(b);
            e.SetDuration(60);
        } else {
            e.SetData1(a);
            e.SetData2(b);
        }
        clip->AppendEvent(e);
    };
    add(0x92, 0, 60, 100);
    add(0xB2, 10, 7, 90);
    add(0x92, 20, 64, 80);
    view->SetTracks({track});
    view->SetCurrentCell(0, 2);
    ASSERT_EQ(view->GetRowCount(), 3);

    // Messages captured before the first key press are counted here and skipped below.
    const size_t before = capture->CapturedCount();
    for (int i = 0; i < 3; ++i) {
        Key(view, QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Key(view, QEvent::KeyRelease, Qt::Key_Space, Qt::ShiftModifier);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    Key(view, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    // Five messages are due: on and off for each of the two notes, one for the controller.
    ASSERT_TRUE(capture->WaitCaptured(before + 5, 3000)) << capture->CapturedCount() - before << " messages";
    std::vector<std::vector<int>> got;
    const auto events = capture->Captured();
    for (size_t i = before; i < events.size(); ++i)
        got.push_back(std::vector<int>(events[i].bytes, events[i].bytes + events[i].size));
    // Note on and its note-off (a note-on of velocity 0), the controller, the second note.
    const int ch = track->GetChannel() >= 0 ? track->GetChannel() : 2;
    const std::vector<std::vector<int>> expected = {
        {0x90 | ch, 60, 100}, {0x90 | ch, 60, 0}, {0xB0 | ch, 7, 90}, {0x90 | ch, 64, 80}, {0x90 | ch, 64, 0}};
    // Only note and controller messages are kept. A note-off such as 0x82 60 64 becomes 0x92 60 0,
    // so either form matches the expected list.
    std::vector<std::vector<int>> notes;
    for (const auto& m : got)
        if (!m.empty() && ((m[0] & 0xF0) == 0x90 || (m[0] & 0xF0) == 0x80 || (m[0] & 0xF0) == 0xB0))
            notes.push_back(m[0] >= 0x80 && (m[0] & 0xF0) == 0x80 ? std::vector<int>{0x90 | (m[0] & 15), m[1], 0} : m);
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(view->GetCurrentRow(), 2) << "releasing Shift leaves the current cell on the last row played";
}

} // namespace
