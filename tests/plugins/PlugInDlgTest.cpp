// The plug-in dialog with real clicks: the generic page of an installed plug-in, presets saved,
// loaded and deleted, factory presets, the store's two homes by size, the Mixing tab, the
// remembered preset and tab, Audition; pictures under test-output/plugins.
#include "PlugInFixture.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/Lv2Effect.h"
#include "plugins/PlugInClassId.h"
#include "plugins/ui/PlugInDlg.h"
#include "plugins/ui/PlugInParamPage.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/GenPropertySheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

namespace {

using plugtest::PlugInFixture;

using plugtest::kAmpUri;
using plugtest::kDetuneUri;

// A plug-in whose state is as many bytes as asked (the preset store's two homes).
class CSizedObject final : public CPlugInObject {
public:
    explicit CSizedObject(size_t size) : m_size(size) {}
    // The id is fixed, so both runs of the size test work under one class; only the preset names,
    // made from the byte counts, keep them apart.
    MfxGuid GetClassId() const override { return {0x5123D000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}; }
    bool IsAudio() const override { return true; }
    int GetParamCount() const override { return 0; }
    const SPlugInParam* GetParamInfo(int) const override { return nullptr; }
    float GetParam(int) const override { return 0; }
    bool SetParam(int, float) override { return false; }
    bool HasState() const override { return true; }
    // Replaces whatever the vector held with m_size equal bytes. Only the length matters to the
    // test, which looks at where a state of that length is stored.
    bool SaveState(std::vector<uint8_t>& out) override
    {
        out.assign(m_size, 0x5A);
        return true;
    }
    // Keeps the size and ignores the bytes. The test compares it with the size that was saved.
    bool LoadState(const uint8_t*, size_t size) override
    {
        loaded = size;
        return true;
    }
    bool HasFactoryPresets() const override { return false; }
    bool GetFactoryPresetName(int, std::string&) override { return false; }
    bool LoadFactoryPreset(int) override { return false; }
    size_t m_size;
    // Size given to the last LoadState; 0 until a preset has been loaded.
    size_t loaded = 0;
};

// A plug-in command that agrees to an audition, so that the Audition button depends on the
// transport alone. The constructors are inherited and nothing else differs from CCmdPlugIn.
class CAuditionCommand : public CCmdPlugIn {
public:
    using CCmdPlugIn::CCmdPlugIn;
    bool CanAudition() override { return true; }
};

// Runs the dialog modelessly, so a test can click, type and look at results between events.
// Message boxes and beeps go to hooks: a box is recorded in boxes and answered with answer, which
// a test sets before the click that raises the box. Open must come before Save, Choose on Combo()
// or Combo() itself, since these find their controls through the dialog opened last.
class PlugInDlgTest : public PlugInFixture {
protected:
    // Records are forgotten here as well as in TearDown, so a test does not start from a preset or
    // tab remembered before it. A skip keeps the test body from running, but googletest still
    // calls TearDown, which removes the hooks set here.
    void SetUp() override
    {
        PlugInFixture::SetUp();
        CUiApp::Ensure();
        CPresetStore::ForgetAllRecords();
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            boxes.push_back(text.toStdString());
            return answer;
        });
        SetBeepHook([this] { ++beeps; });
        if (!UsePackages({"swh-lv2", "mda-lv2"}))
            GTEST_SKIP() << "swh-lv2 and mda-lv2 are not installed (scripts/deps)";
    }
    void TearDown() override
    {
        // The message box and beep hooks capture this fixture, so they must be gone before it is
        // destroyed.
        SetMessageBoxHook(nullptr);
        SetBeepHook(nullptr);
        // The audition test's transport hooks refer to a local variable of its body, which has
        // ended by now; they must not stay installed.
        CGenPropertySheet::SetTransportHooks(nullptr, nullptr);
        // The dialogs remember each class's last preset and tab for the run: a later test's
        // dialog would open on them.
        CPresetStore::ForgetAllRecords();
        PlugInFixture::TearDown();
    }
    // Makes a new effect and its command on each call, so two commands for one URI share no
    // parameter values. Gives nullptr when the plug-in is not found, which is why tests check the
    // result before they open a dialog on it.
    std::unique_ptr<CCmdPlugIn> Command(const char* uri, int id = 57088)
    {
        const SLv2PlugInInfo* info = CLv2World::Get().Find(ClassIdFromUri(uri));
        if (!info)
            return nullptr;
        return std::make_unique<CCmdPlugIn>(CLv2Effect::Create(*info, 44100), info->clsid, id, info->name);
    }
    // Saves the way a user does: types the name into the combo's edit field and clicks Save. The
    // field is cleared first because typed keys add to the text already there. Nothing is
    // returned; a refusal or question shows up in boxes, a success in the list.
    static void Save(const std::string& name)
    {
        QComboBox* combo = Combo();
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(name));
        QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(combo->window(), CPlugInDlg::kSaveId)), Qt::LeftButton);
    }
    // Chooses an item by its text. A missing text fails the test, but the ASSERT leaves only this
    // helper, so the calling test goes on.
    static void Choose(QComboBox* combo, const QString& text)
    {
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setCurrentIndex(at);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand. That also makes choosing the item that is already current count as a choice, as
        // when a preset is loaded again.
        emit combo->activated(at);
    }
    // Null before the first Open, or when the control with that id is no combo box.
    static QComboBox* Combo() { return s_dlg ? dynamic_cast<QComboBox*>(GetDlgItem(s_dlg, CPlugInDlg::kPresetComboId)) : nullptr; }
    static void Grab(QWidget* w, const char* name)
    {
        const std::string dir = hd::test::BuildPath("test-output/plugins");
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w->grab().save(QString::fromStdString(dir + "/" + name)));
    }
    // Shows the dialog without a modal loop and lets the pending events run, so the controls are
    // laid out and visible before the first click. Each test closes the dialog with EndDialog or
    // the OK button.
    void Open(CPlugInDlg& dlg)
    {
        s_dlg = &dlg;
        dlg.show();
        QApplication::processEvents();
    }

    std::vector<std::string> boxes;
    int answer = IDOK;
    int beeps = 0;
    // Static because Save and Combo are. When a test opens several dialogs in turn, it means the
    // latest one.
    inline static QWidget* s_dlg = nullptr;
};

