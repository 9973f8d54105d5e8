// Split of audio events at one or two sample positions: the pieces export equal to sox's trims,
// a position on an event's first or last sample or outside it cuts nothing and is no undo step,
// linked clips are both cut, and one Undo brings the whole event back; the interactive run proposes the audio view's Now
// in its time format (or the song's Now), puts the program's time format back however the dialog
// ends, and stops the selection at the position.
#include "AudioEditFixture.h"

#include "editing/CmdAudSplit.h"
#include "editing/CommandDialogs.h"
#include "props/DisplayOptions.h"

#include <vector>

namespace {

class CmdAudSplitTest : public AudioEditFixture {
protected:
    // Each event of the clip in start order: its start sample and its audio exported.
    std::vector<std::pair<int64_t, std::string>> Pieces(int track, const std::string& prefix)
    {
        std::vector<std::pair<int64_t, std::string>> out;
        CStream* clip = Clip(track);
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int64_t start = 0;
            const CEvent* e = clip->GetEventSamples(i, &start, nullptr);
            const std::string path = File(prefix + std::to_string(i) + ".wav");
            EXPECT_TRUE(e->GetAudEvent()->ExportRiffWave(48000, path.c_str()));
            out.push_back({start, path});
        }
        return out;
    }
    bool Split(int64_t p, int64_t q)
    {
        auto* command = new CCmdAudSplitEvents;
        if (!command->SplitAt(Sel(), p, q)) {
            delete command;
            return false;
        }
        if (command->CanUndo())
            return doc->GetUndoHistory().Push(command);
        delete command;  // nothing was cut: no undo step
        return true;
    }
};

} // namespace

TEST_F(CmdAudSplitTest, PiecesEqualSoxTrimsAndUndoJoinsThemAgain)
{
    const std::string in = File("in.wav");
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + in + "' synth 0.5 whitenoise vol 0.5"); // 24000 frames
    const int64_t at = 960;                                                        // the clip's start sample
    struct Case {
        const char* name;
        int64_t p, q;                 // positions, relative to the clip's start
        std::vector<int64_t> pieces;  // where each piece starts in the file
    } cases[] = {
        {"one cut", 10007, 10007, {0, 10007}},
        {"two cuts, the later first", 20000, 3001, {0, 3001, 20000}},
        {"on the first sample", 0, 0, {0}},
        {"on the last sample", 23999, 23999, {0}},
        {"past the end", 30000, 30000, {0}},
    };
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipOf(in, ++track, song->SamplesToTicks(at));
        int64_t start = 0;
        Clip(track)->GetEventSamples(0, &start, nullptr);
        const int steps = doc->GetUndoHistory().GetCursor();
        ASSERT_TRUE(Split(start + c.p, start + c.q));
        const bool cut = c.pieces.size() > 1;
        EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps + cut);
        if (cut)
            EXPECT_EQ(UndoName(), "Split");
        const auto pieces = Pieces(track, "piece");
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const int64_t from = c.pieces[i];
            const std::string ref = File("ref" + std::to_string(i) + ".wav");
            Sh("sox -D '" + in + "' '" + ref + "' trim " + std::to_string(from) + "s" +
               (i + 1 < pieces.size() ? " " + std::to_string(c.pieces[i + 1] - from) + "s" : ""));
            EXPECT_EQ(pieces[i].first, start + from);
            EXPECT_EQ(Difference(pieces[i].second, ref, true), 0.0);
        }
        if (cut)
            ASSERT_TRUE(doc->GetUndoHistory().Undo());
        const auto whole = Pieces(track, "whole");
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(Difference(whole[0].second, in, true), 0.0);
    }
}

TEST_F(CmdAudSplitTest, LinkedClipsAreBothCut)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("in.wav") + "' synth 0.5 sine 300");
    CStream* first = ClipOf(File("in.wav"), 1);
    CTrack* other = CTrack::Create(song, 2);
    ASSERT_NE(CStream::Clone(first, other, CStream::CloneLinked), nullptr);
    Sel()->SelectNone();
    Sel()->SelectTrack(1, true);
    Sel()->SelectTrack(2, true);
    Sel()->SetSampleRange(0, 24000);
    ASSERT_TRUE(Split(12000, 12000));
    for (int track : {1, 2}) {
        SCOPED_TRACE(track);
        ASSERT_EQ(Clip(track)->GetEventCount(), 2);
        EXPECT_EQ(Audio(track, 0)->GetDuration() + Audio(track, 1)->GetDuration(), 24000);
    }
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Clip(1)->GetEventCount(), 1);
    EXPECT_EQ(Clip(2)->GetEventCount(), 1);
}

