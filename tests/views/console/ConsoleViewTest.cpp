// The console view in the program: View > Console builds one strip per MIDI track, a second press
// closes or activates the one console, the strips follow the song's controllers as Now moves (and
// agree with python3-mido on a real file), and the sections, controls and strip base keep their
// geometry and value rules. Pictures go to build/test/test-output/console.
#include "console/TrackMix.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/InterfaceFont.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"
#include "views/base/AppViews.h"
#include "views/console/ConsoleControls.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MidiTrackStrip.h"
#include "views/console/StripSections.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>
#include <map>
#include <random>
#include <sstream>

namespace {

const char* const kRelaxSong = "/usr/share/games/openttd/baseset/openmsx/relax_song.mid";

class ConsoleViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
    }
    CConsoleView* Open(const std::string& path)
    {
        if (!doc && !OpenDocument(path))
            return nullptr;
        // The song's window restored: a console fits its frame to its strips beside restored windows.
        if (QMdiSubWindow* current = app->GetMainFrame()->GetMdiArea()->currentSubWindow())
            current->showNormal();
        if (!OpenView(doc, CConsoleViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        return CConsoleView::FromDocument(doc);
    }
    void SetNow(int32_t tick)
    {
        doc->GetSong()->SetNow(tick);
        doc->NotifyViews(nullptr, hintNow, tick);
    }
    static CEvent Controller(int32_t time, int number, int value, int channel = 0)
    {
        CEvent e;
        e.InitWithData(CEvent::Control, number, value);
        e.SetChannel(channel);
        e.SetTime(time);
        return e;
    }
};

TEST_F(ConsoleViewTest, OneStripPerMidiTrackAndOneConsolePerSong)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    for (int n : {1, 2, 5}) {
        CTrack* t = song->GetTrack(n) ? song->GetTrack(n) : CTrack::Create(song, n);
        t->SetName(("Track " + std::to_string(n)).c_str());
        t->SetChannel(n - 1);
    }
    CTrack* audio = CTrack::Create(song, 3);
    audio->SetPort(-1);
    song->GetTrack(2)->SetVolume(100);
    CStream* clip = CStream::Create(song->GetTrack(5), 4, true);
    clip->AppendEvent(Controller(0, 10, 20));
    clip->AppendEvent(Controller(0, 93, 30));
    CConsoleView* console = Open(std::string());
    ASSERT_NE(console, nullptr);
    std::vector<int> tracks;
    for (int i = 0; i < console->GetStripCount(); ++i)
        if (console->GetStripAt(i)->GetKind() <= IConsoleStrip::kAudioTrack)
            tracks.push_back(console->GetStripAt(i)->GetIdentity());
    EXPECT_EQ(tracks, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(console->GetStripAt(2)->GetKind(), IConsoleStrip::kAudioTrack);
    // At 0 with nothing said: 127, 64, 0, 0; the track's initial volume; its controllers at 0.
    auto* s2 = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(2));
    auto* s5 = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(5));
    auto* s1 = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(1));
    EXPECT_EQ(s1->VolumeFader().GetValue(), 127);
    EXPECT_EQ(s1->PanSlider().GetValue(), 64);
    EXPECT_EQ(s2->VolumeFader().GetValue(), 100);
    EXPECT_EQ(s5->PanSlider().GetValue(), 20);
    EXPECT_EQ(s5->ChorusSlider().GetValue(), 30);
    // Strips stand side by side at the same height.
    EXPECT_EQ(s1->x(), 0);
    EXPECT_EQ(s2->x(), s1->width());
    EXPECT_EQ(s5->x(), s1->width() + s2->width() + console->FindTrackStrip(3)->width());
    EXPECT_EQ(s1->height(), s5->height());
    EXPECT_EQ(s1->ChannelButton().GetSelText().toStdString(), "Chan: 1");
    // The control map: a mapped child gives its id, any other window its own address.
    EXPECT_EQ(s1->LookupControlId(&s1->VolumeFader()), CStrip::idVolume);
    QWidget stranger;
    EXPECT_EQ(s1->LookupControlId(&stranger), reinterpret_cast<intptr_t>(&stranger));
    std::string dump = console->DumpState();
    EXPECT_NE(dump.find("strip kind=0 id=5"), std::string::npos) << dump;
    GrabTo(console->GetChildFrame(), "console", "three_midi_strips.png");

    // A second View > Console closes or activates the one console rather than making another.
    OpenView(doc, CConsoleViewFactory::kCommand);
    QApplication::processEvents();
    int consoles = 0;
    for (CAppView* v : CAppView::GetAllViews())
        consoles += dynamic_cast<CConsoleView*>(v) != nullptr;
    EXPECT_LE(consoles, 1);
}

