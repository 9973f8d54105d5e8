// Actions: setting them up from kinds and texts, the events and messages they build and send
// through the song's transport, media command lines, arming, live controls and received MIDI.
#include "WidgetFixture.h"

#include "panels/model/Action.h"
#include "panels/model/ExprError.h"
#include "song/Event.h"
#include "song/SeqAudBridge.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ActionModel : public WidgetFixture {
protected:
    ActionModel()
    {
        Track(0, 1);
    }
    // A knob on track 1 (song track 0, port 1) whose value text names variable.
    CWidget* Knob(const char* variable, int low = 0, int high = 127)
    {
        CWidget* w = Placed(kWidgetKnob, 0, 0, 32, 48);
        w->SetTrackNumber(1);
        w->SetValueText(variable);
        w->GetCtl()->SetRange(low, high, low, 0);
        return w;
    }
    std::vector<CEvent>& Sent() { return services.transport.sent; }
    Bytes SysxOf(const CEvent& e) { return Bytes(e.GetSysxData(), e.GetSysxData() + e.GetSysxLength()); }
};

TEST_F(ActionModel, SetAnswersTheFieldThatFailed)
{
    CWidget* w = Knob("v");
    CAction& a = w->GetFirstAction();
    struct Case { int32_t kind; const char* channel; const char* first; const char* second; int answer, templateBytes; };
    const Case cases[] = {
        {kActController, "", "7", "v", 0, 3},
        {kActNote, "2", "60", "v", 0, 3},
        {kActKeyAft, nullptr, "60", "v", 0, 3},
        {kActPatch, nullptr, "v", "5", 0, 4},
        {kActRpn, nullptr, "300", "v", 0, 5},
        {kActNrpn, nullptr, "300", "v", 0, 5},
        {kActWheel, nullptr, "v", nullptr, 0, 3},
        {kActChanAft, nullptr, "v", nullptr, 0, 2},
        {kActSysxBank, nullptr, "v", nullptr, 0, 2},
        {kActController, "(", "7", "v", 2, 1},  // what was built up to the failing field stays
        {kActController, "1", "7 +", "v", 3, 2},
        {kActController, "1", "7", "v v", 4, 3},
        {kActChanAft, nullptr, "(", nullptr, 4, 2},
        {kActSysxBank, "(", "1", nullptr, 4, 1},
        {kActTrackParam, nullptr, nullptr, "v *", 4, 0},
        {kActSysxData, nullptr, "$F0 (v +", nullptr, 4, 0},
        {kActMci, nullptr, "play %d", nullptr, 0, 0},
        {kActKsp, nullptr, "(+ 1 2)", nullptr, 0, 0},
        {kActBinding, nullptr, nullptr, nullptr, 0, 0},
        {999, nullptr, nullptr, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << (c.first ? c.first : "") << " " << (c.second ? c.second : ""));
        EXPECT_EQ(a.Set(c.kind, c.channel, c.first, c.second, 0, 0), c.answer);
        EXPECT_EQ(a.GetTemplateCount(), c.templateBytes);
    }
    EXPECT_EQ(a.GetActionKind(), kActNone);  // an unknown kind does nothing
    // Setting again releases what the texts held.
    a.Set(kActNone, nullptr, nullptr, nullptr, 0, 0);
    w->SetValueText(nullptr);
    EXPECT_EQ(panel->FindVariable("v"), nullptr);
}

TEST_F(ActionModel, EventsTakeTheirFieldsClampedAndTheChannelByRule)
{
    CWidget* w = Knob("v", -20000, 20000);
    CAction& a = w->GetFirstAction();
    auto send = [&](int32_t value) {
        Sent().clear();
        w->SetValue(value, 1, w, 1);
        return Sent().size() == 1 ? Sent()[0] : CEvent();
    };
    a.Set(kActWheel, nullptr, "v", nullptr, 0, 0);
    for (auto [value, wheel] : std::vector<std::pair<int, int>>{{0, 8192}, {-8192, 0}, {8191, 16383}, {-9000, 0}, {9000, 16383}}) {
        const CEvent e = send(value);
        EXPECT_EQ(e.GetType(), CEvent::Wheel);
        EXPECT_EQ(e.GetWheelValue(), wheel) << value;
    }
    // Without a channel text: the track's channel override, else channel 1.
    a.Set(kActController, nullptr, "v", "200", 0, 0);
    CEvent e = send(300);
    EXPECT_EQ(e.GetParamNumber(), 127);
    EXPECT_EQ(e.GetParamValue(), 127);
    EXPECT_EQ(e.GetChannel(), 0);
    song.GetTrack(0)->SetChannel(5);
    EXPECT_EQ(send(3).GetChannel(), 5);
    a.Set(kActController, "v", "7", "1", 0, 0);  // channel text: value - 1, clamped to 0..15
    EXPECT_EQ(send(10).GetChannel(), 9);
    EXPECT_EQ(send(40).GetChannel(), 15);
    EXPECT_EQ(send(-4).GetChannel(), 0);
    a.Set(kActPatch, nullptr, "v", "v", 0, 0);
    e = send(20000);
    EXPECT_EQ(e.GetBank(), 16383);
    EXPECT_EQ(e.GetPatch(), 127);
    a.Set(kActRpn, nullptr, "v", "v + 1", 0, 0);
    e = send(1000);
    EXPECT_EQ(e.GetParamNumber(), 1000);
    EXPECT_EQ(e.GetParamValue(), 1001);
    a.Set(kActSysxBank, nullptr, "v", nullptr, 0, 0);
    EXPECT_EQ(send(300).GetData1(), 255);
    // Nothing is sent while the panel is not ready.
    panel->SetReady(false);
    EXPECT_EQ(send(1).GetType(), CEvent::None);
    panel->SetReady(true);
}