// Checks both directions between page and plug-in: typing and the slider must reach the object's
// parameter, and a loaded preset must reach the number field.
TEST_F(PlugInDlgTest, TheAmplifiersGainIsOnTheGenericPageAndAPresetBringsItBack)
{
    auto cmd = Command(kAmpUri);
    ASSERT_TRUE(cmd && cmd->GetObject());
    CPlugInDlg dlg(nullptr, *cmd, "Simple amplifier", nullptr);
    Open(dlg);
    // Two pages, the plug-in's and Mixing, so the tabs have captions.
    ASSERT_EQ(dlg.GetTabs()->count(), 2);
    EXPECT_EQ(dlg.GetTabs()->tabText(0), "Simple amplifier");
    EXPECT_EQ(dlg.GetTabs()->tabText(1), "Mixing");
    CPlugInParamPage* page = dlg.GetParamPage();
    ASSERT_NE(page, nullptr);
    QStringList labels;
    for (QLabel* l : page->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("Amps gain (dB)")) << labels.join(",").toStdString();
    auto* number = dynamic_cast<QDoubleSpinBox*>(page->GetNumberField(0));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->minimum(), -70);
    EXPECT_EQ(number->maximum(), 70);
    Grab(&dlg, "plugin-dialog-amplifier.png");

    // Typed into the field, saved as "Loud", changed, then "Loud" chosen again.
    number->selectAll();
    QTest::keyClicks(number, "12");
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), 12.f);
    Save("Loud");
    // The streamed boxes.front() is evaluated only if the check fails, and then there is a box to
    // show.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Combo()->currentText(), "Loud");
    number->selectAll();
    QTest::keyClicks(number, "-5");
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), -5.f);
    Choose(Combo(), "Loud");
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), 12.f);
    EXPECT_DOUBLE_EQ(number->value(), 12.0) << "the page shows the loaded value";

    // The slider moves the value too.
    auto* slider = dynamic_cast<QSlider*>(page->GetControl(0));
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    // End takes a slider to its maximum, here the upper limit of 70 that the number field showed
    // above.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), 70.f);
    EXPECT_DOUBLE_EQ(number->value(), 70.0);

    // Saving under the same name asks first; Cancel keeps the preset as it was.
    answer = IDCANCEL;
    // The slider has left the gain at 70, so a cancelled save that wrote anyway would bring back
    // 70 below instead of 12. The answer stays IDCANCEL for the rest of the test.
    Save("Loud");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Overwrite existing preset?");
    Choose(Combo(), "Loud");
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), 12.f);

    // A name that would name a folder is refused and not listed.
    boxes.clear();
    Save("../up");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Combo()->findText("../up"), -1);

    // Delete removes it from the list and the settings.
    Combo()->setEditText("Loud");
    QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(&dlg, CPlugInDlg::kDeleteId)), Qt::LeftButton);
    EXPECT_EQ(Combo()->findText("Loud"), -1);
    // Looks into the settings themselves, since an item missing from the list would not prove that
    // the stored value is gone.
    CRegKey key(CRegKey::AbsolutePath{}, dlg.GetPresetStore()->KeyPath().c_str());
    uint32_t type = 0, size = 0;
    EXPECT_NE(RegQueryValue(key, "Loud", &type, nullptr, &size), REG_OK);
    dlg.EndDialog(IDCANCEL);
}

