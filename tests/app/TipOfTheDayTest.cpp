// The tip file's grammar on small files, the wrap to the first tip, a file without tips, and the
// dialog's place in the file kept in the settings between runs.
#include "app/TipDlg.h"
#include "app/TipFile.h"
#include "settings/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/UiApp.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <fstream>

namespace {

std::vector<std::string> ReadTips(const std::string& text, int count, std::vector<CTipFile::EResult>* results = nullptr)
{
    TestHome home;
    const std::string path = home.File("tips.txt");
    std::ofstream(path, std::ios::binary) << text;
    CTipFile file;
    EXPECT_TRUE(file.Open(path));
    std::vector<std::string> tips;
    for (int i = 0; i < count; ++i) {
        std::string tip;
        const CTipFile::EResult r = file.ReadNextTip(tip);
        if (results)
            results->push_back(r);
        tips.push_back(tip);
    }
    return tips;
}

using Tips = std::vector<std::string>;

} // namespace

TEST(TipFile, GrammarOfOneTip)
{
    const struct { const char* what; const char* file; const char* tip; } cases[] = {
        {"line end after > skipped, others become blanks", "x\n>\nOne\ntwo<\n", "One two"},
        {"\\n breaks the line and eats the line ends", ">a\\n\n\nb<\n", "a\nb"},
        {"\\p puts an empty line between", ">first\\psecond<\n", "first\n\nsecond"},
        {"backslash with anything else stays", ">a\\qb c:\\dir<\n", "a\\qb c:\\dir"},
        {"< not at a line end is dropped", ">1 <x 2<\n", "1 x 2"},
        {"<< at a line end ends the tip", ">a<<\n", "a"},
        {"> inside a tip is text", ">Choose Tools > Key Bindings.<\n", "Choose Tools > Key Bindings."},
        {"only a > that opens its line starts a tip", "Tips start after a \">\".\n >no\n>yes<\n", "yes"},
        {"trailing white space trimmed", ">tip   \n\n<\n", "tip"},
        {"CR LF line ends", ">\r\nOne\r\ntwo<\r\n", "One two"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTips(c.file, 1)[0], c.tip) << c.what;
}

TEST(TipFile, TheShippedFileStartsWithItsFirstTipNotItsHeader)
{
    TestHome home;  // no tip file of the user's: the shipped one is found
    CTipFile file;
    ASSERT_TRUE(file.Open(FindDataFile("TipOfTheDay.txt")));
    std::string tip;
    ASSERT_EQ(file.ReadNextTip(tip), CTipFile::kTip);
    EXPECT_EQ(tip.rfind("You can bind", 0), 0u) << tip;
    EXPECT_NE(tip.find("Choose Tools > Key Bindings."), std::string::npos) << tip;
}

TEST(TipFile, AfterTheLastTipComesTheFirstAgain)
{
    EXPECT_EQ(ReadTips(">one<\n>two<\n>three<\n", 5), (Tips{"one", "two", "three", "one", "two"}));
    // A tip cut by the end of the file goes on at the start.
    EXPECT_EQ(ReadTips("head<\n>tail ", 1), (Tips{"tail head"}));
}

TEST(TipFile, AFileWithoutTipsStopsAfterOnePass)
{
    for (const char* text : {"no tips here\nat all\n", "", "<\n<\n"}) {
        std::vector<CTipFile::EResult> results;
        EXPECT_EQ(ReadTips(text, 2, &results), (Tips{"", ""}));
        EXPECT_EQ(results, (std::vector<CTipFile::EResult>{CTipFile::kNoTip, CTipFile::kNoTip})) << text;
    }
}

class TipDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            boxes.push_back(text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    void WriteTips(const char* text) { std::ofstream(home.File("TipOfTheDay.txt")) << text; }
    QString NextTip()
    {
        CTipDlg dlg(nullptr);
        return dlg.GetTip();
    }

    TestHome home;
    std::vector<std::string> boxes;
};

TEST_F(TipDialogFixture, EveryStartMovesOnAndFilePosIsKept)
{
    WriteTips(">one<\n>two<\n>three<\n");
    // Two starts with "StartUp" 0 still move on; Tip of the Day then shows the third tip.
    CRegKey("Tip", CRegKeyBase::modeCreate).SetDword("StartUp", 0);
    EXPECT_EQ(NextTip(), "one");
    EXPECT_EQ(NextTip(), "two");
    EXPECT_EQ(CRegKey("Tip").GetDword("FilePos", 0), 12u);
    RegUnloadAll();  // as a new run would read them
    EXPECT_EQ(NextTip(), "three");
    EXPECT_EQ(NextTip(), "one");

    // A kept place past the end (the file was cut shorter in place) starts at the first tip.
    EXPECT_EQ(NextTip(), "two");
    CRegKey("Tip", CRegKeyBase::modeCreate).SetDword("FilePos", 5000);
    EXPECT_EQ(NextTip(), "one");

    // A file that is not the one the stamp belongs to starts again from its first tip.
    CRegKey("Tip", CRegKeyBase::modeCreate).SetString("TimeStamp", "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(NextTip(), "one");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TipDialogFixture, NextTipAndTheMissingOrEmptyFile)
{
    WriteTips(">one<\n>Play starts from the Now time.\\p\nWhen Now lies past the end of the song,\nPlay starts from the beginning.<\n");
    {
        CTipDlg dlg(nullptr);
        dlg.show();
        EXPECT_EQ(dlg.GetTip(), "one");
        static_cast<QPushButton*>(GetDlgItem(&dlg, CTipDlg::IDC_NEXTTIP))->click();
        EXPECT_EQ(dlg.GetTip(), "Play starts from the Now time.\n\nWhen Now lies past the end of the song, Play starts from the beginning.");
        EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(&dlg, CTipDlg::IDC_TIPSTRING))->text(), dlg.GetTip());
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(dlg.grab().save(dir + "/TipOfTheDay.png"));
        // Close keeps the check box's state.
        SetButtonCheck(GetDlgItem(&dlg, CTipDlg::IDC_STARTUP), BST_UNCHECKED);
        static_cast<QPushButton*>(GetDlgItem(&dlg, IDOK))->click();
    }
    EXPECT_EQ(CRegKey("Tip").GetDword("StartUp", 1), 0u);

    WriteTips("only words\n");
    {
        CTipDlg dlg(nullptr);
        EXPECT_EQ(dlg.GetTip(), "The TipOfTheDay.txt file holds no tips.");
    }
}
