// Gathering a recording into the song: which takes stay, the split over channels, loop passes in
// one track or in tracks of their own, the take names, Overwrite's wipe, and the one undo step
// "Recording" that takes all of it back.
#include "editing/EditFixture.h"

#include "app/transport/RecordingGatherer.h"
#include "app/transport/TransportState.h"
#include "editing/UndoAction.h"

#include <algorithm>
#include <map>

namespace {

// Puts takes on tracks of an edit fixture's song, passes them to CRecordingGatherer::Gather, and
// reads the outcome from the song's tracks and the document's undo history. Each take goes in with
// its loop pass number, counted from 0. The shared state holds the recording options, so a test
// has to set them before it calls Gather. Tests that try several variants renew the document in
// between by calling TearDown and then SetUp.
class RecordingGathererTest : public EditFixture {
protected:
    CTrack* Track(int number)
    {
        // Makes the track if the song has none by that number. Checks on the outcome call
        // song->GetTrack instead, so that a missing track is not created by the check itself.
        CTrack* t = song->GetTrack(number);
        return t ? t : CTrack::Create(song, number);
    }
    // A take as the recorder leaves it: a listed clip on its track.
    CStream* Take(int track, std::vector<CEvent> events)
    {
        CStream* clip = CStream::Create(Track(track), 16, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        return clip;
    }
    static CEvent NoteOn(int32_t time, int channel, int key)
    {
        CEvent e = Note(time, key);
        // Type and channel go in as one value, the channel counted from 0. Key, velocity and
        // duration are set after Init, so they hold whatever Init does to the event.
        e.Init(CEvent::Note | channel, time);
        e.SetKey(key);
        e.SetVelocity(100);
        e.SetDuration(60);
        return e;
    }
    static CEvent Sysx(int32_t time)
    {
        const uint8_t bytes[] = {0xF0, 0x43, 0x10, 0xF7};
        CEvent e;
        e.Init(CEvent::SysxData, time);
        // The length must match the array: four bytes, with the 0xF0 start and the 0xF7 end
        // included.
        e.SetSysxData(bytes, 4);
        return e;
    }
    // Clip name and its events' (channel, key) per track number, in clip order.
    std::map<int, std::vector<std::string>> Names()
    {
        std::map<int, std::vector<std::string>> out;
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            // Indexing makes the entry even when the track has no clips, so an empty track shows
            // up as an empty list.
            auto& names = out[tracks.GetKeyAt(i)];
            const CWArray<CStream*>& clips = tracks.GetValueAt(i)->GetStreams();
            for (int c = 0; c < clips.GetCount(); ++c)
                names.push_back(clips.GetAt(c)->GetName());
        }
        return out;
    }
    static std::vector<int> Keys(CStream* clip)
    {
        std::vector<int> keys;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            const CEvent* e = clip->GetEventPtr(i, nullptr);
            // Packs channel and key into one number: channel 1, key 70 gives 1070, and channel 0
            // leaves the key as it is. Other events are passed over, so a clip with only
            // system-exclusive data gives an empty list.
            if (e->GetType() == CEvent::Note)
                keys.push_back(e->GetChannel() * 1000 + e->GetKey());
        }
        return keys;
    }
    int Steps() const { return doc->GetUndoHistory().GetCount(); }
    std::string LastStepName() const
    {
        // The menu text may hold more than the step's name, so callers search it instead of
        // comparing it whole.
        std::string text;
        doc->GetUndoHistory().GetUndoMenuText(text);
        return text;
    }
    // Takes its own copy of the list and moves that on, so a caller's vector stays as it was.
    void Gather(std::vector<SRecordedTake> takes) { CRecordingGatherer::Gather(*doc, std::move(takes), state, false); }

    STransportState state;
};

TEST_F(RecordingGathererTest, WithoutArmedTracksTheTakeStaysOnTheCurrentTrackAsOneUndoStep)
{
    CStream* take = Take(1, {Note(0, 60), Note(480, 62)});
    Gather({{take, 0}});
    // A take from a single pass gets no ", Take n" ending.
    EXPECT_EQ(std::string(take->GetName()), "Record 1");
    ASSERT_EQ(Steps(), 1);
    EXPECT_NE(LastStepName().find("Recording"), std::string::npos) << LastStepName();
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // The clip was on the track before Gather ran, yet undo removes it: the step covers the take's
    // arrival as well.
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 0);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 1);
    // The next stop counts on, whether anything was recorded or not.
    Gather({});
    // The empty call raised the count from 1 to 2, so a number is used up even when no take comes
    // in.
    EXPECT_EQ(doc->GetRecordingCount(), 2);
    EXPECT_EQ(Steps(), 1);  // nothing recorded, no range: no step
}

