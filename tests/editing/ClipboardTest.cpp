// The clipboard song, Copy, Cut, Delete and Paste through the document, as the menu and scripts
// run them.
#include "EditFixture.h"

#include <string>

#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdPaste.h"
#include "editing/EditWarning.h"
#include "editing/EvtSel.h"
#include "platform/sys/File.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/SeqFile.h"
#include "song/TempoMap.h"
#include "support/TrackEvents.h"

namespace {

std::vector<std::string> g_warnings;

void RecordWarning(const char* text)
{
    // The text is copied, so the caller's buffer need not outlive the call.
    g_warnings.emplace_back(text);
}

// Every event of a track as (absolute time, key), in time order across its clips.
std::vector<std::pair<int32_t, int>> TrackEvents(CSeq* s, int number)
{
    std::vector<std::pair<int32_t, int>> out;
    for (const TrackEvent& te : EventsOnTrack(s->GetTrack(number))) {
        const CEvent e = te.Copy();
        out.emplace_back(e.GetTime(), e.GetKey());
    }
    // Pairs are sorted by time and then by key, so events at one tick have a fixed order whichever
    // clip holds them.
    std::sort(out.begin(), out.end());
    return out;
}

// The clipboard song is shared by the whole program. It is emptied before and after each test, and
// the warning hook is taken off again, so neither carries over into the next test.
class ClipboardTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        CClipboardSong::Get().Clear();
        g_warnings.clear();
        SetEditWarningHook(RecordWarning);
    }
    void TearDown() override
    {
        SetEditWarningHook(nullptr);
        CClipboardSong::Get().Clear();
        EditFixture::TearDown();
    }
    // Both ends of the range are included: 480 to 959 is one measure of 480 ticks. An empty track
    // list leaves just the time range, for material such as markers that belongs to no track.
    void Select(std::vector<int> tracks, int32_t from, int32_t thru)
    {
        Sel()->SelectNone();
        for (int t : tracks)
            Sel()->SelectTrack(t, true);
        Sel()->SelectTimeRange(from, thru);
    }
    // Runs the command with arguments given as text, as a script does. The result is false both
    // for arguments that are turned down and for an edit that is refused. The error text is
    // dropped, so a test that needs the reason looks at the recorded warnings.
    bool Run(CCommand* command, std::vector<std::string> args)
    {
        std::string error;
        return doc->RunCommandFromKsp(command, args, error);
    }
    // The four flags choose events, tempo, meter and key, and markers, in that order. A sixth
    // argument asks for linked clips.
    bool Copy(std::vector<std::string> args = {"1", "1", "1", "1"}) { return Run(new CCmdCopy, args); }
    // time track onetrack repetitions interval method events tempo meterkey markers [existing split align [link]]
    bool Paste(std::vector<std::string> args) { return Run(new CCmdPaste, args); }
    // Asks for the song anew on each call, so a test reads what the latest copy, load or paste
    // left there.
    CSeq* Board() { return CClipboardSong::Get().GetSong(); }
};

} // namespace

TEST_F(ClipboardTest, CopyTakesWholeClipsWholeAndPartsEventByEvent)
{
    CStream* whole = AddClip(1, {500, 600, 700});
    AddClip(2, {100, 500, 900, 1300});
    Select({1, 2}, 480, 959);
    ASSERT_TRUE(Copy());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0); // Copy is no undo step
    CClipboardSong& board = CClipboardSong::Get();
    ASSERT_TRUE(board.HasData());
    // The range includes both ends, so its length is 959 - 480 + 1 = 480.
    EXPECT_EQ(board.GetLength(), 480);

    // Track 1's clip is all selected: one clip, its start made relative, sharing nothing.
    CTrack* t1 = Board()->GetTrack(1);
    ASSERT_TRUE(t1);
    ASSERT_EQ(t1->GetStreams().GetCount(), 1);
    CStream* copied = t1->GetStreams().GetAt(0);
    EXPECT_EQ(copied->GetStartTime(), 20);
    EXPECT_NE(copied->GetImp(), whole->GetImp());
    // Times are relative to the start of the range: 500 - 480 = 20, and likewise 120 and 220. The
    // keys of the clips made here count up from 60, which lets a test tell which event arrived.
    EXPECT_EQ(TrackEvents(Board(), 1), (std::vector<std::pair<int32_t, int>>{{20, 60}, {120, 61}, {220, 62}}));
    // Track 2's clip is partly selected: a new clip with the two events in the range.
    EXPECT_EQ(TrackEvents(Board(), 2), (std::vector<std::pair<int32_t, int>>{{20, 61}, {420, 62}}));
    // The song is untouched.
    EXPECT_EQ(TrackEvents(song, 1).size(), 3u);
    EXPECT_EQ(TrackEvents(song, 2).size(), 4u);
    EXPECT_EQ(whole->GetEventCount(), 3);

    // With linked clips asked for, the whole clip shares the song's storage.
    ASSERT_TRUE(Copy({"1", "1", "1", "1", "0", "1"}));
    // The same storage on both sides means that the clipboard holds a linked clip and not a copy,
    // unlike after the first Copy above.
    EXPECT_EQ(Board()->GetTrack(1)->GetStreams().GetAt(0)->GetImp(), whole->GetImp());
}

