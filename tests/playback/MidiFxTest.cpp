// The MIDI-effect host: chains built from discovered plug-ins, the host context, and a chain
// changing what a track plays.
#include "PlaybackFixture.h"
#include "support/TestPaths.h"

#include "engine/EngineThread.h"
#include "engine/MidiFxChain.h"
#include "engine/MidiFxContext.h"
#include "engine/MidiFxRegistry.h"
#include "engine/MidiRenderer.h"
#include "engine/OutputBlocks.h"
#include "engine/core/SeqCore.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr MfxGuid kOctave = {0x7e57f001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 1}};
constexpr MfxGuid kStretch = {0x7e57f002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 2}};
constexpr MfxGuid kMarker = {0x7e57f003, 0, 0, {1, 2, 3, 4, 5, 6, 7, 3}};
constexpr MfxGuid kRefuse = {0x7e57f004, 0, 0, {1, 2, 3, 4, 5, 6, 7, 4}};
// An id that belongs to no plug-in in the test library. kRefuse differs: that plug-in can be
// discovered but will not be made.
constexpr MfxGuid kUnknown = {0x7e57f0ff, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Makes the test library's plug-ins available to the registry and offers short ways to reach a
// track's chain and the names in it.
class MfxFixture : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        std::filesystem::create_directories(home + "/mfx");
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home + "/mfx/hd_test_mfx.so");
        // Comes after the copy, because the scan is what makes the library's plug-ins known.
        CMidiFxRegistry::Rescan();
    }
    void TearDown() override
    {
        PlaybackFixture::TearDown();
        CMidiFxRegistry::Rescan();
    }
    // Creates the insert when the track has none. The pointer is borrowed from the song and must
    // not be deleted.
    CMidiFxChain* Chain(int track)
    {
        void* chain = nullptr;
        EXPECT_TRUE(song->GetMidiFxInsert(track, nullptr, &chain, true));
        return static_cast<CMidiFxChain*>(chain);
    }
    // A bad index gives an empty name, so a wrong chain length shows up as a failed comparison.
    static std::string NameAt(CMidiFxChain& c, int i)
    {
        CMidiFxChain::Info info;
        return c.GetPlugInInfo(i, info) ? info.name : "";
    }
};

TEST_F(MfxFixture, ChainsAreMadeOnlyFromDiscoveredPlugIns)
{
    // The plug-in that refuses to be made is counted as well: discovery alone does not promise
    // that an insertion will work.
    ASSERT_EQ(CMidiFxRegistry::CountMidiFilters(), 4);
    char name[128];
    ASSERT_TRUE(CMidiFxRegistry::GetClassUserType(kStretch, name, sizeof name));
    EXPECT_STREQ(name, "Stretch");
    CMidiFxChain& c = *Chain(0);
    EXPECT_FALSE(c.InsertPlugIn(0, kUnknown));
    EXPECT_FALSE(c.InsertPlugIn(0, kRefuse));
    EXPECT_FALSE(c.InsertPlugIn(1, kOctave));  // beyond the end
    ASSERT_TRUE(c.InsertPlugIn(0, kOctave));
    ASSERT_TRUE(c.InsertPlugIn(1, kStretch));
    ASSERT_TRUE(c.InsertPlugIn(2, kMarker));
    // Moving within one chain takes the last effect to the front and shifts the other two back:
    // Octave Up, Stretch, Start Marker becomes Start Marker, Octave Up, Stretch.
    ASSERT_TRUE(c.MovePlugIn(2, c, 0));
    EXPECT_EQ(NameAt(c, 0) + "," + NameAt(c, 1) + "," + NameAt(c, 2), "Start Marker,Octave Up,Stretch");
    CMidiFxChain& other = *Chain(1);
    // Moving to another chain takes the effect out of this one, leaving Octave Up and Stretch
    // here.
    ASSERT_TRUE(c.MovePlugIn(0, other, 0));
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(NameAt(other, 0), "Start Marker");
    EXPECT_FALSE(c.MovePlugIn(5, other, 0));
    EXPECT_TRUE(c.RemovePlugIn(1));
    // The same index fails the second time, since only index 0 is left after the first removal.
    EXPECT_FALSE(c.RemovePlugIn(1));
    EXPECT_EQ(NameAt(c, 0), "Octave Up");
}

