// "Initialization File Settings" with real clicks and keys on a fixture settings file: the list in
// file order, values read whole by their key (one holding "=", one of 300 characters), Set adding
// and replacing, leaving the key field finding its line, Delete, and the file afterwards as
// Python's configparser reads it.
#include "OptionsTestKit.h"

#include "options/IniFilesDlg.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const std::string kLong(300, 'x');

class IniFilesDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        const std::string ini = "[Other]\nMultipleInstance=9\n[WINTUNE]\nMultipleInstance=1\nFormula=a=b=c\nLong=" +
                                kLong + "\nToolTempFileDir=/tmp/tools\n";
        WriteWholeFileSafely(file, ini.data(), ini.size());
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        SetBeepHook([this] { ++beeps; });
        dlg = std::make_unique<CIniFilesDlg>(file, nullptr);
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    void TearDown() override
    {
        dlg.reset();
        SetBeepHook({});
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < dlg->GetList()->count(); ++i)
            rows << dlg->GetList()->item(i)->text();
        return rows;
    }
    int SelectedRow() const
    {
        const auto selected = dlg->GetList()->selectedItems();
        return selected.isEmpty() ? -1 : dlg->GetList()->row(selected.first());
    }
    void ClickRow(int row)
    {
        QListWidget* list = dlg->GetList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void TypeInto(QLineEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void Press(int id) { QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg.get(), id)), Qt::LeftButton); }

    TestHome home;
    const std::string file = home.Path() + "/TUNEMILL.INI";
    std::unique_ptr<CIniFilesDlg> dlg;
    int beeps = 0;
};

// Opened: every key of the section in file order, the first selected and shown; a value holding
// "=" and one of 300 characters are shown whole.
TEST_F(IniFilesDlgTest, ListsTheSectionAndShowsWholeValues)
{
    EXPECT_EQ(Rows(), (QStringList{"MultipleInstance=1", "Formula=a=b=c", QString::fromStdString("Long=" + kLong),
                                   "ToolTempFileDir=/tmp/tools"}));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(dlg->GetOption()->text(), "MultipleInstance");
    EXPECT_EQ(dlg->GetValue()->text(), "1");
    SavePicture(dlg.get(), "ini-file-settings.png");

    const struct { int row; const char* key; std::string value; } cases[] = {
        {1, "Formula", "a=b=c"}, {2, "Long", kLong}, {3, "ToolTempFileDir", "/tmp/tools"}};
    for (const auto& c : cases) {
        ClickRow(c.row);
        EXPECT_EQ(dlg->GetOption()->text(), c.key);
        EXPECT_EQ(dlg->GetValue()->text().toStdString(), c.value);
    }
    // Set on the long value writes it back unchanged.
    Press(CIniFilesDlg::kSetId);
    EXPECT_EQ(GetPrivateProfileString("WINTUNE", "Long", "", file.c_str()), kLong);
}

// Leaving the key field selects the line of the key typed (case aside) and shows its value without
// touching the field; an unknown key selects nothing and clears the value.
TEST_F(IniFilesDlgTest, LeavingTheKeyFieldFindsItsLine)
{
    const struct { const char* typed; int row; const char* value; } cases[] = {
        {"formula", 1, "a=b=c"}, {"TOOLTEMPFILEDIR", 3, "/tmp/tools"}, {"Form", -1, ""}, {"Nothing", -1, ""}};
    for (const auto& c : cases) {
        TypeInto(dlg->GetOption(), c.typed);
        QTest::keyClick(dlg->GetOption(), Qt::Key_Tab);
        EXPECT_EQ(SelectedRow(), c.row) << c.typed;
        EXPECT_EQ(dlg->GetValue()->text(), c.value) << c.typed;
        EXPECT_EQ(dlg->GetOption()->text(), c.typed);
    }
}

// Set adds a new key at its place in file order and selects it, replaces an existing one where it
// stands, and refuses a key the file cannot hold; Delete of the first line leaves no selection and
// empty fields; Delete without a selection beeps. Python reads the file as the list shows it.
TEST_F(IniFilesDlgTest, SetAndDeleteRewriteTheSection)
{
    TypeInto(dlg->GetOption(), "AudExtDLL");
    QTest::keyClick(dlg->GetOption(), Qt::Key_Tab);
    TypeInto(dlg->GetValue(), "ext=1 two");
    Press(CIniFilesDlg::kSetId);
    EXPECT_EQ(Rows().size(), 5);
    EXPECT_EQ(Rows().last(), "AudExtDLL=ext=1 two");
    EXPECT_EQ(SelectedRow(), 4);
    EXPECT_EQ(dlg->GetOption()->text(), "AudExtDLL");
    EXPECT_EQ(QApplication::focusWidget(), dlg->GetList());

    TypeInto(dlg->GetOption(), "formula");
    QTest::keyClick(dlg->GetOption(), Qt::Key_Tab);
    TypeInto(dlg->GetValue(), "2");
    Press(CIniFilesDlg::kSetId);
    EXPECT_EQ(Rows()[1], "Formula=2");
    EXPECT_EQ(SelectedRow(), 1);

    for (const char* bad : {"", "a=b"}) {
        TypeInto(dlg->GetOption(), bad);
        const int before = beeps;
        Press(CIniFilesDlg::kSetId);
        EXPECT_EQ(beeps, before + 1) << bad;
        EXPECT_EQ(Rows().size(), 5) << bad;
    }

    ClickRow(0);
    Press(CIniFilesDlg::kDeleteId);
    EXPECT_EQ(Rows().first(), "Formula=2");
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_TRUE(dlg->GetOption()->text().isEmpty());
    EXPECT_TRUE(dlg->GetValue()->text().isEmpty());
    const int before = beeps;
    Press(CIniFilesDlg::kDeleteId);
    EXPECT_EQ(beeps, before + 1);
    EXPECT_EQ(Rows().size(), 4);

    // The deleted key is gone from this section only; the rest in file order, intact.
    EXPECT_EQ(ConfigParser(file), "Other/MultipleInstance=9\nWINTUNE/Formula=2\nWINTUNE/Long=" + kLong +
                                      "\nWINTUNE/ToolTempFileDir=/tmp/tools\nWINTUNE/AudExtDLL=ext=1 two\n");
}

}  // namespace