TEST_F(PlugInDlgTest, DetuneListsItsFactoryPresetsWhichCannotBeDeleted)
{
    auto cmd = Command(kDetuneUri);
    ASSERT_TRUE(cmd && cmd->GetObject());
    CPlugInDlg dlg(nullptr, *cmd, "MDA Detune", nullptr);
    Open(dlg);
    QStringList items;
    for (int i = 0; i < Combo()->count(); ++i)
        items << Combo()->itemText(i);
    EXPECT_EQ(items, (QStringList{"Out Of Tune", "Stereo Detune", "Symphonic"}));
    Choose(Combo(), "Out Of Tune");
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), 0.8f);
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(1), 0.7f);
    Choose(Combo(), "Symphonic");
    EXPECT_FLOAT_EQ(cmd->GetObject()->GetParam(0), 0.2f);
    // Kept so that the user preset can be given a clearly different value: above 0.5 it becomes
    // 0.1, otherwise 0.9, so at least 0.4 away either way.
    const float mix = cmd->GetObject()->GetParam(1);
    Grab(&dlg, "plugin-dialog-detune.png");
    QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(&dlg, CPlugInDlg::kDeleteId)), Qt::LeftButton);
    // Deleting the chosen factory preset only beeps, and all three items stay.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Combo()->count(), 3);

    // A user preset under a factory preset's name takes its item over; deleting it removes it.
    cmd->GetObject()->SetParam(1, mix > 0.5f ? 0.1f : 0.9f);
    Save("Symphonic");
    ASSERT_EQ(boxes.size(), 1u) << "asked to overwrite";
    EXPECT_EQ(Combo()->count(), 3);
    // An item without data would give 0 here, so the -1 must have been set on purpose when the
    // user preset took over the item.
    EXPECT_EQ(Combo()->itemData(Combo()->findText("Symphonic")).toInt(), -1);
    Combo()->setEditText("Symphonic");
    QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(&dlg, CPlugInDlg::kDeleteId)), Qt::LeftButton);
    // The factory preset does not come back into the open dialog's list once the user preset over
    // it is deleted.
    EXPECT_EQ(Combo()->count(), 2);
    dlg.EndDialog(IDCANCEL);
}