TEST_F(RecordingGathererTest, AnUnarmedTrackWithAMidiSourceLosesItsTakeWhileAnotherIsArmed)
{
    Track(2)->SetMidiInputChannels(0x80000000u, 0xFFFFFFFFu);
    // Track 3 is armed for audio, which is enough to make the unarmed track 2 lose its MIDI take.
    Track(3)->SetAudioInput(0);
    Track(3)->SetRecordArmed(true);
    CStream* take = Take(2, {Note(0, 60)});
    (void)take;
    Gather({{take, 0}});
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 0);
    // Dropping the only take leaves nothing to undo, so no step is made.
    EXPECT_EQ(Steps(), 0);
}

TEST_F(RecordingGathererTest, ATwoChannelTakeSplitsOverTheArmedTracksListeningToEachChannel)
{
    for (bool withSysx : {false, true}) {
        SCOPED_TRACE(withSysx ? "with a system-exclusive event" : "notes only");
        // The framework has already run SetUp once, so the document is taken down first. The last
        // round is taken down by the framework.
        TearDown();
        SetUp();
        // Bit n of the first mask stands for channel n counted from 0, so track 1 hears channel 0
        // and track 2 hears channel 1.
        Track(1)->SetMidiInputChannels(1u << 0, 0xFFFFFFFFu);
        Track(1)->SetRecordArmed(true);
        Track(2)->SetMidiInputChannels(1u << 1, 0xFFFFFFFFu);
        Track(2)->SetRecordArmed(true);
        // Keys 60 and 61 are on channel 0, 70 is on channel 1 and 80 on channel 2, which neither
        // track hears.
        std::vector<CEvent> events{NoteOn(0, 0, 60), NoteOn(10, 1, 70), NoteOn(20, 0, 61), NoteOn(30, 2, 80)};
        if (withSysx)
            events.push_back(Sysx(40));
        Gather({{Take(1, events), 0}});
        // Channel 3 has no listener: its note is dropped. The source take stays only for the
        // system-exclusive event, and then holds nothing else.
        const CWArray<CStream*>& one = song->GetTrack(1)->GetStreams();
        const CWArray<CStream*>& two = song->GetTrack(2)->GetStreams();
        ASSERT_EQ(one.GetCount(), withSysx ? 2 : 1);
        ASSERT_EQ(two.GetCount(), 1);
        std::vector<std::vector<int>> onOne;
        for (int i = 0; i < one.GetCount(); ++i)
            onOne.push_back(Keys(one.GetAt(i)));
        // Sorting makes the check independent of clip order. The empty list of the
        // system-exclusive clip sorts first, which is why it is inserted at the front of the
        // wanted lists.
        std::sort(onOne.begin(), onOne.end());
        std::vector<std::vector<int>> wantOne{{60, 61}};
        if (withSysx)
            wantOne.insert(wantOne.begin(), std::vector<int>{});
        EXPECT_EQ(onOne, wantOne);
        // The note keeps channel 1 after moving to its own clip, hence 1070 and not 70.
        EXPECT_EQ(Keys(two.GetAt(0)), (std::vector<int>{1070}));
        EXPECT_EQ(std::string(two.GetAt(0)->GetName()), "Record 1");
        ASSERT_EQ(Steps(), 1);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        // Undo leaves neither the split clips nor the source take behind.
        EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount() + song->GetTrack(2)->GetStreams().GetCount(), 0);
    }
}

TEST_F(RecordingGathererTest, LoopPassesInOneTrackAreNamedByPassAndOverwriteKeepsOnlyTheLast)
{
    for (int overwrite : {0, 1}) {
        SCOPED_TRACE(overwrite ? "Overwrite" : "Sound on Sound");
        TearDown();
        SetUp();
        // Set in each round, because state belongs to this fixture and is not renewed by SetUp.
        state.overwriteMode = overwrite;
        std::vector<SRecordedTake> takes;
        // The passes all lie at time 100 and differ only in key, as when a loop records over the
        // same stretch again.
        for (int pass = 0; pass < 3; ++pass)
            takes.push_back({Take(1, {Note(100, 60 + pass)}), pass});
        Gather(takes);
        const std::vector<std::string> all{"Record 1, Take 1", "Record 1, Take 2", "Record 1, Take 3"};
        // The surviving take keeps the number of its pass, 3, and is not counted anew from 1.
        EXPECT_EQ(Names()[1], overwrite ? std::vector<std::string>{"Record 1, Take 3"} : all);
    }
}

