// Global Options with real clicks: each General value written as its rules say and read back
// after the settings are reloaded, the MIDI page's ranges and enabling and its values in
// "RODOVI.INI" (read by Python's configparser), the folders compared without case, the greyed
// gradient box on a 16-colour display, and the pages' pictures.
#include "OptionsTestKit.h"

#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/EngineThread.h"
#include "instruments/PitchStr.h"
#include "options/FoldersPropPage.h"
#include "options/GeneralPropPage.h"
#include "options/GlobalOptions.h"
#include "options/MidiPropPage.h"
#include "options/OptionsHost.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/GradientBackgrounds.h"
#include "platform/ui/DisplayColorOverride.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "props/DisplayOptions.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "support/TestHome.h"
#include "ui/GenPropertySheet.h"
#include "ui/OurToolTipCtrl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Stands in for the application behind the options sheet. The values are plain members that a test
// can preset or read, and the counters tell a setter called with an unchanged value from one not
// called at all.
class CTestHost : public IOptionsHost {
public:
    // Returns null for a name that a test did not register. The map keeps ownership, so the
    // pointer holds only until that entry is replaced or the host is destroyed.
    CUserPath* GetUserFolder(const char* name) override
    {
        auto it = folders.find(name);
        return it == folders.end() ? nullptr : it->second.get();
    }
    void GetAutoSave(int& m, int& c) override { m = minutes; c = changes; }
    void SetAutoSave(int m, int c) override { minutes = m; changes = c; ++autoSaveCalls; }
    bool IsStatusBarVisible() override { return statusBar; }
    void ShowStatusBar(bool show) override { statusBar = show; ++statusBarCalls; }
    bool GetSingleDocMode() override { return singleDoc; }
    void SetSingleDocMode(bool on) override { singleDoc = on; ++singleDocCalls; }

    std::map<std::string, std::unique_ptr<CUserPath>> folders;
    int minutes = 5, changes = 0, autoSaveCalls = 0;
    bool statusBar = true;
    int statusBarCalls = 0;
    bool singleDoc = false;
    int singleDocCalls = 0;
};

// The sheet changes process-wide state: the display format, the gradient switch, the base octave,
// the registry and the profile files. SetUp and TearDown put these back, so the tests can run in
// any order in one process.
class GlobalOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        RegUnloadAll();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        // The options code reaches the host through this installed pointer, which refers to a
        // fixture member. TearDown installs null before that member is destroyed.
        IOptionsHost::Install(&host);
        // Collects the text of each box and answers OK, so a refused value can be checked without
        // a box waiting for a click.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        IOptionsHost::Install(nullptr);
        OverrideDisplayColorCount(0);
        // Only a test that called OpenEngine has an engine; in the others the pointer is null here
        // and in the calls to RunGlobalOptions.
        if (engine)
            engine->Close();
        engine.reset();
        // From here on the globals that an accepted sheet may have changed are set back to the
        // values the next test starts from.
        DisplayTimeMBT = 1;
        SetGradientBackgrounds(true);
        GetPitchStr().SetBaseOctave(0);
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        RegUnloadAll();
    }
    // Needed only where live engine settings are checked. The settings file is written first, so
    // that it is in place when the engine opens on the virtual core.
    void OpenEngine()
    {
        const std::string ini = "[Options]\nCore=virtual\n";
        WriteWholeFileSafely(home.Path() + "/RODOVI.INI", ini.data(), ini.size());
        engine = std::make_unique<CEngine>();
        ASSERT_EQ(engine->Open("virtual"), CEngine::openOk);
    }
    TestHome home;
    CTestHost host;
    std::unique_ptr<CEngine> engine;
    std::vector<std::string> messages;
};

