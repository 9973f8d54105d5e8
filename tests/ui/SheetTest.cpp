// Property pages and sheets: the preset stream's bytes, loading presets, the preset store and its
// folder, the sheet's layout with and without presets, audition, and a rendering to PNG.
#include "WidgetTestApp.h"

#include "platform/sys/File.h"
#include "platform/ui/Controls.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "settings/RegKey.h"
#include "ui/GenPropertyPage.h"
#include "ui/GenPropertySheet.h"
#include "ui/PresetStore.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropText.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <filesystem>

namespace {

// The first three groups are stored low byte first and the last eight bytes in order, so 78 56 34
// 12 is printed by GuidText as 12345678. Stores built over the same bytes share one list of
// presets.
const uint8_t kFamily[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8};

// A page with one property of each kind used here. It passes the addresses of its own members to
// AddProperty, so tests can change or read the values directly, without going through the
// controls.
class Page : public CGenPropertyPage {
public:
    // The order of the AddProperty calls is the order in the preset stream. The text comes last,
    // so a page made without it writes exactly the beginning of a full page's preset.
    explicit Page(const QString& title, bool withText = true) : CGenPropertyPage(950, title)
    {
        AddStatic(100, "Options", CRect(7, 7, 60, 21));
        AddStatic(101, "", CRect(64, 13, 240, 15), SS_ETCHEDHORZ);
        AddCheckBox(1001, "Enabled", CRect(7, 28, 120, 46));
        AddEdit(1002, CRect(7, 52, 80, 72));
        if (withText)
            AddEdit(1003, CRect(7, 80, 200, 100));
        SetClientSize(250, 110);
        AddProperty(1001, &flag);
        AddProperty(1002, &count);
        if (withText)
            AddProperty(1003, &name);
    }
    // The tests use these starting values, 1, 300 and "ab", to recognise a property that a failed
    // load or a Cancel left alone.
    CPropBool flag{1};
    CPropInt count{300, 0, 1000};
    CPropText name{"ab", 100};
};

// Returns the exact bytes a preset would hold, which can be compared or loaded into another page.
// A failed Save marks the test as failed but still returns what was written.
std::vector<uint8_t> Saved(CGenPropertyPage& page)
{
    CMemFile f;
    EXPECT_EQ(page.Save(f, true), S_OK);
    return f.Data();
}

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        // The hook stands in for real message boxes, which would wait for a user. It records the
        // text and returns m_answer, so a test can choose Cancel beforehand.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            m_messages.push_back(text);
            return m_answer;
        });
        // Presets live in the settings, which the process keeps loaded: each test starts from none.
        RegUnloadAll();
        CPresetStore::ForgetAllRecords();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must be removed before the fixture is
        // destroyed.
        SetMessageBoxHook({});
        RegUnloadAll();
    }

    TestHome m_home;
    QStringList m_messages;
    int m_answer = IDOK;
};

TEST_F(SheetTest, PresetStreamHoldsOneStoredVariantPerProperty)
{
    CGenPropertyPage textOnly;
    CPropText t("ab", 10);
    // The id -1 is used for a property that has no control on the page.
    textOnly.AddProperty(-1, &t);
    // The type 8 (VT_BSTR) in two bytes, the length 4 in four bytes, then "ab" as UTF-16, low byte
    // first. The length counts bytes, not characters, and no terminator follows.
    EXPECT_EQ(Saved(textOnly), (std::vector<uint8_t>{8, 0, 4, 0, 0, 0, 97, 0, 98, 0}));

    CGenPropertyPage two;
    CPropBool b(1);
    CPropInt n(300, 0, 1000);
    two.AddProperty(-1, &b);
    two.AddProperty(-1, &n);
    // Type 11 (VT_BOOL) with true as FF FF, then type 3 (VT_I4) with 300 = 0x12C as 2C 01 00 00.
    // That is 4 + 6 = 10 bytes, the size GetSizeMax reports below.
    EXPECT_EQ(Saved(two), (std::vector<uint8_t>{0x0B, 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x2C, 0x01, 0x00, 0x00}));
    uint64_t size = 0;
    EXPECT_EQ(two.GetSizeMax(&size), S_OK);
    EXPECT_EQ(size, 10u);

    CGenPropertyPage empty;
    // No header or property count is written, so the stream does not say which page it came from;
    // loading relies on the order of the properties alone.
    EXPECT_TRUE(Saved(empty).empty());
}