TEST_F(ActionModel, SystemExclusiveTextsSplitAtF7AndFillTheirChecksum)
{
    CWidget* w = Knob("Level");
    CAction& a = w->GetFirstAction();
    ASSERT_EQ(a.Set(kActSysxData, nullptr, "$F0 $7D $01 $20 $00 Level Checksum_3 $F7", nullptr, 0, 0), 0);
    EXPECT_EQ(a.GetTemplateCount(), 8);
    w->SetValue(0x10, 1, w, 0);
    ASSERT_EQ(Sent().size(), 1u);
    // From index 3 ($20) up to Level: 0x20 + 0x00 + 0x10 = 0x30; (-0x30) & 127 = 0x50.
    EXPECT_EQ(SysxOf(Sent()[0]), (Bytes{0xF0, 0x7D, 0x01, 0x20, 0x00, 0x10, 0x50, 0xF7}));

    // Two F7: two messages in one commit; an expression byte in parentheses.
    Sent().clear();
    ASSERT_EQ(a.Set(kActSysxData, nullptr, "$F0 1 (Level + 1) $F7 $F0 2 Level $F7", nullptr, 0, 0), 0);
    w->SetValue(5, 1, w, 0);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(SysxOf(Sent()[0]), (Bytes{0xF0, 1, 6, 0xF7}));
    EXPECT_EQ(SysxOf(Sent()[1]), (Bytes{0xF0, 2, 5, 0xF7}));

    struct Name { const char* name; int ok, number; };
    for (const Name& n : {Name{"Checksum_3", 1, 3}, Name{"checksum_12", 1, 12}, Name{"CHECKSUM_0x", 1, 0},
                          Name{"Checksum_", 0, 0}, Name{"Checksum3", 0, 0}, Name{"Sum_3", 0, 0}}) {
        int number = -1;
        EXPECT_EQ(IsChecksumName(n.name, &number), n.ok) << n.name;
        if (n.ok)
            EXPECT_EQ(number, n.number) << n.name;
    }
}

