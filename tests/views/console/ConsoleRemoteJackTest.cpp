// Console controls moved by MIDI messages on a private JACK server: a peer client plays note,
// controller, wheel and RPN messages into the program's MIDI input and the listed controls take
// the values their remote types give; a stray message on a control's channel while automation
// records clears none of its automation, while remote moves are recorded (the saved MIDI file read
// back with python3-mido); the "Remote Control" dialog offers a button only the note types, lists
// a fader it gives a controller, and the song keeps the settings. Pictures go to
// build/test/test-output/console.
#include "ConsoleJackFixture.h"
#include "ConsoleOfDocument.h"

#include "console/ConsoleControl.h"
#include "console/ConsoleItems.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "views/base/AppViews.h"
#include "views/console/ConsoleControls.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/ConsoleView.h"
#include "views/console/MidiTrackStrip.h"
#include "views/console/RemoteControlDlg.h"
#include "views/console/Strip.h"
#include "support/ModalAnswer.h"
#include "support/TrackEvents.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Acts on the next modal dialog as soon as it is up.
void OnRemoteModal(std::function<void(QWidget*)> act)
{
    AnswerWhenShown(std::move(act), 20);
}

class ConsoleRemoteJack : public consolejack::ConsoleJackFixture {
protected:
    // The peer's source is the program's MIDI input, its capture the program's output.
    void PrepareHome() override
    {
        StartPeer("hdconsoleremote");
        if (IsSkipped() || HasFatalFailure())
            return;
        std::ofstream(home.File("RODOVI.INI"), std::ios::app) << "[MIDI Input Devices]\n0=" << peer->SourceName() << "\n";
    }
    void TearDown() override
    {
        CConsoleView::SetMenuHook(nullptr);
        ConsoleJackFixture::TearDown();
    }
    // A new song with tracks 1..count (channel n-1, port 0) and its console.
    CConsoleView* Open(int count)
    {
        if (!OpenDocument(std::string()))
            return nullptr;
        for (int n = 1; n <= count; ++n) {
            CTrack* t = doc->GetSong()->GetTrack(n) ? doc->GetSong()->GetTrack(n) : CTrack::Create(doc->GetSong(), n);
            t->SetPort(0);
            t->SetChannel(n - 1);
            if (t->GetStreams().GetCount() == 0)
                CStream::Create(t, 0, true);
        }
        return Console();
    }
    CConsoleView* Console() { return consoletest::ConsoleOf(doc); }
    static CMidiTrackStrip* Strip(CConsoleView* console, int track) { return consoletest::MidiStripOf(console, track); }
    static void Listen(CConsoleControl& c, CConsoleControl::RemoteType type, int channel)
    {
        c.m_remoteType.SetValue(type);
        c.m_remoteChannel.m_value = channel;
        CConsoleEventObserver::Get().AddControl(&c);
    }
    // Plays the messages into the program msec apart and runs the program until they are through
    // and handled.
    void Send(const std::vector<std::vector<uint8_t>>& messages, int msec = 10)
    {
        const int64_t step = jacktest::Rate / 1000 * msec;
        const int64_t at = peer->FrameNow() + jacktest::Rate / 20;
        for (size_t i = 0; i < messages.size(); ++i)
            ASSERT_TRUE(peer->Schedule(at + static_cast<int64_t>(i) * step, messages[i]));
        const int64_t end = at + static_cast<int64_t>(messages.size()) * step + jacktest::Rate / 50;
        while (peer->FrameNow() < end || peer->FrameDone() < end)
            RunFor(5);
        RunFor(150);
    }
    // The controller events of a number on a track, as (time, value).
    static std::vector<std::pair<int, int>> Controllers(CTrack* track, int number)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& [clip, index, e, t] : EventsOnTrack(track))
            if (e->GetType() == CEvent::Control && e->GetParamNumber() == number)
                out.emplace_back(t, e->GetParamValue());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Five controls on five strips, each listening to its own kind of message; every message moves
