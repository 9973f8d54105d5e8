// The Consolina control surface on a private JACK server, with the option "UsingPeavey" on: a peer
// client plays the surface (NRPN on channel 16 into the program's input) and captures what the
// program sends back on the surface's port. The surface's fader moves the bank's volume fader
// (and CC 7 goes out for the track); a console move comes back as NRPN; a fader message within
// the bounce window of our echo is ignored; a button toggles mute and its light's value comes
// back; the Play key plays the song; the main fader row moves the main strip; the bank follows
// its commands into the tool bar. The dialog "Consolina Configuration" is grabbed expanded and
// collapsed under build/test/test-output/console.
#include "ConsoleJackFixture.h"
#include "ConsoleOfDocument.h"

#include "QRVUtil/ScheduleThread.h"
#include "app/bars/ToolBarConsole.h"
#include "console/ConsoleControl.h"
#include "console/ConsoleStrip.h"
#include "document/TunemillDoc.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/base/ConsoleToolBarLink.h"
#include "views/console/ConsoleControls.h"
#include "views/console/ConsoleSurface.h"
#include "views/console/ConsoleView.h"
#include "views/console/MidiTrackStrip.h"
#include "views/console/PeaveyMap.h"
#include "support/TrackEvents.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Msg = std::vector<uint8_t>;

// The four controllers of an NRPN on channel 16.
std::vector<Msg> Nrpn(int parameter, int data)
{
    return {{0xBF, 99, uint8_t(parameter >> 7)},
            {0xBF, 98, uint8_t(parameter & 0x7F)},
            {0xBF, 6, uint8_t(data >> 7)},
            {0xBF, 38, uint8_t(data & 0x7F)}};
}

int EchoOf(float value)
{
    return static_cast<int>(value * CSurfaceMapping::kEchoScale + CSurfaceMapping::kEchoBase);
}

class ConsoleSurfaceJack : public consolejack::ConsoleJackFixture {
protected:
    void PrepareHome() override
    {
        StartPeer("hdsurface");
        if (IsSkipped() || HasFatalFailure())
            return;
        std::ofstream(home.File("RODOVI.INI"), std::ios::app) << "[MIDI Input Devices]\n0=" << peer->SourceName() << "\n";
        CRegKey(nullptr, CRegKey::modeCreate).SetDword("UsingPeavey", 1);
    }
    // A new song with MIDI tracks 1..count (channel n-1, port 0), a few notes on track 1, and its
    // console.
    CConsoleView* Open(int count)
    {
        if (!OpenDocument(std::string()))
            return nullptr;
        CSeq* song = doc->GetSong();
        for (int n = 1; n <= count; ++n) {
            CTrack* t = song->GetTrack(n) ? song->GetTrack(n) : CTrack::Create(song, n);
            t->SetPort(0);
            t->SetChannel(n - 1);
            if (t->GetStreams().GetCount() == 0)
                CStream::Create(t, 0, true);
        }
        CStream* clip = song->GetTrack(1)->GetStreams().GetAt(0);
        for (int i = 0; i < 4; ++i) {
            CEvent note;
            note.Init(CEvent::Note, 0);
            note.SetKey(60 + i);
            note.SetVelocity(90);
            note.SetDuration(100);
            note.SetTime(i * 240);
            clip->AppendEvent(note);
        }
        return consoletest::ConsoleOf(doc);
    }
    // Plays the messages into the program 5 msec apart and runs the program until they are
    // handled.
    void Send(const std::vector<Msg>& messages)
    {
        const int64_t step = jacktest::Rate / 200;
        const int64_t at = peer->FrameNow() + jacktest::Rate / 50;
        for (size_t i = 0; i < messages.size(); ++i)
            ASSERT_TRUE(peer->Schedule(at + static_cast<int64_t>(i) * step, messages[i]));
        const int64_t end = at + static_cast<int64_t>(messages.size()) * step + jacktest::Rate / 50;
        while (peer->FrameNow() < end || peer->FrameDone() < end)
            RunFor(5);
        RunFor(100);
    }
    // The NRPN on channel 16 the peer captured from index from on, as (parameter, value).
    std::vector<std::pair<int, int>> CapturedNrpn(size_t from) const
    {
        std::vector<std::pair<int, int>> out;
        int msb = 0, lsb = 0, data = 0;
        const auto events = peer->Captured();
        for (size_t i = from; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e.size != 3 || e.bytes[0] != 0xBF)
                continue;
            switch (e.bytes[1]) {
            case 99: msb = e.bytes[2]; break;
            case 98: lsb = e.bytes[2]; break;
            case 6: data = e.bytes[2] << 7; break;
            case 38: out.emplace_back(msb << 7 | lsb, data | e.bytes[2]); break;
            default: break;
            }
        }
        return out;
    }
    size_t CountCaptured(size_t from, uint8_t status, int data1 = -1, int data2 = -1, bool velocityNonZero = false) const
    {
        size_t n = 0;
        const auto events = peer->Captured();
        for (size_t i = from; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e.size == 3 && e.bytes[0] == status && (data1 < 0 || e.bytes[1] == data1) &&
                (data2 < 0 || e.bytes[2] == data2) && (!velocityNonZero || e.bytes[2] != 0))
                ++n;
        }
        return n;
    }
    static CMidiTrackStrip* Strip(CConsoleView* console, int track) { return consoletest::MidiStripOf(console, track); }
    // The input's connection is made as the program starts: the surface's fader 3 until it moves
    // its strip (track 3 to 5).
    bool WaitForSurface(CConsoleView* console)
    {
        CConsoleFader& fader3 = Strip(console, 3)->VolumeFader();
        for (int i = 0; i < 20 && std::abs(fader3.GetValue() - 5) > 0.01f; ++i)
            Send(Nrpn(3502, EchoOf(5)));
        return std::abs(fader3.GetValue() - 5) <= 0.01f;
    }
};