// "Changes." alone rewrites both auto-save values; the one-project mode is stored every time.
TEST_F(GlobalOptionsTest, AutoSaveValuesAreWrittenTogether)
{
    // The answer is set up before RunGlobalOptions, because that call returns only once the sheet
    // is closed. The lambda works on the open sheet, which is then closed with the given button.
    // Answered() matters: had the lambda not run, its checks would be skipped without a failure.
    auto answer = AnswerModal<CGenPropertySheet>(IDOK, [](CGenPropertySheet* sheet) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(sheet, CGeneralPropPage::kAutoSaveMinutesId))->text(), "5");
        // The host starts with 5 minutes and 0 changes. Only the changes are typed, yet both 5 and
        // 20 have to be in the registry afterwards, written by a single SetAutoSave call.
        Type(sheet, CGeneralPropPage::kAutoSaveChangesId, "20");
    });
    EXPECT_EQ(RunGlobalOptions(-1, engine.get(), nullptr), IDOK);
    EXPECT_TRUE(answer->Answered());
    CRegKey key;
    // 99 is used as the default because no value in this test equals it. Reading 99 therefore
    // means that the key was not written, which the checks at the end rely on.
    EXPECT_EQ(key.GetDword("AutoSaveMinutes", 99), 5u);
    EXPECT_EQ(key.GetDword("AutoSaveChanges", 99), 20u);
    EXPECT_EQ(host.autoSaveCalls, 1);
    EXPECT_EQ(host.singleDocCalls, 1);
    // The status bar box was not touched, so its setter must not run, unlike the one-project
    // setter, which runs on every OK.
    EXPECT_EQ(host.statusBarCalls, 0);
    // Nothing else was written.
    EXPECT_EQ(key.GetDword("GradientBackgrounds", 99), 99u);
    EXPECT_EQ(key.GetDword("DisplayTimeMBT", 99), 99u);
    EXPECT_EQ(key.GetDword("BaseOctave", 99), 99u);
}

// Each General value, written and read back after the settings are reloaded from disk.
TEST_F(GlobalOptionsTest, GeneralValuesRoundTripThroughTheSettings)
{
    auto answer = AnswerModal<CGenPropertySheet>(IDOK, [](CGenPropertySheet* sheet) {
        // Each click flips a box, so the results depend on the starting values: DisplayTimeMBT
        // goes from 1 to 0, gradients and the status bar go from on to off, and the one-project
        // mode goes from off to on.
        Click(sheet, CGeneralPropPage::kSmpteId);
        Click(sheet, CGeneralPropPage::kGradientId);
        Click(sheet, CGeneralPropPage::kAskSysxId);
        Click(sheet, CGeneralPropPage::kSingleDocId);
        Click(sheet, CGeneralPropPage::kStatusBarId);
        Type(sheet, CGeneralPropPage::kBaseOctaveId, "-2");
        Type(sheet, CGeneralPropPage::kAuditionId, "7");
    });
    EXPECT_EQ(RunGlobalOptions(0, engine.get(), nullptr), IDOK);
    // The running program is checked first, before the registry is unloaded, so these lines prove
    // that OK applies the values at once and does not merely store them.
    EXPECT_EQ(DisplayTimeMBT, 0);
    EXPECT_FALSE(GetGradientBackgrounds());
    EXPECT_EQ(GetPitchStr().GetBaseOctave(), -2);
    EXPECT_TRUE(host.singleDoc);
    EXPECT_FALSE(host.statusBar);
    // The CRegKey of the sheet is closed: unloading saves, the next use reads the files again.
    RegUnloadAll();
    CRegKey key;
    EXPECT_EQ(key.GetDword("DisplayTimeMBT", 99), 0u);
    EXPECT_EQ(key.GetDword("GradientBackgrounds", 99), 0u);
    EXPECT_EQ(key.GetDword("AskSysxAutoSend", 99), 0u);
    // The registry holds unsigned 32-bit numbers, so -2 is stored as 4294967294. The cast back to
    // a signed type gives -2 again; compared without it, the value would not match.
    EXPECT_EQ(static_cast<int32_t>(key.GetDword("BaseOctave", 99)), -2);
    EXPECT_EQ(key.GetDword("AuditionDuration", 99), 7u);
    // Opened again, the page shows what was stored.
    answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        // The SMPTE box is the reverse of DisplayTimeMBT: the stored 0 shows as checked.
        EXPECT_TRUE(Checked(sheet, CGeneralPropPage::kSmpteId));
        EXPECT_FALSE(Checked(sheet, CGeneralPropPage::kGradientId));
        EXPECT_FALSE(Checked(sheet, CGeneralPropPage::kAskSysxId));
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(sheet, CGeneralPropPage::kBaseOctaveId))->text(), "-2");
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(sheet, CGeneralPropPage::kAuditionId))->text(), "7");
    });
    RunGlobalOptions(0, engine.get(), nullptr);
    EXPECT_TRUE(answer->Answered());
}