TEST_F(SheetTest, LoadingStopsAtTheFirstRefusalOrTheStreamsEnd)
{
    Page source("P");
    // All three values differ from those a new Page starts with, so a load that did nothing would
    // be noticed.
    source.flag.m_value = 0;
    source.count.m_value = 7;
    source.name.m_text = "xyz";
    const std::vector<uint8_t> three = Saved(source);

    Page target("P");
    target.show();
    CMemFile f(three);
    EXPECT_EQ(target.Load(f), S_OK);
    EXPECT_EQ(target.flag.m_value, 0);
    EXPECT_EQ(target.count.m_value, 7);
    EXPECT_EQ(target.name.m_text, "xyz");
    // The controls show what was loaded.
    EXPECT_EQ(dynamic_cast<QLineEdit*>(GetDlgItem(&target, 1003))->text(), "xyz");

    // Written by a page with fewer properties: the first ones change, then the end is short.
    Page shorter("P", false);
    shorter.count.m_value = 9;
    CMemFile f2(Saved(shorter));
    Page third("P");
    // A failed load is not rolled back: count already holds the 9 from the stream, while name, for
    // which no bytes were left, keeps "ab".
    EXPECT_EQ(third.Load(f2), E_FAIL);
    EXPECT_EQ(third.count.m_value, 9);
    EXPECT_EQ(third.name.m_text, "ab");

    // A count past the stream's end is refused before anything is read.
    std::vector<uint8_t> bad = {0x0B, 0, 0xFF, 0xFF, 0x03, 0, 1, 0, 0, 0, 8, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 0};
    // The text claims 0x7FFFFFF0 bytes but only two follow. The flag and the count of 1 ahead of
    // it are still applied, which the last check of this test relies on.
    CMemFile f3(bad);
    Page fourth("P");
    EXPECT_EQ(fourth.Load(f3), E_FAIL);
    EXPECT_EQ(fourth.name.m_text, "ab");
    // Odd byte counts are no UTF-16 text.
    bad[12] = 1, bad[13] = 0, bad[14] = 0, bad[15] = 0;
    // Bytes 12 to 15 are the text's length, now 1, which is half a UTF-16 unit.
    CMemFile f4(bad);
    EXPECT_EQ(fourth.Load(f4), E_FAIL);
    // An out-of-range number is refused by the property.
    std::vector<uint8_t> range = {0x0B, 0, 0, 0, 0x03, 0, 0xE9, 0x03, 0, 0};
    // E9 03 is 1001, one above the maximum of 1000. The flag before it is valid, so the refusal
    // comes from the number.
    CMemFile f5(range);
    EXPECT_EQ(fourth.Load(f5), E_FAIL);
    EXPECT_EQ(fourth.count.m_value, 1);  // from the partial loads above
}

TEST_F(SheetTest, SaveValidatesThePageFirst)
{
    Page p("P");
    p.show();
    // The text goes only into the control; 5000 is above the limit of 1000, so Save fails while
    // storing the controls into the properties.
    dynamic_cast<QLineEdit*>(GetDlgItem(&p, 1002))->setText("5000");
    CMemFile f;
    EXPECT_EQ(p.Save(f, true), E_FAIL);
    EXPECT_EQ(m_messages.size(), 1);
    // Validation comes before the first write, so a refused page leaves the stream empty and not
    // half a preset.
    EXPECT_EQ(f.GetLength(), 0);
}