TEST_F(ConsoleSurfaceJack, SurfaceMovesTheBankAndGetsTheValuesBack)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    ASSERT_NE(map, nullptr) << "UsingPeavey makes the configuration at start";
    CConsoleView* console = Open(10);
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(map->GetOutputPort(), 0) << "the peer's capture is the first port";
    CConsoleFader& fader1 = Strip(console, 1)->VolumeFader();
    CConsoleFader& fader2 = Strip(console, 2)->VolumeFader();
    fader2.NotifyOwner(20, false);
    ASSERT_TRUE(WaitForSurface(console));

    // The surface's fader 1: the first bank track's volume, CC 7 out on its port, no echo.
    size_t mark = peer->CapturedCount();
    Send(Nrpn(3500, EchoOf(100)));
    EXPECT_NEAR(fader1.GetValue(), 100, 0.01);
    EXPECT_EQ(doc->GetSong()->GetTrack(1)->GetVolume(), 100);
    EXPECT_EQ(CountCaptured(mark, 0xB0, 7, 100), 1u);
    EXPECT_TRUE(CapturedNrpn(mark).empty()) << "a surface fader's move is not echoed";

    // Coarse-only halves on the surface channel are dropped: the data's first byte alone moves
    // nothing, the completed value does.
    std::vector<Msg> halves = Nrpn(3501, EchoOf(64));
    Send({halves[0], halves[1], halves[2]});
    EXPECT_FLOAT_EQ(fader2.GetValue(), 20);
    Send({halves[3]});
    EXPECT_NEAR(fader2.GetValue(), 64, 0.01);

    // A console move comes back as NRPN 3500 on channel 16: the top is 15882, the bottom 500.
    mark = peer->CapturedCount();
    const QPoint centre(fader1.width() / 2, fader1.height() / 2);
    QTest::mousePress(&fader1, Qt::LeftButton, {}, centre);
    QTest::mouseMove(&fader1, centre - QPoint(0, 2000));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(fader1.GetValue(), 127);
    QTest::mouseMove(&fader1, centre + QPoint(0, 2000));
    QTest::mouseRelease(&fader1, Qt::LeftButton, {}, centre + QPoint(0, 2000));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(fader1.GetValue(), 0);
    ASSERT_TRUE(peer->WaitCaptured(mark + 8, 2000));
    RunFor(100);
    const auto echoes = CapturedNrpn(mark);
    ASSERT_GE(echoes.size(), 2u);
    EXPECT_NE(std::find(echoes.begin(), echoes.end(), std::make_pair(3500, 15882)), echoes.end());
    EXPECT_EQ(echoes.back(), std::make_pair(3500, 500));
    for (const auto& [parameter, data] : echoes)
        EXPECT_EQ(parameter, 3500);

    // The fader's own answer within the bounce window of our echo is no move; later it is.
    map->SetFaderSendTime(3500, GetPreciseMsec() - 100);
    Send(Nrpn(3500, EchoOf(90)));
    EXPECT_FLOAT_EQ(fader1.GetValue(), 0) << "100 ms after the echo";
    map->SetFaderSendTime(3500, GetPreciseMsec() - 600);
    Send(Nrpn(3500, EchoOf(90)));
    EXPECT_NEAR(fader1.GetValue(), 90, 0.01) << "600 ms after the echo";

    // Button 1 toggles track 1's mute, and the light's value comes back.
    mark = peer->CapturedCount();
    Send(Nrpn(2500, 1));
    EXPECT_TRUE(doc->GetSong()->GetTrack(1)->IsMuted());
    Send(Nrpn(2500, 0));
    EXPECT_TRUE(doc->GetSong()->GetTrack(1)->IsMuted()) << "a release changes nothing";
    Send(Nrpn(2500, 1));
    EXPECT_FALSE(doc->GetSong()->GetTrack(1)->IsMuted());
    EXPECT_EQ(CapturedNrpn(mark), (std::vector<std::pair<int, int>>{{2500, EchoOf(1)}, {2500, 500}}));

    // The bank: one right, then eight right by the commands; the surface's fader 1 drives track 2,
    // then track 10, and the tool bar shows the bank.
    ASSERT_TRUE(app->RunCommand(ID_SURFACE_BANK1_RIGHT));
    EXPECT_EQ(map->GetStoredTrackSelection(), 2);
    Send(Nrpn(3500, EchoOf(33)));
    EXPECT_NEAR(fader2.GetValue(), 33, 0.01);
    EXPECT_EQ(ConsoleSurface::ParameterOf(&fader1), -1) << "out of the bank: no binding";
    EXPECT_EQ(ConsoleSurface::ParameterOf(&fader2), 3500);
    auto* bar = dynamic_cast<CToolBarConsole*>(console->GetToolBar()->GetWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetBankText().toStdString(), "2-9 : 1(L)");
    ASSERT_TRUE(app->RunCommand(ID_SURFACE_BANK8_RIGHT));
    EXPECT_EQ(bar->GetBankText().toStdString(), "10-17 : 1(L)");
    Send(Nrpn(3500, EchoOf(12)));
    EXPECT_NEAR(Strip(console, 10)->VolumeFader().GetValue(), 12, 0.01);
    ASSERT_TRUE(app->RunCommand(ID_SURFACE_BANK8_LEFT));
    ASSERT_TRUE(app->RunCommand(ID_SURFACE_BANK1_LEFT));
    ASSERT_TRUE(app->RunCommand(ID_SURFACE_BANK1_LEFT));
    EXPECT_EQ(map->GetStoredTrackSelection(), 1) << "the bank stops at track 1";

    // The main fader row: the main strip's left level.
    if (IConsoleStrip* main = console->FindStrip(IConsoleStrip::kMainBus, 0)) {
        Send(Nrpn(4503, EchoOf(70)));
        EXPECT_NEAR(main->GetControl(541)->GetValue(), 70, 0.01);
    } else {
        ADD_FAILURE() << "no main strip";
    }

    // The Play key (6003, value 1) plays the song: its four notes come out, each with its off.
    mark = peer->CapturedCount();
    Send(Nrpn(6003, 2));
    EXPECT_FALSE(app->IsTransportRunning()) << "a value other than 0 or 1 runs nothing";
    Send(Nrpn(6003, 1));
    // The last off is at tick 820, 3.4 s in at 120 ticks a beat: wait past it with room for load.
    for (int i = 0; i < 1000 && CountCaptured(mark, 0x80) + CountCaptured(mark, 0x90, -1, 0) < 4; ++i)
        RunFor(10);
    EXPECT_EQ(CountCaptured(mark, 0x90, -1, -1, true), 4u);
    EXPECT_EQ(CountCaptured(mark, 0x80) + CountCaptured(mark, 0x90, -1, 0), 4u);
    if (app->IsTransportRunning())
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(100);
}