TEST_F(RecordingGathererTest, LoopPassesInSeparateTracksInsertTracksAboveTheRecordingOne)
{
    state.loopRecToTracks = 1;
    // The ports serve as marks: 2 for the recording track and 7 for the one below it, so each can
    // be recognised after tracks have moved.
    Track(4)->SetPort(2);
    Track(5)->SetPort(7);  // moves up by two
    std::vector<SRecordedTake> takes;
    for (int pass = 0; pass < 3; ++pass)
        takes.push_back({Take(4, {Note(100, 60 + pass)}), pass});
    Gather(takes);

    // Three passes need two more tracks, which become 5 and 6, so the old track 5 is now 7.
    ASSERT_NE(song->GetTrack(7), nullptr);
    EXPECT_EQ(song->GetTrack(7)->GetPort(), 7);
    for (int n : {4, 5, 6}) {
        SCOPED_TRACE(n);
        ASSERT_NE(song->GetTrack(n), nullptr);
        ASSERT_EQ(song->GetTrack(n)->GetStreams().GetCount(), 1);
        // Passes run downwards from the recording track: key 60 on track 4, 61 on 5 and 62 on 6.
        EXPECT_EQ(Keys(song->GetTrack(n)->GetStreams().GetAt(0)), (std::vector<int>{60 + n - 4}));
        EXPECT_EQ(song->GetTrack(n)->GetPort(), 2);
        // Only the last pass is left sounding; the earlier ones are muted.
        EXPECT_EQ(song->GetTrack(n)->IsMuted(), n != 6);
        // The test armed no track, so the arming of track 6 comes from the gathering.
        EXPECT_EQ(song->GetTrack(n)->IsRecordArmed(), n == 6);
    }
    EXPECT_EQ(std::string(song->GetTrack(6)->GetStreams().GetAt(0)->GetName()), "Record 1, Take 3");
    ASSERT_EQ(Steps(), 1);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // Undo also takes out the inserted tracks, so the track with port 7 moves back from 7 to 5.
    EXPECT_EQ(song->GetTrack(6), nullptr);
    EXPECT_EQ(song->GetTrack(7), nullptr);
    ASSERT_NE(song->GetTrack(5), nullptr);
    EXPECT_EQ(song->GetTrack(5)->GetPort(), 7);
    EXPECT_EQ(song->GetTrack(4)->GetStreams().GetCount(), 0);
    EXPECT_FALSE(song->GetTrack(4)->IsMuted());

    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    for (int n : {4, 5, 6})
        EXPECT_EQ(song->GetTrack(n)->GetStreams().GetCount(), 1) << n;
    EXPECT_EQ(song->GetTrack(7)->GetPort(), 7);
}

TEST_F(RecordingGathererTest, OverwriteWipesThePassFromTheTracksOtherClipsInTheSameStep)
{
    state.overwriteMode = 1;
    CStream* spanning = AddClip(1, {0, 1000, 2000, 3000});
    AddClip(1, {1200, 1300});  // wholly inside the pass
    CStream* take = Take(1, {Note(1100, 90)});
    // Track 1 is to be wiped from 960 to 2400. The take's own note at 1100 lies inside that range
    // too, but must survive.
    doc->GetTakeRanges().push_back(CWipeRecRange{1, 960, 2400});
    Gather({{take, 0}});
    // The ranges are used up by the gathering, so the next one does not wipe them again.
    EXPECT_TRUE(doc->GetTakeRanges().empty());
    ASSERT_EQ(Steps(), 1);
    // The swap put a copy in the spanning clip's place; the take is untouched.
    const CWArray<CStream*>& clips = song->GetTrack(1)->GetStreams();
    std::vector<std::vector<int>> contents;
    for (int i = 0; i < clips.GetCount(); ++i)
        contents.push_back(Keys(clips.GetAt(i)));
    std::sort(contents.begin(), contents.end());
    // AddClip counts its keys up from 60. Of the spanning clip the notes at 1000 and 2000 go,
    // leaving 60 and 63; the clip with 1200 and 1300 loses everything and disappears, and 90 is
    // the take.
    EXPECT_EQ(contents, (std::vector<std::vector<int>>{{60, 63}, {90}}));

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    contents.clear();
    for (int i = 0; i < clips.GetCount(); ++i)
        contents.push_back(Keys(clips.GetAt(i)));
    std::sort(contents.begin(), contents.end());
    // Both earlier clips are back with all their notes and the take is gone, all by the one undo.
    EXPECT_EQ(contents, (std::vector<std::vector<int>>{{60, 61}, {60, 61, 62, 63}}));
    (void)spanning;
}

} // namespace