TEST_F(PlugInDlgTest, SmallStatesGoToTheSettingsAndLargeOnesToFiles)
{
    // The two sizes lie on either side of the limit: a state of 1023 bytes is stored as binary in
    // the settings, one of 1024 goes to a file and leaves a string value under the preset's name.
    struct Case {
        size_t bytes;
        bool file;
    } cases[] = {{1023, false}, {1024, true}};
    for (const Case& c : cases) {
        auto object = std::make_unique<CSizedObject>(c.bytes);
        // The command takes ownership of the object, so this pointer is for looking only and is
        // good as long as cmd lives.
        CSizedObject* raw = object.get();
        // The class id is asked through raw because object may already have been moved from when
        // the arguments are evaluated.
        CCmdPlugIn cmd(std::move(object), raw->GetClassId(), 57088, "Sized");
        CPlugInDlg dlg(nullptr, cmd, "Sized", nullptr);
        Open(dlg);
        const std::string name = "p" + std::to_string(c.bytes);
        Save(name);
        CPresetStore& store = *dlg.GetPresetStore();
        CRegKey key(CRegKey::AbsolutePath{}, store.KeyPath().c_str());
        ASSERT_TRUE(key.IsOpen());
        // rfind with position 0 finds the text only at the very start, so this checks the prefix;
        // the rest of the path is left open.
        EXPECT_EQ(store.KeyPath().rfind("SOFTWARE\\Tunemill Music Software\\ActiveMovie\\Presets\\{", 0), 0u);
        uint32_t type = 0, size = 0;
        ASSERT_EQ(RegQueryValue(key, name, &type, nullptr, &size), REG_OK);
        EXPECT_EQ(type, c.file ? REG_SZ : REG_BINARY) << c.bytes;
        const std::string file = store.FilePathFor(name);
        // The store names a path for a small preset too; there just must be no file at it.
        EXPECT_EQ(std::filesystem::exists(file), c.file);
        if (c.file)
            EXPECT_EQ(std::filesystem::file_size(file), c.bytes);
        Choose(Combo(), QString::fromStdString(name));
        // Each case has a new object whose loaded starts at 0, so the full size shows that the
        // state came back from whichever home it was put in.
        EXPECT_EQ(raw->loaded, c.bytes);
        // Deleting a file-backed preset removes the file and keeps the folder.
        Combo()->setEditText(QString::fromStdString(name));
        QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(&dlg, CPlugInDlg::kDeleteId)), Qt::LeftButton);
        EXPECT_FALSE(std::filesystem::exists(file));
        if (c.file)
            EXPECT_TRUE(std::filesystem::exists(store.FolderPath()));
        dlg.EndDialog(IDCANCEL);
    }
}

