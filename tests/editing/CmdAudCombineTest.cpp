// Combine through the document on sox-made waves: touching and gapped events splice (equal to
// sox's concatenation with pad), overlapping ones mix (equal to sox -m) after the dialog, shown
// once per run; Cancel and engine failures leave the song as it was; an event partly outside the
// selection stays; a clip left empty goes.
#include "AudioEditFixture.h"

#include "audio/AudEngine.h"
#include "editing/CmdAudCombine.h"
#include "editing/CommandDialogs.h"
#include "editing/EditWarning.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_combineWarnings;
void RecordCombineWarning(const char* text) { g_combineWarnings.push_back(text); }

int g_asked = 0;
int g_answer = CCmdAudJoinEvents::polyphonic; // -1: Cancel
bool AnswerCombine(CCommand& command, CSelection*)
{
    ++g_asked;
    static_cast<CCmdAudJoinEvents&>(command).m_mode.m_value = g_answer < 0 ? 0 : g_answer;
    return g_answer >= 0;
}

class CmdAudCombineTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        g_combineWarnings.clear();
        g_asked = 0;
        g_answer = CCmdAudJoinEvents::polyphonic;
        SetEditWarningHook(RecordCombineWarning);
        InstallCommandDialog(CCmdAudJoinEvents::kCommandId, AnswerCombine);
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("a.wav") + "' synth 47000s sine 500 vol 0.4");
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("b.wav") + "' synth 30000s sine 700 vol 0.4");
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("t.wav") + "' synth 48000s sine 300 vol 0.4");
    }
    void TearDown() override
    {
        InstallCommandDialog(CCmdAudJoinEvents::kCommandId, nullptr);
        SetEditWarningHook(nullptr);
        AudioEditFixture::TearDown();
    }
    // A new clip on the track with the waves' events at the samples, all selected.
    CStream* Events(int track, const std::vector<std::pair<std::string, int64_t>>& events, int velocity = 127)
    {
        CTrack* t = song->GetTrack(track) ? song->GetTrack(track) : CTrack::Create(song, track);
        CStream* clip = CStream::Create(t, 16, true);
        for (const auto& [wave, sample] : events) {
            CAudEvent* a = CAudEvent::Create();
            EXPECT_TRUE(a->ImportRiffWave(song->GetAudDocument(), wave.c_str()));
            CEvent e;
            e.InitAudio(a);
            const int32_t tick = song->SamplesToTicks(sample);
            EXPECT_EQ(song->TicksToSamples(tick), sample) << "not on a tick";
            e.SetTime(tick);
            e.SetAudioVelocity(velocity);
            clip->AppendEvent(e);
        }
        clip->Sort();
        Sel()->SelectTrack(track, true);
        for (int i = 0; i < clip->GetEventCount(); ++i)
            Sel()->SelectEvent(clip, i);
        return clip;
    }
    int Clips(int track) { return song->GetTrack(track)->GetStreams().GetCount(); }
    const CEvent* Event(int track, int clip, int index)
    {
        return song->GetTrack(track)->GetStreams().GetAt(clip)->GetEventPtr(index, nullptr);
    }
    std::string Export(const CAudEvent* audio, const std::string& name)
    {
        const std::string out = File(name);
        EXPECT_TRUE(audio->ExportRiffWave(48000, out.c_str()));
        return out;
    }
    // The largest difference of the exported clip from the reference, in 16-bit steps.
    double Steps(const CAudEvent* audio, const std::string& reference)
    {
        return Difference(Export(audio, "combined.wav"), reference, false) * 32768;
    }
};

} // namespace

TEST_F(CmdAudCombineTest, TouchingAndGappedEventsSpliceWithoutTheDialog)
{
    // t is 48000 samples, a 47000: b at 48000 touches t and leaves a gap of 1000 after a.
    struct Case {
        const char* first;
        const char* sox; // the reference from the first and b
    } cases[] = {
        {"t.wav", "sox -D '{a}' '{b}' '{out}'"},
        {"a.wav", "sox -D '{a}' '{pad}' '{b}' '{out}'"},
    };
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("pad.wav") + "' trim 0 1000s");
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Sel()->SelectNone();
        Events(++track, {{File(c.first), 0}, {File("b.wav"), 48000}});
        Sel()->SetSampleRange(0, 200000);
        std::string sox = c.sox;
        for (auto [key, value] : {std::pair<std::string, std::string>{"{a}", File(c.first)}, {"{b}", File("b.wav")},
                                  {"{pad}", File("pad.wav")}, {"{out}", File("ref.wav")}})
            if (sox.find(key) != std::string::npos)
                sox.replace(sox.find(key), key.size(), value);
        Sh(sox);
        const int steps = doc->GetUndoHistory().GetCursor();
        doc->RunCommand(new CCmdAudJoinEvents);
        EXPECT_EQ(g_asked, 0);
        EXPECT_TRUE(g_combineWarnings.empty());
        ASSERT_EQ(doc->GetUndoHistory().GetCursor(), steps + 1);
        EXPECT_EQ(UndoName(), "Combine");
        ASSERT_EQ(Clip(track)->GetEventCount(), 1);
        const CAudEvent* combined = Audio(track);
        EXPECT_EQ(combined->GetDuration(), 78000);
        EXPECT_EQ(Difference(Export(combined, "spliced.wav"), File("ref.wav"), true), 0.0);
        // Undo gives both events back.
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(Clip(track)->GetEventCount(), 2);
    }
}

