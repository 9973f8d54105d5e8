/*
 * Runs edit commands against a real document and song, and checks what they change, which hints
 * the views hear and what undo brings back. A command edits a working selection in Apply, and the
 * song takes on the result only when Apply succeeds. Some tests go through RunCommand, others
 * drive a CDuperSwapper by hand: duplicate, change or drop the copies, Swap(true) to put them in,
 * Swap(false) to go back, then delete the swapper. The fake transport and player are installed for
 * one test and must be removed before they go out of scope.
 */
#include "EditFixture.h"

#include "editing/AuditionPlayer.h"
#include "editing/Command.h"
#include "editing/EditTransport.h"
#include "editing/DuperSwapper.h"
#include "editing/EvtSel.h"
#include "editing/Hints.h"
#include "resources/CommandIds.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

namespace {

// Raises the key of every selected event by amount; fails when told to.
class CTestCommand : public CCommand, IForEachEvent {
public:
    // When alive is given it counts live instances: the constructor adds one and the destructor
    // takes one away, so a test can see when the command is deleted.
    CTestCommand(int amount, bool fail = false, int* alive = nullptr) : amount(amount), fail(fail), alive(alive)
    {
        if (alive)
            ++*alive;
    }
    ~CTestCommand() override
    {
        if (alive)
            --*alive;
    }
    int GetCommandId() override { return ID_EDIT_TRANSPOSE; }
    bool Apply(CSelection* working) override
    {
        if (!working->ForEachEvent(this, false))
            return false;
        // Moves the first tempo entry from the song's starting 10000 to 15000, so the tempo map
        // differs even when amount is 0 and the keys stay the same.
        if (tempo) {
            TempoEntry entry;
            entry.tick = 0;
            entry.tempo = 15000;
            working->GetSong()->GetTempoMap()->SetEntry(0, entry, true);
        }
        // Failure is reported only after the events were changed, so a failing run also shows that
        // edits to the working copy stay out of the song.
        return !fail;
    }
    int OnEvent(CSelection*, CStream* clip, int index) override
    {
        // e is a local copy, so the new key counts only once SetEvent writes it back under the
        // same index.
        CEvent e;
        clip->GetEvent(e, index);
        e.SetKey(e.GetKey() + amount);
        clip->SetEvent(index, e);
        return walkNext;
    }
    int amount;
    bool fail;
    bool tempo = false;
    int* alive;
};

// Reads the keys in event order. AddClip numbers them from 60, so a clip of three notes gives 60,
// 61, 62 before an edit.
std::vector<int> Keys(CStream* clip)
{
    std::vector<int> keys;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        CEvent e;
        clip->GetEvent(e, i);
        keys.push_back(e.GetKey());
    }
    return keys;
}

} // namespace

using CommandTest = EditFixture;

TEST_F(CommandTest, DoSwapsOneClipWithHintOrderAndUndoRedo)
{
    CStream* a = AddClip(1, {0, 120, 240});
    CStream* b = AddClip(3, {0, 480});
    Sel()->SelectStream(a);
    views.hints.clear();

    // The history keeps the command after a success, which is why the pointer can still be asked
    // for its name below.
    auto* command = new CTestCommand(2);
    doc->RunCommand(command);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(Keys(a), (std::vector<int>{62, 63, 64}));
    EXPECT_EQ(Keys(b), (std::vector<int>{60, 61}));
    // Only the touched clip's track: 5, then 13, then the selection; maps unchanged send nothing.
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{5, 13, 11}));
    // Hints 5 and 13 carry the track number, here 1 for clip a; nothing names track 3, where clip
    // b lies.
    EXPECT_EQ(views.hints[0].second, 1);
    EXPECT_EQ(views.hints[1].second, 1);
    EXPECT_STREQ(command->GetName(), "Transpose");

    // The selection still names the same events of the song's clip.
    EXPECT_EQ(Sel()->GetStreamSel(a)->CountSelected(), 3);

    // The same pointer a is read after do, undo and redo: the clip object stays in the song and
    // its contents change.
    EXPECT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Keys(a), (std::vector<int>{60, 61, 62}));
    EXPECT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(Keys(a), (std::vector<int>{62, 63, 64}));
    EXPECT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Keys(a), (std::vector<int>{60, 61, 62}));
    EXPECT_EQ(Sel()->GetStreamSel(a)->CountSelected(), 3);
}

TEST_F(CommandTest, FailedApplyLeavesSongAndHistory)
{
    CStream* a = AddClip(1, {0, 120});
    Sel()->SelectStream(a);
    int alive = 0;
    // This one succeeds and stays alive in the history with the keys at 62, 63; the failure that
    // follows has to leave just that state.
    doc->RunCommand(new CTestCommand(2, false, &alive));
    views.hints.clear();
    doc->RunCommand(new CTestCommand(5, true, &alive));
    EXPECT_EQ(alive, 1); // the failed command was deleted
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    // The failed command had already added 5 to its working copy, which would give 67, 68 if it
    // leaked into the song.
    EXPECT_EQ(Keys(a), (std::vector<int>{62, 63}));
    EXPECT_TRUE(views.hints.empty());
    doc->GetUndoHistory().Clear();
    EXPECT_EQ(alive, 0);
}