// only the control it is for, and messages for none move nothing.
TEST_F(ConsoleRemoteJack, EachRemoteTypeMovesItsControlAndNothingElse)
{
    CConsoleView* console = Open(5);
    ASSERT_NE(console, nullptr);
    CConsoleControl* c[5] = {&Strip(console, 1)->VolumeFader(), &Strip(console, 2)->VolumeFader(),
                             &Strip(console, 3)->VolumeFader(), &Strip(console, 4)->VolumeFader(),
                             &Strip(console, 5)->PanSlider()};
    // Note On key 60 typed with another spelling (bits 8-15): the pitch alone is compared.
    Listen(*c[0], CConsoleControl::remoteNoteOn, 0);
    c[0]->m_noteOnKey.m_value = 60 | 2 << 8;
    Listen(*c[1], CConsoleControl::remoteNoteOnOff, 0);
    c[1]->m_noteOnOffKey.m_value = 62;
    Listen(*c[2], CConsoleControl::remoteWheel, 1);
    Listen(*c[3], CConsoleControl::remoteRpn, 2);
    c[3]->m_remoteRpn.m_value = 5;
    Listen(*c[4], CConsoleControl::remoteController, 3);
    c[4]->m_remoteController.m_value = 10;
    for (CConsoleControl* control : c)
        control->NotifyOwner(50, true);

    struct Step {
        std::vector<std::vector<uint8_t>> messages;
        float values[5];
    } steps[] = {
        // Note On toggles low, high, low; note-offs (0x80 or velocity 0) and other keys change nothing.
        {{{0x90, 60, 100}}, {0, 50, 50, 50, 50}},
        {{{0x80, 60, 0}, {0x90, 61, 100}}, {0, 50, 50, 50, 50}},
        {{{0x90, 60, 100}}, {127, 50, 50, 50, 50}},
        {{{0x90, 60, 0}}, {127, 50, 50, 50, 50}},
        {{{0x90, 60, 90}}, {0, 50, 50, 50, 50}},
        // Note On/Off: on gives high, off (either form) low.
        {{{0x90, 62, 100}}, {0, 127, 50, 50, 50}},
        {{{0x80, 62, 64}}, {0, 0, 50, 50, 50}},
        {{{0x90, 62, 1}}, {0, 127, 50, 50, 50}},
        {{{0x90, 62, 0}}, {0, 0, 50, 50, 50}},
        // The wheel on channel 2 divided by 128: 8192 is 64, the top 127.
        {{{0xE1, 0, 64}}, {0, 0, 64, 50, 50}},
        {{{0xE1, 127, 127}}, {0, 0, 127, 50, 50}},
        // RPN 5 on channel 3, data 100 (coarse 0, fine 100) divided by 128.
        {{{0xB2, 101, 0}, {0xB2, 100, 5}, {0xB2, 6, 0}, {0xB2, 38, 100}}, {0, 0, 127, 0.78125f, 50}},
        // Controller 10 on channel 4; the same on channel 6, and controller 11 on channel 4: nothing.
        {{{0xB3, 10, 33}}, {0, 0, 127, 0.78125f, 33}},
        {{{0xB5, 10, 90}, {0xB3, 11, 90}, {0xE0, 0, 0}}, {0, 0, 127, 0.78125f, 33}},
    };
    int n = 0;
    for (const Step& step : steps) {
        Send(step.messages);
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(c[i]->GetValue(), step.values[i]) << "step " << n << " control " << i;
        ++n;
    }
    // The moves were applied: the tracks' stored volume and pan.
    EXPECT_EQ(doc->GetSong()->GetTrack(3)->GetVolume(), 127);
    EXPECT_EQ(doc->GetSong()->GetTrack(5)->GetPan(), 33);
}

