// Widget moves recorded while the song plays become one undo step "Recording" at Stop; the
// snapshot writes every widget's value at Now as "Snapshot". Both through the song document.
#include "PanelLiveFixture.h"

#include "document/DocFile.h"
#include "editing/UndoAction.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"
#include "panels/model/PanelRecording.h"
#include "views/panel/CmdWidgetSnapShot.h"

#include <optional>
#include <set>
#include <sstream>

namespace {

using Ctl = std::tuple<int32_t, int, int>;

// Drives recording passes from start to written events without a real player. A test sets the
// transport flags on the fixture's view host, opens a pass with StartRecording, moves widgets at
// chosen Now times and closes the pass with StopRecording. The finished pass then waits, outside
// any one panel, until CommitPanelRecordings writes it into its song as an undo step. Snapshot
// tests skip the pass and write the widgets' values at Now with the transport stopped. Results are
// read from the song's controllers, the undo history and, where python3-mido is present, a saved
// file.
class PanelRecording : public PanelLiveFixture {
protected:
    // Moves the widget at a Now time, as a drag would while the song plays.
    static void MoveAt(CSongPanel& s, CWidget* widget, int32_t now, int32_t value)
    {
        // Now has to be set before the value: a recorded move takes its tick from the song's Now,
        // so the other order would stamp it with the previous move's time.
        s.Song()->SetNow(now);
        widget->SetValue(value, 1, widget, 0);
    }
    // The song saved as a MIDI file and read back by mido: (time, number, value) of the first
    // track's control changes in file order; nullopt when mido is missing.
    std::optional<std::vector<Ctl>> SavedControllers(CTunemillDoc& doc, const char* name)
    {
        const std::string path = home.Path() + "/" + name;
        EXPECT_TRUE(OnSaveDocument(doc, path));
        auto [out, status] = RunCommandLine("/usr/bin/python3 " + hd::test::SourcePath("tests/views/panel/panel_midi.py") +
                                            " controllers " + path + " 2>/dev/null");
        // Callers must take nullopt as "not read" and not as an empty list, which would mean a
        // file without controllers.
        if (status != 0)
            return std::nullopt;
        std::vector<Ctl> controllers;
        std::istringstream lines(out);
        // The loop ends at the first line that does not give four numbers. A line "0 480 7 11"
        // becomes {480, 7, 11}, while "1 5 7 9" is read and dropped because it belongs to another
        // track.
        for (int track, time, number, value; lines >> track >> time >> number >> value;)
            if (track == 0)
                controllers.emplace_back(time, number, value);
        return controllers;
    }
    // Callers search this text for the step's name instead of comparing it whole, so any words the
    // menu puts around the name do not matter.
    static std::string LastUndoName(CTunemillDoc& doc)
    {
        std::string text;
        doc.GetUndoHistory().GetUndoMenuText(text);
        return text;
    }
};

TEST_F(PanelRecording, MovesReplaceTheRangeAsOneUndoStep)
{
    CSongPanel s;
    // CC 7 has events exactly on both ends of the recorded range, 480 and 960, one inside it at
    // 700 and one outside on each side. The CC 10 at 600 lies inside the range but is another
    // controller, so it has to survive.
    s.Clip(0, {Controller(0, 7, 100), Controller(480, 7, 50), Controller(600, 10, 5), Controller(700, 7, 60),
               Controller(960, 7, 70), Controller(1200, 7, 80)});
    CPanel& panel = s.Build({0});
    const auto original = s.Controllers(0);
    CWidget* volume = s.Controller(0, 7);
    viewHost.transport.running = true;
    s.Song()->SetNow(480);
    ASSERT_TRUE(panel.StartRecording());
    EXPECT_TRUE(IsPanelRecording());
    MoveAt(s, volume, 480, 11);
    // Two moves at 700 check that equal times are not merged: both 12 and 13 must be in the
    // result, in this order.
    MoveAt(s, volume, 700, 12);
    MoveAt(s, volume, 700, 13);
    MoveAt(s, volume, 960, 14);
    EXPECT_TRUE(panel.StopRecording());
    viewHost.transport.running = false;
    CommitPanelRecordings();
    // One switch on and one off for the whole pass, however many moves it holds.
    EXPECT_EQ(viewHost.lights, (std::vector<bool>{true, false}));
    // The commit uses the pass up, so a later commit has nothing left to write again.
    EXPECT_EQ(GetPanelRecordingPassCount(), 0);
    ASSERT_EQ(s.doc.GetUndoHistory().GetCount(), 1);
    EXPECT_NE(LastUndoName(s.doc).find("Recording"), std::string::npos);
    // The old CC 7 values in [480, 960] are gone, the rest stays, same-time moves keep their order.
    const std::vector<Ctl> recorded{{0, 7, 100}, {480, 7, 11}, {600, 10, 5}, {700, 7, 12},
                                    {700, 7, 13}, {960, 7, 14}, {1200, 7, 80}};
    EXPECT_EQ(s.Controllers(0), recorded);
    const auto saved = SavedControllers(s.doc, "recorded.mid");
    if (saved) {
        EXPECT_EQ(*saved, recorded) << "the saved file as mido reads it";
    }
    // A single undo must both remove the four recorded events and bring back the replaced values
    // 50, 60 and 70.
    ASSERT_TRUE(s.doc.GetUndoHistory().Undo());
    EXPECT_EQ(s.Controllers(0), original);
    // The first reading succeeded here, so a nullopt from the second one counts as a failure: it
    // does not compare equal to the original list.
    if (saved) {
        EXPECT_EQ(SavedControllers(s.doc, "undone.mid"), original);
    } else {
        std::puts("python3-mido is missing: the saved files were not read back");
    }
}

TEST_F(PanelRecording, RefusedWhereNothingMayRecord)
{
    CSongPanel s;
    s.Clip(0, {Controller(0, 7, 100)});
    CPanel& panel = s.Build({0});
    struct Case {
        const char* name;
        bool running, recording;
        int recordMode;
    };
    // Each case breaks one condition and leaves the other two as a pass needs them: transport
    // running, song not recording, record mode on.
    for (const Case& c : {Case{"stopped", false, false, 1}, Case{"song records", true, true, 1},
                          Case{"record mode off", true, false, 0}}) {
        SCOPED_TRACE(c.name);
        viewHost.transport.running = c.running;
        viewHost.transport.recording = c.recording;
        panel.SetModes(c.recordMode, 1);
        EXPECT_FALSE(panel.StartRecording());
        // Moving and committing after the refusal shows that no pass was opened behind the false
        // result: the move leaves no undo step.
        MoveAt(s, s.Controller(0, 7), 480, 3);
        CommitPanelRecordings();
        EXPECT_EQ(s.doc.GetUndoHistory().GetCount(), 0);
    }
    // The last case left record mode at 0, so the modes must be set again before a pass can start.
    panel.SetModes(1, 1);
    viewHost.transport.running = true;
    viewHost.transport.recording = false;
    ASSERT_TRUE(panel.StartRecording());
    EXPECT_FALSE(panel.StartRecording()) << "a pass already runs";
    CPanel lone(nullptr, s.Song());
    EXPECT_FALSE(lone.StartRecording()) << "no host";
    panel.StopRecording();
}

TEST_F(PanelRecording, EachSongGetsOnlyItsOwnMoves)
{
    CSongPanel a, b;
    a.Clip(0, {Controller(0, 7, 100)});
    b.Clip(0, {Controller(0, 7, 100)});
    CPanel& pa = a.Build({0});
    CPanel& pb = b.Build({0});
    viewHost.transport.running = true;
    a.Song()->SetNow(100);
    ASSERT_TRUE(pa.StartRecording());
    MoveAt(a, a.Controller(0, 7), 100, 21);
    // The first pass is closed but not yet committed when the second song's pass starts, so two
    // finished passes wait together and the single commit below has to tell them apart by song.
    pa.StopRecording();
    b.Song()->SetNow(200);
    ASSERT_TRUE(pb.StartRecording());
    MoveAt(b, b.Controller(0, 7), 200, 42);
    pb.StopRecording();
    viewHost.transport.running = false;
    CommitPanelRecordings();
    // The pass began at 100, so the old event at 0 lies before its range and stays.
    EXPECT_EQ(a.Controllers(0), (std::vector<Ctl>{{0, 7, 100}, {100, 7, 21}}));
    EXPECT_EQ(b.Controllers(0), (std::vector<Ctl>{{0, 7, 100}, {200, 7, 42}}));
    EXPECT_EQ(a.doc.GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(b.doc.GetUndoHistory().GetCount(), 1);
}

TEST_F(PanelRecording, APanelClosedBeforeStopTakesItsPassesAlong)
{
    CSongPanel s;
    s.Clip(0, {Controller(0, 7, 100)});
    s.Build({0});
    viewHost.transport.running = true;
    ASSERT_TRUE(s.panel->StartRecording());
    MoveAt(s, s.Controller(0, 7), 10, 5);
    // Destroys the panel while its pass is still open. The pass must go at once, before any
    // commit, or the commit below would still write the move at 10.
    s.panel.reset();
    EXPECT_FALSE(IsPanelRecording());
    EXPECT_EQ(GetPanelRecordingPassCount(), 0);
    CommitPanelRecordings();
    EXPECT_EQ(s.doc.GetUndoHistory().GetCount(), 0);
}

TEST_F(PanelRecording, SnapshotAtZeroSetsTheTrackSettingsAndLaterReplacesEvents)
{
    CSongPanel s;
    // Two CC 10 events share the time 960, so the second snapshot has to remove both and not just
    // the first it finds.
    s.Clip(0, {Controller(0, 7, 100), Controller(960, 10, 1), Controller(960, 10, 2), Controller(960, 7, 3)});
    s.Clip(1, {Controller(5, 7, 9)}); // a track without widgets: undo must bring it back too
    s.Song()->GetTrack(0)->SetPan(64);
    CPanel& panel = s.Build({0});
    CWidget* pan = s.Controller(0, 10);
    s.Song()->SetNow(0);
    pan->SetValue(30, 0, nullptr, 0);
    s.Song()->GetTrack(0)->SetPan(64); // the widget's own move at 0 already sets it: start again
    ASSERT_TRUE(TakePanelSnapshot(&s.doc, &panel));
    // The track was put back to 64 above, so 30 can only have come from the snapshot reading the
    // widget.
    EXPECT_EQ(s.Song()->GetTrack(0)->GetPan(), 30);
    EXPECT_EQ(s.Song()->GetTrack(0)->GetVolume(), s.Controller(0, 7)->GetValue());
    s.Song()->SetNow(960);
    ASSERT_TRUE(TakePanelSnapshot(&s.doc, &panel));
    const int32_t vol = s.Controller(0, 7)->GetValue();
    // At 0 the volume and pan widgets set the track instead (their events at 0 go); at 960 the
    // matching events there are replaced by one of each widget.
    std::multiset<Ctl> at960;
    for (const Ctl& c : s.Controllers(0)) {
        if (std::get<0>(c) == 0) {
            EXPECT_TRUE(std::get<1>(c) != 7 && std::get<1>(c) != 10) << std::get<1>(c);
        }
        if (std::get<0>(c) == 960)
            at960.insert(c);
    }
    // A multiset keeps equal events apart, so a widget written twice would show up as a count of
    // 2.
    EXPECT_EQ(at960.count({960, 10, 30}), 1u);
    EXPECT_EQ(at960.count({960, 7, vol}), 1u);
    // The three old events at 960 become two, one for each of their widgets, and the chorus and
    // reverb widgets add one each: 4.
    EXPECT_EQ(at960.size(), 4u) << "pan, volume, chorus and reverb";
    EXPECT_NE(LastUndoName(s.doc).find("Snapshot"), std::string::npos);
    const auto otherTrack = s.Controllers(1);
    ASSERT_TRUE(s.doc.GetUndoHistory().Undo());
    // There is one step for each snapshot: the first undo restores the events at 960, the second
    // the event at 0 and the pan of 64.
    ASSERT_TRUE(s.doc.GetUndoHistory().Undo());
    EXPECT_EQ(s.Song()->GetTrack(0)->GetPan(), 64);
    EXPECT_EQ(s.Controllers(0), (std::vector<Ctl>{{0, 7, 100}, {960, 10, 1}, {960, 10, 2}, {960, 7, 3}}));
    EXPECT_EQ(s.Controllers(1), otherTrack);
}

TEST_F(PanelRecording, SnapshotDoesNothingWhilePlayingAndNothingWithoutTracks)
{
    CSongPanel s;
    s.Clip(0, {Controller(0, 7, 100)});
    CPanel& panel = s.Build({0});
    viewHost.transport.running = true;
    EXPECT_FALSE(TakePanelSnapshot(&s.doc, &panel));
    EXPECT_EQ(s.doc.GetUndoHistory().GetCount(), 0);
    viewHost.transport.running = false;
    CSongPanel empty;
    // Declared after the song it shows, so it is destroyed before the host and song it was given.
    CPanel emptyPanel(empty.host.get(), empty.Song());
    // Run directly and not through TakePanelSnapshot, to see what the command itself does on a
    // panel without widgets. It is not deleted here, as it stays in the history as its one step.
    CCmdWidgetSnapShot* command = new CCmdWidgetSnapShot(&emptyPanel);
    empty.doc.RunCommand(command);
    ASSERT_EQ(empty.doc.GetUndoHistory().GetCount(), 1) << "a done command that changes nothing";
    EXPECT_EQ(empty.Song()->GetTracks().GetCount(), 0);
}

} // namespace
