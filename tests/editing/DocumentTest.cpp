/*
 * Checks how the document steers the play transport: which tracks it names for echo and recording,
 * how an overwrite take moves to another track, and which song remains the play song when contents
 * or the document go away. The transport tests set the fake engine's state first, then call the
 * document and read back the engine, the song and the hints.
 */
#include "EditFixture.h"

#include "document/DocServices.h"
#include "editing/Hints.h"

namespace {

// The transport the document is handed: its play song and flags as the test sets them, and the
// echo and record targets it is told.
struct FakeTransport : IPlayTransport {
    CSeq* playSong = nullptr;
    bool running = false, recording = false, overwrite = false;
    CStream* take = nullptr;
    std::vector<std::string> calls;
    CSeq* GetPlaySong() const override { return playSong; }
    bool SetPlaySong(CSeq* song) override
    {
        playSong = song;
        return true;
    }
    bool IsRunning() const override { return running; }
    bool IsRecording() const override { return recording; }
    bool IsOverwriteRecording() const override { return overwrite; }
    void SetEchoTrack(int track) override { calls.push_back("echo " + std::to_string(track)); }
    void SetRecordTrack(int track) override { calls.push_back("record " + std::to_string(track)); }
    CStream* GetRecordingStream() override { return take; }
};

class DocumentTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        doc->SetServices(services);
    }
    // engine must be declared before services, which is built from it. Both outlast the document,
    // which the base TearDown destroys before the members go.
    FakeTransport engine;
    CDocServices services{engine};
};

} // namespace

TEST_F(DocumentTest, CurrentTrackMovesEchoAndRecordTargets)
{
    AddClip(1, {0});
    AddClip(2, {0});
    engine.playSong = song;
    engine.running = true;
    EXPECT_EQ(doc->SetCurrentTrack(0), 0);
    EXPECT_TRUE(engine.calls.empty()); // the same number: nothing touched
    song->GetMidiEcho().SetMode(CMidiEcho::Auto);
    song->GetTrack(2)->SetKeyPlus(5);
    EXPECT_EQ(doc->SetCurrentTrack(2), 0);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"echo 2", "record 2"}));
    // The echo offset follows the new current track: track 2 was given a key shift of 5.
    EXPECT_EQ(song->GetMidiEcho().GetKeyOffset(), 5);
}

TEST_F(DocumentTest, OverwriteRecordingFollowsIntoANewTrack)
{
    CStream* take = AddClip(1, {0});
    engine.playSong = song;
    engine.running = engine.recording = engine.overwrite = true;
    engine.take = take;
    song->GetTrack(1)->SetPort(3);
    // An open range from 0 stands for the take in progress. With Now at 960, the track change
    // closes it there and starts the next at the same tick.
    doc->GetTakeRanges().push_back(CWipeRecRange{1, 0, CWipeRecRange::kOpenEnd});
    song->SetNow(960);
    views.hints.clear();
    doc->SetCurrentTrack(4);
    ASSERT_NE(song->GetTrack(4), nullptr);
    EXPECT_EQ(song->GetTrack(4)->GetPort(), 3);
    EXPECT_TRUE(song->GetTrack(4)->IsMuted());
    EXPECT_FALSE(song->GetTrack(1)->IsMuted());
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{13}));
    ASSERT_EQ(doc->GetTakeRanges().size(), 2u);
    EXPECT_EQ(doc->GetTakeRanges()[0].end, 960);
    EXPECT_EQ(doc->GetTakeRanges()[1].start, 960);
    EXPECT_EQ(engine.calls.back(), "record 4");
}

TEST_F(DocumentTest, ClearingThePlaySongsContentsKeepsAPlaySong)
{
    engine.playSong = song;
    ASSERT_TRUE(doc->DeleteContents());
    // song still holds the old address, so from here on it is only compared, not read through.
    EXPECT_NE(doc->GetSong(), song);
    EXPECT_EQ(engine.playSong, doc->GetSong());
    EXPECT_EQ(CTunemillDoc::FromSong(doc->GetSong()), doc.get());
    // Destroying the document early shows that it withdraws its song from the transport; the reset
    // in TearDown then finds nothing to do.
    doc.reset();
    EXPECT_EQ(engine.playSong, nullptr);
}

TEST_F(DocumentTest, HintThirteenSortsClipsFirst)
{
    CStream* late = AddClip(3, {900});
    CStream* early = AddClip(3, {10});
    CTrack* track = song->GetTrack(3);
    // Clips start in order of creation, 900 before 10, so the changed order below can only come
    // from the hint.
    ASSERT_EQ(track->GetStreams().GetAt(0), late);
    doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    EXPECT_EQ(track->GetStreams().GetAt(0), early);
    EXPECT_EQ(doc->GetUntitledText(), "(Untitled)");
}