// "Write Fader" on the MIDI button row: the button arms the strip's fader (its light on), the
// armed fader opens its segment when playback starts with automation recording, the surface's
// fader moves are recorded as the track's controller 7, and Stop disarms it.
TEST_F(ConsoleSurfaceJack, WriteFaderArmsTheFaderAndSurfaceMovesRecord)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    ASSERT_NE(map, nullptr);
    map->SetPosition(CSurfaceMapping::entryMidiButton, 4);
    ASSERT_EQ(map->GetChosenValue(CSurfaceMapping::entryMidiButton, 0), CSurfaceMapping::kWriteFader);
    CConsoleView* console = Open(3);
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(WaitForSurface(console));
    CConsoleFader& fader = Strip(console, 1)->VolumeFader();
    size_t mark = peer->CapturedCount();
    Send(Nrpn(2500, 1));
    EXPECT_TRUE(fader.IsRecordArmed());
    EXPECT_FALSE(doc->GetSong()->GetTrack(1)->IsMuted()) << "the button drives the arm, not the mute";
    EXPECT_EQ(CapturedNrpn(mark), (std::vector<std::pair<int, int>>{{2500, 15882}}));

    console->SetRecordAutomation(true);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(300);
    EXPECT_TRUE(fader.IsRecording()) << "armed: the segment opens as the console becomes active";
    Send(Nrpn(3500, EchoOf(30)));
    RunFor(200);
    Send(Nrpn(3500, EchoOf(60)));
    RunFor(200);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
    EXPECT_FALSE(fader.IsRecordArmed()) << "Stop disarms";
    std::vector<int> recorded;
    CTrack* track = doc->GetSong()->GetTrack(1);
    for (const TrackEvent& te : EventsOnTrack(track))
        if (te.event->GetType() == CEvent::Control && te.event->GetParamNumber() == 7)
            recorded.push_back(te.event->GetParamValue());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), 30), recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), 60), recorded.end());
}

