// TrackSolo, TrackRecordEnable, TrackArmAudio and TrackClone through a run on a song document:
// the tracks' flags, inputs and clips read back, and the hints the views were sent.
#include "KspFixture.h"
#include "document/DocServices.h"
#include "document/DocViews.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The audio inputs the document's transport offers.
struct AudioInputs : IPlayTransport {
    // The number the row wraps an input by; the tests change it between runs.
    int inputs = 0;
    int GetAudioInputCount() const override { return inputs; }
};

struct HintLog : IDocViews {
    // Kept in the order of sending, as pairs of hint number and argument. Tests clear it before a
    // run whose hints they count.
    std::vector<std::pair<int, intptr_t>> hints;
    void UpdateAllViews(CView*, int hint, intptr_t arg) override { hints.emplace_back(hint, arg); }
};

class KspTrackRows : public KspFixture {
protected:
    void SetUp() override
    {
        KspFixture::SetUp();
        // Tracks 0 to 2 exist in every test, so numbers such as 5, 7 and 9 name tracks the song
        // does not have.
        for (int n : {0, 1, 2})
            CTrack::Create(song, n);
        doc->SetViews(&views);
        doc->SetServices(services);
    }
    void TearDown() override
    {
        // The document belongs to the base fixture, while views and services are members here and
        // are destroyed first. Both are detached so that it keeps no pointer to them.
        doc->SetServices(CDocServices::None());
        doc->SetViews(nullptr);
        KspFixture::TearDown();
    }
    // The flag of tracks 0, 1 and 2 as three characters.
    std::string Flags(bool solo)
    {
        std::string s;
        for (int n : {0, 1, 2}) {
            // The track is used without a null check: tracks 0 to 2 must exist when this is
            // called.
            CTrack* t = song->GetTrack(n);
            s += (solo ? t->IsSoloed() : t->IsRecordArmed()) ? '1' : '0';
        }
        return s;
    }
    // One note on track 0, everything selected: a forEachEvent body runs once.
    void SelectANote()
    {
        CStream* clip = CStream::Create(song->GetTrack(0), 0, true);
        CEvent e;
        e.Init(CEvent::Note, 0);
        e.SetKey(60);
        e.SetVelocity(100);
        e.SetDuration(60);
        clip->AppendEvent(e);
        doc->GetSelection()->SelectAll();
    }
    // The arguments of the hints of that number the views were sent.
    std::vector<intptr_t> Hints(int hint) const
    {
        std::vector<intptr_t> args;
        for (auto [h, arg] : views.hints)
            if (h == hint)
                args.push_back(arg);
        return args;
    }
    int Count(int hint) const { return static_cast<int>(Hints(hint).size()); }
    HintLog views;
    AudioInputs transport;
    // Declared after transport, which it is built from, so the transport is made first and
    // destroyed last.
    CDocServices services{transport};
};

TEST_F(KspTrackRows, SoloAndArmTurnOnWithZeroToggleWithMinusOneAndActOnTheSelectionForOtherTracks)
{
    // The first argument picks the action: 0 turns the flag on, -1 toggles it and other values
    // such as 1 or 5 turn it off. For example, toggling the selected tracks 0 and 2 turns "100"
    // into "001".
    const struct {
        const char* program;
        const char* start;  // the flags of tracks 0..2 before, and after
        const char* after;
    } cases[] = {
        {"(TrackSolo 0 1)", "000", "010"},
        {"(TrackSolo 1 1)", "111", "101"},
        {"(TrackSolo 5 1)", "010", "000"},
        {"(TrackSolo -1 1)", "000", "010"},
        {"(TrackSolo -1 1)", "010", "000"},
        // Tracks 0 and 2 are selected: no track number, or one the song does not have.
        {"(TrackSolo 0)", "000", "101"},
        {"(TrackSolo -1 7)", "100", "001"},
        {"(TrackSolo 1 -1)", "111", "010"},
        {"(TrackRecordEnable 0 2)", "000", "001"},
        {"(TrackRecordEnable -1)", "001", "100"},
    };
    for (const auto& c : cases) {
        // Each case runs for both rows, with the flag and the row's name swapped, so the two must
        // behave alike.
        for (bool solo : {true, false}) {
            std::string program = c.program;
            // Replaces the name after the bracket: TrackSolo has 9 letters, TrackRecordEnable 17.
            if (!solo && program.rfind("(TrackSolo", 0) == 0)
                program.replace(1, 9, "TrackRecordEnable");
            else if (solo && program.rfind("(TrackRecordEnable", 0) == 0)
                program.replace(1, 17, "TrackSolo");
            // One document serves all the runs, so selection and flags are set anew before each
            // one.
            doc->GetSelection()->SelectNone();
            doc->GetSelection()->SelectTrack(0, true);
            doc->GetSelection()->SelectTrack(2, true);
            for (int n : {0, 1, 2}) {
                CTrack* t = song->GetTrack(n);
                if (solo)
                    t->SetSolo(c.start[n] == '1');
                else
                    t->SetRecordArmed(c.start[n] == '1');
            }
            // The other flag is noted first, to see that soloing does not arm a track, nor arming
            // solo it.
            const std::string other = Flags(!solo);
            views.hints.clear();
            EXPECT_EQ(Run(program), "NIL") << program;
            EXPECT_EQ(Report(), "") << program;
            EXPECT_EQ(Flags(solo), c.after) << program;
            EXPECT_EQ(Flags(!solo), other) << program;
            // One hint per run, even when two selected tracks change.
            EXPECT_EQ(Count(hintTracksChanged), 1) << program;
        }
    }
    // The hint names the track the program gave.
    views.hints.clear();
    Run("(TrackSolo 0 2)");
    EXPECT_EQ(Hints(hintTracksChanged), std::vector<intptr_t>{2});
}