TEST_F(ClipboardTest, CopyKeepsTempoOutOfPasteWhenNotChosenAndCountsMeasures)
{
    AddClip(1, {0, 100});
    TempoEntry change;
    change.tick = 300;
    change.tempo = 15000;
    song->GetTempoMap()->InsertEntry(change);
    Select({1}, 240, 400); // within measure 1 at 120 ticks per quarter
    ASSERT_TRUE(Copy({"1", "0", "1", "1"}));
    CClipboardSong& board = CClipboardSong::Get();
    EXPECT_FALSE(board.GetTempoIncluded());
    // The tempo map is filled even though tempo wasn't chosen, and only the flag says that a paste
    // should leave it out. Entry 0 covers the start of the range, and the change at 300 moves to
    // 300 - 240 = 60.
    ASSERT_EQ(Board()->GetTempoMap()->GetCount(), 2);
    EXPECT_EQ(Board()->GetTempoMap()->GetEntry(1).tick, 60);
    EXPECT_EQ(board.GetMeasureCount(), 1);

    // Nothing of the chosen kinds: the clipboard ends up cleared.
    Select({}, 2000, 2100);
    ASSERT_TRUE(Copy({"1", "0", "0", "1"}));
    EXPECT_FALSE(board.HasData());
}

TEST_F(ClipboardTest, DeleteHoleClosesTheGapForEveryKind)
{
    // 4/4 at 120 ticks per quarter: a measure is 480 ticks.
    AddClip(1, {100, 500, 1920});
    TempoEntry change;
    change.tick = 1500;
    change.tempo = 9000;
    song->GetTempoMap()->InsertEntry(change);
    song->GetMarkers()->Insert(CMarker(1000, false, "later"));
    MeterKeyEntry meter;
    meter.measure = 4;
    meter.beats = 3;
    song->GetMeterKeyMap()->InsertEntry(meter);
    Select({1}, 480, 959);
    // The fifth argument closes the hole, so everything after the range moves earlier by its 480
    // ticks.
    ASSERT_TRUE(Run(new CCmdDelete, {"1", "1", "1", "1", "1"}));

    // The event at 500 is deleted with the range, and 1920 becomes 1440 and keeps its key 62. The
    // tempo change goes from 1500 to 1020, the marker from 1000 to 520 and the meter change from
    // measure 4 to 3.
    EXPECT_EQ(TrackEvents(song, 1), (std::vector<std::pair<int32_t, int>>{{100, 60}, {1440, 62}}));
    EXPECT_EQ(song->GetTempoMap()->GetEntry(1).tick, 1020);
    EXPECT_EQ(song->GetMarkers()->GetEntry(song->GetMarkers()->GetCount() - 1).GetTime(), 520);
    EXPECT_EQ(song->GetMeterKeyMap()->GetEntry(1).measure, 3);
    EXPECT_FALSE(CClipboardSong::Get().HasData()); // Delete leaves the clipboard alone

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 1), (std::vector<std::pair<int32_t, int>>{{100, 60}, {500, 61}, {1920, 62}}));
    EXPECT_EQ(song->GetTempoMap()->GetEntry(1).tick, 1500);
    EXPECT_EQ(song->GetMeterKeyMap()->GetEntry(1).measure, 4);
}