// A track with no channel shows "Chan: none", its controls record on channel 0; a track that
// becomes archived shows "A" on a pressed, disabled mute; a remote value leaves that mute alone.
TEST_F(ConsoleViewTest, ChannelNoneAndArchivedMute)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    CTrack* t = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    t->SetChannel(-1);
    CConsoleView* console = Open(std::string());
    ASSERT_NE(console, nullptr);
    auto* strip = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->ChannelButton().GetSelText().toStdString(), "Chan: none");
    EXPECT_EQ(strip->VolumeFader().GetRecordedChannel(), 0);
    strip->SetChannel(2, CTrackStrip::kApply | CTrackStrip::kShow);
    EXPECT_EQ(t->GetChannel(), 2);
    EXPECT_EQ(strip->PanSlider().GetRecordedChannel(), 2);
    strip->SetChannel(-1, CTrackStrip::kApply | CTrackStrip::kShow);
    EXPECT_EQ(t->GetChannel(), -1);
    EXPECT_EQ(strip->ChorusSlider().GetRecordedChannel(), 0);

    t->SetArchive(true);
    doc->NotifyViews(nullptr, hintTracksChanged, 1);
    EXPECT_EQ(strip->MuteButton().GetWindowText().toStdString(), "A");
    EXPECT_FALSE(strip->MuteButton().isEnabled());
    EXPECT_EQ(strip->MuteButton().GetCheck(), 1);
    strip->OnRemoteValue(&strip->MuteButton(), 1, true);
    EXPECT_FALSE(t->IsMuted());
}

// Patch positions above 128 show patch 127, a patch of -1 "none"; an unlisted bank shows as text.
TEST_F(ConsoleViewTest, PatchAndBankMenus)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    CTrack* t = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    CConsoleView* console = Open(std::string());
    auto* strip = static_cast<CMidiTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->PatchButton().GetSelPosition(), 0);
    strip->SetPatch(300, CTrackStrip::kShow);
    EXPECT_EQ(strip->PatchButton().GetSelPosition(), 128);
    strip->SetPatch(-1, CTrackStrip::kShow);
    EXPECT_EQ(strip->PatchButton().GetSelPosition(), 0);
    t->SetBank(777);
    strip->SetBank(777, CTrackStrip::kShow);
    QString bankText = strip->BankButton().Button().GetWindowText();
    EXPECT_TRUE(bankText.startsWith("777")) << bankText.toStdString();
    EXPECT_EQ(strip->BankButton().GetSelPosition(), CMenuButton::kNone);
}

// At 20 random Now values every strip shows the last controller 7, 10, 91 and 93 (any channel) at
// or before Now that python3-mido reads from the same file.
TEST_F(ConsoleViewTest, ChaseAgreesWithMidoOnARealFile)
{
    if (!std::ifstream(kRelaxSong))
        GTEST_SKIP() << "no " << kRelaxSong;
    CConsoleView* console = Open(kRelaxSong);
    ASSERT_NE(console, nullptr);
    CSeq* song = doc->GetSong();
    std::mt19937 random(57);
    std::vector<int32_t> ticks;
    int32_t end = 0;
    for (int i = 0; i < song->GetTracks().GetCount(); ++i)
        end = std::max(end, song->GetTracks().GetValueAt(i)->GetLastEventTime());
    for (int i = 0; i < 20; ++i)
        ticks.push_back(static_cast<int32_t>(random() % static_cast<uint32_t>(end + 1)));
    std::string args;
    for (int32_t t : ticks)
        args += " " + std::to_string(t);
    auto [text, status] = RunCommandLine(std::string("/usr/bin/python3 ") + hd::test::SourcePath("tests/views/console/console_mido.py") + " " + kRelaxSong + args);
    ASSERT_EQ(status, 0) << text;
    // file track -> tick -> values
    std::map<int, std::map<int32_t, std::vector<int>>> expected;
    std::istringstream lines(text);
    int fileTrack = 0;
    int32_t tick = 0;
    std::vector<int> v(4);
    while (lines >> fileTrack >> tick >> v[0] >> v[1] >> v[2] >> v[3])
        expected[fileTrack][tick] = v;
    ASSERT_EQ(song->GetTimebase(), 480);
    int compared = 0;
    for (int32_t now : ticks) {
        SetNow(now);
        for (int i = 0; i < console->GetStripCount(); ++i) {
            auto* strip = dynamic_cast<CMidiTrackStrip*>(console->GetStrip(i));
            if (!strip)
                continue;
            // Imported tracks keep the file's order of the tracks with channel messages, from 0.
            auto track = expected.find(strip->GetTrackNumber());
            ASSERT_NE(track, expected.end()) << strip->GetTrackNumber();
            const std::vector<int>& want = track->second[now];
            float shown[4] = {strip->VolumeFader().GetValue(), strip->PanSlider().GetValue(),
                              strip->ReverbSlider().GetValue(), strip->ChorusSlider().GetValue()};
            for (int k = 0; k < 4; ++k)
                if (want[k] != -1) {
                    EXPECT_EQ(shown[k], want[k]) << "track " << strip->GetTrackNumber() << " at " << now << " value " << k;
                    ++compared;
                }
        }
    }
    EXPECT_GT(compared, 100);
    GrabTo(console->GetChildFrame(), "console", "relax_song.png");
}