TEST_F(MfxFixture, TheContextAnswersTheSongsMapsAndNoSelection)
{
    AddTempo(480, 6000);
    CMidiFxContext* ctx = CMidiFxContext::Create(song);
    void* p = nullptr;
    // This context was made without a selection, so it has to deny the interface instead of
    // answering with empty values.
    EXPECT_EQ(ctx->QueryInterface(IID_IMfxSelection, &p), MFX_E_NOINTERFACE);
    ASSERT_EQ(ctx->QueryInterface(IID_IMfxTempoMap, &p), MFX_S_OK);
    auto* tempo = static_cast<IMfxTempoMap*>(p);
    // The song's initial tempo counts as entry 0 and the one added at tick 480 as entry 1. Tick
    // 500 therefore belongs to index 1, and index 2 is out of range.
    EXPECT_EQ(tempo->GetTempoCount(), 2);
    EXPECT_EQ(tempo->TicksToMsecs(120), 600);
    EXPECT_EQ(tempo->GetTempoIndexForTime(500), 1);
    int32_t tick = 0;
    int value = 0;
    EXPECT_EQ(tempo->GetTempoAt(2, &tick, &value), MFX_E_INVALIDARG);
    // Each successful QueryInterface hands out a reference of its own, which has to be released
    // separately from the one Create returned.
    tempo->Release();
    ASSERT_EQ(ctx->QueryInterface(IID_IMfxMeterMap, &p), MFX_S_OK);
    int m = 0, b = 0, t = 0;
    static_cast<IMfxMeterMap*>(p)->TicksToMBT(600, &m, &b, &t);
    // Packing the three numbers lets one comparison check them all. A beat is 120 ticks and a bar
    // 480, so tick 600 is bar 2, beat 2, tick 0, with bars and beats counted from one.
    EXPECT_EQ(m * 10000 + b * 1000 + t, 2 * 10000 + 2 * 1000 + 0);
    static_cast<IMfxUnknown*>(p)->Release();

    ASSERT_EQ(ctx->QueryInterface(IID_IMfxInstruments, &p), MFX_S_OK);
    auto* instruments = static_cast<IMfxInstruments*>(p);
    IMfxNameListSet* set = nullptr;
    ASSERT_EQ(instruments->GetControllerNames(&set), MFX_S_OK);
    int lists = 0;
    set->GetCount(&lists);
    ASSERT_GT(lists, 0);
    IMfxNameList* list = nullptr;
    EXPECT_EQ(set->GetNameList(lists, &list), MFX_E_INVALIDARG);
    ASSERT_EQ(set->GetNameList(0, &list), MFX_S_OK);
    // The buffer is deliberately tiny: a title of any length must be cut to three characters and a
    // terminating zero, and the call still reports success.
    char title[4] = "xxx";
    EXPECT_EQ(list->GetTitle(title, sizeof title), MFX_S_OK);
    EXPECT_LE(std::strlen(title), 3u);
    char name[64];
    int names = 0;
    list->GetCount(&names);
    // As with the lists above, an index equal to the count is the first one refused.
    EXPECT_EQ(list->GetName(names, name, sizeof name), MFX_E_INVALIDARG);
    list->Release();
    set->Release();
    instruments->Release();
    ctx->Release();

    // Five distinct values, so reading index 4 shows that the last one arrived in its own place.
    const int32_t selection[5] = {1, 2, 3, 4, 5};
    CMidiFxContext* sel = CMidiFxContext::Create(song, selection);
    ASSERT_EQ(sel->QueryInterface(IID_IMfxSelection, &p), MFX_S_OK);
    EXPECT_EQ(static_cast<IMfxSelection*>(p)->GetValue(4), 5);
    static_cast<IMfxUnknown*>(p)->Release();
    sel->Release();
}