TEST_F(ClipboardTest, CutFillsTheClipboardAndStaysAfterUndo)
{
    AddClip(1, {100, 500, 700, 1000});
    Select({1}, 480, 959);
    // The last argument is 0, so the gap stays open and the event at 1000 keeps its time.
    ASSERT_TRUE(Run(new CCmdCut, {"1", "1", "1", "1", "0"}));
    EXPECT_EQ(TrackEvents(song, 1), (std::vector<std::pair<int32_t, int>>{{100, 60}, {1000, 63}}));
    EXPECT_EQ(TrackEvents(Board(), 1), (std::vector<std::pair<int32_t, int>>{{20, 61}, {220, 62}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 1).size(), 4u);
    // Undo puts the events back into the song but doesn't touch the clipboard, so the cut material
    // can still be pasted.
    EXPECT_TRUE(CClipboardSong::Get().HasData());

    // Pasting the cut material back where it was gives the song back, undo and redo too.
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    ASSERT_TRUE(Paste({"480", "1", "0", "1", "480", "0", "1", "0", "0", "0"}));
    EXPECT_EQ(TrackEvents(song, 1),
              (std::vector<std::pair<int32_t, int>>{{100, 60}, {500, 61}, {700, 62}, {1000, 63}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // Only the paste was undone. The cut before it still stands, which leaves the events at 100
    // and 1000.
    EXPECT_EQ(TrackEvents(song, 1).size(), 2u);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(TrackEvents(song, 1).size(), 4u);
}

TEST_F(ClipboardTest, PasteKeepsTheDistancesBetweenTracks)
{
    AddClip(3, {0});
    AddClip(5, {10});
    Select({3, 5}, 0, 479);
    ASSERT_TRUE(Copy());
    ASSERT_TRUE(Paste({"960", "10", "0", "1", "0", "0", "1", "0", "0", "0"}));
    // The first clipboard track goes to track 10, and the second follows two tracks later because
    // 3 and 5 are two apart. Track 11 must not be created for the gap between them.
    EXPECT_EQ(TrackEvents(song, 10), (std::vector<std::pair<int32_t, int>>{{960, 60}}));
    EXPECT_EQ(TrackEvents(song, 12), (std::vector<std::pair<int32_t, int>>{{970, 60}}));
    EXPECT_FALSE(song->GetTrack(11));
    // To one track: both go into one new clip of the first destination track.
    ASSERT_TRUE(Paste({"0", "20", "1", "1", "0", "0", "1", "0", "0", "0"}));
    ASSERT_TRUE(song->GetTrack(20));
    EXPECT_EQ(song->GetTrack(20)->GetStreams().GetCount(), 1);
    EXPECT_EQ(TrackEvents(song, 20), (std::vector<std::pair<int32_t, int>>{{0, 60}, {10, 60}}));
    // A clipboard track that would land beyond track 255 is left out, never wrapped.
    ASSERT_TRUE(Paste({"0", "254", "0", "1", "0", "0", "1", "0", "0", "0"}));
    // The second clipboard track would land on 254 + 2 = 256. Tracks 0 and 1 are checked as the
    // places where a number wrapped at 256 or 255 would end up.
    EXPECT_EQ(TrackEvents(song, 254).size(), 1u);
    EXPECT_EQ(TrackEvents(song, 0).size(), 0u);
    EXPECT_EQ(TrackEvents(song, 1).size(), 0u);
}

TEST_F(ClipboardTest, RepetitionsShareStorageOnlyWhenLinked)
{
    AddClip(1, {0, 100});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    CStream* source = Board()->GetTrack(1)->GetStreams().GetAt(0);
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(Paste({"0", "7", "0", "3", "480", "0", "1", "0", "0", "0", "0", "0", "0", link ? "1" : "0"}));
        CTrack* track = song->GetTrack(7);
        ASSERT_EQ(track->GetStreams().GetCount(), 3);
        int sharing = 0;
        // Adds 1 for each pasted clip that uses the clipboard's own storage.
        for (int i = 0; i < 3; ++i)
            sharing += track->GetStreams().GetAt(i)->GetImp() == source->GetImp();
        // Without linking, only one of the three clips takes the clipboard's storage and the
        // others have their own. With linking all three share it.
        EXPECT_EQ(sharing, link ? 3 : 1);
        // The third repetition starts at 2 * 480 = 960, so its last event lies at 960 + 100 =
        // 1060.
        EXPECT_EQ(TrackEvents(song, 7).back().first, 1060);
        // The second pass expects exactly three clips on track 7 again, so those of the first must
        // be gone.
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    }
}

TEST_F(ClipboardTest, SlideMovesLaterMaterialAndReplaceWipesOnlyThePastedRange)
{
    AddClip(1, {0, 240});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy({"1", "0", "0", "0"}));
    // This track is filled after the copy, so its events are not on the clipboard and serve only
    // as the existing material.
    AddClip(2, {0, 479, 480, 960});
    song->GetMarkers()->Insert(CMarker(960, false, "m"));
    TempoEntry change;
    change.tick = 960;
    change.tempo = 9000;
    song->GetTempoMap()->InsertEntry(change);

    // Slide over 2 measures, 2 repetitions: later material moves by 4 measures.
    ASSERT_TRUE(Paste({"480", "2", "0", "2", "960", "0", "1", "1", "1", "1", "2", "0", "0"}));
    auto events = TrackEvents(song, 2);
    // Two repetitions of 960 ticks open 1920 ticks from 480 on. The old events at 480 and 960 move
    // to 2400 and 2880, while 0 and 479 lie before the paste and stay. The pasted pairs begin at
    // 480 and 1440.
    EXPECT_EQ(events, (std::vector<std::pair<int32_t, int>>{
                          {0, 60}, {479, 61}, {480, 60}, {720, 61}, {1440, 60}, {1680, 61}, {2400, 62}, {2880, 63}}));
    EXPECT_EQ(song->GetMarkers()->GetEntry(song->GetMarkers()->GetCount() - 1).GetTime(), 2880);
    EXPECT_EQ(song->GetTempoMap()->GetEntry(song->GetTempoMap()->GetCount() - 1).tick, 2880);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 2).size(), 4u);
    EXPECT_EQ(song->GetTempoMap()->GetEntry(1).tick, 960);

    // Replace over [480, 959]: the event at 480 goes, the ones at 479 and 960 stay.
    ASSERT_TRUE(Paste({"480", "2", "0", "1", "480", "0", "1", "0", "0", "0", "1", "0", "0"}));
    // The key tells the two events at 480 apart: 60 is the pasted one, whereas the wiped one had
    // 62.
    EXPECT_EQ(TrackEvents(song, 2), (std::vector<std::pair<int32_t, int>>{
                                        {0, 60}, {479, 61}, {480, 60}, {720, 61}, {960, 63}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 2).size(), 4u);
}

TEST_F(ClipboardTest, PasteIntoExistingClipsUsesTheNearestClip)
{
    AddClip(1, {0, 10});
    Select({1}, 0, 99);
    ASSERT_TRUE(Copy());
    CStream* early = AddClip(2, {0});
    CStream* late = AddClip(2, {2000});
    // The sixth argument asks for existing clips. The events land at 1900 and 1910, close to the
    // clip at 2000 and far from the one at 0.
    ASSERT_TRUE(Paste({"1900", "2", "0", "1", "0", "1", "1", "0", "0", "0"}));
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 2);
    CStream* lateNow = song->GetTrack(2)->GetStreams().GetAt(1);
    // One event of its own and two pasted ones. The clip is looked up again by its place on the
    // track, so the check doesn't depend on the pointer from before the paste.
    EXPECT_EQ(lateNow->GetEventCount(), 3);
    (void)early;
    (void)late;
    // A destination without clips gets one.
    ASSERT_TRUE(Paste({"0", "4", "0", "1", "0", "1", "1", "0", "0", "0"}));
    ASSERT_TRUE(song->GetTrack(4));
    EXPECT_EQ(song->GetTrack(4)->GetStreams().GetCount(), 1);
    EXPECT_EQ(TrackEvents(song, 4).size(), 2u);
}

