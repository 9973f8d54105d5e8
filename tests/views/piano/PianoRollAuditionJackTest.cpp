// The piano roll's audition heard on a private JACK server: a capture client is the program's only
// MIDI output, and what the note tools sound arrives there in order.
#include "JackTestServer.h"
#include "PianoRollFixture.h"

#include "editing/UndoHistory.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "resources/CommandIds.h"

#include <fstream>

namespace {

// Drives the note tools with mouse input and checks the MIDI messages they send to another JACK
// client. PrepareHome names that client as output device 0 in the settings file, and Open builds a
// one-note song and shows it at a fixed zoom and top key. Heard waits for messages past the mark,
// reduces them to key and on/off pairs and moves the mark on, so successive calls see separate
// stretches of the stream. Each test must call Open first, since it sets the pane and the mark.
class PianoRollAuditionJack : public PianoRollFixture {
protected:
    void PrepareHome() override
    {
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdpianocap"));
        ASSERT_TRUE(capture->IsOpen());
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                                << capture->CaptureName() << "\n";
    }

    // A new song whose track 0 holds one note at two quarters, key 60, two quarters long; its
    // piano roll open with key 72 at the top.
    void Open()
    {
        // With no output port the tools would have nowhere to send, and Heard could only time out.
        ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
        ASSERT_TRUE(OpenDocument(std::string()));
        CTrack* track = doc->EnsureTrackWithStream(0);
        ASSERT_TRUE(track);
        tpq = doc->GetSong()->GetTimebase();
        CEvent e;
        e.Init(CEvent::Note, 2 * tpq);
        e.SetKey(60);
        e.SetVelocity(90);
        e.SetDuration(2 * tpq);
        CStream* clip = track->GetStreams().GetAt(0);
        ASSERT_TRUE(clip->InsertEvents(0, e, 1));
        doc->SetCurrentTrack(0);
        ASSERT_TRUE(OpenView(doc, CPianoRollViewFactory::kCommand));
        QApplication::processEvents();
        frame = dynamic_cast<CPianoRollViewFrame*>(GetAppMdiArea()->activeSubWindow());
        ASSERT_TRUE(frame);
        frame->showMaximized();
        QApplication::processEvents();
        pane = frame->GetNotePane();
        frame->GetTimeRuler()->RestoreZoom(20, 0);
        frame->GetTimeRuler()->SyncPanes();
        frame->SetTopKey(72);
        // Taken last, so messages sent while the view was opening don't count as audition.
        mark = capture->CapturedCount();
    }

    // The half row lands the point mid-row, clear of the borders: with key 72 on top, key 60 is 12
    // rows down, at 12 * r + r / 2.
    QPoint At(int32_t t, int key) const
    {
        const int r = pane->RowHeight();
        return QPoint(pane->XOfTime(t), r * (pane->GetTopKey() - key) + r / 2);
    }

    // The notes captured since the mark as (key, on); a note-on of velocity 0 is an off.
    std::vector<std::pair<int, bool>> Heard(size_t count)
    {
        // The count is of raw messages, not only notes. A timeout is recorded without ending the
        // test, so the comparison still shows what did arrive.
        EXPECT_TRUE(capture->WaitCaptured(mark + count, 3000)) << capture->CapturedCount() - mark << " messages";
        std::vector<std::pair<int, bool>> notes;
        const auto events = capture->Captured();
        for (size_t i = mark; i < events.size(); ++i) {
            const auto& m = events[i];
            // Masking drops the channel nibble; an empty message gives status 0 and is skipped.
            const int status = m.size ? m.bytes[0] & 0xF0 : 0;
            if (status == 0x90 || status == 0x80)
                notes.emplace_back(m.bytes[1], status == 0x90 && m.bytes[2] > 0);
        }
        mark = events.size();
        return notes;
    }

    std::unique_ptr<jacktest::PeerClient> capture;
    CPianoRollViewFrame* frame = nullptr;
    CPianoRollView* pane = nullptr;
    int tpq = 120;
    size_t mark = 0;
};

TEST_F(PianoRollAuditionJack, APitchDragSoundsEachRowAndSilencesItBeforeTheNext)
{
    Open();
    // A failed ASSERT in Open returns only from Open, so without this check the test would go on
    // with a null frame or pane.
    if (HasFatalFailure())
        return;
    frame->OnCmdMsg(ID_TOOL_DRAW, nullptr);
    // The note's middle third, dragged over three rows: 60, 61, 62.
    const int32_t mid = 3 * tpq;
    // The note runs from quarter 2 to 4, so quarter 3 is its centre. Three rows give three on/off
    // pairs, hence six messages, and the whole drag makes one undo entry.
    DragLeft(pane, {At(mid, 60), At(mid, 61), At(mid, 62)});
    EXPECT_EQ(Heard(6), (std::vector<std::pair<int, bool>>{
                            {60, true}, {60, false}, {61, true}, {61, false}, {62, true}, {62, false}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
}

TEST_F(PianoRollAuditionJack, ScrubSoundsANoteOnEnteringAndSilencesItOnLeaving)
{
    Open();
    if (HasFatalFailure())
        return;
    frame->OnCmdMsg(ID_TOOL_SCRUB, nullptr);
    // Starts at quarter 1, before the note, and ten rows below it: scrubbing meets notes by time,
    // whatever the pointer's row.
    SendMouse(pane, QEvent::MouseButtonPress, At(tpq, 50), Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, At(3 * tpq, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Heard(1), (std::vector<std::pair<int, bool>>{{60, true}})) << "entering the note";
    // Quarter 5 is past the note's end at 4, so the off must come while the button is still down.
    SendMouse(pane, QEvent::MouseMove, At(5 * tpq, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Heard(1), (std::vector<std::pair<int, bool>>{{60, false}})) << "leaving it";
    SendMouse(pane, QEvent::MouseButtonRelease, At(5 * tpq, 50), Qt::LeftButton, Qt::NoButton);
    // Scrubbing only listens, so it leaves nothing to undo.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

} // namespace
