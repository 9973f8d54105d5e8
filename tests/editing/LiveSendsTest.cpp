// A change of a track's value is stored by the track and sent by whoever makes it, through the
// transport of the song's document.
#include "EditFixture.h"

#include "editing/AddTempo.h"
#include "editing/DuperSwapper.h"
#include "editing/ModifyTempo.h"
#include "editing/UndoHistory.h"
#include "editing/TrackFlags.h"
#include "editing/LiveSends.h"
#include "song/SeqServices.h"
#include "support/StandInEngine.h"
#include "song/TempoMap.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// What the document's transport is handed, as text.
struct SendLog : IPlayTransport {
    // Null stands for no play song; a test points it at its song to have value changes sent.
    CSeq* playSong = nullptr;
    std::vector<std::string> sent;
    CSeq* GetPlaySong() const override { return playSong; }
    // Patches are logged as bank:patch, so patch 5 with bank 2 on track 1 reads "1 patch 2:5", and
    // -1 appears where no bank is set. Any other event type is logged as a controller number and
    // value.
    void SendTrackEventNow(const CTrack* track, const CEvent& event) override
    {
        const std::string n = std::to_string(track->GetNumber());
        if (event.GetType() == CEvent::Patch)
            sent.push_back(n + " patch " + std::to_string(event.GetBank()) + ":" + std::to_string(event.GetPatch()));
        else
            sent.push_back(n + " cc" + std::to_string(event.GetParamNumber()) + "=" +
                           std::to_string(event.GetParamValue()));
    }
    // Only the request is logged, not the mute, key or velocity it would carry, so the tests check
    // that a state was asked for and on which track.
    void SendTrackState(const CTrack* track) override { sent.push_back(std::to_string(track->GetNumber()) + " state"); }
    void SendAllTrackStates(const CSeq*) override { sent.push_back("all states"); }
    void SendTempo(int tempo) override { sent.push_back("tempo " + std::to_string(tempo)); }
};

class LiveSendsTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        doc->SetServices(services);
        track = CTrack::Create(song, 1);
        track->SetPort(0);
    }
    // Has to stay declared before services, whose initializer uses it: members are built in
    // declaration order.
    SendLog log;
    CDocServices services{log};
    CTrack* track = nullptr;
};

} // namespace

TEST_F(LiveSendsTest, EachChangeSendsWhatPlaybackHearsOfIt)
{
    using Change = std::function<void(ILiveSends&, CTrack&)>;
    struct Case {
        const char* what;
        Change change;
        // The bank row shows how the two values combine: setting patch 5 sends "-1:5", and setting
        // bank 2 then sends the patch again as "2:5". A bank alone sends nothing, since there is
        // no patch to send with it.
        std::vector<std::string> whilePlaySong, otherwise;
    } const cases[] = {
        {"volume", [](ILiveSends& s, CTrack& t) { SetTrackVolume(s, t, 100); }, {"1 cc7=100"}, {}},
        {"no volume", [](ILiveSends& s, CTrack& t) { SetTrackVolume(s, t, -1); }, {}, {}},
        {"pan", [](ILiveSends& s, CTrack& t) { SetTrackPan(s, t, 20); }, {"1 cc10=20"}, {}},
        {"patch", [](ILiveSends& s, CTrack& t) { SetTrackPatch(s, t, 5); }, {"1 patch -1:5"}, {}},
        {"bank", [](ILiveSends& s, CTrack& t) { SetTrackPatch(s, t, 5); SetTrackBank(s, t, 2); },
         {"1 patch -1:5", "1 patch 2:5"}, {}},
        {"bank without a patch", [](ILiveSends& s, CTrack& t) { SetTrackBank(s, t, 2); }, {}, {}},
        {"bank method", [](ILiveSends& s, CTrack& t) { SetTrackPatch(s, t, 7); SetTrackBankMethod(s, t, 1); },
         {"1 patch -1:7", "1 patch -1:7"}, {}},
        // The track's state goes either way: the transport sends it only while the song plays.
        {"mute", [](ILiveSends& s, CTrack& t) { SetTrackMute(s, t, true); }, {"1 state"}, {"1 state"}},
        {"key offset", [](ILiveSends& s, CTrack& t) { SetTrackKeyPlus(s, t, 3); }, {"1 state"}, {"1 state"}},
        {"velocity offset", [](ILiveSends& s, CTrack& t) { SetTrackVelPlus(s, t, -4); }, {"1 state"}, {"1 state"}},
        {"arm", [](ILiveSends& s, CTrack& t) { SetTrackRecordArmed(s, t, true); }, {"1 state"}, {"1 state"}},
        {"solo", [](ILiveSends& s, CTrack& t) { SetTrackSolo(s, t, true); }, {"all states"}, {"all states"}},
    };
    for (bool playSong : {true, false}) {
        for (const Case& c : cases) {
            // Each row starts on a new track, because values would otherwise carry over: with
            // patch 5 left from an earlier row, "bank without a patch" would have a patch to send.
            CTrack::Destroy(track);
            track = CTrack::Create(song, 1);
            track->SetPort(0);
            log.playSong = playSong ? song : nullptr;
            log.sent.clear();
            c.change(doc->Transport(), *track);
            EXPECT_EQ(log.sent, playSong ? c.whilePlaySong : c.otherwise) << c.what << (playSong ? " (play song)" : "");
        }
    }
    // The last pass ran without a play song and ended on the solo row, so this shows that the
    // value is stored in that case too. It relies on solo staying the last row of the table.
    EXPECT_TRUE(track->IsSoloed());
}