TEST_F(ClipboardTest, PasteConvertsTheTimebaseAndKeepsMeasurePositions)
{
    // Copied from a song at 480 ticks per quarter: one event on beat 2 of measure 2.
    CSeq* fine = CSeq::Create();
    fine->SetTimebase(480);
    CTrack* track = CTrack::Create(fine, 1);
    CStream* clip = CStream::Create(track, 4, true);
    // At 480 ticks per quarter a measure has 1920 ticks, so 1920 + 480 is beat 2 of measure 2.
    clip->AppendEvent(Note(1920 + 480, 60));
    CTrkEvtSelection selection(fine, nullptr);
    selection.SelectTrack(1, true);
    selection.SelectTimeRange(1920, 3839);
    CCmdCopy copy;
    // Runs the copy directly on a selection of the other song, outside the document. The command
    // is a local object, so it never enters the undo history.
    ASSERT_TRUE(copy.Do(&selection));
    EXPECT_EQ(CClipboardSong::Get().GetSong()->GetTimebase(), 480);

    ASSERT_TRUE(Paste({"480", "1", "0", "1", "0", "0", "1", "0", "0", "0"}));
    auto events = TrackEvents(song, 1);
    ASSERT_EQ(events.size(), 1u);
    // The event lies 480 fine ticks after the start of the range, which is 480 / 4 = 120 ticks in
    // this song. Pasted at 480 it lands at 600, again beat 2 of measure 2.
    EXPECT_EQ(song->GetMeterKeyMap()->FormatMBT(events[0].first, false),
              song->GetMeterKeyMap()->FormatMBT(480 + 120, false));
    // The paste converts the clipboard song itself and not just the pasted events. Its length of
    // 1920 ticks becomes 1920 / 4 = 480.
    EXPECT_EQ(CClipboardSong::Get().GetSong()->GetTimebase(), 120);
    EXPECT_EQ(CClipboardSong::Get().GetLength(), 480);
    // The selection object lives until the end of the test, longer than the song it refers to, so
    // it is emptied before that song is destroyed.
    selection.SelectNone();
    CClipboardSong::Get().Clear();
    CSeq::Destroy(fine);
}

