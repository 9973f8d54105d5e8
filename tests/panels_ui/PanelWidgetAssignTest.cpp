// "WidgetAssign" through real keys: a track number typed with blanks and a sign, texts that are no
// track refused with the range message, and the port range of the engine's outputs.
#include "PanelDialogKit.h"
#include "PanelDrawingFixture.h"

#include "audio/AudChannels.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "panels/dialogs/PanelDialog.h"
#include "panels/dialogs/WidgetAssignDlg.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "support/TestHome.h"

#include <QComboBox>

namespace {

// The ports of the engine the test opened, as the panel view's host answers them from its
// document's transport.
struct CEnginePortsHost : CPanelHostDefaults {
    // Types into the assignment dialog through real key events and checks the messages, the
    // widget's track or port, and whether the dialog stayed open. The host here answers port
    // questions from the engine ports it points to, and with zero or an empty name while it points
    // to none. UseEnginePorts replaces the fixture's panel with one on that host, so it has to run
    // before a test adds its widgets. Each answer is registered before AssignPanelWidget is
    // called, since that call runs the dialog to its end.
    int GetMidiOutPortCount() override { return ports ? ports->GetMidiOutPortCount() : 0; }
    int GetAudioPortCount() override { return ports ? ports->GetAudioOutputCount() : 0; }
    std::string GetPortName(int port) override { return ports ? ports->GetPortName(port) : std::string(); }
    CMidiPorts* ports = nullptr;
};

class PanelWidgetAssign : public PanelDrawing {
protected:
    // portsHost is a member of this derived class and would be destroyed before the inherited
    // window and panel, so both are released here while the host still exists.
    ~PanelWidgetAssign() override
    {
        // The panel goes before the host it asks.
        window.reset();
        panel.reset();
    }
    // The panel again, on a host answering from these ports.
    void UseEnginePorts(CMidiPorts& ports)
    {
        // Set before the panel is built, so any question the panel asks already finds the ports.
        portsHost.ports = &ports;
        panel = std::make_unique<CPanel>(&portsHost, nullptr);
        panel->GetRootCluster()->SetRect(0, 0, 400, 300);
        panel->GetRootCluster()->SetPortAddressed(true);
        // Worked out again after the root's addressing has changed.
        panel->GetRootCluster()->RefreshActive();
    }
    static void TypeIntoCombo(QWidget* d, int id, const QString& text)
    {
        auto* c = qobject_cast<QComboBox*>(GetDlgItem(d, id));
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->isEnabled());
        c->lineEdit()->setFocus();
        // Selecting all and deleting first makes the typed text replace the old one. With an empty
        // text the combo is left blank, which the track test uses as a bad entry.
        QTest::keyClick(c->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(c->lineEdit(), text);
    }

    CEnginePortsHost portsHost;
};

} // namespace

TEST_F(PanelWidgetAssign, TrackNumbersAreWholeIntegersFrom1To256)
{
    CWidget* knob = Add(kWidgetKnob, 20, 20, 60, 60);
    // Starts from a valid track other than the one typed later, so the final 12 can only come from
    // the dialog.
    knob->SetTrackNumber(3);
    CCaughtBoxes boxes;
    ModalAnswers<CPanelDialog> when([&](CPanelDialog* d) {
        EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(d, kAssignLabelId))->text(), QStringLiteral("Track:"));
        // Digits followed by a letter, one below the range, one above it, and nothing at all. Each
        // is refused with one message, which gives the four boxes counted below.
        for (const char* bad : {"12a", "0", "257", ""}) {
            TypeIntoCombo(d, kAssignTrackId, QString::fromUtf8(bad));
            ClickId(d, IDOK);
            // Lets a pending close take effect; a dialog still visible after this has refused the
            // entry.
            QApplication::processEvents();
            EXPECT_TRUE(d->isVisible()) << bad;
        }
        TypeIntoCombo(d, kAssignTrackId, QStringLiteral(" +12 "));
        SaveDialogPicture(d, "widget-assign");
        ClickId(d, IDOK);
    });
    EXPECT_TRUE(AssignPanelWidget(nullptr, panel.get(), knob));
    ASSERT_EQ(boxes.texts.size(), 4u);
    for (const std::string& text : boxes.texts)
        EXPECT_EQ(text, "Track number must be in the range 1...256!");
    EXPECT_FALSE(knob->IsPortAddressed());
    EXPECT_EQ(knob->GetTrackNumber(), 12);
    EXPECT_TRUE(panel->IsModified());
}

TEST_F(PanelWidgetAssign, PortsRunFromTheAudioOutputsBelowZeroToTheLastMidiOutput)
{
    TestHome home;
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    const std::string ini = "[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=2\n"
                            "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n";
    ASSERT_TRUE(WriteWholeFileSafely(home.File("RODOVI.INI"), ini.data(), ini.size()));
    // In the Win32 call four nulls flush the cached profile. It is done before and after the file
    // is written, so the engine's settings are read from the new text.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    auto engine = std::make_unique<CEngine>();
    engine->GetAudioChannels().SetCounts(2, 0);
    ASSERT_EQ(engine->Open("virtual"), 0);
    // The button below must be added after this, because the panel is replaced here.
    UseEnginePorts(engine->GetMidiPorts());

    CWidget* button = Add(kWidgetButton, 20, 20, 60, 30);
    button->SetPortNumber(0);
    CCaughtBoxes boxes;
    ModalAnswers<CPanelDialog> when([&](CPanelDialog* d) {
        EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(d, kAssignLabelId))->text(), QStringLiteral("Port:"));
        auto* c = qobject_cast<QComboBox*>(GetDlgItem(d, kAssignPortId));
        // The test engine's core offers two MIDI outputs.
        EXPECT_EQ(c->count(), 4) << "2 audio outputs, then 2 MIDI outputs: " << engine->GetMidiPorts().GetAudioOutputCount() << " "
                                  << engine->GetMidiPorts().GetMidiOutPortCount();
        // One past the end: two MIDI outputs are ports 0 and 1, and two audio outputs are -2 and
        // -1, so the valid range is -2...1.
        TypeIntoCombo(d, kAssignPortId, QStringLiteral("2"));
        ClickId(d, IDOK);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // The first audio output: port -2.
        c->setFocus();
        // Four entries need at most three steps up, so five presses reach the first one from
        // wherever the selection stood.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(c, Qt::Key_Up);
        EXPECT_EQ(c->currentIndex(), 0);
        ClickId(d, IDOK);
        QApplication::processEvents();
        if (d->isVisible()) {
            // The failure is recorded without leaving the function, and the dialog is cancelled so
            // that the modal call can return.
            ADD_FAILURE() << "OK left the dialog open";
            ClickId(d, IDCANCEL);
        }
    });
    EXPECT_TRUE(AssignPanelWidget(nullptr, panel.get(), button));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Port number must be in the range -2...1!");
    EXPECT_TRUE(button->IsPortAddressed());
    EXPECT_STREQ(button->GetPortText(), "-2");
    engine.reset();
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
}