TEST_F(PlugInDlgTest, MixingTabDisablesKeepInMonoAndProposesAFreeReturnTrack)
{
    CTunemillDoc doc(10);
    ASSERT_TRUE(OnNewDocument(doc));
    // Track 2 is left out on purpose. It is free, but its neighbour 3 is not, so it must not be
    // proposed as the start of a free pair; 4 is the first index with 4 and 5 both free.
    for (int track : {0, 1, 3})
        ASSERT_NE(doc.EnsureTrackWithStream(track), nullptr);
    doc.GetSong()->GetTrack(3)->SetName("Bass");
    auto cmd = Command(kAmpUri);
    ASSERT_TRUE(cmd);
    CPlugInDlg dlg(&doc, *cmd, "Simple amplifier", nullptr);
    Open(dlg);
    QTabBar* tabs = dlg.GetTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(dlg.GetCurrentTab(), 1);
    CMixingPropPage* mixing = dlg.GetMixingPage();
    auto button = [&](int id) { return static_cast<QAbstractButton*>(GetDlgItem(mixing, id)); };
    // Radio buttons and check boxes take clicks on their mark and text, at the left.
    auto click = [&](int id) { QTest::mouseClick(button(id), Qt::LeftButton, {}, QPoint(6, button(id)->height() / 2)); };
    auto* returns = static_cast<QComboBox*>(GetDlgItem(mixing, CMixingPropPage::kReturnComboId));
    // Items are indexed from 0 and captioned from 1, so track 3 reads "4: Bass".
    ASSERT_EQ(returns->count(), 256);
    EXPECT_EQ(returns->itemText(3), "4: Bass");
    EXPECT_EQ(returns->itemText(2), "3: <blank>") << "no track 2";
    EXPECT_EQ(returns->currentIndex(), 4) << "tracks 4 and 5 are the first free pair";
    EXPECT_EQ(returns->currentText(), "5: <blank>");
    EXPECT_TRUE(button(CMixingPropPage::kMonoId)->isChecked());
    EXPECT_FALSE(button(CMixingPropPage::kKeepId)->isEnabled());
    EXPECT_FALSE(returns->isEnabled());

    click(CMixingPropPage::kSendId);
    EXPECT_TRUE(returns->isEnabled());
    EXPECT_TRUE(button(CMixingPropPage::kKeepId)->isEnabled());
    EXPECT_FALSE(button(CMixingPropPage::kKeepId)->isChecked());
    // Ticked now so that the change to mono below has something to clear.
    click(CMixingPropPage::kKeepId);
    Grab(&dlg, "plugin-dialog-mixing.png");
    click(CMixingPropPage::kMonoId);
    EXPECT_FALSE(button(CMixingPropPage::kKeepId)->isChecked()) << "mono in place cleared it";
    EXPECT_FALSE(button(CMixingPropPage::kKeepId)->isEnabled());
    // Back in stereo the box can be used again, but the earlier tick is not restored.
    click(CMixingPropPage::kStereoId);
    EXPECT_TRUE(button(CMixingPropPage::kKeepId)->isEnabled());
    EXPECT_FALSE(button(CMixingPropPage::kKeepId)->isChecked());

    // Leaving the tab applies the Mixing values.
    returns->setCurrentIndex(7);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(dlg.GetCurrentTab(), 0);
    // The return track is kept although the mode chosen last is not the send one that enabled its
    // combo box.
    EXPECT_EQ(dlg.GetMixingProps().mixMode.GetValue(), mixInPlaceStereo);
    EXPECT_EQ(dlg.GetMixingProps().returnTrack.m_value, 7);

    QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(&dlg, IDOK)), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDOK);
    // The command is looked at only after OK, which has to carry the values on from the dialog's
    // own mixing properties.
    EXPECT_EQ(cmd->mixMode, mixInPlaceStereo);
    EXPECT_EQ(cmd->returnTrack, 7);
}

// Opens four dialogs in turn, each on a new command of the same class, so whatever one finds from
// another can come only from what is remembered for the class.
TEST_F(PlugInDlgTest, ReopeningInTheSameRunRestoresPresetAndTab)
{
    auto cmd = Command(kAmpUri);
    ASSERT_TRUE(cmd);
    {
        CPlugInDlg dlg(nullptr, *cmd, "Simple amplifier", nullptr);
        Open(dlg);
        cmd->GetObject()->SetParam(0, -20);
        Save("Quiet");
        // Set on the object and not through the page, so it does not count as a change by the
        // user: "Quiet" must still be remembered below.
        cmd->GetObject()->SetParam(0, 3);
        QTabBar* tabs = dlg.GetTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        // Closing with Cancel does not drop the remembered preset and tab.
        dlg.EndDialog(IDCANCEL);
    }
    auto again = Command(kAmpUri);
    CPlugInDlg dlg(nullptr, *again, "Simple amplifier", nullptr);
    Open(dlg);
    EXPECT_EQ(dlg.GetCurrentTab(), 1);
    EXPECT_EQ(dlg.GetTabs()->currentIndex(), 1);
    EXPECT_EQ(Combo()->currentText(), "Quiet");
    EXPECT_FLOAT_EQ(again->GetObject()->GetParam(0), -20.f) << "the remembered preset is loaded";
    dlg.EndDialog(IDCANCEL);

    // A change by the user forgets the remembered preset.
    auto third = Command(kAmpUri);
    CPlugInDlg changed(nullptr, *third, "Simple amplifier", nullptr);
    Open(changed);
    // The dialog opens on the remembered Mixing tab, so the plug-in's page has to be brought up
    // before its field can be typed into.
    QTest::mouseClick(changed.GetTabs(), Qt::LeftButton, {}, changed.GetTabs()->tabRect(0).center());
    auto* number = dynamic_cast<QDoubleSpinBox*>(changed.GetParamPage()->GetNumberField(0));
    number->selectAll();
    QTest::keyClicks(number, "1");
    QTest::keyClick(number, Qt::Key_Tab);
    changed.EndDialog(IDCANCEL);
    auto fourth = Command(kAmpUri);
    CPlugInDlg last(nullptr, *fourth, "Simple amplifier", nullptr);
    Open(last);
    // No item is current, so no preset was restored.
    EXPECT_EQ(Combo()->currentIndex(), -1);
    last.EndDialog(IDCANCEL);
}