// Automation recording: a controller message of another number on the fader's channel opens its
// segment but clears nothing of the track's own volume at Stop. Controller 7 moves are recorded as
// "Recording", and the saved MIDI file holds them where they came.
TEST_F(ConsoleRemoteJack, RemoteMovesAreRecordedAndAStrayMessageClearsNothing)
{
    if (ShellOutput("/usr/bin/python3 -c 'import mido' && echo ok").empty())
        GTEST_SKIP() << "python3-mido is not installed";
    CConsoleView* console = Open(1);
    ASSERT_NE(console, nullptr);
    CTrack* track = doc->GetSong()->GetTrack(1);
    CStream* clip = track->GetStreams().GetAt(0);
    for (int tick = 0; tick <= 2400; tick += 120) {
        CEvent e;
        e.InitWithData(CEvent::Control, 7, 3);
        e.SetTime(tick);
        clip->InsertEvents(clip->FindTime(tick), e, 1);
    }
    const auto own = Controllers(track, 7);
    CConsoleFader& fader = Strip(console, 1)->VolumeFader();
    Listen(fader, CConsoleControl::remoteController, 0);
    fader.m_remoteController.m_value = 7;
    console->SetRecordAutomation(true);
    CUndoHistory& history = doc->GetUndoHistory();

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(300);
    Send({{0xB0, 11, 90}});
    EXPECT_TRUE(fader.IsRecording());
    RunFor(300);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
    EXPECT_EQ(Controllers(track, 7), own);

    doc->GetSong()->SetNow(0);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(300);
    // Apart enough to be recorded at times of their own.
    Send({{0xB0, 7, 20}, {0xB0, 7, 40}, {0xB0, 7, 60}}, 150);
    const int sent = doc->GetSong()->GetNow();
    RunFor(300);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
    ASSERT_GT(history.GetCount(), 0);
    EXPECT_STREQ(history.GetAt(history.GetCount() - 1)->GetName(), "Recording");

    const std::string path = home.File("remote.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    const std::string script = home.File("volumes.py");
    std::ofstream(script) << "import sys, mido\n"
                             "for i, track in enumerate(mido.MidiFile(sys.argv[1]).tracks):\n"
                             "    t = 0\n"
                             "    for msg in track:\n"
                             "        t += msg.time\n"
                             "        if msg.type == 'control_change' and msg.control == 7 and msg.value != 3:\n"
                             "            print(t, msg.channel, msg.value)\n";
    std::istringstream lines(ShellOutput("/usr/bin/python3 " + script + " " + path));
    std::vector<int> values;
    int time = 0, channel = 0, value = 0;
    while (lines >> time >> channel >> value) {
        EXPECT_EQ(channel, 0);
        EXPECT_LE(time, sent + 10);
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<int>{20, 40, 60}));
}

