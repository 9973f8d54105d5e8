// "MIDI Ports" on a virtual core of five outputs: the lists as the ports stand, moving devices
// to the top, OK reopening and saving in list order (read back by Python's configparser), Cancel
// changing nothing, the no-port warnings and the start-up check, and the hooks that follow OK.
#include "OptionsTestKit.h"

#include "engine/MidiPorts.h"
#include "engine/MidiPortsHooks.h"
#include "engine/core/VirtualSeqCore.h"
#include "options/MidiPortsDlg.h"
#include "options/NoMidiPortsDlg.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "platform/sys/SysEvent.h"
#include "platform/ui/MessageBox.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kFiveOuts = {"synth:one", "synth:two", "synth:three", "synth:four", "synth:five"};

class MidiPortsDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        SetBeepHook({});
        midi.reset();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }

    // The devices of a core with these names, the ports of that settings text opened.
    void Open(const std::string& ini, std::vector<std::string> outs = kFiveOuts,
              std::vector<std::string> ins = {"keys:a", "keys:b"})
    {
        midi.reset();
        midi = std::make_unique<CVirtualMidi>(IniPath(), ini, std::move(outs), std::move(ins));
        ASSERT_TRUE(midi->opened);
    }
    std::string IniPath() const { return home.Path() + "/RODOVI.INI"; }

    // "*" marks a row that is chosen and shows it with its tick; "?" a tick that says otherwise.
    static QStringList Texts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            const bool ticked = item->checkState() == Qt::Checked;
            out << item->text() + (item->isSelected() != ticked ? "?" : item->isSelected() ? "*" : "");
        }
        return out;
    }
    static void Click(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static void Press(CMidiPortsDlg& dlg, int id)
    {
        QTest::mouseClick(qobject_cast<QPushButton*>(::GetDlgItem(&dlg, id)), Qt::LeftButton);
    }
    std::vector<std::string> OutPortNames() const
    {
        std::vector<std::string> names;
        for (int p = 0; p < midi->ports.GetMidiOutPortCount(); ++p)
            names.push_back(midi->ports.GetPortName(p));
        return names;
    }
    TestHome home;
    std::unique_ptr<CVirtualMidi> midi;
    int beeps = 0;
};