TEST_F(ClipboardTest, TransposedKeysFoldIntoTheKeyboard)
{
    struct {
        int key, amount, expected;
    } cases[] = {{126, 5, 119}, {60, 12, 72}, {3, -5, 10}, {0, -1, 11}, {127, 1, 116}, {64, 0, 64}};
    for (auto& c : cases) {
        CEvent note = Note(0, c.key);
        CCmdPaste::TransposeNote(note, true, c.amount, 0);
        EXPECT_EQ(note.GetKey(), c.expected) << c.key << " + " << c.amount;
    }
    // Diatonic steps take the accidentals of the key signature at the note.
    struct {
        int key, amount, keySig, expected;
    } steps[] = {{64, 1, 2, 66}, {64, 1, 0, 65}, {60, 2, 0, 64}, {62, -1, -1, 60}, {67, 1, -2, 69}, {69, 1, -1, 70}};
    for (auto& c : steps) {
        CEvent note = Note(0, c.key);
        CCmdPaste::TransposeNote(note, false, c.amount, c.keySig);
        EXPECT_EQ(note.GetKey(), c.expected) << c.key << " + " << c.amount << " steps in " << c.keySig;
    }
}

TEST_F(ClipboardTest, PastePastTheTimeLimitIsRefusedNotWrapped)
{
    AddClip(1, {0, 400});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    // The copied clip reaches 400 ticks past its start, so from here its second event would lie
    // 300 ticks beyond the limit.
    const std::string nearEnd = std::to_string(CEvent::MaxTime - 100);
    struct {
        std::vector<std::string> args;
        // The second row needs 100000 * 480 = 48000000 ticks. In the third, repetitions times
        // interval doesn't fit in 32 bits, so a wrapped product could look acceptable. The last
        // row puts its second event exactly at MaxTime, which is still allowed.
        bool ok;
    } cases[] = {
        {{nearEnd, "2", "0", "1", "0", "0", "1", "0", "0", "0"}, false},
        {{"0", "2", "0", "100000", "480", "0", "1", "0", "0", "0"}, false},
        {{"0", "2", "0", "2147483647", "2147483647", "0", "1", "0", "0", "0"}, false},
        {{"0", "2", "0", "2147483647", "0", "0", "1", "0", "0", "0"}, false}, // stacked, too many events
        {{std::to_string(CEvent::MaxTime - 400), "2", "0", "1", "0", "0", "1", "0", "0", "0"}, true},
    };
    for (auto& c : cases) {
        g_warnings.clear();
        EXPECT_EQ(Paste(c.args), c.ok) << c.args[0] << " x" << c.args[3];
        // Each refusal warns exactly once, and a paste that goes through warns not at all.
        EXPECT_EQ(g_warnings.size(), c.ok ? 0u : 1u);
    }
    // Only the accepted row left events behind, so a refused paste adds neither a part of its
    // material nor an undo step.
    EXPECT_EQ(TrackEvents(song, 2), (std::vector<std::pair<int32_t, int>>{{CEvent::MaxTime - 400, 60},
                                                                          {CEvent::MaxTime, 61}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);

    // Sliding the song's material past the limit is refused too.
    g_warnings.clear();
    // The pasted events fit by themselves, at 0 and 400. Sliding is what fails: the existing event
    // at 400 would move to MaxTime + 390.
    EXPECT_FALSE(Paste({"0", "1", "0", "1", std::to_string(CEvent::MaxTime - 10), "0", "1", "0", "0", "0", "2", "0", "0"}));
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST_F(ClipboardTest, PasteWithBadArgumentsIsNotPerformed)
{
    AddClip(1, {0});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    // Ten arguments are the shortest form of a paste. In the same way a copy needs at least its
    // four flags, and a cut takes no sixth argument.
    EXPECT_FALSE(Paste({"0", "1", "0", "1", "0", "0", "1", "1", "1"}));     // nine arguments
    EXPECT_FALSE(Paste({"0", "256", "0", "1", "0", "0", "1", "1", "1", "1"})); // no track 256
    EXPECT_FALSE(Paste({"0", "1", "0", "0", "0", "0", "1", "1", "1", "1"}));   // no repetitions
    EXPECT_FALSE(Copy({"1", "1", "1"}));
    EXPECT_FALSE(Run(new CCmdCut, {"1", "1", "1", "1", "1", "1"}));
    // The copy at the top is not an undo step either, so any entry here would come from one of the
    // refused commands.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

TEST_F(ClipboardTest, RenderAndLoadTheClipboardFormats)
{
    AddClip(1, {0, 100});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    CClipboardSong& board = CClipboardSong::Get();
    Board()->SetText(CSeq::Title, "A title");
    Board()->SetText(CSeq::Information, "Some words");
    RegisterClipboardFormats();

    CMemFile old;
    ASSERT_TRUE(board.Render(g_cfOld, old));
    // The title and the words are still in the clipboard song after rendering, and its file kind
    // is unchanged. Only the rendered image goes without them, as the checks on the loaded song
    // show.
    EXPECT_STREQ(Board()->GetText(CSeq::Title), "A title");
    EXPECT_STREQ(Board()->GetText(CSeq::Information), "Some words");
    EXPECT_EQ(Board()->GetFileKind(), CSeq::ProjectFile);
    // Writing leaves the position at the end of the memory file, so it has to be rewound before it
    // is read.
    old.SeekToBegin();
    CSeq* image = CSeq::Create();
    ASSERT_EQ(LoadSong(image, old, nullptr), 12);
    EXPECT_STRNE(image->GetText(CSeq::Title), "A title"); // the loader names an untitled song
    EXPECT_STREQ(image->GetText(CSeq::Information), "");
    CSeq::Destroy(image);

    CMemFile other;
    EXPECT_FALSE(board.Render(12345, other));
    // An unknown format fails before anything is written, so the caller's file stays empty.
    EXPECT_EQ(other.GetLength(), 0);

    // Loading an image: the measure count from its last event (4/4, 480 ticks a measure).
    struct {
        int32_t last;
        int measures;
    } cases[] = {{3 * 480, 3}, {3 * 480 + 120, 4}, {0, 0}};
    for (auto& c : cases) {
        CSeq* source = CSeq::Create();
        CStream* clip = CStream::Create(CTrack::Create(source, 1), 4, true);
        clip->AppendEvent(Note(c.last, 60));
        source->SetFileKind(CSeq::Smf1);
        CMemFile file;
        ASSERT_EQ(SaveSong(source, file), 12);
        // The source is destroyed before loading, so the clipboard can take its contents only from
        // the saved image.
        CSeq::Destroy(source);
        file.SeekToBegin();
        ASSERT_TRUE(board.LoadFromFile(file, song));
        EXPECT_EQ(board.GetMeasureCount(), c.measures) << c.last;
        EXPECT_EQ(board.GetLength(), c.last);
        EXPECT_TRUE(board.GetTempoIncluded());
    }
    // A broken image leaves an empty clipboard song.
    CMemFile junk;
    // The data begins with the tag of a MIDI file but has no valid header after it, so it looks
    // like the right format and the load still has to fail.
    junk.Write("MThd junk", 9);
    junk.SeekToBegin();
    EXPECT_FALSE(board.LoadFromFile(junk, song));
    // After a failed load a clipboard song exists but has no tracks. This differs from a copy that
    // found nothing, after which HasData is false.
    EXPECT_TRUE(board.HasData());
    EXPECT_TRUE(Board()->GetTracks().IsEmpty());
}

TEST_F(ClipboardTest, PasteWithoutDialogSelectsWhatItPasted)
{
    AddClip(1, {0, 100});
    CStream* other = AddClip(2, {50});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    Sel()->SelectNone();
    // An event on another track is selected first, to show that the paste replaces the selection
    // and doesn't add to it.
    Sel()->SelectEvent(other, 0);
    auto* paste = new CCmdPaste;
    paste->start = 960;
    paste->firstTrack = 5;
    paste->showDialog = false;
    ASSERT_TRUE(paste->RunWithoutDialog(Sel(), true));
    // The command was run directly and not through the document, so it has to be put into the
    // history by hand.
    ASSERT_TRUE(doc->GetUndoHistory().Push(paste));
    CTrack* track = song->GetTrack(5);
    ASSERT_TRUE(track);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    EXPECT_TRUE(Sel()->IsWholeStreamSelected(track->GetStreams().GetAt(0), false));
    // The old clip may have no entry in the selection at all or an empty one. Both mean that
    // nothing in it is selected.
    EXPECT_FALSE(Sel()->GetStreamSel(other) && !Sel()->GetStreamSel(other)->IsEmpty());
}

TEST_F(ClipboardTest, DeleteSelectionIsOneUndoStep)
{
    AddClip(1, {0, 100, 200});
    Select({1}, 50, 150);
    // Nothing is pushed here, so the function must record its own undo step. Of the three events
    // only the one at 100 lies in the range.
    ASSERT_TRUE(DeleteSelection(Sel()));
    EXPECT_EQ(TrackEvents(song, 1).size(), 2u);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 1).size(), 3u);
}

namespace {

int g_dialogs = 0;
bool g_answer = true;

// Stands in for the dialog: it counts the call and answers OK or Cancel through g_answer, leaving
// the options as they were offered.
bool CountCopyDialog(CCmdCopyProps&, CTrkEvtSelection*)
{
    ++g_dialogs;
    return g_answer;
}

int g_offeredTrack = 0;

bool OfferedPasteDialog(CPasteOptions& options, CSeq*)
{
    g_offeredTrack = options.track.m_value;
    // Answering false cancels the paste, so the test can read what was offered without changing
    // the song.
    return false;
}

bool CountPasteDialog(CPasteOptions& options, CSeq*)
{
    ++g_dialogs;
    // Writes into the options as a user would in the dialog. Track 4 as shown is track 3 of the
    // song.
    options.start.m_value = 960;
    options.track.m_value = 4; // shown 1-based
    return g_answer;
}

} // namespace

TEST_F(ClipboardTest, CopyOfOneKindOtherThanEventsAsksNothingAndRemembersIt)
{
    CCmdCopy::SetDialogHook(CountCopyDialog);
    g_dialogs = 0;
    g_answer = true;
    // The copy options are remembered between commands, so they are reset here to start from known
    // values.
    GetCopyOptions() = CCmdCopyProps();
    song->GetMarkers()->Insert(CMarker(600, false, "only"));
    Select({}, 480, 959);
    doc->RunCommand(new CCmdCopy);
    EXPECT_EQ(g_dialogs, 0);
    ASSERT_TRUE(CClipboardSong::Get().HasData());
    EXPECT_TRUE(TrackEvents(Board(), 1).empty());
    // The marker at 600 lies 600 - 480 = 120 ticks into the range.
    EXPECT_EQ(Board()->GetMarkers()->GetEntry(Board()->GetMarkers()->GetCount() - 1).GetTime(), 120);
    // The other kinds stay off for the next copy, which asks since it holds events.
    AddClip(1, {500});
    Select({1}, 480, 959);
    doc->RunCommand(new CCmdCopy);
    EXPECT_EQ(g_dialogs, 1);
    // The dialog function changes no option, so these values were left by the first copy, which
    // found nothing but a marker.
    EXPECT_EQ(GetCopyOptions().events.m_value, 0);
    EXPECT_EQ(GetCopyOptions().markers.m_value, 1);
    // Cancel copies nothing.
    g_answer = false;
    // The clipboard is emptied first, so any data found afterwards could only have come from the
    // cancelled copy.
    CClipboardSong::Get().Clear();
    doc->RunCommand(new CCmdCopy);
    EXPECT_FALSE(CClipboardSong::Get().HasData());
    // The fixture doesn't reset the dialog hook or the copy options, so the test does it itself.
    CCmdCopy::SetDialogHook(nullptr);
    GetCopyOptions() = CCmdCopyProps();
}

TEST_F(ClipboardTest, PasteFromTheMenuTakesTheDialogsSettings)
{
    CCmdPaste::SetDialogHook(CountPasteDialog);
    g_dialogs = 0;
    g_answer = true;
    AddClip(1, {0});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    // Run through RunCommand, the paste asks the dialog for its settings, whereas the script path
    // used elsewhere takes them from its arguments.
    doc->RunCommand(new CCmdPaste);
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_EQ(TrackEvents(song, 3), (std::vector<std::pair<int32_t, int>>{{960, 60}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    g_answer = false;
    doc->RunCommand(new CCmdPaste);
    // A cancelled paste leaves no undo step, so the history still holds only the first one.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    CCmdPaste::SetDialogHook(nullptr);
}

TEST_F(ClipboardTest, PasteStartsAtTheCurrentTrackFromTheTrackViewAndAtTheClipboardsFirstElsewhere)
{
    AddClip(2, {0});
    Select({2}, 0, 479);
    ASSERT_TRUE(Copy());
    doc->SetCurrentTrack(6);
    CCmdPaste::SetDialogHook(OfferedPasteDialog);
    for (bool trackView : {false, true}) {
        views.trackViewActive = trackView;
        // Reset on each pass, so a paste that never reached the dialog can't succeed on the value
        // of the pass before.
        g_offeredTrack = 0;
        doc->RunCommand(new CCmdPaste);
        // With the track view active the current track 6 is offered, shown as 7. Otherwise it is
        // the clipboard's first track 2, shown as 3.
        EXPECT_EQ(g_offeredTrack, trackView ? 7 : 3) << trackView; // shown 1-based
    }
    views.trackViewActive = false;
    CCmdPaste::SetDialogHook(nullptr);
}

TEST_F(ClipboardTest, ScriptPasteKeepsWhatItsShortFormsDoNotNameAndDoesNothingWhenEmpty)
{
    // Empty clipboard: nothing happens, and that is no error for the script.
    EXPECT_TRUE(Paste({"0", "1", "0", "1", "0", "0", "1", "1", "1", "1"}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);

    AddClip(1, {0});
    Select({1}, 0, 479);
    ASSERT_TRUE(Copy());
    // A reference to the remembered options, so the values read below are those each paste has
    // just left.
    CPasteOptions& remembered = GetPasteOptions();
    remembered.alignToMeasures.m_value = 1;
    remembered.linkRepetitions.m_value = 1;
    remembered.existing.SetValue(EPasteExisting::Slide);
    remembered.splitAudio.m_value = 1;
    ASSERT_TRUE(Paste({"960", "1", "0", "1", "0", "0", "1", "0", "0", "0"}));
    // The short form with ten arguments keeps the alignment and the linking but sets the existing
    // material back to Blend and the splitting of audio to 0.
    EXPECT_EQ(remembered.alignToMeasures.m_value, 1);
    EXPECT_EQ(remembered.linkRepetitions.m_value, 1);
    EXPECT_EQ(remembered.existing.GetValue(), EPasteExisting::Blend);
    EXPECT_EQ(remembered.splitAudio.m_value, 0);
    // The form with thirteen arguments names the splitting and the alignment. Linking would be the
    // fourteenth, and leaving it out here sets it to 0 instead of keeping it.
    ASSERT_TRUE(Paste({"1920", "1", "0", "1", "0", "0", "1", "0", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(remembered.alignToMeasures.m_value, 0);
    EXPECT_EQ(remembered.linkRepetitions.m_value, 0);
    EXPECT_EQ(remembered.splitAudio.m_value, 1);
    EXPECT_EQ(TrackEvents(song, 1), (std::vector<std::pair<int32_t, int>>{{0, 60}, {960, 60}, {1920, 60}}));
}
