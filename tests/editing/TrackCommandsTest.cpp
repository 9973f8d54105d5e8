// The set-track-property family, Kill, Wipe and the direct flag toggles, run through the document
// as scripts and the Track menu run them.
#include "EditFixture.h"

#include "editing/CommandRegistry.h"
#include "editing/DuperSwapper.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/TrackFlags.h"
#include "editing/TrackPropertyCommands.h"
#include "editing/CmdTrackKill.h"
#include "editing/CmdTrackWipe.h"
#include "editing/UndoHistory.h"

namespace {

// Runs commands by their registry names with script-style string arguments, so parsing, target
// choice and the undo step are tested together.
class TrackCommandsTest : public EditFixture {
protected:
    // An unknown name fails the expectation and returns false without running anything, as the
    // null maker ends the && early. The error text is copied out on success too, so a caller that
    // passes a string gets its old content replaced.
    bool Run(const char* name, std::vector<std::string> args, std::string* error = nullptr)
    {
        std::string message;
        const SCommandMaker* maker = FindCommandMaker(name);
        EXPECT_NE(maker, nullptr) << name;
        bool ok = maker && doc->RunCommandFromKsp(maker->make(), args, message);
        if (error)
            *error = message;
        return ok;
    }
    CTrack* Track(int n) { return song->GetTrack(n); }
};

} // namespace

TEST_F(TrackCommandsTest, TargetsAreTheSelectedTracksElseTheCurrentOne)
{
    AddClip(1, {0});
    AddClip(2, {0});
    AddClip(3, {0});
    // With only a value as argument and nothing selected, the command falls back to this track.
    doc->SetCurrentTrack(3);
    ASSERT_TRUE(Run("TrackVolume", {"90"}));
    EXPECT_EQ(Track(3)->GetVolume(), 90);
    EXPECT_NE(Track(1)->GetVolume(), 90);

    Sel()->SelectTrack(1, true);
    Sel()->SelectTrack(2, true);
    // Leaves only the hints of the second command for the checks below.
    views.hints.clear();
    ASSERT_TRUE(Run("TrackVolume", {"40"}));
    EXPECT_EQ(Track(1)->GetVolume(), 40);
    EXPECT_EQ(Track(2)->GetVolume(), 40);
    EXPECT_EQ(Track(3)->GetVolume(), 90); // the current track is ignored with a selection
    std::vector<int> hints = views.HintNumbers();
    // Only the presence of both hints is required; their order, repeats and other hints are left
    // open.
    EXPECT_NE(std::find(hints.begin(), hints.end(), hintTracksChanged), hints.end());
    EXPECT_NE(std::find(hints.begin(), hints.end(), hintTrackVolPan), hints.end());

    // Takes back the second command only, so track 3 keeps the 90 set by the first.
    doc->GetUndoHistory().Undo();
    EXPECT_NE(Track(1)->GetVolume(), 40);
    EXPECT_EQ(Track(3)->GetVolume(), 90);
}

TEST_F(TrackCommandsTest, EachMemberSetsItsPropertyAndUndoRestoresIt)
{
    // The read functions are lambdas without captures, which convert to plain function pointers;
    // flags are cast to int to fit the same signature. TrackActive and TrackArchive count the
    // other way round from the flags they set: value 0 leaves the track muted or archived, so 1 is
    // expected.
    struct Case {
        const char* name;
        const char* value;
        int (*read)(const CTrack*);
        int expected;
    } cases[] = {
        {"TrackChannel", "15", [](const CTrack* t) { return t->GetChannel(); }, 15},
        {"TrackChannel", "-1", [](const CTrack* t) { return t->GetChannel(); }, -1},
        {"TrackKey+", "-12", [](const CTrack* t) { return t->GetKeyPlus(); }, -12},
        {"TrackVel+", "20", [](const CTrack* t) { return t->GetVelPlus(); }, 20},
        {"TrackTime+", "-100000", [](const CTrack* t) { return t->GetTimeOffset(); }, -100000},
        {"TrackBank", "16383", [](const CTrack* t) { return t->GetBank(); }, 16383},
        {"TrackPatch", "5", [](const CTrack* t) { return t->GetPatch(); }, 5},
        {"TrackPan", "127", [](const CTrack* t) { return t->GetPan(); }, 127},
        {"TrackPort", "7", [](const CTrack* t) { return t->GetPort(); }, 0}, // no MIDI outputs: port 0
        {"TrackActive", "0", [](const CTrack* t) { return int(t->IsMuted()); }, 1},
        {"TrackArchive", "0", [](const CTrack* t) { return int(t->IsArchived()); }, 1},
    };
    AddClip(4, {0});
    for (const Case& c : cases) {
        const int before = c.read(Track(4));
        // The second argument names the track, so neither a selection nor a current track is
        // needed.
        ASSERT_TRUE(Run(c.name, {c.value, "4"})) << c.name;
        EXPECT_EQ(c.read(Track(4)), c.expected) << c.name << " " << c.value;
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(c.read(Track(4)), before) << c.name;
    }
    ASSERT_TRUE(Run("TrackName", {"Bass", "4"}));
    EXPECT_STREQ(Track(4)->GetName(), "Bass");
    // The undo step is named by the menu text, cleaned.
    ASSERT_TRUE(Run("TrackKey+", {"3", "4"}));
    std::vector<std::string> lines;
    doc->GetUndoHistory().GetHistoryLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Key+");
}

