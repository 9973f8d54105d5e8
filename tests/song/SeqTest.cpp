// The song: accepted timebases, rescaling, rewind, play-song guards, settings copies, patch caching.
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "SongFixture.h"
#include "song/MarkerList.h"
#include "song/SysxBank.h"
#include "song/StreamImp.h"
#include "song/TempoMap.h"

// Covers a song's own state: its timebase and the rescaling of everything that stores ticks, the
// current position, settings, tempo map ownership, patch caching and system-exclusive banks. Most
// tests build a song, change it and read back clips, maps or settings. Those that need a transport
// or a cache device set up an engine first, because a song belongs to the engine it is made under
// unless it is bound later.
TEST(Seq, ValidTimebaseRoundsToAcceptedValues)
{
    // The choice is not simply the nearest value: 264 goes to 360 although 240 is closer, and 400
    // goes to 480 although 384 is closer. Input outside the range ends at 48 or 480, including the
    // integer limits.
    struct Case {
        int in, out;
    } cases[] = {{0, 48},    {47, 48},   {100, 96},  {131, 120}, {132, 144}, {250, 240}, {264, 360},
                 {371, 360}, {372, 384}, {400, 480}, {470, 480}, {1000, 480}, {-100, 48},
                 {INT32_MAX, 480}, {INT32_MIN, 48}};
    for (const Case& c : cases)
        EXPECT_EQ(ValidTimebase(c.in), c.out) << c.in;
}

TEST(Seq, NewSongDefaults)
{
    SongPtr song = MakeSong();
    EXPECT_EQ(song->GetTimebase(), 120);
    // MIDI clock runs at 24 per quarter, so 120 / 24 = 5 ticks.
    EXPECT_EQ(song->GetTicksPerClock(), 5);
    EXPECT_STREQ(song->GetTitle(), "untitled");
    EXPECT_EQ(song->GetRecordFilter().kindMask, 0x5Bu);
    EXPECT_EQ(song->GetMidiEcho().GetMode(), CMidiEcho::Auto);
    EXPECT_EQ(song->GetMetronome().channel, 9);
    EXPECT_EQ(song->GetMetronome().noteDuration, 6);
    ASSERT_NE(song->GetTempoMap(), nullptr);
    ASSERT_NE(song->GetMeterKeyMap(), nullptr);
    ASSERT_NE(song->GetMarkers(), nullptr);
}

class TimebaseTest : public ::testing::Test {
protected:
    SongPtr song = MakeSong();
    // Created inside the song, so it has to be declared after it.
    CTrack* track = CTrack::Create(song.get(), 1);
};

TEST_F(TimebaseTest, ScalingUpMultipliesEveryTimeExactly)
{
    track->SetTimePlus(-7);
    CStream* clip = CStream::Create(track, 0, true);
    clip->InsertEvents(0, Note(100, 60, 61), 1);
    clip->InsertEvents(1, Note(133, 61, 20000), 1);
    TempoEntry tempo;
    tempo.tick = 333;
    tempo.tempo = 9000;
    song->GetTempoMap()->InsertEntry(tempo);
    CMarkerList* markers = song->GetMarkers();
    markers->Insert(CMarker(250, false, "verse"));
    markers->Insert(CMarker(90, true, "hit")); // an SMPTE frame count stays as it is

    // Going from 120 to 480 multiplies ticks by 4: offset -7 becomes -28 and duration 61 becomes
    // 244.
    song->SetTimebase(480);
    EXPECT_EQ(song->GetTimebase(), 480);
    EXPECT_EQ(song->GetTicksPerClock(), 20);
    EXPECT_EQ(track->GetTimeOffset(), -28);
    // The clip was created at 0 but starts at its first event, tick 100, which scales to 400.
    EXPECT_EQ(clip->GetStartTime(), 400);
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{400, 532}));
    EXPECT_EQ(clip->GetEventPtr(0, nullptr)->GetDuration(), 244);
    EXPECT_EQ(clip->GetEventPtr(1, nullptr)->GetDuration(), CEvent::MaxDuration); // 80000 clamped
    EXPECT_EQ(song->GetTempoMap()->GetEntry(1).tick, 1332);
    int verse = markers->Find(CMarker(1000, false, "verse"));
    ASSERT_GE(verse, 0);
    int hit = markers->Find(CMarker(90, true, "hit"));
    ASSERT_GE(hit, 0);
}

TEST_F(TimebaseTest, ScalingDownTruncatesTimesAndRoundsDurations)
{
    song->SetTimebase(480);
    CStream* clip = CStream::Create(track, 0, true);
    clip->InsertEvents(0, Note(960, 60, 1), 1);
    clip->InsertEvents(1, Note(963, 61, 6), 1);
    song->SetTimebase(120);
    // 960 / 4 is 240 and 963 / 4 is 240.75, so both notes end up on tick 240.
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{240, 240}));
    // A duration of 1 becomes 0.25 and rounds to 0, so scaling down can leave notes without
    // length.
    EXPECT_EQ(clip->GetEventPtr(0, nullptr)->GetDuration(), 0);
    EXPECT_EQ(clip->GetEventPtr(1, nullptr)->GetDuration(), 2); // 1.5 rounds up
}