TEST_F(MidiPortsDlgTest, ListsThePortsInPortOrderAboveTheOtherDevices)
{
    Open("[MIDI Output Devices]\n0=synth:four\n1=synth:two\n[MIDI Input Devices]\n0=keys:b\n");
    CMidiPortsDlg dlg(midi->ports, nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    EXPECT_EQ(Texts(dlg.GetOutList()),
              QStringList({"synth:four*", "synth:two*", "synth:one", "synth:three", "synth:five"}));
    EXPECT_EQ(Texts(dlg.GetInList()), QStringList({"keys:a", "keys:b*"}));
    SavePicture(&dlg, "midi-ports.png");
}

TEST_F(MidiPortsDlgTest, MovedDevicesBecomeTheFirstPortsAndAreSaved)
{
    Open("[MIDI Input Devices]\n0=keys:a\n");
    CMidiPortsDlg dlg(midi->ports, nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    ASSERT_EQ(Texts(dlg.GetOutList()), QStringList({"synth:one", "synth:two", "synth:three", "synth:four", "synth:five"}));
    Click(dlg.GetOutList(), 2);
    Click(dlg.GetOutList(), 4);
    Press(dlg, CMidiPortsDlg::kMoveToTopId);
    EXPECT_EQ(Texts(dlg.GetOutList()),
              QStringList({"synth:three*", "synth:five*", "synth:one", "synth:two", "synth:four"}));
    SavePicture(&dlg, "midi-ports-moved.png");
    std::vector<std::string> order;
    midi->ports.SetSoundFontPortsHook([&] { order.push_back("soundfont " + std::to_string(midi->ports.GetMidiOutPortCount())); });
    midi->ports.SetSurfacePortsHook([&] { order.push_back("surface"); });
    Press(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(beeps, 0);
    // The hooks run after the ports are in place, the SoundFont support's first.
    EXPECT_EQ(order, (std::vector<std::string>{"soundfont 2", "surface"}));
    EXPECT_EQ(OutPortNames(), (std::vector<std::string>{"synth:three", "synth:five"}));
    const std::string parsed = ConfigParser(IniPath());
    EXPECT_NE(parsed.find("MIDI Output Devices/0=synth:three\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("MIDI Output Devices/1=synth:five\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("MIDI Output Devices/MaxOutPort=1\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("MIDI Input Devices/0=keys:a\n"), std::string::npos) << parsed;

    // A new start opens them in the same order.
    midi->ports.ClosePortsAtEngineClose();
    midi->ports.OpenPortsAtEngineOpen();
    EXPECT_EQ(OutPortNames(), (std::vector<std::string>{"synth:three", "synth:five"}));
}

TEST_F(MidiPortsDlgTest, CancelAfterMovingChangesNothing)
{
    const std::string ini = "[MIDI Output Devices]\n0=synth:two\n[MIDI Input Devices]\n0=keys:a\n";
    Open(ini);
    int hooks = 0;
    midi->ports.SetSoundFontPortsHook([&] { ++hooks; });
    CMidiPortsDlg dlg(midi->ports, nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    Click(dlg.GetOutList(), 4);
    Press(dlg, CMidiPortsDlg::kMoveToTopId);
    ASSERT_EQ(dlg.GetOutList()->item(1)->text(), "synth:five");
    Press(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(OutPortNames(), (std::vector<std::string>{"synth:two"}));
    EXPECT_EQ(hooks, 0);
    std::vector<uint8_t> bytes;
    ReadWholeFile(IniPath(), bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ini);
}

// No output chosen: the output warning; "Choose MIDI Ports Now..." returns to the ports (already
// applied), "Continue With No MIDI Output" closes.
TEST_F(MidiPortsDlgTest, NoOutputWarnsAndItsButtonsReturnOrClose)
{
    Open("[MIDI Output Devices]\n0=synth:one\n[MIDI Input Devices]\n0=keys:a\n");
    CMidiPortsDlg dlg(midi->ports, nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    Click(dlg.GetOutList(), 0);  // deselects the one port
    auto answered = AnswerModal<CNoMidiPortsDlg>(IDOK, [](CNoMidiPortsDlg* w) {
        EXPECT_EQ(w->GetTemplateId(), CNoMidiPortsDlg::kOutputsTemplateId);
        SavePicture(w, "no-midi-outputs.png");
    });
    Press(dlg, IDOK);
    EXPECT_TRUE(answered->Answered());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(midi->ports.GetMidiOutPortCount(), 0);
    EXPECT_NE(ConfigParser(IniPath()).find("MIDI Output Devices/MaxOutPort=-1\n"), std::string::npos);

    answered = AnswerModal<CNoMidiPortsDlg>(IDCANCEL);
    Press(dlg, IDOK);
    EXPECT_TRUE(answered->Answered());
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(dlg.isVisible());
}

// Inputs: the warning only while input devices exist.
TEST_F(MidiPortsDlgTest, NoInputWarnsOnlyWhenInputDevicesExist)
{
    struct Case {
        std::vector<std::string> ins;
        int beeps;
    };
    for (const Case& c : {Case{{"keys:a"}, 1}, Case{{}, 0}}) {
        SCOPED_TRACE(c.ins.size());
        Open("[MIDI Output Devices]\n0=synth:one\n[MIDI Input Devices]\n0=keys:a\n", kFiveOuts, c.ins);
        CMidiPortsDlg dlg(midi->ports, nullptr);
        dlg.EnsureInitialized();
        dlg.show();
        if (!c.ins.empty())
            Click(dlg.GetInList(), 0);  // deselects the one input
        ASSERT_EQ(midi->ports.GetMidiOutPortCount(), 1);
        auto answered = AnswerModal<CNoMidiPortsDlg>(IDCANCEL, [](CNoMidiPortsDlg* w) {
            EXPECT_EQ(w->GetTemplateId(), CNoMidiPortsDlg::kInputsTemplateId);
            SavePicture(w, "no-midi-inputs.png");
        });
        Press(dlg, IDOK);
        EXPECT_EQ(answered->Answered(), c.beeps > 0);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(midi->ports.GetMidiInPortCount(), 0);
        // A start-up check of the same state.
        beeps = 0;
        answered = AnswerModal<CNoMidiPortsDlg>(IDCANCEL);
        CheckMidiPortsAtStartup(midi->ports, nullptr);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(answered->Answered(), c.beeps > 0);
        beeps = 0;
        midi.reset();
    }
}

// At start without outputs: the output warning, and "Choose MIDI Ports Now..." opens the ports.
TEST_F(MidiPortsDlgTest, StartupCheckOpensThePortsOnRequest)
{
    Open("[MIDI Input Devices]\n0=keys:a\n");
    ASSERT_EQ(midi->ports.GetMidiOutPortCount(), 0);
    auto warned = AnswerModal<CNoMidiPortsDlg>(IDOK);
    auto ports = AnswerModal<CMidiPortsDlg>(IDCANCEL, [](CMidiPortsDlg* dlg) {
        EXPECT_EQ(dlg->GetOutList()->count(), 5);
    });
    CheckMidiPortsAtStartup(midi->ports, nullptr);
    EXPECT_TRUE(warned->Answered());
    EXPECT_TRUE(ports->Answered());
    EXPECT_EQ(beeps, 1);
}

}  // namespace