TEST_F(ActionModel, LongSystemExclusiveTemplatesStillBuild)
{
    // 300 bytes: more than one event holds; the message is built whole.
    std::string text = "$F0";
    for (int i = 0; i < 298; ++i)
        text += " " + std::to_string(i & 127);
    text += " $F7";
    CWidget* w = Knob("v");
    CAction& a = w->GetFirstAction();
    ASSERT_EQ(a.Set(kActSysxData, nullptr, text.c_str(), nullptr, 0, 0), 0);
    ASSERT_EQ(a.GetTemplateCount(), 300);
    CEvent e;
    int resume = 0;
    ASSERT_EQ(a.BuildEvent(e, resume), 1);
    EXPECT_EQ(resume, 0);
    ASSERT_EQ(a.GetLastMessage().size(), 300u);
    EXPECT_EQ(a.GetLastMessage().back(), 0xF7);
    EXPECT_EQ(a.GetLastMessage()[200], 199 & 127);
    // It goes past the transport's events (the engine's port sends it; see the wire test).
    w->SetValue(3, 1, w, 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ActionModel, MediaCommandLinesAreNotedOneByOne)
{
    CWidget* w = Knob("v");
    CAction& a = w->GetFirstAction();
    const std::string longLine(300, 'x');
    const std::string text = "play %d\r\n\r\nseek %s to %5d%%\nstop %x\r" + longLine;
    ASSERT_EQ(a.Set(kActMci, nullptr, text.c_str(), nullptr, 0, 0), 0);
    w->SetValue(42, 1, w, 0);
    const std::vector<std::string> want = {"play 42", "seek %s to    42%%", "stop 2a", std::string(256, 'x')};
    EXPECT_EQ(host.mci, want);
    EXPECT_TRUE(Sent().empty());
    // An empty text sends nothing.
    host.mci.clear();
    a.Set(kActMci, nullptr, "\r\n\n", nullptr, 0, 0);
    w->SetValue(43, 1, w, 0);
    EXPECT_TRUE(host.mci.empty());
}

TEST_F(ActionModel, TrackParametersChangeTheTrackAndReadItBack)
{
    CTrack* t = song.GetTrack(0);
    CWidget* w = Knob("p", -100, 300);
    CAction& a = w->GetFirstAction();
    struct Case { int32_t param, value; int (*read)(CTrack*); void (*write)(CTrack*, int); };
    const Case cases[] = {
        {kParamMute, 1, [](CTrack* t) { return int(t->IsMuted()); }, [](CTrack* t, int v) { t->SetMute(v); }},
        {kParamArchive, 1, [](CTrack* t) { return int(t->IsArchived()); }, [](CTrack* t, int v) { t->SetArchive(v); }},
        {kParamSolo, 1, [](CTrack* t) { return int(t->IsSoloed()); }, [](CTrack* t, int v) { t->SetSolo(v); }},
        {kParamPort, 3, [](CTrack* t) { return t->GetPort(); }, [](CTrack* t, int v) { t->SetPort(v); }},
        {kParamChannel, 9, [](CTrack* t) { return t->GetChannel(); }, [](CTrack* t, int v) { t->SetChannel(v); }},
        {kParamVolume, 100, [](CTrack* t) { return t->GetVolume(); }, [](CTrack* t, int v) { t->SetVolume(v); }},
        {kParamPan, 20, [](CTrack* t) { return t->GetPan(); }, [](CTrack* t, int v) { t->SetPan(v); }},
        {kParamTimePlus, -12, [](CTrack* t) { return t->GetTimeOffset(); }, [](CTrack* t, int v) { t->SetTimePlus(v); }},
        {kParamKeyPlus, 7, [](CTrack* t) { return t->GetKeyPlus(); }, [](CTrack* t, int v) { t->SetKeyPlus(v); }},
        {kParamVelPlus, -5, [](CTrack* t) { return t->GetVelPlus(); }, [](CTrack* t, int v) { t->SetVelPlus(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        ASSERT_EQ(a.Set(kActTrackParam, nullptr, nullptr, "p", 0, c.param), 0);
        host.changed.clear();
        w->SetValue(c.value, 1, w, 0);
        EXPECT_EQ(c.read(t), c.value);
        EXPECT_EQ(host.changed, std::vector<int>{0});
        // Changed outside the panel: the widget follows without sending back.
        w->SetValue(0, 1, w, 0);
        c.write(t, c.value);
        host.changed.clear();
        panel->TrackChanged(0);
        EXPECT_EQ(w->GetValue(), c.value);
        EXPECT_EQ(c.read(t), c.value);
        EXPECT_TRUE(host.changed.empty());
        w->SetValue(0, 1, w, 0);
    }
}

TEST_F(ActionModel, ArmingCreatesAMissingTrackAndRefusesWhileThePlayerRuns)
{
    host.audioInputs = 2;
    CWidget* w = Knob("arm", -3, 10);
    w->SetTrackNumber(6);  // song track 5 does not exist
    ASSERT_EQ(w->GetFirstAction().Set(kActTrackParam, nullptr, nullptr, "arm", 0, kParamArm), 0);
    // A widget on a missing track is inactive; a ring or a received event may still move it.
    w->GetCtl()->SetActive(true);
    ASSERT_EQ(song.GetClock(), CSeq::Internal);
    w->SetValue(3, 1, w, 0);
    CTrack* t = song.GetTrack(5);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->IsMuted());
    EXPECT_TRUE(t->IsRecordArmed());
    EXPECT_EQ(song.GetClock(), CSeq::AudioClock);
    EXPECT_EQ(host.modified, 1);
    // Any value below 0 disarms; read back, an unarmed track gives -1.
    for (int32_t v : {-1, -2, -3}) {
        w->SetValue(3, 1, w, 0);
        w->SetValue(v, 1, w, 0);
        EXPECT_FALSE(t->IsRecordArmed()) << v;
    }
    panel->TrackChanged(5);
    EXPECT_EQ(panel->FindVariable("arm")->GetValue(), -1);
    EXPECT_EQ(w->GetValue(), -1);
    // Refused with a beep while playing or recording.
    host.playing = 1;
    w->SetValue(2, 1, w, 0);
    EXPECT_FALSE(t->IsRecordArmed());
    EXPECT_EQ(metrics.beeps, 1);
    host.playing = 0;
    host.recording = 1;
    w->SetValue(4, 1, w, 0);
    EXPECT_EQ(metrics.beeps, 2);
}

TEST_F(ActionModel, BindingsAndProgramsGoToTheHost)
{
    CWidget* w = Knob("v");
    w->GetFirstAction().Set(kActBinding, nullptr, nullptr, nullptr, 4711, 0);
    w->SetValue(1, 1, w, 0);
    EXPECT_EQ(host.verbs, std::vector<uint32_t>{4711});
    // A program runs with the value variable bound and may give it a new value.
    w->GetFirstAction().Set(kActKsp, nullptr, "(setq v 99)", nullptr, 0, 0);
    host.programResult = 99;
    w->SetValue(5, 1, w, 0);
    EXPECT_EQ(host.programs, std::vector<std::string>{"(setq v 99)|v|5"});
    EXPECT_EQ(panel->FindVariable("v")->GetValue(), 99);
}

TEST_F(ActionModel, TheValueAProgramLeavesInItsWidgetsVariableIsWhatTheWidgetShows)
{
    // Whichever way the value came (a plain change as a drag gives, a forced one as a press
    // gives, through the group as a key gives), the program runs once with it and the widget then
    // shows what the program left, clamped to its range, while the variable keeps it whole.
    enum EWay { kPlain, kForced, kGroup };
    struct SCase { EWay way; int32_t result, shown, kept; };
    const SCase cases[] = {
        {kPlain, 99, 99, 99},   {kForced, 99, 99, 99},   {kGroup, 99, 99, 99},
        {kPlain, 300, 127, 300}, {kForced, 300, 127, 300}, {kGroup, 300, 127, 300},
        {kPlain, 20, 20, 20},   {kGroup, 20, 20, 20},  // the program leaves the value as given
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << ", program leaves " << c.result);
        panel->RemoveAll();
        CWidget* w = Knob("v");
        w->GetFirstAction().Set(kActKsp, nullptr, "(= v 99)", nullptr, 0, 0);
        host.programs.clear();
        host.programResult = c.result;
        switch (c.way) {
        case kPlain: w->SetValue(20, 1, w, 0); break;
        case kForced: w->SetValue(20, 1, w, 1); break;
        case kGroup: w->SetGroupValue(20, 0, 0); break;
        }
        EXPECT_EQ(host.programs, std::vector<std::string>{"(= v 99)|v|20"});
        EXPECT_EQ(w->GetValue(), c.shown);
        EXPECT_EQ(panel->FindVariable("v")->GetValue(), c.kept);
        // The next change runs the program again, from the value the widget shows.
        w->SetValue(40, 1, w, 0);
        EXPECT_EQ(host.programs.size(), 2u);
        EXPECT_EQ(w->GetValue(), c.shown);
    }
}

TEST_F(ActionModel, ReceivedControllersMoveMatchingWidgetsOnly)
{
    CWidget* volume = Knob("vol");
    volume->GetFirstAction().Set(kActController, nullptr, "7", "vol", 0, 0);
    CWidget* other = Knob("other");
    other->GetFirstAction().Set(kActController, nullptr, "10", "other", 0, 0);
    auto cc = [](int channel, int number, int value) {
        CEvent e;
        e.InitWithData(CEvent::Control, number, value);
        e.SetChannel(channel);
        return e;
    };
    EXPECT_EQ(panel->OfferEvent(cc(0, 7, 99), -1), 1);
    EXPECT_EQ(volume->GetValue(), 99);
    EXPECT_EQ(other->GetValue(), 0);
    EXPECT_TRUE(Sent().empty());  // received, not sent back
    EXPECT_EQ(panel->OfferEvent(cc(1, 7, 10), -1), 0);
    EXPECT_EQ(volume->GetValue(), 99);
    // With a channel override the track's channel matches instead.
    song.GetTrack(0)->SetChannel(1);
    EXPECT_EQ(panel->OfferEvent(cc(1, 7, 10), -1), 1);
    EXPECT_EQ(volume->GetValue(), 10);
    // A channel variable takes any channel and learns it.
    volume->GetFirstAction().Set(kActController, "ch", "7", "vol", 0, 0);
    EXPECT_EQ(panel->OfferEvent(cc(12, 7, 11), -1), 1);
    EXPECT_EQ(panel->FindVariable("ch")->GetValue(), 13);
    // A wheel maps back to its signed amount.
    other->GetFirstAction().Set(kActWheel, nullptr, "other", nullptr, 0, 0);
    CEvent wheel;
    wheel.Init(CEvent::Wheel, 0);
    wheel.SetWheelValue(8192 + 100);
    wheel.SetChannel(1);
    EXPECT_EQ(panel->OfferEvent(wheel, -1), 1);
    EXPECT_EQ(panel->FindVariable("other")->GetValue(), 100);
}

TEST_F(ActionModel, ReceivedSystemExclusiveFillsItsVariables)
{
    CWidget* w = Knob("Level");
    CAction& a = w->GetFirstAction();
    ASSERT_EQ(a.Set(kActSysxData, nullptr, "$F0 $7D Level Checksum_1 $F7", nullptr, 0, 0), 0);
    const Bytes good = {0xF0, 0x7D, 0x22, 0x61, 0xF7};
    EXPECT_EQ(a.MatchesSysx(good.data(), 5), 1);
    EXPECT_EQ(a.MatchesSysx(good.data(), 4), 0);
    Bytes wrong = good;
    wrong[1] = 0x7E;
    EXPECT_EQ(a.MatchesSysx(wrong.data(), 5), 0);
    CEvent e;
    e.InitSysxData(good.data(), 5);
    EXPECT_EQ(panel->OfferEvent(e, -1), 1);
    EXPECT_EQ(w->GetValue(), 0x22);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ActionModel, TouchingHoldsTheControlOnThePlayingTrack)
{
    CWidget* w = Knob("v");
    CTrack* t = song.GetTrack(0);
    w->GetFirstAction().Set(kActController, "3", "74", "v", 0, 0);
    w->GetFirstAction().TouchTrack(t, 1);
    w->GetFirstAction().TouchTrack(t, 0);
    w->GetFirstAction().Set(kActWheel, "ch", "v", nullptr, 0, 0);
    w->GetFirstAction().TouchTrack(t, 1);
    EXPECT_EQ(host.live, (std::vector<std::string>{"cc 0 1 2 74", "cc 0 0 2 74", "wheel 0 1 -1"}));
}

// A bridge that notes the volumes and pans the song stores in it.
struct CNotingBridge : CSeqAudBridge {
    using CSeqAudBridge::CSeqAudBridge;
    void SyncVolume(CTrack* track) override { noted.push_back({track->GetNumber(), 7, track->GetVolume()}); }
    void SyncPan(CTrack* track) override { noted.push_back({track->GetNumber(), 10, track->GetPan()}); }
    static inline std::vector<std::vector<int>> noted;
};

// A Controller action's volume or pan of an audio track is a live move: it goes to the track
// through the song's transport, as a MIDI track's does, and the song's stored mix (which the
// audio engine mixes by) stays as it was.
TEST_F(ActionModel, VolumeAndPanOfAnAudioTrackGoOnlyToTheTransport)
{
    CSeqAudBridge::SetFactory([](CSeq* s) -> CSeqAudBridge* { return new CNotingBridge(s); });
    CSeq* audioSong = CSeq::Create();
    CSeqAudBridge::SetFactory(nullptr);
    {
        CPanel audioPanel(&host, audioSong);
        CTrack::Create(audioSong, 0)->SetPort(-1);
        audioSong->GetTrack(0)->SetVolume(100);
        audioSong->GetTrack(0)->SetPan(30);
        song.SetNow(10);
        audioSong->SetNow(10);
        CNotingBridge::noted.clear();
        for (const char* controller : {"7", "10"}) {
            CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &audioPanel, audioPanel.GetRootCluster());
            w->SetTrackNumber(1);
            const std::string variable = std::string("v") + controller;
            w->SetValueText(variable.c_str());
            w->GetFirstAction().Set(kActController, nullptr, controller, variable.c_str(), 0, 0);
            w->SetValue(77, 1, w, 0);
        }
        ASSERT_EQ(Sent().size(), 2u);
        EXPECT_EQ(Sent()[0].GetParamNumber(), 7);
        EXPECT_EQ(Sent()[0].GetParamValue(), 77);
        EXPECT_EQ(Sent()[1].GetParamNumber(), 10);
        EXPECT_TRUE(CNotingBridge::noted.empty()) << CNotingBridge::noted.size() << " values stored";
        EXPECT_EQ(audioSong->GetTrack(0)->GetVolume(), 100);
        EXPECT_EQ(audioSong->GetTrack(0)->GetPan(), 30);
    }
    CSeq::Destroy(audioSong);
}

} // namespace