TEST_F(TimebaseTest, TempoChangesThatMeetOnOneTickKeepTheLaterTempo)
{
    song->SetTimebase(480);
    CTempoMap* map = song->GetTempoMap();
    TempoEntry fast;
    fast.tick = 2;
    fast.tempo = 20000;
    map->InsertEntry(fast);
    TempoEntry later;
    later.tick = 960;
    later.tempo = 9000;
    map->InsertEntry(later);
    // Tick 2 becomes 0 and meets the first entry. The change at 2 was in force afterwards, so its
    // 200 BPM has to win, leaving two of three entries.
    song->SetTimebase(120);
    ASSERT_EQ(map->GetCount(), 2);
    EXPECT_EQ(map->GetEntry(0).tick, 0);
    EXPECT_EQ(map->GetEntry(0).tempo, 20000);
    EXPECT_EQ(map->GetEntry(1).tick, 240);
}

TEST_F(TimebaseTest, LinkedClipsAreRescaledOnce)
{
    CStream* clip = ClipWithNotes(track, {100, 150});
    CStream* linked = CStream::Clone(clip, track, CStream::CloneLinked);
    linked->SetStartTime(1000);
    CTrack* other = CTrack::Create(song.get(), 2);
    CStream* far = CStream::Clone(clip, other, CStream::CloneLinked);
    far->SetStartTime(20);
    // The three clips share their events but have their own start times. Scaling the shared events
    // once per clip would stretch the 50 ticks between the notes by 4 x 4 x 4 instead of 4, giving
    // 3200 and not 200.
    song->SetTimebase(480);
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{400, 600}));
    EXPECT_EQ(AbsTimes(linked), (std::vector<int32_t>{4000, 4200}));
    EXPECT_EQ(AbsTimes(far), (std::vector<int32_t>{80, 280}));
}

TEST_F(TimebaseTest, ThePlaySongKeepsItsTimebaseClockAndNowWhilePlaying)
{
    ServicesScope services;
    // The fixture made the song before these services existed, so it must be bound to their engine
    // by hand.
    services.engine.Bind(song.get());
    services.transport.playSong = song.get();
    services.transport.playing = true;
    services.transport.nowTick = 777;
    song->SetTimebase(480);
    song->SetClock(CSeq::MidiClock);
    EXPECT_EQ(song->GetTimebase(), 120);
    EXPECT_EQ(song->GetClock(), CSeq::Internal);
    // While the play song runs, its position is read from the transport, and setting the clock,
    // timebase or position has no effect on what is reported.
    EXPECT_EQ(song->GetNow(), 777);
    song->SetNow(10);
    song->Rewind();
    EXPECT_EQ(song->GetNow(), 777);
    services.transport.playing = false;
    song->Rewind();
    EXPECT_EQ(song->GetNow(), 0);
}

TEST(Seq, RewindGoesToTheLoopStartThenToZero)
{
    SongPtr song = MakeSong();
    CSeq::Loop loop;
    loop.rewindOnStop = 1;
    loop.start = 960;
    song->SetLoop(loop);
    song->SetNow(5000);
    song->ClearSearchbackNeeded();
    // The first rewind goes from 5000 to the loop start; the second begins there and so continues
    // to 0.
    song->Rewind();
    EXPECT_EQ(song->GetNow(), 960);
    // Moving the position makes the search back necessary again, which is why the flag was cleared
    // beforehand.
    EXPECT_TRUE(song->IsSearchbackNeeded());
    song->Rewind();
    EXPECT_EQ(song->GetNow(), 0);

    loop.rewindOnStop = 0;
    loop.stopAtEnd = 1; // stopping at the end alone does not loop
    song->SetLoop(loop);
    song->SetNow(5000);
    song->Rewind();
    EXPECT_EQ(song->GetNow(), 0);
}

TEST(Seq, SwappingSettingsTwiceRestoresBoth)
{
    SongPtr a = MakeSong(), b = MakeSong();
    a->SetText(CSeq::Author, "Ann");
    a->SetNow(100);
    a->GetMetronome().firstBeatKey = 37;
    b->SetText(CSeq::Title, "Other");
    b->SetTimebase(480);
    // Texts, timebase, position and metronome all change sides, so a second swap must bring back
    // every value.
    a->SwapProps(b.get());
    EXPECT_STREQ(a->GetTitle(), "Other");
    EXPECT_EQ(a->GetTimebase(), 480);
    EXPECT_STREQ(b->GetText(CSeq::Author), "Ann");
    EXPECT_EQ(b->GetMetronome().firstBeatKey, 37);
    a->SwapProps(b.get());
    EXPECT_STREQ(a->GetText(CSeq::Author), "Ann");
    EXPECT_EQ(a->GetNow(), 100);
    EXPECT_EQ(b->GetTimebase(), 480);
    EXPECT_STREQ(b->GetTitle(), "Other");

    SongPtr c = MakeSong();
    // This goes one way only and leaves the source as it was.
    a->CopyPropsTo(c.get());
    EXPECT_STREQ(c->GetText(CSeq::Author), "Ann");
    EXPECT_TRUE(c->GetMetronome() == a->GetMetronome());
}