// The dialog through the application's command: one console control per column row, a track
// number outside 1..249 replaced, the console missing, collapsed and expanded (pictures), and the
// choices kept when it closes.
TEST_F(ConsoleSurfaceJack, DialogChoosesAndKeepsTheMapping)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(Open(3), nullptr);
    ASSERT_TRUE(app->RunCommand(ID_VIEW_SURFACE));
    QApplication::processEvents();
    ASSERT_TRUE(map->isVisible());
    ASSERT_TRUE(map->IsDialogOpen());
    EXPECT_EQ(map->windowTitle().toStdString(), "Consolina Configuration");
    QComboBox* midiUpper = map->GetCombo(CSurfaceMapping::entryMidiUpper);
    QComboBox* midiFader = map->GetCombo(CSurfaceMapping::entryMidiFader);
    EXPECT_EQ(midiUpper->currentText().toStdString(), "Reverb");
    EXPECT_EQ(midiFader->currentText().toStdString(), "Level");
    EXPECT_EQ(map->GetCombo(CSurfaceMapping::entryPort)->currentText().toStdString(), peer->CaptureName());
    const bool startedReduced = map->m_reduced;
    if (startedReduced)
        map->ToggleReduced();
    QApplication::processEvents();
    GrabTo(map, "console", "surface_config_expanded.png");

    // Level for the upper rotaries takes it from the fader row.
    midiUpper->setCurrentIndex(1);
    map->OnCommand(CSurfaceMapping::kEntries[CSurfaceMapping::entryMidiUpper].comboId, CBN_SELCHANGE, midiUpper);
    EXPECT_EQ(midiFader->currentText().toStdString(), "None");
    EXPECT_EQ(map->GetChosenValue(CSurfaceMapping::entryMidiUpper, 0), 541);
    EXPECT_EQ(map->GetChosenValue(CSurfaceMapping::entryMidiFader, 0), -1);

    // 300 typed is replaced by the first eight; 9 is taken.
    QLineEdit* tracks = map->GetTrackEdit();
    tracks->selectAll();
    QTest::keyClicks(tracks, QStringLiteral("300"));
    EXPECT_EQ(tracks->text().toStdString(), "1 - 8");
    EXPECT_EQ(map->GetTrackSelection(), 1);
    tracks->selectAll();
    QTest::keyClicks(tracks, QStringLiteral("9"));
    EXPECT_EQ(map->GetTrackSelection(), 9);

    map->SetConsoleMissing(true);
    EXPECT_EQ(map->windowTitle().toStdString(), "Consolina !!Requires Console View!!");
    EXPECT_FALSE(tracks->isEnabled());
    map->SetConsoleMissing(false);
    EXPECT_TRUE(tracks->isEnabled());

    const QSize expanded = map->size();
    map->ToggleReduced();
    QApplication::processEvents();
    EXPECT_TRUE(map->m_reduced);
    EXPECT_LT(map->height(), expanded.height() / 3);
    GrabTo(map, "console", "surface_config_collapsed.png");
    map->ToggleReduced();
    EXPECT_EQ(map->size(), expanded);

    // Closing keeps the choices for the next start.
    QTest::mouseClick(GetDlgItem(map, CPeaveyMap::kCloseId), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(map->isVisible());
    EXPECT_FALSE(map->IsDialogOpen());
    CSurfaceMapping reread(map->GetAuxCount());
    reread.SetPortNames({peer->CaptureName()});
    EXPECT_TRUE(reread.LoadSettings());
    EXPECT_EQ(reread.GetChosenValue(CSurfaceMapping::entryMidiUpper, 0), 541);
    EXPECT_EQ(reread.GetChosenValue(CSurfaceMapping::entryMidiFader, 0), -1);
    EXPECT_EQ(reread.GetStoredTrackSelection(), 9);

    // Opened again, it takes changes again; Escape closes it as Close does.
    ASSERT_TRUE(app->RunCommand(ID_VIEW_SURFACE));
    QApplication::processEvents();
    ASSERT_TRUE(map->IsDialogOpen());
    midiFader->setCurrentIndex(1);
    map->OnCommand(CSurfaceMapping::kEntries[CSurfaceMapping::entryMidiFader].comboId, CBN_SELCHANGE, midiFader);
    EXPECT_EQ(midiUpper->currentText().toStdString(), "None");
    QTest::keyClick(map, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(map->IsDialogOpen());
    EXPECT_EQ(CRegKey("PeaveyMappings").GetDword("PV_MIDI_UPPER_KNOB", 99), 0u);
}

} // namespace