// The General page's labels in front of edit fields show no "&"; Alt with the letter moves the
// focus into the field after the label.
TEST_F(GlobalOptionsTest, LabelMnemonicsMoveTheFocusToTheirFields)
{
    auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        // Qt delivers shortcuts and reports a focus widget only for the active window, so the test
        // waits for activation before it sends keys.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        const struct { const char* text; int field; Qt::Key key; } cases[] = {
            {"&Auto-save Every", CGeneralPropPage::kAutoSaveMinutesId, Qt::Key_A},
            {"&Base Octave for Pitches:", CGeneralPropPage::kBaseOctaveId, Qt::Key_B}};
        for (const auto& c : cases) {
            QLabel* label = nullptr;
            // The text is compared with its "&" because QLabel::text() returns the string as it
            // was set, not as it is drawn.
            for (QLabel* l : sheet->GetActivePage()->findChildren<QLabel*>())
                if (l->text() == QLatin1String(c.text))
                    label = l;
            ASSERT_NE(label, nullptr) << c.text;
            EXPECT_EQ(label->buddy(), Item(sheet, c.field)) << c.text;
            // A label without "&" in the same font gives the reference width. If the "&" were
            // drawn as a character, the page's label would be wider than this one.
            QLabel bare(QString::fromLatin1(c.text).remove(QLatin1Char('&')));
            bare.setFont(label->font());
            EXPECT_EQ(label->sizeHint().width(), bare.sizeHint().width()) << c.text;
            // The focus is first put into a field that neither case expects, so a shortcut that
            // does nothing cannot pass by finding the focus already in place.
            Item(sheet, CGeneralPropPage::kAuditionId)->setFocus();
            QTest::keyClick(sheet, c.key, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), Item(sheet, c.field)) << c.text;
        }
    });
    RunGlobalOptions(0, engine.get(), nullptr);
    EXPECT_TRUE(answer->Answered());
}

TEST_F(GlobalOptionsTest, SixteenColourDisplayGreysTheGradientBox)
{
    // 16 and 256 lie on either side of the rule: the box is greyed below 256 colours and enabled
    // from 256 on.
    for (uint32_t colours : {16u, 256u}) {
        OverrideDisplayColorCount(colours);
        bool enabled = colours < 256;  // the opposite of what is expected
        // Also starts opposite to the expected result. If the lambda did not run, both variables
        // would keep their starting values and the checks below would fail.
        bool checked = false;
        auto answer = AnswerModal<CGenPropertySheet>(IDOK, [&](CGenPropertySheet* sheet) {
            enabled = Item(sheet, CGeneralPropPage::kGradientId)->isEnabled();
            checked = Checked(sheet, CGeneralPropPage::kGradientId);
            if (colours == 16)
                SavePicture(sheet, "global-options-general-16-colours.png");
        });
        RunGlobalOptions(0, engine.get(), nullptr);
        EXPECT_EQ(enabled, colours >= 256) << colours;
        // Greying does not change the choice. The box stays checked at 16 colours, and the OK that
        // closes the sheet leaves gradients on, so the setting is still there for a display with
        // more colours.
        EXPECT_TRUE(checked);
        EXPECT_TRUE(GetGradientBackgrounds());
    }
}

