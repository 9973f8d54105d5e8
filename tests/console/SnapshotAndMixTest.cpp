// The snapshot, the automation track, the mix controls' effect on a track and the chase.
#include "ConsoleFixture.h"

#include "console/TrackChase.h"
#include "editing/Hints.h"

namespace {

using Snapshot = ConsoleFixture;

TEST_F(Snapshot, SongWithoutTracksGetsAutomationTrackOne)
{
    console->Snapshot();
    EXPECT_EQ(console->GetAutomationTrack(), 1);
    CTrack* track = song->GetTrack(1);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPort(), -1);
    EXPECT_STREQ(track->GetName(), "Console Automation Data");
    EXPECT_TRUE(track->GetMixAutomationFlag());
    // Found again rather than made twice.
    EXPECT_TRUE(console->EnsureAutomationTrack());
    EXPECT_EQ(song->GetTracks().GetCount(), 1);
}

// An empty audio track without a strip is reused; one with events or a strip is not.
TEST_F(Snapshot, EmptyAudioTrackWithoutStripIsReused)
{
    Track(2, -1);
    console->Add(2);
    Clip(3, {Controller(0, 7, 1)})->GetTrack()->SetPort(-2);
    Track(4, -1);
    Track(5, -1);
    Track(1, 0);
    ASSERT_TRUE(console->EnsureAutomationTrack());
    EXPECT_EQ(console->GetAutomationTrack(), 4);
    EXPECT_EQ(song->GetTrack(4)->GetPort(), -1);
    EXPECT_EQ(song->GetTracks().GetCount(), 5);
}

// At Now 480 every mix value replaces the track's controllers at that time on its channel in the
// first clip that starts by then; other channels and times stay. One undo step "Snapshot".
TEST_F(Snapshot, ValuesReplaceThoseAtNow)
{
    Clip(1, {Controller(0, 7, 1, 2), Controller(480, 7, 2, 2), Controller(480, 7, 3, 5), Controller(480, 93, 4, 2),
             Controller(481, 91, 5, 2)});
    Clip(1, {Controller(960, 7, 6, 2)});
    Track(1)->SetChannel(2);
    PlainStrip* strip = console->Add(1);
    for (CConsoleControl* c : {static_cast<CConsoleControl*>(&strip->volume), static_cast<CConsoleControl*>(&strip->pan),
                               static_cast<CConsoleControl*>(&strip->chorus), static_cast<CConsoleControl*>(&strip->reverb)})
        c->SetRecordedChannel(2);
    strip->volume.SetValue(100, 0);
    strip->pan.SetValue(63.2f, 0);
    strip->chorus.SetValue(10, 0);
    strip->reverb.SetValue(20, 0);
    song->SetNow(480);
    console->Snapshot();
    EXPECT_EQ(LastUndoName(), "Snapshot");
    CTrack* track = song->GetTrack(1);
    ASSERT_EQ(track->GetStreams().GetCount(), 2);
    CcList first = ControllersOf(track->GetStreams().GetAt(0));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (CcList{{0, 2, 7, 1}, {480, 2, 7, 100}, {480, 2, 10, 64}, {480, 2, 91, 20}, {480, 2, 93, 10},
                             {480, 5, 7, 3}, {481, 2, 91, 5}}));
    EXPECT_EQ(ControllersOf(track->GetStreams().GetAt(1)), (CcList{{960, 2, 7, 6}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(ControllersOf(track->GetStreams().GetAt(0)).size(), 5u);
}

// At time 0 volume and pan become the track's settings and only chorus and reverb are written; a
// track without clips gets a new one.
TEST_F(Snapshot, AtZeroVolumeAndPanAreTrackSettings)
{
    Track(1);
    PlainStrip* strip = console->Add(1);
    strip->volume.SetValue(90, 0);
    strip->pan.SetValue(30, 0);
    strip->chorus.SetValue(5, 0);
    // What the MIDI strip does first at time 0.
    ApplyVolumeOrPan(doc.get(), nullptr, song->GetTrack(1), kMixVolume, strip->volume.GetValue());
    ApplyVolumeOrPan(doc.get(), nullptr, song->GetTrack(1), kMixPan, strip->pan.GetValue());
    console->Snapshot();
    CTrack* track = song->GetTrack(1);
    EXPECT_EQ(track->GetVolume(), 90);
    EXPECT_EQ(track->GetPan(), 30);
    EXPECT_EQ(ControllersOf(track), (CcList{{0, 0, 91, 0}, {0, 0, 93, 5}}));
    EXPECT_TRUE(transport.sent.empty());
}

using Mix = ConsoleFixture;

// Volume and pan are stored (hint 9) only while stopped at 0; otherwise, and for chorus and reverb
// always, a controller goes out at once.
TEST_F(Mix, VolumeStoredAtZeroElseSentLive)
{
    struct Case {
        const char* name;
        int32_t now;
        bool playing;
        int controller;
        bool stored;
    } const cases[] = {
        {"volume stopped at 0", 0, false, kMixVolume, true},
        {"pan stopped at 0", 0, false, kMixPan, true},
        {"volume stopped later", 480, false, kMixVolume, false},
        {"volume playing at 0", 0, true, kMixVolume, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrack* track = Track(1);
        track->SetVolume(-1);
        track->SetPan(-1);
        transport.sent.clear();
        views.hints.clear();
        song->SetNow(c.now);
        transport.nowTick = c.now;
        transport.playing = c.playing;
        transport.playSong = c.playing ? song : nullptr;
        EXPECT_EQ(ApplyVolumeOrPan(doc.get(), nullptr, track, c.controller, 63.2f), c.stored);
        int stored = c.controller == kMixVolume ? track->GetVolume() : track->GetPan();
        if (c.stored) {
            EXPECT_EQ(stored, 64);
            EXPECT_TRUE(transport.sent.empty());
            EXPECT_EQ(views.hints, (std::vector<std::pair<int, intptr_t>>{{hintTrackVolPan, 1}}));
        } else {
            EXPECT_EQ(stored, -1);
            ASSERT_EQ(transport.sent.size(), 1u);
            EXPECT_EQ(transport.sent[0].GetParamNumber(), c.controller);
            EXPECT_EQ(transport.sent[0].GetParamValue(), 64);
        }
    }
    transport.sent.clear();
    transport.playing = false;
    song->SetNow(0);
    SendTrackController(song->GetTrack(1), kMixChorus, 12);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].GetParamNumber(), 93);
}

TEST_F(Mix, RemoveControllerAtSparesOtherChannelsAndTimes)
{
    CStream* clip = Clip(1, {Controller(100, 7, 1), Controller(100, 7, 2, 1), Controller(100, 10, 3), Controller(100, 7, 4),
                             Controller(101, 7, 5)});
    EXPECT_TRUE(RemoveControllerAt(clip, 100, 7, 0));
    EXPECT_EQ(ControllersOf(clip), (CcList{{100, 1, 7, 2}, {100, 0, 10, 3}, {101, 0, 7, 5}}));
    EXPECT_FALSE(RemoveControllerAt(clip, 100, 7, 0));
}

TEST_F(Mix, ControlRangeRemoteValuesAndWrittenValues)
{
    PlainStrip* strip = console->Add(1);
    PlainControl& fader = strip->volume;
    float low = 0, high = 0;
    fader.GetRemoteValues(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.f, 127.f));
    fader.SetRange(10, 20);
    fader.GetRemoteValues(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.f, 127.f));
    fader.GetRange(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(10.f, 20.f));

    CStream* clip = Clip(1, {});
    fader.SetRange(0, 127);
    fader.SetValue(63.2f, 0);
    fader.WriteValueAt(50, clip);
    strip->mute.SetValue(1, 0);
    strip->mute.WriteValueAt(60, clip);
    EXPECT_EQ(ControllersOf(clip), (CcList{{50, 0, 7, 64}}));
}