TEST_F(SheetTest, PresetStoreKeepsSmallPresetsInSettingsAndLargeOnesInFiles)
{
    QComboBox combo;
    combo.setEditable(true);
    Page page("P");
    CPresetStore list(&combo, kFamily, nullptr, &page);
    // Each test here that builds a store calls this before its first Save or FillList.
    list.FindRememberedState();
    EXPECT_EQ(CPresetStore::GuidText(kFamily), "{12345678-9ABC-DEF0-0102-030405060708}");

    // The store takes the preset's name from the combo's edit text and the values from the page it
    // was given.
    combo.setEditText("small");
    ASSERT_TRUE(list.Save());
    page.name.m_text = std::string(600, 'x');  // 1200 bytes of text
    combo.setEditText("large");
    ASSERT_TRUE(list.Save());
    const std::string file = list.FilePathFor("large");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::path(file).parent_path().string(), list.FolderPath());

    // Another store over the same family lists both and applies a choice.
    QComboBox combo2;
    combo2.setEditable(true);
    Page other("P");
    // This store has its own combo and page, so whatever it lists or loads must have come through
    // the settings and the files.
    CPresetStore list2(&combo2, kFamily, nullptr, &other);
    list2.FindRememberedState();
    ASSERT_TRUE(list2.FillList(false));
    ASSERT_EQ(combo2.count(), 2);
    // "large" was saved second but is listed first, so an index does not follow the order of
    // saving.
    EXPECT_EQ(combo2.itemText(0), "large");
    combo2.setCurrentIndex(0);
    ASSERT_TRUE(list2.LoadSelected());
    EXPECT_EQ(other.name.m_text.size(), 600u);
    combo2.setCurrentIndex(1);
    ASSERT_TRUE(list2.LoadSelected());
    // The small preset was saved while name was still "ab", so loading it must replace the 600
    // characters loaded just before.
    EXPECT_EQ(other.name.m_text, "ab");

    // Overwriting asks; Cancel keeps the old preset.
    m_answer = IDCANCEL;
    combo2.setEditText("small");
    EXPECT_FALSE(list2.Save());
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "Overwrite existing preset?");

    combo2.setEditText("large");
    // Deleting goes by the edited name and removes the file and the list entry, but leaves the
    // folder. m_answer is still IDCANCEL here and does not stop it.
    ASSERT_TRUE(list2.Delete());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(list.FolderPath()));
    EXPECT_EQ(combo2.findText("large"), -1);
}

TEST_F(SheetTest, PresetNamesStayInsideThePresetFolder)
{
    QComboBox combo;
    combo.setEditable(true);
    Page page("P");
    // Long enough that a save would need a file, which is where a name becomes part of a path.
    page.name.m_text = std::string(600, 'y');
    CPresetStore list(&combo, kFamily, nullptr, &page);
    list.FindRememberedState();
    // Names that would leave the folder are refused, said, and listed nowhere.
    for (const char* name : {"../../escape", "..", "a/b", "/etc/x", "a\\b", "x..y"}) {
        // The names cover going up, subfolders with either slash and absolute paths. "x..y" shows
        // that two dots are refused anywhere in a name.
        combo.setEditText(name);
        m_messages.clear();
        EXPECT_FALSE(list.Save()) << name;
        EXPECT_EQ(m_messages.size(), 1u) << name;
        EXPECT_EQ(combo.findText(name), -1) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_home.Path() + "/escape"));
    // The refusal comes before any folder is created, so not even an empty one is left behind.
    EXPECT_FALSE(std::filesystem::exists(list.FolderPath()));

    // A settings value naming a file elsewhere is neither read nor deleted.
    const std::string outside = m_home.Path() + "/keep.bin";
    ASSERT_TRUE(WriteWholeFileSafely(outside, "abcd", 4));
    {
        CRegKey key(("Presets\\" + CPresetStore::GuidText(kFamily)).c_str(), CRegKeyBase::modeCreate);
        // The value takes the place of a large preset whose file lies outside the folder. The
        // braces close the key before the list is read.
        ASSERT_EQ(key.SetString("planted", outside.c_str()), 0);
    }
    ASSERT_TRUE(list.FillList(false));
    combo.setCurrentIndex(combo.findText("planted"));
    EXPECT_FALSE(list.LoadSelected());
    combo.setEditText("planted");
    // Delete reports success for the list entry, yet the file that the entry named must still
    // exist.
    EXPECT_TRUE(list.Delete());
    EXPECT_TRUE(std::filesystem::exists(outside));
}