// A plug-in's pulse requests reach the open engine's input thread through the song's transport;
// a context gives back only what it took, and what it still holds when it goes.
TEST_F(MfxFixture, PulseRequestsReachTheOpenEnginesInputThread)
{
    // This reference is kept while the engine is closed and opened again further down, so the last
    // check reads the same object.
    const CEngineThreads& threads = engine->GetThreads();
    CMidiFxContext* ctx = CMidiFxContext::Create(song);
    void* p = nullptr;
    ASSERT_EQ(ctx->QueryInterface(IID_IMfxInputPulse, &p), MFX_S_OK);
    auto* pulse = static_cast<IMfxInputPulse*>(p);
    EXPECT_EQ(pulse->BeginPulse(), MFX_S_OK);
    // Requests are counted one by one, even from the same context: two begins give 2, and a single
    // end leaves 1.
    EXPECT_EQ(pulse->BeginPulse(), MFX_S_OK);
    EXPECT_EQ(threads.GetInputPulseClientCount(), 2);
    EXPECT_EQ(pulse->EndPulse(), MFX_S_OK);
    EXPECT_EQ(threads.GetInputPulseClientCount(), 1);

    CMidiFxContext* other = CMidiFxContext::Create(song);
    // This context holds no request, so ending one must not lower the count that belongs to the
    // first context.
    EXPECT_EQ(other->EndPulse(), MFX_S_FALSE);  // took none
    EXPECT_EQ(threads.GetInputPulseClientCount(), 1);
    other->Release();

    // The interface pointer and ctx are two references to one context. Giving up the first keeps
    // the context alive, and its remaining request with it.
    pulse->Release();
    ctx->Release();  // the last reference: its open pulse goes with it
    EXPECT_EQ(threads.GetInputPulseClientCount(), 0);

    // With no engine open a request goes nowhere, and the next open starts with none.
    engine->Close();
    CMidiFxContext* closed = CMidiFxContext::Create(song);
    // The request succeeds although nothing can receive it, so a plug-in need not know whether an
    // engine is open.
    EXPECT_EQ(closed->BeginPulse(), MFX_S_OK);
    closed->Release();
    ASSERT_EQ(engine->Open("virtual"), 0);
    EXPECT_EQ(threads.GetInputPulseClientCount(), 0);
}

TEST_F(MfxFixture, AChainChangesWhatTheTrackPlays)
{
    CStream* a = AddClip(0);
    AddNote(a, 0, 60, 100, 100);
    AddNote(a, 240, 62, 100, 100);
    CStream* b = AddClip(1, 1);
    AddNote(b, 0, 50, 100, 100);  // no chain: unchanged
    CMidiFxChain& c = *Chain(0);
    ASSERT_TRUE(c.InsertPlugIn(0, kOctave));
    ASSERT_TRUE(c.InsertPlugIn(1, kStretch));
    ASSERT_TRUE(c.InsertPlugIn(2, kMarker));
    Start();
    // The seek block: durations of 100 000 ticks are clamped to the entry's 16 bits.
    bool sawNote = false;
    {
        COutputBlocks& blocks = engine->GetOutputBlocks();
        // The block is shared with the code that fills it, so it is read under the fill lock. The
        // inner scope releases the lock before Run, which needs the engine to go on filling.
        CMutexLock lock(blocks.FillLock());
        const SeqOutputBlock* block = blocks.GetBlockA();
        for (int i = 0; i < block->count; ++i) {
            const SeqBlockEntry& e = block->entries[i];
            // The high four bits hold the message type and the low four the channel, so this finds
            // note-ons on any channel.
            if ((e.message & 0xF0) == 0x90 && e.track == 0) {
                EXPECT_EQ(e.extra, 65535);
                sawNote = true;
            }
        }
    }
    EXPECT_TRUE(sawNote);
    // Long enough for the note at tick 240 to be sent as well.
    Run(48000 * 2);
    auto sentA = Take(0);
    // Only the first three messages are compared, so what follows is free to vary. The octave
    // plug-in turns 60 and 62 into 72 and 74, and the controller message between them comes from
    // the marker.
    std::vector<std::vector<uint8_t>> first;
    for (size_t i = 0; i < sentA.size() && i < 3; ++i)
        first.push_back(sentA[i].bytes);
    // What a plug-in adds at the start follows the events already rendered for that tick.
    EXPECT_EQ(first, (std::vector<std::vector<uint8_t>>{{0x90, 72, 100}, {0xB0, 20, 1}, {0x90, 74, 100}}));
    // Port 1 carries the track without a chain, whose note must come out once and still at 50, not
    // raised to 62.
    auto onB = NoteOns(Take(1));
    ASSERT_EQ(onB.size(), 1u);
    EXPECT_EQ(onB[0].bytes[1], 50);
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

// Live input goes through the live track's chain and out on that track's port.
TEST_F(MfxFixture, LiveInputPassesThroughTheLiveTracksChain)
{
    // The engine is closed first so that the new settings, with an input device among them, are in
    // place when it opens again.
    engine->Close();
    WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\n"
             "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n[MIDI Input Devices]\n0=virtual:in_a\n");
    ASSERT_EQ(engine->Open("virtual"), 0);
    CMidiFxHost::Install();
    AddClip(3, 1);
    ASSERT_TRUE(Chain(3)->InsertPlugIn(0, kOctave));
    engine->GetRenderer().SetLiveTrack(3);
    // The song becomes the play song but Start is not called, so the note has to get through
    // without playback.
    ASSERT_TRUE(engine->SetPlaySong(song));
    // Ten frames ahead of the current position puts the note inside the first block of 256 frames.
    Virtual().Inject(0, Virtual().GetFrame() + 10, {0x90, 60, 99});
    bool heard = false;
    // Input is handled on a thread of its own, so the test polls, with a short sleep in each round
    // for that thread to run. It gives up after 300 rounds, about 0.6 seconds of sleeping.
    for (int i = 0; i < 300 && !heard; ++i) {
        Virtual().Advance(256);
        usleep(2000);
        // The octave plug-in raises 60 to 72 and leaves the velocity at 99, so this exact message
        // proves that the input went through the chain.
        for (auto& s : Take(1))
            heard = heard || s.bytes == std::vector<uint8_t>{0x90, 72, 99};
    }
    EXPECT_TRUE(heard);
    engine->GetRenderer().SetLiveTrack(-1);
}

