// "MIDI Ports" on a private JACK server: the five inputs of a client started before the program are
// listed as devices; devices 3 and 5 moved to the top and confirmed become ports 1 and 2 (no input
// device exists, so no warning comes), and a file played with the saved settings reaches device 3
// only. With every output let go, OK warns (264): "Choose MIDI Ports Now..." returns to the ports,
// "Continue With No MIDI Output" closes.
#include "OptionsTestKit.h"
#include "support/TestPaths.h"

#include "JackTestServer.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "options/MidiPortsDlg.h"
#include "options/NoMidiPortsDlg.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "support/CommandLine.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <fstream>

namespace {

// The rows of the peer's devices in list order, "*" marking the selected ones.
QStringList PeerRows(QListWidget* list, const QString& peer)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(peer + QLatin1Char(':')))
            out << list->item(i)->text() + (list->item(i)->isSelected() ? "*" : "");
    return out;
}

int Row(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.first());
}

void ClickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Settings without ports chosen, and the peer with five inputs started before the program.
void StartWithPeer(TestHome& home, QProcess& peer, const QString& peerName)
{
    CUiApp::Ensure();
    RegUnloadAll();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\nMaxOutPort=-1\n"
                                             "[MIDI Input Devices]\nMaxInPort=-1\n";
    peer.start(QStringLiteral("/usr/bin/python3"), {QString::fromStdString(hd::test::SourcePath("tests/options/midi_ports_peer.py")), peerName});
    // A pipe may hand over "ready" and its line end in two reads: wait for the whole line.
    while (!peer.canReadLine())
        ASSERT_TRUE(peer.waitForReadyRead(15000)) << peer.readAllStandardError().toStdString();
    ASSERT_EQ(peer.readLine(), "ready\n");
}

}  // namespace

TEST(MidiPortsJack, MovedDevicesBecomeTheFirstPortsAndAFilePlaysToThem)
{
    REQUIRE_JACK();
    TestHome home;
    const QString peerName = QString::fromStdString(jacktest::UniqueName("ports"));
    QProcess peer;
    StartWithPeer(home, peer, peerName);
    if (HasFatalFailure())
        return;

    {
        CEngine engine;
        engine.Open("");
        ASSERT_TRUE(engine.IsOpen());
        CMidiPortsDlg dlg(engine.GetMidiPorts(), nullptr);
        dlg.EnsureInitialized();
        dlg.show();
        QStringList five;
        for (int i = 1; i <= 5; ++i)
            five << peerName + QStringLiteral(":in%1").arg(i);
        ASSERT_EQ(PeerRows(dlg.GetOutList(), peerName), five);
        // Only devices 3 and 5: the program's own output, port 1 while none was chosen, is let go.
        for (int i = 0; i < dlg.GetOutList()->count(); ++i)
            if (dlg.GetOutList()->item(i)->isSelected())
                ClickRow(dlg.GetOutList(), i);
        ClickRow(dlg.GetOutList(), Row(dlg.GetOutList(), five[2]));
        ClickRow(dlg.GetOutList(), Row(dlg.GetOutList(), five[4]));
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(&dlg, CMidiPortsDlg::kMoveToTopId)), Qt::LeftButton);
        EXPECT_EQ(PeerRows(dlg.GetOutList(), peerName),
                  (QStringList{five[2] + "*", five[4] + "*", five[0], five[1], five[3]}));
        EXPECT_EQ(Row(dlg.GetOutList(), five[2]), 0);
        EXPECT_EQ(Row(dlg.GetOutList(), five[4]), 1);
        SavePicture(&dlg, "midi-ports-jack.png");
        // No device sends MIDI here, so OK closes without the no-input warning.
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(&dlg, IDOK)), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_FALSE(dlg.isVisible());
        ASSERT_EQ(engine.GetMidiPorts().GetMidiOutPortCount(), 2);
        EXPECT_EQ(engine.GetMidiPorts().GetPortName(0), five[2].toStdString());
        EXPECT_EQ(engine.GetMidiPorts().GetPortName(1), five[4].toStdString());
        engine.Close();
    }
    RegUnloadAll();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);

    // A file of four notes on port 1, written by mido, played with the saved settings.
    const std::string song = home.File("four notes.mid");
    auto [made, madeStatus] = RunCommandLine(
        "/usr/bin/python3 -c \"import mido, sys\n"
        "f = mido.MidiFile(ticks_per_beat=480)\nt = mido.MidiTrack()\nf.tracks.append(t)\n"
        "for k in (60, 62, 64, 65):\n"
        "    t.append(mido.Message('note_on', note=k, velocity=90, time=0))\n"
        "    t.append(mido.Message('note_off', note=k, velocity=0, time=240))\n"
        "f.save(sys.argv[1])\" '" + song + "' 2>&1");
    ASSERT_EQ(madeStatus, 0) << made;
    auto [played, status] = RunCommandLine(hd::test::BuildPath(HD_SONGPLAY) + " '" + song + "' --seconds 3 2>&1");
    EXPECT_EQ(status, 0) << played;

    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(15000));
    const QString counts = QString::fromUtf8(peer.readAllStandardOutput());
    EXPECT_EQ(counts, QStringLiteral("in1 0\nin2 0\nin3 4\nin4 0\nin5 0\n")) << played;
}