TEST_F(KspTrackRows, SoloAndArmCountsAndTheBody)
{
    const struct {
        const char* program;
        const char* report;
    } cases[] = {
        {"(TrackSolo 0 1 2)", "KSP Error 003:\n  Wrong number of arguments\nTrackSolo"},
        {"(TrackRecordEnable 0 1 2)", "KSP Error 003:\n  Wrong number of arguments\nTrackRecordEnable"},
        {"(TrackSolo \"x\")", "KSP Error 014:\n  Value out of range\n\"x\""},
        {"(forEachEvent (TrackSolo 0 1))", "KSP Error 016:\n  Not valid in (forEachEvent), or, body expression\nTrackSolo"},
    };
    // Gives the forEachEvent case an event for its body to run on.
    SelectANote();
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.program), "#ERROR#") << c.program;
        EXPECT_EQ(Report(), c.report) << c.program;
    }
    // None of the refused programs may have soloed a track before its error was found.
    EXPECT_EQ(Flags(true), "000");
}

TEST_F(KspTrackRows, ArmAudioWrapsTheInputArmsTheTrackAndSwitchesTheClockToAudio)
{
    transport.inputs = 4;
    // The row moves only an internal clock to audio, so the test starts from one.
    song->SetClock(CSeq::Internal);
    // Cleared so that the check further down sees the flag set by the row itself.
    doc->SetModifiedFlag(false);
    // Track 5 does not exist: it is made, unmuted, and the views told of it.
    EXPECT_EQ(Run("(TrackArmAudio 5 6)"), "NIL");
    EXPECT_EQ(Report(), "");
    CTrack* track = song->GetTrack(5);
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->IsMuted());
    // Four inputs are offered, so input 6 wraps to 6 mod 4 = 2.
    EXPECT_EQ(track->GetAudioInput(), 2);
    EXPECT_TRUE(track->IsRecordArmed());
    EXPECT_EQ(song->GetClock(), CSeq::AudioClock);
    EXPECT_TRUE(doc->IsModified());
    // Comparing the whole list also shows that each hint was sent exactly once.
    EXPECT_EQ(Hints(hintTrackReplaced), std::vector<intptr_t>{5});
    EXPECT_EQ(Hints(hintTracksChanged), std::vector<intptr_t>{5});

    // A negative input: only the last hint. An input the track has already: nothing changes.
    song->SetClock(CSeq::MidiClock);
    // The first program names track 1, the second track 5, which already has input 2. For the
    // second it is the missing hintTrackReplaced that tells that nothing was changed.
    for (const char* program : {"(TrackArmAudio 1 -1)", "(TrackArmAudio 5 2)"}) {
        views.hints.clear();
        const int input = song->GetTrack(1)->GetAudioInput();
        EXPECT_EQ(Run(program), "NIL") << program;
        EXPECT_EQ(song->GetTrack(1)->GetAudioInput(), input) << program;
        EXPECT_FALSE(song->GetTrack(1)->IsRecordArmed()) << program;
        EXPECT_EQ(Count(hintTrackReplaced), 0) << program;
        EXPECT_EQ(Count(hintTracksChanged), 1) << program;
    }
    // Another input on a clock that is not internal: armed, the clock stays.
    EXPECT_EQ(Run("(TrackArmAudio 1 3)"), "NIL");
    EXPECT_EQ(song->GetTrack(1)->GetAudioInput(), 3);
    EXPECT_TRUE(song->GetTrack(1)->IsRecordArmed());
    EXPECT_EQ(song->GetClock(), CSeq::MidiClock);
}