// Edits make, renumber and remove tracks of the play song while it plays and live input looks
// the live track up on the input thread (the ThreadSanitizer run checks that they never overlap).
TEST_F(MfxFixture, TracksChangeWhilePlayingAndLiveInputRunsThroughTheLiveTrack)
{
    engine->Close();
    WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=100\n"
             "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n[MIDI Input Devices]\n0=virtual:in_a\n");
    ASSERT_EQ(engine->Open("virtual"), 0);
    CMidiFxHost::Install();
    CStream* clip = AddClip(0);
    // 64 notes spaced 120 ticks apart keep the song busy for 7680 ticks, so that it is still
    // playing when the 200 rounds of edits are over.
    for (int beat = 0; beat < 64; ++beat)
        AddNote(clip, beat * 120, 40, 90, 60);
    AddClip(3, 1);
    AddClip(4);
    ASSERT_TRUE(Chain(3)->InsertPlugIn(0, kOctave));
    engine->GetRenderer().SetLiveTrack(3);
    Start();
    int heard = 0;
    for (int i = 0; i < 200; ++i) {
        // Note-on and note-off both fall inside the 256 frames of the following Run, so each round
        // sends a complete note.
        Virtual().Inject(0, Virtual().GetFrame() + 10, {0x90, 60, 99});
        Virtual().Inject(0, Virtual().GetFrame() + 20, {0x80, 60, 0});
        Run(256);
        // Tracks 10 and 11 come and go, and the live track's neighbour changes its number.
        if (CTrack* t = song->GetTrack(10 + i % 2))
            CTrack::Destroy(t);
        else
            ASSERT_NE(CTrack::Create(song, 10 + i % 2), nullptr);
        // The track is found under whichever number it has now and given the other one: 4 becomes
        // 5 in the first round and 4 again in the next. Tracks 10 and 11 are each made on one
        // visit and destroyed on the next, two rounds later.
        CTrack* moving = song->GetTrack(4) ? song->GetTrack(4) : song->GetTrack(5);
        ASSERT_TRUE(moving->SetNumber(moving->GetNumber() == 4 ? 5 : 4));
        // A short pause lets the engine's threads run between edits, so the two kinds of work
        // really do mix.
        usleep(200);
        for (auto& s : Take(1))
            heard += s.bytes == std::vector<uint8_t>{0x90, 72, 99};
    }
    // None of the edits may have stopped playback.
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_TRUE(engine->Stop(nullptr, false));
    // How many notes arrive in time depends on thread scheduling, so only a total of zero counts
    // as failure.
    EXPECT_GT(heard, 0);
    engine->GetRenderer().SetLiveTrack(-1);
}

}  // namespace