TEST_F(LiveSendsTest, ATracksSendsAreItsDocumentsAndNoneForASongWithout)
{
    log.playSong = song;
    SetTrackVolume(LiveSendsOf(track), *track, 90);
    EXPECT_EQ(log.sent, std::vector<std::string>{"1 cc7=90"});

    // A working copy's song has no document: the copy stores, nothing is sent.
    CDuperSwapper* swapper = CDuperSwapper::Create(song, Sel());
    ASSERT_NE(swapper, nullptr);
    CTrack* copy = nullptr;
    ASSERT_TRUE(swapper->DupTrack(1, &copy));
    ASSERT_NE(copy, nullptr);
    // Drops the send made for the original track, so that anything found below comes from the
    // copy. The play song is still set, so silence can't be put down to playback being off.
    log.sent.clear();
    SetTrackVolume(LiveSendsOf(copy), *copy, 30);
    EXPECT_EQ(copy->GetVolume(), 30);
    EXPECT_TRUE(log.sent.empty());
    // The working copy is dropped without being swapped in, and copy isn't used after this. The
    // song's own track stays valid for the toggles below.
    DeleteDuperSwapper(swapper);

    // The Track menu's toggles reach the document's transport too.
    Sel()->SelectTrack(1, true);
    ToggleTrackFlag(Sel(), trackFlagMute);
    ToggleTrackFlag(Sel(), trackFlagSolo);
    // Mute asks for the state of the one selected track, while solo asks for all of them, because
    // soloing one track changes whether the others are heard.
    EXPECT_EQ(log.sent, (std::vector<std::string>{"1 state", "all states"}));
    EXPECT_TRUE(track->IsMuted());
}

namespace {

// The song model's view of playback: this song plays, at time 0.
struct Playing : ISeqTransport {
    // Null means that no song plays; assigning a song is all it takes to start playback for the
    // engine built on this object.
    const CSeq* song = nullptr;
    bool IsPlaying(const CSeq* s) const override { return s == song; }
    bool IsPlaySong(const CSeq* s) const override { return s == song; }
};

} // namespace

TEST_F(LiveSendsTest, AnEditOfTheTempoInForceIsHeardWhileTheSongPlays)
{
    Playing playing;
    // The engine is given playing before any song is set in it, so the later assignment to
    // playing.song takes effect without binding again.
    StandInEngine engine(playing);
    engine.Bind(song);
    const TempoEntry first = song->GetTempoMap()->GetEntry(0);
    TempoEntry faster = first;
    // The offset only has to make the two tempos differ, so the log shows which one was sent.
    faster.tempo = first.tempo + 1000;
    TempoEntry later = first;
    later.tick = 960;

    // Entry 0 now holds faster, which makes the later change back to first a real change. Nothing
    // is sent, as no song plays yet.
    ASSERT_TRUE(ModifyTempoUndoable(song, 0, faster, nullptr));  // not playing
    playing.song = song;
    // Playback stands at 0 and this entry begins at tick 960, so the tempo being heard doesn't
    // change.
    ASSERT_TRUE(AddTempoUndoable(song, later, nullptr));  // not in force at 0
    ASSERT_TRUE(ModifyTempoUndoable(song, 0, first, nullptr));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());  // in force again: undoing is heard too
    // Exactly two sends: first from the change back, then faster from its undo. A send from either
    // of the two earlier edits would show up as an extra line. log.playSong stays null throughout,
    // so these sends follow the engine's view of playback and not that pointer.
    EXPECT_EQ(log.sent, (std::vector<std::string>{"tempo " + std::to_string(first.tempo),
                                                  "tempo " + std::to_string(faster.tempo)}));
}