// Looks at the sheet's buttons from inside Audition, because their state during the call is gone
// once OnCommand returns. The test sets the result and reads the other members afterwards.
class RecordingCommand : public IAuditionCommand {
public:
    bool Audition(QWidget*, CGenPropertySheet* sheet, CTunemillDoc*) override
    {
        ++calls;
        disabledWhilePlaying = !GetDlgItem(sheet, IDOK)->isEnabled();
        enabledButton = GetDlgItem(sheet, CGenPropertySheet::kAuditionId)->isEnabled();
        return result;
    }
    int calls = 0;
    bool result = true;
    bool disabledWhilePlaying = false;
    bool enabledButton = false;
};

TEST_F(SheetTest, SheetLayoutWithPresetsAndAudition)
{
    Page a("Alpha"), b("Beta");
    RecordingCommand cmd;
    // The family brings the preset row and the command brings the Audition button. The one-page
    // test passes null for both and expects neither.
    CGenPropertySheet sheet(nullptr, kFamily, &cmd, nullptr, nullptr, 0);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.show();
    QWidget* combo = GetDlgItem(&sheet, CGenPropertySheet::kPresetComboId);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(GetDlgItem(&sheet, CGenPropertySheet::kSaveId), nullptr);
    ASSERT_NE(GetDlgItem(&sheet, CGenPropertySheet::kDeleteId), nullptr);
    EXPECT_EQ(GetDlgItem(&sheet, ID_APPLY_NOW), nullptr);
    QWidget* ok = GetDlgItem(&sheet, IDOK);
    QWidget* cancel = GetDlgItem(&sheet, IDCANCEL);
    QWidget* audition = GetDlgItem(&sheet, CGenPropertySheet::kAuditionId);
    QWidget* help = GetDlgItem(&sheet, IDHELP);
    ASSERT_TRUE(ok && cancel && audition && help);
    // The tabs sit below the preset row; the buttons stand in a column right of the page.
    EXPECT_GT(sheet.GetTabControl()->geometry().top(), combo->geometry().bottom());
    EXPECT_TRUE(sheet.GetTabControl()->isVisible());
    EXPECT_GT(ok->geometry().left(), a.geometry().right());
    // An equal left edge and the growing tops checked next fix the column's order: OK, Cancel,
    // Audition, Help.
    EXPECT_EQ(ok->geometry().left(), help->geometry().left());
    EXPECT_LT(ok->geometry().top(), cancel->geometry().top());
    EXPECT_LT(cancel->geometry().top(), audition->geometry().top());
    EXPECT_LT(audition->geometry().top(), help->geometry().top());
    EXPECT_EQ(a.geometry(), sheet.GetPageRect().ToQRect());

    EXPECT_TRUE(sheet.GetTabControl()->isVisible());
    EXPECT_TRUE(sheet.grab().save(TestOutputPath("property-sheet.png")));

    // The command is sent directly instead of clicking. Audition runs inside this call, so the
    // checks after it see the sheet with its buttons enabled again.
    sheet.OnCommand(CGenPropertySheet::kAuditionId, BN_CLICKED, audition);
    EXPECT_EQ(cmd.calls, 1);
    EXPECT_TRUE(cmd.disabledWhilePlaying);
    EXPECT_TRUE(cmd.enabledButton);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(sheet.IsAuditioning());

    // Tabs change pages; OK remembers the page for the next showing.
    sheet.SetActivePage(1);
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(a.isVisible());
    sheet.OnCommand(IDOK, BN_CLICKED, ok);
    EXPECT_EQ(sheet.result(), IDOK);
    // OK stores the index of the active page, 1 for the second page, in m_nStartPage.
    EXPECT_EQ(sheet.m_nStartPage, 1);
}