TEST_F(CommandTest, TempoHintOnlyWhenMapsDiffer)
{
    CStream* a = AddClip(1, {0});
    Sel()->SelectStream(a);
    // An amount of 0 leaves the keys alone, yet the clip's track is still announced with 5 and 13;
    // the tempo change adds hint 1 before the selection's 11.
    auto* command = new CTestCommand(0);
    command->tempo = true;
    views.hints.clear();
    doc->RunCommand(command);
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{5, 13, 1, 11}));
    EXPECT_EQ(song->GetTempoMap()->GetEntry(0).tempo, 15000);
    views.hints.clear();
    doc->GetUndoHistory().Undo();
    EXPECT_EQ(song->GetTempoMap()->GetEntry(0).tempo, 10000);
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{5, 13, 1, 11}));
}

TEST_F(CommandTest, DroppedTrackLeavesWithHint16AndComesBack)
{
    AddClip(2, {0, 10});
    Sel()->SelectTrack(2, true);
    CDuperSwapper* swapper = CDuperSwapper::Create(song, Sel());
    ASSERT_NE(swapper, nullptr);
    CTrack* copy = nullptr;
    ASSERT_TRUE(swapper->DupTrack(2, &copy));
    // With its copy dropped, the swapper has nothing to put in place of track 2, so the swap takes
    // the track out of the song. The caller destroys the dropped copy itself.
    swapper->DropTrackCopy(copy);
    CTrack::Destroy(copy);
    views.hints.clear();
    swapper->Swap(true);
    EXPECT_EQ(song->GetTrack(2), nullptr);
    EXPECT_EQ(views.HintNumbers().front(), 16);
    views.hints.clear();
    swapper->Swap(false);
    ASSERT_NE(song->GetTrack(2), nullptr);
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 1);
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{13, 11}));
    DeleteDuperSwapper(swapper);
}

TEST_F(CommandTest, SwapKeepsNowAndTwoSwapsAreIdentity)
{
    CStream* a = AddClip(1, {0, 50});
    song->SetNow(77);
    song->SetText(CSeq::Author, "me");
    Sel()->SelectStream(a);
    CDuperSwapper* swapper = nullptr;
    CSelection* working = nullptr;
    // Hands back two objects that the caller deletes: the working selection can go before the
    // swaps, while the swapper has to last through both.
    ASSERT_TRUE(Sel()->DuplicateForCommand(&swapper, &working));
    delete working;
    swapper->Swap(true);
    swapper->Swap(false);
    EXPECT_EQ(song->GetNow(), 77);
    EXPECT_STREQ(song->GetText(CSeq::Author), "me");
    EXPECT_EQ(Keys(a), (std::vector<int>{60, 61}));
    DeleteDuperSwapper(swapper);
}

namespace {

struct FakeTransport : IEditTransport {
    // Stays true even after StopRecording, which only logs: the test checks the order of calls,
    // not a changing state.
    bool recording = true;
    std::vector<std::string> calls;
    bool IsRecording() override { return recording; }
    void StopRecording() override { calls.push_back("stop"); }
    void StartRecording() override { calls.push_back("start"); }
    bool PausePlayback(CSeq*) override
    {
        calls.push_back("pause");
        return true;
    }
    void ResumePlayback(CSeq*) override { calls.push_back("resume"); }
};

struct FakePlayer : IAuditionPlayer {
    CSeq* song = nullptr;
    std::vector<int> keysHeard;
    CSeq::Loop loop;
    int32_t now = -1;
    int polls = 0;
    CStream* clip = nullptr;
    // Takes its snapshot at the moment of playing, because the audition puts everything back
    // before it returns. clip must be set first, since Keys reads through it.
    bool Play(CSeq* s) override
    {
        song = s;
        loop = s->GetLoop();
        now = s->GetNow();
        keysHeard = Keys(clip);
        return true;
    }
    // Ends by itself: with polls at 0, 1 and 2 it is playing, at 3 it has finished, so a loop on
    // IsPlaying and Poll gets out.
    bool IsPlaying() override { return polls < 3; }
    void Poll() override { ++polls; }
    void Stop() override {}
};

} // namespace

TEST_F(CommandTest, RecordingStopsAroundDoAndSwapPausesPlayback)
{
    CStream* a = AddClip(1, {0});
    Sel()->SelectStream(a);
    FakeTransport transport;
    IEditTransport::Install(&transport);
    doc->RunCommand(new CTestCommand(1));
    IEditTransport::Install(nullptr);
    // Recording is the outer pair and playback the inner one, so the swap happens with both at
    // rest.
    EXPECT_EQ(transport.calls, (std::vector<std::string>{"stop", "pause", "resume", "start"}));
}

