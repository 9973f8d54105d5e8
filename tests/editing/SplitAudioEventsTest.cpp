// Split Audio Events: Cut, Delete, Copy, Paste's replace and slide, Split and Create Clips cut an
// audio event at the range's edges in sample frames and touch only the audio inside; without it
// whole events go as before.
#include "EditFixture.h"

#include "audio/AudEvent.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCreateClips.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdPaste.h"
#include "editing/CmdSplitClips.h"
#include "editing/SplitAudioEvent.h"
#include "editing/UndoHistory.h"
#include "support/TrackEvents.h"

#include <tuple>

namespace {

// (start sample, end sample, material offset) of each audio event, in time order.
using Pieces = std::vector<std::tuple<int64_t, int64_t, int64_t>>;

class SplitAudioEventsTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        CClipboardSong::Get().Clear();
    }
    void TearDown() override
    {
        CClipboardSong::Get().Clear();
        EditFixture::TearDown();
    }
    int64_t S(int32_t tick) const { return song->TicksToSamples(tick); }
    // A clip on track 1 with one audio event from tick to end tick.
    CStream* AudioClip(int32_t tick, int32_t endTick)
    {
        CTrack* t = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
        CStream* clip = CStream::Create(t, 16, true);
        CAudEvent* a = CAudEvent::Create();
        a->SetDuration(S(endTick) - S(tick));
        CEvent e;
        e.InitAudio(a);
        e.SetTime(tick);
        clip->AppendEvent(e);
        return clip;
    }
    static Pieces Audio(const CSeq* s, int track)
    {
        Pieces out;
        for (const TrackEvent& te : EventsOnTrack(s->GetTrack(track))) {
            int64_t start = 0, end = 0;
            const CEvent* e = te.clip->GetEventSamples(te.index, &start, &end);
            if (e && e->GetType() == CEvent::Audio)
                out.emplace_back(start, end, e->GetAudEvent()->GetMaterialOffset());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The audio event selected with the range 1200..1800 around it.
    void SelectRange(CStream* clip)
    {
        Sel()->SelectNone();
        Sel()->SelectTrack(1, true);
        Sel()->SelectEvent(clip, 0);
        Sel()->SetSampleRange(S(1200), S(1801));
    }
    bool Run(CCommand* command, std::vector<std::string> args)
    {
        std::string error;
        return doc->RunCommandFromKsp(command, args, error);
    }
};

} // namespace

TEST_F(SplitAudioEventsTest, OneSplitKeepsBothPartsOfTheAudio)
{
    CStream* clip = AudioClip(960, 2640);
    EXPECT_EQ(SplitAudioEvent(clip, 0, S(960)), splitAudioNone) << "at the start: nothing to split";
    EXPECT_EQ(SplitAudioEvent(clip, 0, S(2640)), splitAudioNone) << "at the end: nothing to split";
    ASSERT_EQ(SplitAudioEvent(clip, 0, S(1200)), splitAudioDone);
    clip->Sort();
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(1200), 0}, {S(1200), S(2640), S(1200) - S(960)}}));
}

TEST_F(SplitAudioEventsTest, CutAcrossAnAudioEventLeavesTwoPiecesAndTakesTheMiddle)
{
    CStream* clip = AudioClip(960, 2640);
    SelectRange(clip);
    // events tempo meterkey markers deletehole splitaudio align
    ASSERT_TRUE(Run(new CCmdCut, {"1", "0", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(1200), 0}, {S(1801), S(2640), S(1801) - S(960)}}));
    ASSERT_TRUE(CClipboardSong::Get().HasData());
    const Pieces board = Audio(CClipboardSong::Get().GetSong(), 1);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(std::get<1>(board[0]) - std::get<0>(board[0]), S(1801) - S(1200));
    EXPECT_EQ(std::get<2>(board[0]), S(1200) - S(960));
    // One undo step gives the whole event back.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(2640), 0}}));
}

TEST_F(SplitAudioEventsTest, DeleteAndCopyTouchOnlyTheRange)
{
    CStream* clip = AudioClip(960, 2640);
    SelectRange(clip);
    ASSERT_TRUE(Run(new CCmdCopy, {"1", "0", "0", "0", "1"}));
    const Pieces board = Audio(CClipboardSong::Get().GetSong(), 1);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(std::get<1>(board[0]) - std::get<0>(board[0]), S(1801) - S(1200));
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(2640), 0}})) << "Copy changes nothing";

    ASSERT_TRUE(Run(new CCmdDelete, {"1", "0", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(1200), 0}, {S(1801), S(2640), S(1801) - S(960)}}));
    // Without the split the selected event goes whole, as before.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    SelectRange(song->GetTrack(1)->GetStreams().GetAt(0));
    ASSERT_TRUE(Run(new CCmdDelete, {"1", "0", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(Audio(song, 1).empty());
}

TEST_F(SplitAudioEventsTest, SplitClipsAndCreateClipsCutTheAudioAtTheirTimes)
{
    CStream* clip = AudioClip(960, 2640);
    Sel()->SelectNone();
    Sel()->SelectStream(clip);
    const CCmdSplitClips::Props kept = CCmdSplitClips::GetOptions();
    CCmdSplitClips::GetOptions().kind.SetValue(CCmdSplitClips::splitAtTime);
    CCmdSplitClips::GetOptions().time.m_value = 1440;
    song->SetNow(1440);
    doc->RunCommand(new CCmdSplitClips);
    CCmdSplitClips::GetOptions() = kept;
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 2);
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(1440), 0}, {S(1440), S(2640), S(1440) - S(960)}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    doc->GetUndoHistory().Clear();

    // Create Clips over 1200..1800: the middle goes into a clip of its own.
    clip = song->GetTrack(1)->GetStreams().GetAt(0);
    SelectRange(clip);
    doc->RunCommand(new CCmdCreateClips);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 2);
    EXPECT_EQ(Audio(song, 1), (Pieces{{S(960), S(1200), 0}, {S(1200), S(1801), S(1200) - S(960)},
                                      {S(1801), S(2640), S(1801) - S(960)}}));
}

TEST_F(SplitAudioEventsTest, PasteReplacingSplitsWhatItWipes)
{
    CStream* clip = AudioClip(960, 2640);
    // A one-note clipboard of 600 ticks, pasted over 1200 on track 1 replacing with the split.
    CTrack* other = CTrack::Create(song, 2);
    CStream* notes = CStream::Create(other, 16, true);
    notes->AppendEvent(Note(1200, 60, 100, 10));
    notes->AppendEvent(Note(1800, 62, 100, 10));
    Sel()->SelectNone();
    Sel()->SelectTrack(2, true);
    Sel()->SelectTimeRange(1200, 1800);
    ASSERT_TRUE(Run(new CCmdCopy, {"1", "0", "0", "0"}));
    (void)clip;
    // time track onetrack repetitions interval method events tempo meterkey markers existing splitaudio align
    ASSERT_TRUE(Run(new CCmdPaste, {"1200", "1", "0", "1", "600", "0", "1", "0", "0", "0", "1", "1", "0"}));
    const Pieces left = Audio(song, 1);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(std::get<0>(left[0]), S(960));
    EXPECT_EQ(std::get<1>(left[0]), S(1200));
    EXPECT_EQ(std::get<1>(left[1]), S(2640));
}