// The sections' geometry.
TEST(ConsoleSections, Geometry)
{
    CUiApp::Ensure();
    QWidget parent;
    QWidget a(&parent), b(&parent), c(&parent), knob(&parent), fader(&parent), meter(&parent), peak(&parent);
    {
        CMuteSoloArmSection s(&a, &b, &c, 14, 14);
        s.SetWidth(60);
        EXPECT_EQ(s.GetMinWidth(), 50);
        EXPECT_EQ((std::vector<int>{a.x(), b.x(), c.x()}), (std::vector<int>{9, 23, 37}));
        CMuteSoloArmSection t(&a, &b, &c, 14, 14);
        t.MoveTo(10, 5);
        t.Show();
        EXPECT_EQ(a.x(), 14);
        EXPECT_EQ(t.GetRect().right, 60);
    }
    {
        CTrackAuxSection s(&knob, &b, 14);
        s.MoveTo(0, 0);
        EXPECT_EQ(b.pos(), QPoint(34, 10));
        s.SetWidth(10);
        EXPECT_EQ(s.GetWidth(), 50);
    }
    {
        CTrackMainSection s(&fader, &meter, &peak, 600);
        s.MoveTo(0, 0);
        EXPECT_EQ(fader.width(), 37);
        EXPECT_EQ(meter.x(), 41);
        EXPECT_EQ(peak.x(), 45);
        EXPECT_EQ(s.GetMinWidth(), 57);
        // Without a meter (a MIDI strip) the fader takes the section less 2 pixels at the left
        // and 5 at the right, so that its right-aligned labels keep off the strip's edge.
        CTrackMainSection lone(&fader, nullptr, nullptr, 800);
        lone.MoveTo(0, 0);
        EXPECT_EQ(fader.width(), 46);
        lone.SetWidth(59);
        EXPECT_EQ(fader.width(), 52);
    }
    {
        CPatchSection bin(&a, 60, -1);
        bin.MoveTo(0, 20);
        bin.Hide();
        CRect r = bin.GetRect();
        EXPECT_EQ(r.top, r.bottom);
        bin.Show();
        EXPECT_EQ(bin.GetRect().Height(), 50);
    }
}

TEST(ConsoleControls, RangesRemoteValuesAndButtons)
{
    CUiApp::Ensure();
    QWidget parent;
    CConsoleFader fader;
    fader.setParent(&parent);
    fader.SetRange(0, 127);
    float low = 0, high = 0;
    fader.GetRemoteValues(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.f, 127.f));
    fader.SetRange(10, 20);
    fader.GetRemoteValues(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.f, 127.f));
    static_cast<CConsoleControl&>(fader).GetRange(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(10.f, 20.f));
    EXPECT_EQ(fader.SetValue(50, 0), 20);
    EXPECT_EQ(fader.GetRemoteTypes(), 63);

    CConsoleButton button;
    button.setParent(&parent);
    button.SetRemoteValues(-0.5f, 3);
    button.GetRemoteValues(&low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.f, 1.f));
    button.SetRemoteValues(NAN, 0.5f);
    button.GetRemoteValues(&low, &high);
    EXPECT_EQ(low, 0.f);
    button.SetValue(1, 0);
    EXPECT_EQ(button.SetValue(0.7f, 0), 0);
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(button.GetRemoteTypes(), 6);
    EXPECT_FALSE(button.IsRecordArmed());
}

TEST(ConsoleStrip, BackgroundColumnsAndControlLookup)
{
    EXPECT_EQ(CStrip::BackgroundColumns(0, 60), (std::vector<std::pair<int, int>>{{0, 60}}));
    EXPECT_EQ(CStrip::BackgroundColumns(250, 60), (std::vector<std::pair<int, int>>{{0, 50}, {50, 10}}));
    EXPECT_EQ(CStrip::BackgroundColumns(90, 120), (std::vector<std::pair<int, int>>{{0, 10}, {10, 100}, {110, 10}}));
    EXPECT_EQ(CConsoleView::FormatGain(0).toStdString(), "-INF");
    EXPECT_EQ(CConsoleView::FormatGain(1).toStdString(), "0 dB");
    EXPECT_EQ(CConsoleView::FormatGain(0.5).toStdString(), "-6.02 dB");
    EXPECT_EQ(CConsoleView::FormatGain(0.99).toStdString(), "-0.0873 dB");
}

} // namespace