// The MIDI page: refused values keep the sheet open; the system-exclusive box greys the buffers
// and echo but they are still applied; the values reach "RODOVI.INI".
TEST_F(GlobalOptionsTest, MidiPageRangesEnablingAndEngineSettings)
{
    OpenEngine();
    // Each value is tried in a sheet of its own: 1 buffer, then 10 and 10001 milliseconds for the
    // pump interval. The accepted values used later are 40 and 250.
    const struct { int id; const char* text; } refused[] = {{CMidiPropPage::kBuffersId, "1"},
                                                            {CMidiPropPage::kPumpMsecId, "10"},
                                                            {CMidiPropPage::kPumpMsecId, "10001"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so the count of 1 below belongs to this value alone.
        messages.clear();
        bool stayed = false;
        auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [&](CGenPropertySheet* sheet) {
            ClickTab(sheet, 1);
            Type(sheet, c.id, c.text);
            // The lambda presses OK itself, since the sheet is finally closed with Cancel. The
            // message hook answers the refusal during the click, so the sheet's visibility can be
            // read on the next line.
            auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(sheet, IDOK));
            QTest::mouseClick(ok, Qt::LeftButton);
            stayed = sheet->isVisible();
        });
        RunGlobalOptions(0, engine.get(), nullptr);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(messages.size(), 1u);
    }
    auto answer = AnswerModal<CGenPropertySheet>(IDOK, [](CGenPropertySheet* sheet) {
        ClickTab(sheet, 1);
        // The virtual engine records system exclusive: the buffers are enabled.
        EXPECT_TRUE(Checked(sheet, CMidiPropPage::kSysxId));
        EXPECT_TRUE(Item(sheet, CMidiPropPage::kBuffersId)->isEnabled());
        // The order matters: the buffer count and the echo box are set while they are still
        // enabled. The click on the system-exclusive box then greys both, after which they would
        // take no more input.
        Type(sheet, CMidiPropPage::kBuffersId, "40");
        Click(sheet, CMidiPropPage::kEchoSysxId);
        Click(sheet, CMidiPropPage::kSysxId);
        EXPECT_FALSE(Item(sheet, CMidiPropPage::kBuffersId)->isEnabled());
        EXPECT_FALSE(Item(sheet, CMidiPropPage::kEchoSysxId)->isEnabled());
        Click(sheet, CMidiPropPage::kNotesId);
        Click(sheet, CMidiPropPage::kWheelId);
        Type(sheet, CMidiPropPage::kPumpMsecId, "250");
        SavePicture(sheet, "global-options-midi.png");
    });
    EXPECT_EQ(RunGlobalOptions(0, engine.get(), nullptr), IDOK);
    EXPECT_TRUE(answer->Answered());
    // The first two checks read the running engine and the live record filter, the next one the
    // registry. The same mask in both places shows that the filter was applied as well as stored.
    EXPECT_EQ(engine->GetThreads().GetPumpDataMsec(), 250);
    EXPECT_EQ(GetDefaultRecordFilter().kindMask, 0x43u);
    EXPECT_EQ(CRegKey().GetDword("RxEventMask", 99), 0x43u);
    // Each needle ends with a line break, so the whole value has to match: "=40" followed by a
    // line break is not found in "=400". The buffers and the echo are present although their
    // controls were greyed when OK was pressed.
    const std::string parsed = ConfigParser(home.Path() + "/RODOVI.INI");
    EXPECT_NE(parsed.find("Options/PumpDataMsec=250\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Options/SysxRecordBuffers=40\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Options/SysxEchoEnabled=1\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Options/SysxRecordEnabled=0\n"), std::string::npos) << parsed;
}