namespace {

// The dialog a test answers: records what it was offered, then sets the position or cancels.
struct SOffer {
    int prompt = 0;
    int32_t time = -1, sample = -1;
    int timeFormat = -1; // the program's time format while the dialog shows
};
SOffer g_offer;
int64_t g_answer = -1; // the position to enter (ticks, or samples in the samples format); -1 cancels

bool AnswerSplit(CCommand& command, CSelection*)
{
    auto& split = static_cast<CCmdAudSplitEvents&>(command);
    g_offer = {split.m_promptId, split.m_time.m_value, split.m_sample.m_value, DisplayTimeMBT};
    if (g_answer < 0)
        return false;
    split.m_time.m_value = static_cast<int32_t>(g_answer);
    split.m_sample.m_value = static_cast<int32_t>(g_answer);
    return true;
}

} // namespace

TEST_F(CmdAudSplitTest, TheDialogOffersNowInTheViewsFormatAndTheSelectionStopsAtTheCut)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("in.wav") + "' synth 1 sine 300");
    InstallCommandDialog(CCmdAudSplitEvents::kCommandId, AnswerSplit);
    const int wasFormat = DisplayTimeMBT;
    DisplayTimeMBT = 1;
    song->SetNow(song->SamplesToTicks(6000));
    const int32_t ticksAt12000 = song->SamplesToTicks(12000);
    struct Case {
        const char* name;
        int viewFormat; // -1: no audio view
        int64_t answer;
        int prompt, offeredFormat;
        int32_t offeredTime, offeredSample;
        int pieces;
    } cases[] = {
        {"audio view in samples", CCmdAudSplitEvents::formatSamples, 12000, 16850, 1, 0, 9000, 2},
        {"audio view in SMPTE", CCmdAudSplitEvents::formatSmpte, ticksAt12000, 16852, 0,
         song->SamplesToTicks(9000), 0, 2},
        {"audio view in measures", CCmdAudSplitEvents::formatMeasures, ticksAt12000, 16851, 1,
         song->SamplesToTicks(9000), 0, 2},
        {"no audio view", -1, ticksAt12000, 16851, 1, song->SamplesToTicks(6000), 0, 2},
        {"cancelled", CCmdAudSplitEvents::formatSmpte, -1, 16852, 0, song->SamplesToTicks(9000), 0, 1},
    };
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipOf(File("in.wav"), ++track);
        Sel()->SetSampleRange(0, 30000);
        auto* command = new CCmdAudSplitEvents;
        if (c.viewFormat >= 0)
            command->ProposeFromAudioView(9000, c.viewFormat);
        g_answer = c.answer;
        const bool ran = command->Execute(Sel());
        EXPECT_EQ(ran, c.answer >= 0);
        if (ran) {
            EXPECT_TRUE(doc->GetUndoHistory().Push(command));
        } else {
            delete command;
        }
        EXPECT_EQ(g_offer.prompt, c.prompt);
        EXPECT_EQ(g_offer.timeFormat, c.offeredFormat);
        if (c.viewFormat == CCmdAudSplitEvents::formatSamples) {
            EXPECT_EQ(g_offer.sample, c.offeredSample);
        } else {
            EXPECT_EQ(g_offer.time, c.offeredTime);
        }
        EXPECT_EQ(DisplayTimeMBT, 1) << "the program's time format is back";
        EXPECT_EQ(Clip(track)->GetEventCount(), c.pieces);
        EXPECT_EQ(Sel()->GetSampleThru(), !ran ? 30000 : c.viewFormat == CCmdAudSplitEvents::formatSamples
                                                             ? 12000
                                                             : song->TicksToSamples(ticksAt12000));
    }
    // A position between two selected events cuts nothing and still stops the selection there.
    CStream* clip = ClipOf(File("in.wav"), ++track);
    CAudEvent* later = CAudEvent::Create();
    ASSERT_TRUE(later->ImportRiffWave(song->GetAudDocument(), File("in.wav").c_str()));
    CEvent e;
    e.InitAudio(later);
    e.SetTime(song->SamplesToTicks(72000));
    ASSERT_TRUE(clip->AppendEvent(e));
    Sel()->SelectNone();
    Sel()->SelectTrack(track, true);
    Sel()->SetSampleRange(0, 120000);
    g_answer = 60000;
    auto* command = new CCmdAudSplitEvents;
    command->ProposeFromAudioView(0, CCmdAudSplitEvents::formatSamples);
    ASSERT_TRUE(command->Execute(Sel()));
    doc->GetUndoHistory().Push(command);
    EXPECT_EQ(Clip(track)->GetEventCount(), 2);
    EXPECT_EQ(Sel()->GetSampleThru(), 60000);
    InstallCommandDialog(CCmdAudSplitEvents::kCommandId, nullptr);
    DisplayTimeMBT = wasFormat;
}