TEST(Seq, BorrowedTempoMapIsNotDestroyedWithTheBorrower)
{
    SongPtr live = MakeSong();
    {
        SongPtr scratch = MakeSong();
        scratch->BorrowTempoMap(live->GetTempoMap());
        EXPECT_TRUE(scratch->IsTempoMapBorrowed());
        EXPECT_EQ(scratch->GetTempoMap(), live->GetTempoMap());
    }
    EXPECT_EQ(live->GetTempoMap()->GetCount(), 1); // still alive and whole
    SongPtr scratch = MakeSong();
    // The song made its own map at creation; from here on it only points at the other song's.
    scratch->BorrowTempoMap(live->GetTempoMap());
    // Gives the borrower a map of its own again, so later edits no longer reach the lender.
    ASSERT_TRUE(scratch->CreateOwnTempoMap());
    EXPECT_NE(scratch->GetTempoMap(), live->GetTempoMap());
}

TEST(Seq, CachePatchesMarksPatchesAndDrumKeysPerChannel)
{
    // Records the masks handed over: an array slot per patch or drum key, with one bit per
    // channel.
    struct Device : IPatchCacheDevice {
        uint16_t patches[128] = {}, keys[128] = {};
        int drumPatch = -1;
        int GetPort() const override { return 0; }
        bool CachePatches(int, uint16_t* p, int flags) override
        {
            // Only best-fit calls are recorded; calls with other flags succeed without overwriting
            // the arrays.
            if (flags == CacheBestFit)
                std::copy(p, p + 128, patches);
            return true;
        }
        bool CacheDrumPatches(int patch, uint16_t* k, int flags) override
        {
            if (flags == CacheBestFit) {
                std::copy(k, k + 128, keys);
                drumPatch = patch;
            }
            return true;
        }
    } device;
    // The song's engine has the device.
    struct Devices : ISeqTransport {
        IPatchCacheDevice* device;
        int GetPatchCacheDeviceCount() const override { return 1; }
        IPatchCacheDevice* GetPatchCacheDevice(int) const override { return device; }
    } devices;
    devices.device = &device;
    // Has to exist before the song is made, since that is how the song finds the device.
    StandInEngine engine(devices);

    SongPtr song = MakeSong();
    CTrack* track = CTrack::Create(song.get(), 1);
    track->SetPatch(5);
    CStream* clip = CStream::Create(track, 0, true);
    CEvent patch;
    patch.InitWithData(CEvent::Patch, -1, 7);
    clip->InsertEvents(0, patch, 1);
    CEvent drum = Note(10, 38);
    // Channels count from 0, so 9 is MIDI channel 10, the usual drum channel, and its key sets bit
    // 9.
    drum.SetChannel(9);
    clip->InsertEvents(1, drum, 1);
    EXPECT_TRUE(song->AnyPortCachesPatches());
    EXPECT_TRUE(song->CachePatches());

    // The track's patch and the patch event name no channel, so all 16 channel bits are set.
    EXPECT_EQ(device.patches[5], 0xFFFF);
    EXPECT_EQ(device.patches[7], 0xFFFF);
    EXPECT_EQ(device.patches[6], 0);
    EXPECT_EQ(device.keys[38], 1 << 9);
    EXPECT_EQ(device.keys[42], 1 << 9); // the metronome's note on port 0, channel 10
    EXPECT_EQ(device.drumPatch, 6);
}

TEST(Seq, BanksGoWithTheSongAndMarkedOnesAreSent)
{
    {
        SongPtr song = MakeSong();
        CSysxBank* plain = CSysxBank::Create(song.get(), 1);
        CSysxBank* marked = CSysxBank::Create(song.get(), 2);
        ASSERT_TRUE(plain && marked);
        const uint8_t data[] = {0xF0, 0x43, 0xF7};
        marked->AppendData(data, 3);
        marked->SetAutoSend(1);
        std::vector<int> sent;
        // The callback receives just the bank marked for automatic sending; bank 1 is passed over.
        song->SendAutoSysxBanks([&](CSysxBank& bank) { sent.push_back(bank.GetNumber()); });
        EXPECT_EQ(sent, std::vector<int>{2});
    } // the banks are freed with the song (the sanitizer build reports a leak otherwise)
}