TEST_F(KspTrackRows, ArmAudioWithoutInputsWhilePlayingOrOnATrackNoSongHolds)
{
    // With no inputs there is nothing to wrap by, and the track must stay unarmed.
    transport.inputs = 0;
    EXPECT_EQ(Run("(TrackArmAudio 1 2)"), "NIL");
    EXPECT_FALSE(song->GetTrack(1)->IsRecordArmed());
    transport.inputs = 4;
    // While the transport plays: a beep and nothing else, no track made.
    host.playing = true;
    views.hints.clear();
    EXPECT_EQ(Run("(TrackArmAudio 9 2)"), "NIL");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(song->GetTrack(9), nullptr);
    // The sum is zero only if neither hint was sent.
    EXPECT_EQ(Count(hintTracksChanged) + Count(hintTrackReplaced), 0);
    host.playing = false;
    // Numbers outside the track range end quietly with NIL, not with an error. The count of 3 also
    // confirms that the run during playback made no track.
    for (const char* program : {"(TrackArmAudio 256 1)", "(TrackArmAudio -2 1)"}) {
        EXPECT_EQ(Run(program), "NIL") << program;
        EXPECT_EQ(song->GetTracks().GetCount(), 3) << program;
    }
    // Allowed inside a body, as it has no menu command.
    SelectANote();
    EXPECT_EQ(Run("(forEachEvent (TrackArmAudio 2 1))"), "NIL");
    EXPECT_EQ(Report(), "");
}

TEST_F(KspTrackRows, CloneCopiesTheCurrentTrackAsOneUndoStep)
{
    CStream* clip = CStream::Create(song->GetTrack(1), 0, true);
    CEvent e;
    e.Init(CEvent::Note, 240);
    e.SetKey(64);
    e.SetVelocity(90);
    e.SetDuration(120);
    clip->AppendEvent(e);
    song->GetTrack(1)->SetName("Lead");
    // The source is the current track, not an argument of the row.
    doc->SetCurrentTrack(1);
    EXPECT_EQ(Run("(TrackClone TRUE 1 7)"), "NIL");
    EXPECT_EQ(Report(), "");
    // The target counts from one: 7 in the program is track 6 in the song.
    CTrack* copy = song->GetTrack(6);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Lead");
    ASSERT_EQ(copy->GetStreams().GetCount(), 1);
    ASSERT_EQ(copy->GetStreams()[0]->GetEventCount(), 1);
    CEvent copied;
    ASSERT_TRUE(copy->GetStreams()[0]->GetEvent(copied, 0));
    EXPECT_EQ(copied.GetKey(), 64);
    // The track, its name and its clip form a single undo entry, so one Undo removes the whole
    // copy.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    doc->GetUndoHistory().Undo();
    EXPECT_EQ(song->GetTrack(6), nullptr);

    const struct {
        const char* program;
        const char* report;
    } errors[] = {
        {"(TrackClone 1 1 0)", "KSP Error 014:\n  Value out of range\n0"},
        {"(TrackClone 1 1 257)", "KSP Error 014:\n  Value out of range\n257"},
        {"(TrackClone 1 1)", "KSP Error 003:\n  Wrong number of arguments\nTrackClone"},
        {"(forEachEvent (TrackClone 1 1 5))", "KSP Error 016:\n  Not valid in (forEachEvent), or, body expression\nTrackClone"},
    };
    SelectANote();
    for (const auto& c : errors) {
        EXPECT_EQ(Run(c.program), "#ERROR#") << c.program;
        EXPECT_EQ(Report(), c.report) << c.program;
    }
    // Without a current track nothing is cloned.
    doc->SetCurrentTrack(40);
    EXPECT_EQ(Run("(TrackClone 1 1 5)"), "NIL");
    // Still the three tracks of the set-up, so the refused programs left no copy behind either.
    EXPECT_EQ(song->GetTracks().GetCount(), 3);
}

}  // namespace