// The dialog from the control menus: a button is offered only the two note types; a fader given
// controller 7 on channel 2 is listed; a number out of range keeps the dialog open. Three listed
// controls make a 380-byte item, and the reopened song lists them again and they move.
TEST_F(ConsoleRemoteJack, DialogListsTheControlAndTheSongKeepsTheSettings)
{
    CConsoleView* console = Open(3);
    ASSERT_NE(console, nullptr);
    CConsoleEventObserver& observer = CConsoleEventObserver::Get();
    auto remoteItem = [](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Remote Control..."))
                return a->isEnabled() ? a : nullptr;
        return nullptr;
    };
    CConsoleView::SetMenuHook(remoteItem);

    // The button: None, Note On and Note On/Off only; Cancel keeps it unlisted.
    CConsoleButton& mute = Strip(console, 1)->MuteButton();
    std::vector<bool> enabled;
    OnRemoteModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<CConsoleRemoteControlDlg*>(modal);
        if (!dlg)
            return;
        for (int id : CConsoleRemoteControlDlg::kTypeIds)
            enabled.push_back(GetDlgItem(dlg, id)->isEnabled());
        QTest::mouseClick(static_cast<QRadioButton*>(GetDlgItem(dlg, CConsoleRemoteControlDlg::kNoteOnId)), Qt::LeftButton);
        enabled.push_back(GetDlgItem(dlg, CConsoleRemoteControlDlg::kNoteOnEditId)->isEnabled());
        enabled.push_back(dlg->GetChannelList()->isEnabled());
        GrabTo(dlg, "console", "remote_control_button.png");
        dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    console->ShowButtonContextMenu(&mute, mute.mapToGlobal(mute.rect().center()));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false, false, false, false, true, true}));
    EXPECT_EQ(mute.m_remoteType.GetValue(), CConsoleControl::remoteNone);
    EXPECT_FALSE(observer.IsListed(&mute));

    // The fader: Controller, 120 refused, then 7 on channel 2.
    CConsoleFader& volume = Strip(console, 1)->VolumeFader();
    bool keptOpen = false;
    OnRemoteModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<CConsoleRemoteControlDlg*>(modal);
        if (!dlg)
            return;
        EXPECT_FALSE(dlg->GetChannelList()->isEnabled());
        QTest::mouseClick(static_cast<QRadioButton*>(GetDlgItem(dlg, CConsoleRemoteControlDlg::kControllerId)),
                          Qt::LeftButton);
        auto* number = static_cast<QLineEdit*>(GetDlgItem(dlg, CConsoleRemoteControlDlg::kControllerEditId));
        EXPECT_TRUE(number->isEnabled());
        EXPECT_FALSE(GetDlgItem(dlg, CConsoleRemoteControlDlg::kRpnEditId)->isEnabled());
        EXPECT_EQ(dlg->GetChannelList()->count(), 16);
        EXPECT_EQ(dlg->GetChannelList()->itemText(15), QStringLiteral("16"));
        dlg->GetChannelList()->setCurrentIndex(1);
        number->setText(QStringLiteral("120"));
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
        keptOpen = dlg->isVisible();
        number->setText(QStringLiteral("7"));
        GrabTo(dlg, "console", "remote_control.png");
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    console->ShowControlContextMenu(&volume, volume.mapToGlobal(volume.rect().center()));
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(observer.IsListed(&volume));
    EXPECT_EQ(volume.m_remoteType.GetValue(), CConsoleControl::remoteController);
    EXPECT_EQ(volume.m_remoteController.m_value, 7);
    EXPECT_EQ(volume.m_remoteChannel.m_value, 1);

    // Two more, the newest first in the list and the item.
    Listen(Strip(console, 2)->PanSlider(), CConsoleControl::remoteWheel, 4);
    Listen(Strip(console, 3)->MuteButton(), CConsoleControl::remoteNoteOnOff, 9);
    Strip(console, 3)->MuteButton().m_noteOnOffKey.m_value = 36;
    EXPECT_EQ(observer.GetRemoteDataSize(console), 380);
    console->StoreStateInSong();
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(GetConsoleItem(doc->GetSong(), kConsoleRemoteItem, &data, &size));
    EXPECT_EQ(size, 380u);
    const auto records = ReadRemoteRecords(data, size);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Identity(), 3);
    EXPECT_EQ(records[0].ControlId(), CStrip::idMute);
    EXPECT_EQ(records[2].Identity(), 1);
    EXPECT_EQ(records[2].ControlId(), CStrip::idVolume);

    // Saved, closed, reopened: listed again in the same order, and a message moves the fader.
    const std::string path = home.File("remote.sqp");
    StoreViewsInSong(doc);
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    ASSERT_TRUE(app->CloseDocument(doc));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(observer.GetControls().empty());
    ASSERT_NE(OpenDocument(path), nullptr);
    console = Console();
    ASSERT_NE(console, nullptr);
    const std::vector<CConsoleControl*> listed = observer.GetControls();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], &Strip(console, 3)->MuteButton());
    EXPECT_EQ(listed[1], &Strip(console, 2)->PanSlider());
    EXPECT_EQ(listed[2], &Strip(console, 1)->VolumeFader());
    EXPECT_EQ(Strip(console, 3)->MuteButton().m_noteOnOffKey.Pitch(), 36);
    EXPECT_EQ(Strip(console, 3)->MuteButton().m_remoteChannel.m_value, 9);
    Send({{0xB1, 7, 99}, {0x99, 36, 100}});
    EXPECT_FLOAT_EQ(Strip(console, 1)->VolumeFader().GetValue(), 99);
    EXPECT_TRUE(doc->GetSong()->GetTrack(3)->IsMuted());
}

} // namespace