TEST_F(PlugInDlgTest, AuditionIsNotOfferedWhileTheTransportRuns)
{
    const SLv2PlugInInfo* info = CLv2World::Get().Find(ClassIdFromUri(kAmpUri));
    ASSERT_NE(info, nullptr);
    bool playing = true;
    // The first hook tells whether the transport runs, the second stops it; here both work on the
    // local flag.
    CGenPropertySheet::SetTransportHooks([&] { return playing; }, [&] { playing = false; });
    for (bool running : {true, false}) {
        playing = running;
        CAuditionCommand cmd(CLv2Effect::Create(*info, 44100), info->clsid, 57088, "Simple amplifier");
        CPlugInDlg dlg(nullptr, cmd, "Simple amplifier", nullptr);
        Open(dlg);
        auto* audition = static_cast<QAbstractButton*>(GetDlgItem(&dlg, CPlugInDlg::kAuditionId));
        EXPECT_EQ(audition->isVisible(), !running);
        if (!running) {
            // Without a song the audition cannot play: the dialog comes back at once.
            QTest::mouseClick(audition, Qt::LeftButton);
            EXPECT_FALSE(dlg.IsAuditioning());
            EXPECT_EQ(audition->text(), "Audition");
            EXPECT_TRUE(GetDlgItem(&dlg, IDOK)->isEnabled());
        }
        dlg.EndDialog(IDCANCEL);
    }
    // The plug-in command itself applies nothing yet, so it offers no audition.
    auto plain = Command(kAmpUri);
    CPlugInDlg dlg(nullptr, *plain, "Simple amplifier", nullptr);
    // With the transport stopped, a hidden button can only be due to the command.
    playing = false;
    Open(dlg);
    EXPECT_FALSE(GetDlgItem(&dlg, CPlugInDlg::kAuditionId)->isVisible());
    dlg.EndDialog(IDCANCEL);
}

// A MIDI effect has no Mixing page. With the plug-in's page alone the tab bar holds no tabs and is
// hidden.
TEST_F(PlugInDlgTest, AMidiEffectHasOnePageWithoutCaptions)
{
    CMidiPlugInManager& m = CMidiPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    CCmdPlugIn cmd(m.GetEntry(0)->CreateObject(), m.GetEntry(0)->GetClassId(), 56832, "Octave Up");
    ASSERT_NE(cmd.GetObject(), nullptr);
    CPlugInDlg dlg(nullptr, cmd, "Octave Up", nullptr);
    Open(dlg);
    EXPECT_EQ(dlg.GetPageCount(), 1);
    EXPECT_EQ(dlg.GetTabs()->count(), 0);
    EXPECT_FALSE(dlg.GetTabs()->isVisible());
    // The control of this parameter is itself a spin box, where the amplifier's page has a slider
    // with a separate number field.
    auto* spin = dynamic_cast<QSpinBox*>(dlg.GetParamPage()->GetControl(0));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 24);
    QStringList items;
    for (int i = 0; i < Combo()->count(); ++i)
        items << Combo()->itemText(i);
    EXPECT_EQ(items, (QStringList{"Fifth", "Octave"}));
    Choose(Combo(), "Fifth");
    // A fifth is seven semitones.
    EXPECT_EQ(spin->value(), 7);
    // MIDI effects keep their presets under another key than audio effects, whose path the size
    // test checks.
    EXPECT_EQ(dlg.GetPresetStore()->KeyPath().rfind("Software\\Tunemill Music Software\\MIDI Filters\\Presets\\{", 0), 0u);
    Grab(&dlg, "plugin-dialog-midi.png");
    dlg.EndDialog(IDCANCEL);
    m.Destroy();
}

}  // namespace