TEST_F(CmdAudCombineTest, OverlapsMixAfterOneDialogAndCancelChangesNothing)
{
    // Two tracks each with a overlapped by b from 24000: one dialog for the whole run.
    Events(1, {{File("a.wav"), 0}, {File("b.wav"), 24000}});
    Events(2, {{File("a.wav"), 0}, {File("b.wav"), 24000}});
    Sel()->SetSampleRange(0, 200000);

    // Cancel: the song as it was, no step, no message.
    g_answer = -1;
    const int steps = doc->GetUndoHistory().GetCursor();
    doc->RunCommand(new CCmdAudJoinEvents);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    EXPECT_TRUE(g_combineWarnings.empty());
    EXPECT_EQ(Clip(1)->GetEventCount(), 2);
    EXPECT_EQ(Clip(2)->GetEventCount(), 2);

    // Polyphonic: both play together, as sox -m without its scaling.
    Sh("sox -D -m -v 1 '" + File("a.wav") + "' -v 1 '|sox -D " + File("b.wav") + " -p pad 24000s' -b 32 -e float '" +
       File("poly.wav") + "'");
    // Monophonic: a until b begins, then b.
    Sh("sox -D '" + File("a.wav") + "' -e float -b 32 '" + File("a24.wav") + "' trim 0 24000s");
    Sh("sox -D '" + File("a24.wav") + "' '" + File("b.wav") + "' -e float -b 32 '" + File("mono.wav") + "'");
    // A script answers beforehand (overlap=...): no dialog.
    struct Case {
        int answer;
        const char* option;
        const char* reference;
    } cases[] = {{CCmdAudJoinEvents::polyphonic, nullptr, "poly.wav"},
                 {CCmdAudJoinEvents::monophonic, nullptr, "mono.wav"},
                 {-1, "monophonic", "mono.wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        g_asked = 0;
        g_answer = c.answer;
        auto* command = new CCmdAudJoinEvents;
        std::string error;
        EXPECT_FALSE(command->SetOption("overlap", "both", error));
        EXPECT_EQ(error, "overlap: polyphonic or monophonic");
        if (c.option)
            ASSERT_TRUE(command->SetOption("overlap", c.option, error));
        doc->RunCommand(command);
        EXPECT_EQ(g_asked, c.option ? 0 : 1);
        ASSERT_EQ(doc->GetUndoHistory().GetCursor(), steps + 1);
        for (int track : {1, 2}) {
            ASSERT_EQ(Clip(track)->GetEventCount(), 1);
            EXPECT_EQ(Audio(track)->GetDuration(), 54000);
            EXPECT_LE(Steps(Audio(track), File(c.reference)), 0.01);
            EXPECT_EQ(Clip(track)->GetEventPtr(0, nullptr)->GetAudioVelocity(), 127);
        }
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        for (int track : {1, 2})
            for (int i = 0; i < Clip(track)->GetEventCount(); ++i)
                Sel()->SelectEvent(Clip(track), i);
    }
}

TEST_F(CmdAudCombineTest, DifferentVolumesMixEachAtItsOwnLevel)
{
    // No overlap but velocities 127 and 64: mixed, no dialog; the result plays at the loudest
    // event's velocity and each part as loud as it played before.
    Events(1, {{File("t.wav"), 0}});
    Events(1, {{File("b.wav"), 48000}}, 64);
    Sel()->SetSampleRange(0, 200000);
    const double b = (64 * 32767 + 63) / 127 / 32767.0;
    Sh("sox -D '" + File("b.wav") + "' -e float -b 32 '" + File("b64.wav") + "' vol " + std::to_string(b));
    Sh("sox -D '" + File("t.wav") + "' '" + File("b64.wav") + "' -e float -b 32 '" + File("ref.wav") + "'");
    doc->RunCommand(new CCmdAudJoinEvents);
    EXPECT_EQ(g_asked, 0);
    ASSERT_EQ(Clips(1), 1); // the second clip was left empty and went
    ASSERT_EQ(Clip(1)->GetEventCount(), 1);
    EXPECT_EQ(Clip(1)->GetEventPtr(0, nullptr)->GetAudioVelocity(), 127);
    EXPECT_LE(Steps(Audio(1), File("ref.wav")), 0.01);
}

TEST_F(CmdAudCombineTest, AnEventPartlyOutsideTheSelectionStays)
{
    // t at 0, b touching it in a clip of its own, and a second b past the selection's end.
    Events(1, {{File("t.wav"), 0}});
    Events(1, {{File("b.wav"), 48000}});
    Events(1, {{File("b.wav"), 96000}});
    Sel()->SetSampleRange(0, 110000);
    doc->RunCommand(new CCmdAudJoinEvents);
    ASSERT_EQ(Clips(1), 2);
    EXPECT_EQ(Event(1, 0, 0)->GetAudEvent()->GetDuration(), 78000);
    EXPECT_EQ(Event(1, 1, 0)->GetAudEvent()->GetDuration(), 30000);
    int64_t start = 0;
    song->GetTrack(1)->GetStreams().GetAt(1)->GetEventSamples(0, &start, nullptr);
    EXPECT_EQ(start, 96000);
}

TEST_F(CmdAudCombineTest, AnEngineFailureIsReportedAndChangesNothing)
{
    Events(1, {{File("a.wav"), 0}, {File("b.wav"), 24000}});
    Sel()->SetSampleRange(0, 200000);
    // No audio folder to write the mix into.
    CAudStore::SetFolder("");
    const int steps = doc->GetUndoHistory().GetCursor();
    doc->RunCommand(new CCmdAudJoinEvents);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    EXPECT_EQ(g_combineWarnings.size(), 1u);
    EXPECT_EQ(Clip(1)->GetEventCount(), 2);
}