// A script's port is taken modulo the outputs of its kind: MIDI outputs for v >= 0, audio
// outputs -1-v for a negative v.
TEST_F(TrackCommandsTest, ScriptPortsWrapAroundTheOutputsOfTheirKind)
{
    // Stands in for the transport with three MIDI outputs and two audio outputs, enough to make
    // the values below wrap.
    struct Outputs : IEditTransport {
        int GetMidiOutPortCount() override { return 3; }
        int GetAudioOutputCount() override { return 2; }
    } outputs;
    IEditTransport::Install(&outputs);
    // Value 4 gives 4 % 3 = MIDI port 1. Value -3 means audio output -1 - (-3) = 2, which wraps to
    // 2 % 2 = 0 and is stored as -1. For -2147483648, -1 - v is 2147483647, which still fits an
    // int; it is odd, so it gives output 1, stored as -2. Negating v first would overflow.
    struct Case {
        const char* value;
        int port;
    } cases[] = {
        {"-1", -1}, {"-3", -1}, {"-2", -2}, {"-4", -2}, {"0", 0}, {"2", 2}, {"4", 1},
        {"-2147483648", -2},  // the lowest value wraps without overflowing
    };
    AddClip(2, {0});
    for (const Case& c : cases) {
        // An ASSERT here would leave the test on failure and skip the uninstall below.
        EXPECT_TRUE(Run("TrackPort", {c.value, "2"})) << c.value;
        EXPECT_EQ(Track(2)->GetPort(), c.port) << c.value;
    }
    // The installed transport is a local object, so it has to be withdrawn before the function
    // returns and the pointer dangles.
    IEditTransport::Install(nullptr);
}

TEST_F(TrackCommandsTest, ScriptValuesOutsideTheRangesAreRefused)
{
    AddClip(0, {0});
    // Channel 16 and -2 and bank 16384 lie one past 15, -1 and 16383, which the property test
    // accepts. "x" and the empty string cover text that is no number.
    const char* refused[][2] = {
        {"TrackChannel", "16"}, {"TrackChannel", "-2"}, {"TrackKey+", "128"}, {"TrackVel+", "-128"},
        {"TrackBank", "16384"}, {"TrackPatch", "128"},  {"TrackVolume", "200"}, {"TrackPan", "-2"},
        {"TrackActive", "2"},   {"TrackArchive", "x"},  {"TrackVolume", ""},
    };
    for (auto& r : refused) {
        std::string error;
        EXPECT_FALSE(Run(r[0], {r[1], "0"}, &error)) << r[0] << " " << r[1];
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(Run("TrackVolume", {"10", "256"}, &error)); // tracks are 0..255
    // One argument too many is refused, and so is an empty list, which lacks the value itself.
    EXPECT_FALSE(Run("TrackVolume", {"10", "0", "1"}, &error));
    EXPECT_FALSE(Run("TrackVolume", {}, &error));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    // A refused command must not create the track it names, so the song still holds only track 0.
    EXPECT_EQ(song->GetTracks().GetCount(), 1);
}

TEST_F(TrackCommandsTest, NamingAMissingTrackCreatesItAndUndoRemovesIt)
{
    AddClip(0, {0});
    ASSERT_TRUE(Run("TrackPatch", {"12", "9"}));
    ASSERT_NE(Track(9), nullptr);
    EXPECT_EQ(Track(9)->GetPatch(), 12);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // The track is looked up again after each step; a pointer taken before Undo need not be valid
    // once the track is gone.
    EXPECT_EQ(Track(9), nullptr);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(Track(9)->GetPatch(), 12);
}

TEST_F(TrackCommandsTest, ActiveToggleActsOnEachTargetWhileTheMenuMuteActsOnAll)
{
    AddClip(1, {0});
    AddClip(2, {0});
    Track(1)->SetMute(true);
    Sel()->SelectTrack(1, true);
    Sel()->SelectTrack(2, true);
    doc->SetCurrentTrack(1);
    // The value -1 flips each target on its own: track 1 goes from muted to active while track 2
    // goes the other way.
    ASSERT_TRUE(Run("TrackActive", {"-1"}));
    EXPECT_FALSE(Track(1)->IsMuted());
    EXPECT_TRUE(Track(2)->IsMuted());

    // Not all muted: mutes all; then all muted: unmutes all. No undo step.
    const int steps = doc->GetUndoHistory().GetCount();
    EXPECT_FALSE(AllTargetTracksFlagged(Sel(), trackFlagMute));
    // One call decides for the whole group. Only track 2 is muted here, so both end up muted; the
    // second call finds both muted and clears them.
    ToggleTrackFlag(Sel(), trackFlagMute);
    EXPECT_TRUE(Track(1)->IsMuted() && Track(2)->IsMuted());
    ToggleTrackFlag(Sel(), trackFlagMute);
    EXPECT_FALSE(Track(1)->IsMuted() || Track(2)->IsMuted());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);

    EXPECT_TRUE(SetFlagOnSelectedTracks(Sel(), trackFlagSolo, -1));
    EXPECT_TRUE(Track(1)->IsSoloed() && Track(2)->IsSoloed());
    // As with TrackActive, the value runs opposite to the flag: 1 switches solo off.
    EXPECT_TRUE(SetFlagOnSelectedTracks(Sel(), trackFlagSolo, 1));
    EXPECT_FALSE(Track(1)->IsSoloed());
}