// The chase shows the latest 7, 10, 91 and 93 (any channel) at or before Now, scanning only what
// is new going forward and from the first event going back.
TEST_F(Mix, ChaseFollowsNowBothWays)
{
    CTrack* track = Track(1);
    Clip(1, {Controller(0, 7, 100), Controller(0, 93, 5), Controller(100, 7, 90, 3), Controller(100, 10, 20),
             Controller(200, 91, 30), Controller(300, 7, 80)});
    CTrackChase chase;
    chase.Reset(track);
    auto values = [](SChaseValues v) { return std::vector<int>{v.volume, v.pan, v.reverb, v.chorus}; };
    struct Step {
        int32_t now;
        bool force;
        std::vector<int> expected; // volume, pan, reverb, chorus
    } const steps[] = {
        {0, true, {100, 64, 0, 5}},      // from the first event: pan defaults when forced
        {100, false, {90, 20, -1, -1}},  // events exactly at Now count; only the new ones scanned
        {100, false, {-1, -1, -1, -1}},  // nothing new
        {250, false, {-1, -1, 30, -1}},
        {150, false, {90, 20, -1, 5}},   // back: from the first event again
        {1000, false, {80, -1, 30, -1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(values(chase.Chase(s.now, s.force)), s.expected);
    }
    // The track's initial volume stands before any controller when scanning from the start.
    CTrack* bare = Track(2);
    bare->SetVolume(100);
    CTrackChase fresh;
    fresh.Reset(bare);
    EXPECT_EQ(values(fresh.Chase(0, true)), (std::vector<int>{100, 64, 0, 0}));
}

} // namespace