TEST_F(CommandTest, AuditionPlaysTheEditAndRestoresEverything)
{
    CStream* a = AddClip(1, {0, 120});
    AddClip(2, {0});
    song->GetTrack(2)->SetMute(false);
    // The track to be heard starts muted and the other one open, so the checks below can tell
    // restored mutes from ones the audition left changed.
    song->GetTrack(1)->SetMute(true);
    song->SetNow(333);
    Sel()->SelectStream(a);
    int64_t from = Sel()->GetSampleFrom(), thru = Sel()->GetSampleThru();
    CSeq::Loop loop = song->GetLoop();

    FakePlayer player;
    player.clip = a;
    IAuditionPlayer::Install(&player);
    // This command lives on the stack, so it must not go to RunCommand, whose commands are deleted
    // by the history.
    CTestCommand command(5);
    EXPECT_TRUE(command.Audition(doc.get()));
    IAuditionPlayer::Install(nullptr);

    EXPECT_EQ(player.keysHeard, (std::vector<int>{65, 66}));
    EXPECT_EQ(player.now, song->SamplesToTicks(from));
    // The selection is shorter than the audition: it plays only to the selection's end.
    EXPECT_EQ(player.loop.end, song->SamplesToTicks(thru));
    EXPECT_EQ(Keys(a), (std::vector<int>{60, 61}));
    EXPECT_TRUE(song->GetTrack(1)->IsMuted());
    EXPECT_FALSE(song->GetTrack(2)->IsMuted());
    EXPECT_EQ(song->GetNow(), 333);
    EXPECT_EQ(song->GetLoop(), loop);
    EXPECT_EQ(Sel()->GetSampleFrom(), from);
    EXPECT_EQ(Sel()->GetSampleThru(), thru);
    // The command can still be performed afterwards.
    EXPECT_TRUE(command.Do(Sel()));
    EXPECT_EQ(Keys(a), (std::vector<int>{65, 66}));
    command.Undo();
}

TEST_F(CommandTest, SwapHintOrderOverEveryKindOfMaterial)
{
    CStream* a = AddClip(1, {0, 10});
    CStream* b = AddClip(2, {0});
    CDuperSwapper* swapper = CDuperSwapper::Create(song, Sel());
    ASSERT_NE(swapper, nullptr);
    CStream *copyA = nullptr, *copyB = nullptr;
    ASSERT_TRUE(swapper->DupStream(a, &copyA));
    ASSERT_TRUE(swapper->DupStream(b, &copyB));
    // Clip a loses its first note, 2 events to 1, while clip b's copy is dropped, so the swap
    // removes b from track 2.
    copyA->DeleteEvents(0, 1);
    ASSERT_TRUE(swapper->DropStreamCopy(copyB));
    CStream::Destroy(copyB);
    ASSERT_TRUE(swapper->DupTempoMap() && swapper->DupMeterKeyMap() && swapper->DupMarkers());
    // The duplicated maps are changed in the scratch song; the real song sees the new entries only
    // after the swap.
    CSeq* scratch = swapper->GetScratchSong();
    TempoEntry tempo;
    tempo.tick = 960;
    tempo.tempo = 9000;
    scratch->GetTempoMap()->InsertEntry(tempo);
    MeterKeyEntry meter;
    meter.measure = 3;
    meter.beats = 3;
    scratch->GetMeterKeyMap()->InsertEntry(meter);
    scratch->GetMarkers()->Insert(CMarker(480, false, "verse"));

    views.hints.clear();
    swapper->Swap(true);
    // Folds runs of the same hint into one, so that 5, 5, 13 counts as 5, 13: the test fixes the
    // order of the kinds, not how often one is sent.
    std::vector<int> groups;
    for (int hint : views.HintNumbers())
        if (groups.empty() || groups.back() != hint)
            groups.push_back(hint);
    EXPECT_EQ(groups, (std::vector<int>{15, 5, 13, 1, 2, 0, 11}));
    EXPECT_EQ(views.hints.front().second, reinterpret_cast<intptr_t>(b));
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 0);
    EXPECT_EQ(a->GetEventCount(), 1);
    EXPECT_EQ(song->GetMarkers()->GetCount(), 1);

    // Back again: everything as it was, and the clip returns to its track.
    swapper->Swap(false);
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 1);
    EXPECT_EQ(a->GetEventCount(), 2);
    EXPECT_EQ(song->GetTempoMap()->GetCount(), 1);
    EXPECT_EQ(song->GetMeterKeyMap()->GetCount(), 1);
    EXPECT_EQ(song->GetMarkers()->GetCount(), 0);
    DeleteDuperSwapper(swapper);
}