TEST_F(TrackCommandsTest, CanApplyNeedsASelectionOrAnExistingCurrentTrack)
{
    // The current track is only a number and may name a track that does not exist, so the answer
    // below changes once a clip creates track 5.
    doc->SetCurrentTrack(5);
    EXPECT_FALSE(CanApplyTrackCommand(Sel()));
    AddClip(5, {0});
    EXPECT_TRUE(CanApplyTrackCommand(Sel()));
}

TEST_F(TrackCommandsTest, KillRemovesTheTrackAndItsLinkedGroupComesBackOnUndo)
{
    CStream* source = AddClip(1, {0, 120});
    CTrack* other = CTrack::Create(song, 2);
    ASSERT_NE(CStream::Clone(source, other, 1), nullptr); // linked with track 1's clip
    Track(1)->SetName("Lead");
    doc->SetCurrentTrack(1);
    // Kill is registered under its menu command number. It is run by hand here: Do makes the
    // change, then Push puts the command into the history so that Undo can reach it.
    const SCommandMaker* kill = FindCommandMaker("32930");
    ASSERT_NE(kill, nullptr);
    CCommand* command = kill->make();
    ASSERT_TRUE(command->Do(Sel()));
    ASSERT_TRUE(doc->GetUndoHistory().Push(command));
    EXPECT_EQ(Track(1), nullptr);
    ASSERT_NE(Track(2), nullptr);
    // The linked clip on track 2 must keep both events although the clip it was cloned from went
    // with track 1.
    EXPECT_EQ(Track(2)->GetStreams().GetAt(0)->GetEventCount(), 2);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_NE(Track(1), nullptr);
    EXPECT_STREQ(Track(1)->GetName(), "Lead");
    ASSERT_EQ(Track(1)->GetStreams().GetCount(), 1);
    EXPECT_EQ(Track(1)->GetStreams().GetAt(0)->GetEventCount(), 2);
    // The restored clip has to join its link group again; an independent copy with the same two
    // events would pass the checks above but fail this one.
    EXPECT_TRUE(Track(1)->GetStreams().GetAt(0)->HasLinkedClips());
}

TEST_F(TrackCommandsTest, WipeLeavesAnEmptyTrackWithItsSettings)
{
    AddClip(3, {0, 10});
    // A second clip on the same track, so that the undo check shows every clip coming back and not
    // just the first.
    AddClip(3, {500});
    Track(3)->SetName("Drums");
    Track(3)->SetChannel(9);
    Sel()->SelectTrack(3, true);
    views.hints.clear();
    CCommand* command = FindCommandMaker("32931")->make();
    ASSERT_TRUE(command->Do(Sel()));
    ASSERT_TRUE(doc->GetUndoHistory().Push(command));
    ASSERT_NE(Track(3), nullptr);
    // Unlike Kill, which leaves no track under the number, Wipe removes the clips and keeps the
    // track, so name and channel must survive.
    EXPECT_TRUE(Track(3)->GetStreams().IsEmpty());
    EXPECT_STREQ(Track(3)->GetName(), "Drums");
    EXPECT_EQ(Track(3)->GetChannel(), 9);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Track(3)->GetStreams().GetCount(), 2);
}