// A folder typed in another case is the same folder; a new one is stored under "UserPaths";
// a cancelled browser leaves the field.
TEST_F(GlobalOptionsTest, FoldersComparedWithoutCase)
{
    namespace fs = std::filesystem;
    const std::string songs = home.Path() + "/songs", other = home.Path() + "/other";
    fs::create_directories(songs);
    fs::create_directories(other);
    // The host has to know every folder before the sheet opens, because GetUserFolder returns null
    // for an unregistered name. All of them start at the same path, so any difference later comes
    // from the test's typing.
    for (const auto& f : CFoldersPropPage::kFolders) {
        host.folders[f.valueName] = std::make_unique<CUserPath>(0, f.valueName);
        host.folders[f.valueName]->SetDefault(songs, false);
    }
    std::string pickerStart;
    // Replaces the folder browser. The empty string it returns stands for a cancelled choice, and
    // the recorded start shows which folder the browser would have opened in. The lambda refers to
    // a local variable, so the picker has to be removed before the test ends.
    CFoldersPropPage::SetFolderPicker([&](QWidget*, const QString&, const std::string& start) {
        pickerStart = start;
        return std::string();
    });
    auto answer = AnswerModal<CGenPropertySheet>(IDOK, [&](CGenPropertySheet* sheet) {
        ClickTab(sheet, 2);
        // The whole path is turned to capitals, so "/songs" at its end becomes "/SONGS". It has to
        // count as unchanged, and the folder keeps its original spelling.
        Type(sheet, CFoldersPropPage::kFolders[0].editId, QString::fromStdString(songs).toUpper());
        Type(sheet, CFoldersPropPage::kFolders[1].editId, QString::fromStdString(other));
        // The third folder's browser is cancelled, so its field must still show the path it had
        // when the sheet opened.
        QTest::mouseClick(qobject_cast<QAbstractButton*>(Item(sheet, CFoldersPropPage::kFolders[2].browseId)),
                          Qt::LeftButton);
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(sheet, CFoldersPropPage::kFolders[2].editId))->text().toStdString(), songs);
        SavePicture(sheet, "global-options-folders.png");
    });
    EXPECT_EQ(RunGlobalOptions(0, engine.get(), nullptr), IDOK);
    CFoldersPropPage::SetFolderPicker({});
    // The browser has to start from the path in the field, not from some general folder.
    EXPECT_EQ(pickerStart, songs);
    EXPECT_EQ(host.folders["SqpFolder"]->GetDefault(), songs);
    EXPECT_EQ(host.folders["TplFolder"]->GetDefault(), other);
    CRegKey paths("UserPaths");
    EXPECT_EQ(paths.GetStringEx("TplFolder", ""), other);
    // "none" is the default given here, so getting it back means that the key is absent: the
    // folder retyped in capitals was not stored, while the changed one was.
    EXPECT_EQ(paths.GetStringEx("SqpFolder", "none"), "none");
}

// No engine is opened here, so this also shows that all four pages, the MIDI page included, can be
// displayed with a null engine. The sheet is cancelled, so taking the pictures does not accept any
// settings.
TEST_F(GlobalOptionsTest, PicturesOfEveryPage)
{
    auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        const char* names[] = {"global-options-general.png", "global-options-midi-page.png",
                               "global-options-folders-page.png", "global-options-drag-drop.png"};
        // The names are in tab order, so each index picks both the page and its file. A page that
        // is added or moved needs the same change in the array and in the loop's limit.
        for (int i = 0; i < 4; ++i) {
            ClickTab(sheet, i);
            SavePicture(sheet, names[i]);
        }
        // Goes back to the first tab, so the sheet is closed on the General page and not on the
        // fourth.
        ClickTab(sheet, 0);
    });
    RunGlobalOptions(-1, engine.get(), nullptr);
    EXPECT_TRUE(answer->Answered());
}

}  // namespace
