// "Audio Hardware" and "Audio Options": the description suffix rule, the stored choice selected
// again, OK disabled without a selection, OK storing the choice with its notice, Cancel storing
// nothing; the options' values read, validated and written back. Pictures go to test-output/audio.
#include "OptionsTestKit.h"
#include "support/TestPaths.h"

#include "options/AudioHardwareDlg.h"
#include "options/AudioOptionsDlg.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/MessageBox.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Saves what the widget looks like now under the build folder. mkpath creates missing parent
// folders and succeeds when they exist, so each test can call this first. The results of mkpath
// and save are not looked at, so the pictures are by-products and do not decide whether a test
// passes.
void SaveAudioPicture(QWidget* w, const QString& name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/audio");
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name);
}

// Each test gets its own home and an empty list of message boxes. gtest builds the members before
// SetUp and destroys them after TearDown, so both profile resets run while home still exists.
class AudioDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        // In the Windows API a call with four nulls flushes the cached profile data instead of
        // writing a value. It runs before and after each test, so that settings do not carry over
        // from one test home to the next.
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        // Answers every message box with OK at once and records it as "caption: text". Without the
        // hook a box could wait for a user in the middle of a click. The lambda holds this, so
        // TearDown has to remove it before the fixture goes away.
        SetMessageBoxHook([this](const QString& text, const QString& caption, unsigned) {
            boxes.push_back((caption + ": " + text).toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }
    static void Press(QWidget* dlg, int id) { QTest::mouseClick(qobject_cast<QPushButton*>(::GetDlgItem(dlg, id)), Qt::LeftButton); }
    static bool OkEnabled(QWidget* dlg) { return ::GetDlgItem(dlg, IDOK)->isEnabled(); }
    static std::string Stored() { return GetPrivateProfileString("WINTUNE", "AudExtDLL", "<none>", "TUNEMILL.INI"); }

    TestHome home;
    std::vector<std::string> boxes;
};

// The suffix has 28 characters with its leading space. A description of exactly those 28 stays
// whole, since cutting it would leave an empty list entry.
TEST(AudioHardwareSuffix, OnlyALongerDescriptionEndingInTheExactSuffixIsCut)
{
    struct Case {
        const char* description;
        const char* shown;
    } cases[] = {
        {"JACK audio server driver for Tunemill Velluma", "JACK audio server"},
        {" driver for Tunemill Velluma", " driver for Tunemill Velluma"},     // exactly the suffix
        {"Card driver for tunemill velluma", "Card driver for tunemill velluma"},  // other letter case
        {"Card driver for Tunemill Velluma 2", "Card driver for Tunemill Velluma 2"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutDriverDescription(c.description), c.shown) << c.description;
}

TEST_F(AudioDialogs, HardwareListsTheLayersAndStoresTheChoiceForTheNextStart)
{
    // Stored in capitals on purpose: the first row has to be found although the letter case may
    // differ from the layer's own name.
    ASSERT_TRUE(WritePrivateProfileString("WINTUNE", "AudExtDLL", "JACK", "TUNEMILL.INI"));
    CAudioHardwareDlg dlg(nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    QListWidget* list = dlg.GetList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "JACK audio server");
    EXPECT_EQ(list->item(1)->text(), "Silent engine without devices");
    // The stored choice is selected again, whatever its letter case.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(OkEnabled(&dlg));
    SaveAudioPicture(&dlg, "audio-hardware.png");
    // Row 1 is shown by its description, but OK stores the short name "virtual", so the list text
    // and the stored value are separate things.
    list->setCurrentRow(1);
    Press(&dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(Stored(), "virtual");
    // Comparing the whole vector checks the wording and also that exactly one box appeared.
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Audio Device: Your changes will not take effect until the next time you run Hearthdesk."}));
}

TEST_F(AudioDialogs, HardwareWithAStoredChoiceListedNowhereSelectsNoneAndOkWaits)
{
    // This path matches neither of the two listed layers, so the dialog opens without a selection.
    ASSERT_TRUE(WritePrivateProfileString("WINTUNE", "AudExtDLL", "/opt/gone/driver.so", "TUNEMILL.INI"));
    CAudioHardwareDlg dlg(nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    EXPECT_TRUE(dlg.GetList()->selectedItems().isEmpty());
    EXPECT_FALSE(OkEnabled(&dlg));
    SaveAudioPicture(&dlg, "audio-hardware-none.png");
    dlg.GetList()->setCurrentRow(0);
    EXPECT_TRUE(OkEnabled(&dlg));
    // A row is selected by now, so Cancel shows that selecting alone writes nothing: the old path
    // is still stored and no notice appeared.
    Press(&dlg, IDCANCEL);
    EXPECT_EQ(Stored(), "/opt/gone/driver.so");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AudioDialogs, OptionsReadValidateAndWriteTheEngineSettings)
{
    const std::string ini = home.Path() + "/RODOVI.INI";
    // Only the outputs are stored. The inputs field therefore shows its default, 2, while the
    // outputs field shows the stored 3.
    ASSERT_TRUE(WritePrivateProfileInt("Options", "AudioOutputs", 3, ini.c_str()));
    CAudioOptionsDlg dlg(ini, nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    auto* outputs = qobject_cast<QLineEdit*>(::GetDlgItem(&dlg, CAudioOptionsDlg::kOutputsId));
    auto* inputs = qobject_cast<QLineEdit*>(::GetDlgItem(&dlg, CAudioOptionsDlg::kInputsId));
    ASSERT_TRUE(outputs && inputs);
    EXPECT_EQ(outputs->text(), "3");
    EXPECT_EQ(inputs->text(), "2");
    SaveAudioPicture(&dlg, "audio-options.png");
    // Out of range: the dialog stays and nothing is written.
    outputs->setText("40");
    Press(&dlg, IDOK);
    EXPECT_TRUE(dlg.isVisible());
    // The default of -1 would show a lost key. Getting 3 proves that the refused 40 neither
    // replaced nor removed the old value.
    EXPECT_EQ(GetPrivateProfileInt("Options", "AudioOutputs", -1, ini.c_str()), 3);
    outputs->setText("2");
    inputs->setText("4");
    // Connecting the outputs is on at first, the inputs off: the card's input is taken only when asked.
    auto* connectOutputs = qobject_cast<QCheckBox*>(::GetDlgItem(&dlg, CAudioOptionsDlg::kConnectId));
    auto* connectInputs = qobject_cast<QCheckBox*>(::GetDlgItem(&dlg, CAudioOptionsDlg::kConnectInputsId));
    ASSERT_TRUE(connectOutputs && connectInputs);
    EXPECT_TRUE(connectOutputs->isChecked());
    EXPECT_FALSE(connectInputs->isChecked());
    connectInputs->setChecked(true);
    Press(&dlg, IDOK);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(GetPrivateProfileInt("Options", "AudioOutputs", -1, ini.c_str()), 2);
    EXPECT_EQ(GetPrivateProfileInt("Options", "AudioInputs", -1, ini.c_str()), 4);
    // This box was not touched, yet its 1 is in the file, since a missing key would give -1. OK
    // writes the untouched values too.
    EXPECT_EQ(GetPrivateProfileInt("Options", "AudioConnectSystem", -1, ini.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("Options", "AudioConnectCapture", -1, ini.c_str()), 1);
}

}  // namespace