TEST(MidiPortsJack, NoOutputWarnsAndItsButtonsReturnOrClose)
{
    REQUIRE_JACK();
    TestHome home;
    QProcess peer;
    StartWithPeer(home, peer, QString::fromStdString(jacktest::UniqueName("noout")));
    if (HasFatalFailure())
        return;
    int beeps = 0;
    SetBeepHook([&beeps] { ++beeps; });
    {
        CEngine engine;
        engine.Open("");
        ASSERT_TRUE(engine.IsOpen());
        ASSERT_GE(engine.GetMidiPorts().GetMidiOutPortCount(), 1);  // our own output while none was chosen
        CMidiPortsDlg dlg(engine.GetMidiPorts(), nullptr);
        dlg.EnsureInitialized();
        dlg.show();
        for (int i = 0; i < dlg.GetOutList()->count(); ++i)
            if (dlg.GetOutList()->item(i)->isSelected())
                ClickRow(dlg.GetOutList(), i);
        auto* ok = qobject_cast<QPushButton*>(GetDlgItem(&dlg, IDOK));
        auto answered = AnswerModal<CNoMidiPortsDlg>(IDOK, [](CNoMidiPortsDlg* w) {
            EXPECT_EQ(w->GetTemplateId(), CNoMidiPortsDlg::kOutputsTemplateId);
            SavePicture(w, "no-midi-outputs-jack.png");
        });
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(answered->Answered());
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(dlg.isVisible()) << "Choose MIDI Ports Now... returns to the ports";
        EXPECT_EQ(engine.GetMidiPorts().GetMidiOutPortCount(), 0);

        answered = AnswerModal<CNoMidiPortsDlg>(IDCANCEL);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(answered->Answered());
        EXPECT_EQ(beeps, 2);
        EXPECT_FALSE(dlg.isVisible()) << "Continue With No MIDI Output closes";
        // The server has no device that sends MIDI: never the input warning.
        EXPECT_EQ(engine.GetMidiPorts().GetMidiInDevices().GetCount(), 0);
        engine.Close();
    }
    SetBeepHook({});
    RegUnloadAll();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    peer.closeWriteChannel();
    EXPECT_TRUE(peer.waitForFinished(15000));
}

namespace {

QStringList Texts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Runs the event loop until the list holds (or no longer holds) the row; true when it came to that.
bool WaitForRow(QListWidget* list, const std::string& text, bool there)
{
    for (int i = 0; i < 300; ++i) {
        if ((Row(list, QString::fromStdString(text)) >= 0) == there)
            return true;
        QTest::qWait(10);
    }
    return false;
}

}  // namespace

// Clients started after the program: one before the dialog opens is offered by it, one started
// while it is open joins its lists and one that ends leaves them, all without a restart; the late
// source opens as input port 1, linked to us. (Before, the lists held what the program found as
// it started.)
TEST(MidiPortsJack, DevicesThatComeAfterTheProgramAreOfferedAndFollowedWhileTheDialogIsOpen)
{
    REQUIRE_JACK();
    TestHome home;
    CUiApp::Ensure();
    RegUnloadAll();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n";
    {
        CEngine engine;
        engine.Open("");
        ASSERT_TRUE(engine.IsOpen());
        auto late = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdlate"));
        ASSERT_TRUE(late->IsOpen());
        CMidiPortsDlg dlg(engine.GetMidiPorts(), nullptr);
        dlg.EnsureInitialized();
        dlg.show();
        EXPECT_GE(Row(dlg.GetInList(), QString::fromStdString(late->SourceName())), 0) << Texts(dlg.GetInList()).join(", ").toStdString();
        EXPECT_GE(Row(dlg.GetOutList(), QString::fromStdString(late->CaptureName())), 0) << Texts(dlg.GetOutList()).join(", ").toStdString();

        auto later = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdlater"));
        ASSERT_TRUE(later->IsOpen());
        EXPECT_TRUE(WaitForRow(dlg.GetInList(), later->SourceName(), true)) << Texts(dlg.GetInList()).join(", ").toStdString();
        EXPECT_TRUE(WaitForRow(dlg.GetOutList(), later->CaptureName(), true)) << Texts(dlg.GetOutList()).join(", ").toStdString();
        SavePicture(&dlg, "midi-ports-followed.png");
        const std::string lateSource = late->SourceName();
        late.reset();
        EXPECT_TRUE(WaitForRow(dlg.GetInList(), lateSource, false)) << "a client that ended leaves the list";

        ClickRow(dlg.GetInList(), Row(dlg.GetInList(), QString::fromStdString(later->SourceName())));
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(&dlg, IDOK)), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDOK);
        ASSERT_EQ(engine.GetMidiPorts().GetMidiInPortCount(), 1);
        EXPECT_EQ(engine.GetMidiPorts().GetMidiInPortName(0), later->SourceName());
        jack_client_t* look = jack_client_open(jacktest::UniqueName("hdlook").c_str(), JackNoStartServer, nullptr);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(jack_port_connected(jack_port_by_name(look, later->SourceName().c_str())), 1);
        jack_client_close(look);
        engine.Close();
    }
    RegUnloadAll();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
}