TEST_F(SheetTest, PresetRowSavesAndAppliesThroughTheSheet)
{
    Page page("Echo");
    CGenPropertySheet sheet(nullptr, kFamily, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(&sheet, CGenPropertySheet::kPresetComboId));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), -1);  // the page keeps the values its owner gave it
    auto* count = dynamic_cast<QLineEdit*>(GetDlgItem(&page, 1002));
    // This changes only the control; page.count stays at 300 until Save stores the controls.
    count->setText("42");
    combo->setEditText("answer");
    sheet.OnCommand(CGenPropertySheet::kSaveId, BN_CLICKED, GetDlgItem(&sheet, CGenPropertySheet::kSaveId));
    EXPECT_EQ(combo->findText("answer"), 0);
    EXPECT_EQ(page.count.m_value, 42);  // saving stored the controls first

    count->setText("7");
    combo->setCurrentIndex(0);
    // The test sends the selection message itself, as a user's choice from the list would. The
    // loaded 42 must replace the 7 typed into the control, not just the property's value.
    sheet.OnCommand(CGenPropertySheet::kPresetComboId, CBN_SELCHANGE, combo);
    EXPECT_EQ(count->text(), "42");

    sheet.OnCommand(CGenPropertySheet::kDeleteId, BN_CLICKED, GetDlgItem(&sheet, CGenPropertySheet::kDeleteId));
    EXPECT_EQ(combo->count(), 0);
}

TEST_F(SheetTest, OnePageSheetWithoutPresetsTakesThePagesTitle)
{
    Page only("Clock");
    CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&only);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Clock");
    EXPECT_FALSE(sheet.GetTabControl()->isVisible());
    EXPECT_EQ(GetDlgItem(&sheet, CGenPropertySheet::kPresetComboId), nullptr);
    EXPECT_EQ(GetDlgItem(&sheet, CGenPropertySheet::kAuditionId), nullptr);
    // With the tab bar hidden, the page moves up to where the bar would begin.
    EXPECT_EQ(only.geometry().top(), sheet.GetTabControl()->geometry().top());
    // The header text and its etched line became one bar.
    EXPECT_EQ(GetDlgItem(&only, -2)->geometry().right(), 239);
    EXPECT_TRUE(sheet.grab().save(TestOutputPath("one-page-sheet.png")));
}

TEST_F(SheetTest, SheetOkValidatesEveryShownPageAndCancelRestores)
{
    Page a("Alpha"), b("Beta");
    CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.show();
    // Each page is made active and edited in turn, so OK has to store the second page's 12
    // although the first page is in front by then.
    sheet.SetActivePage(1);
    dynamic_cast<QLineEdit*>(GetDlgItem(&b, 1002))->setText("12");
    sheet.SetActivePage(0);
    dynamic_cast<QLineEdit*>(GetDlgItem(&a, 1002))->setText("13");
    sheet.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_EQ(a.count.m_value, 13);
    EXPECT_EQ(b.count.m_value, 12);

    Page c("Gamma");
    CGenPropertySheet again(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    again.AddPage(&c);
    again.show();
    // Set directly after the sheet is shown, so Cancel has to undo a change in the property itself
    // as well as the text in the control.
    c.count.m_value = 1;
    dynamic_cast<QLineEdit*>(GetDlgItem(&c, 1002))->setText("99999");
    again.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_TRUE(again.isVisible());
    // One message in total also shows that OK on the first sheet raised none. The 99999 is above
    // the limit, so this sheet stays open.
    EXPECT_EQ(m_messages.size(), 1);
    again.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    EXPECT_FALSE(again.isVisible());
    // Cancel brings back the value from before the sheet was shown, neither the 1 nor the refused
    // text.
    EXPECT_EQ(c.count.m_value, 300);
}

}  // namespace
