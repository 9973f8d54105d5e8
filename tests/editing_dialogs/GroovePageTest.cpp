/*
 * Runs the groove quantize page with its Define and Browse dialogs against real groove files in a
 * temporary home folder. The fixture writes two files, supplies a one-note clipboard and resets
 * the shared options and chosen names. The tests then pick files and patterns, and check the
 * controls, the stored options and the files on disk. Define normally runs a modal dialog; the
 * tests put a function of their own in its place through SetDefineRunner. Message boxes are
 * answered from the fixture's answer or from a list, so the order of the questions matters.
 */
#include "DialogTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/UserPath.h"
#include "editing/CmdGrooveQuantize.h"
#include "editing/GrooveFile.h"
#include "editing/GrooveOptions.h"
#include "editing/dialogs/EditGrooveQuantizeDlg.h"
#include "editing/dialogs/GrooveBrowseDlg.h"
#include "editing/dialogs/GrooveDefineDlg.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ActiveSong.h"
#include "ui/GenPropertySheet.h"

namespace {

// Kept at file level because Clipboard takes no arguments and has no other way to reach the
// fixture's stream. SetUp fills it and TearDown sets it back to null.
CStream* g_clip = nullptr;
CStream* Clipboard()
{
    return g_clip;
}

// Builds a pattern of three steps whose deltas, 10 + 470 + 1440, add up to 1920, four times the
// 480 passed first. It carries no settings of its own until a caller sets the flag and the fields.
GroovePatternPtr Pattern(const char* name)
{
    GroovePatternPtr p = NewGroovePattern(480, 16, 16, 3, name, nullptr);
    p->steps[0].delta = 10;
    p->steps[1].delta = 470;
    p->steps[2].delta = 1440;
    return p;
}

class GroovePageTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        song = CSeq::Create();
        song->SetTimebase(480);
        SetActiveSong(song);
        // Options, chosen file and chosen pattern outlive a test, so they are put back before the
        // page reads them.
        GetGrooveOptions() = GrooveOptions();
        GrooveChosenFile().clear();
        GrooveChosenPattern().clear();
        GetGrooveFolder().SetPath(home.Path());
        std::filesystem::create_directories(home.File("sub"));
        GroovePatternPtr p = Pattern("p1");
        // Only p1 is marked as carrying settings. The values below are what the page has to show
        // once a.grv is chosen: resolution 240 is an eighth at timebase 480, and window 40 appears
        // as the sensitivity.
        p->flags |= grvSettings;
        p->resolution = 240;
        p->window = 40;
        p->choice = 2;
        p->timeStrength = 70;
        p->durationStrength = 0;
        p->velocityStrength = 55;
        WriteGroovePattern(home.File("a.grv"), *p, true);
        WriteGroovePattern(home.File("sub/b.grv"), *Pattern("p2"), true);
        CTrack* track = CTrack::Create(song, 1);
        g_clip = CStream::Create(track, 16, true);
        CEvent note;
        note.Init(CEvent::Note, 0);
        note.SetDuration(100);
        g_clip->AppendEvent(note);
        SetGrooveClipboardSource(Clipboard);
    }
    // The clipboard source and the define runner are program-wide, so they are taken out before
    // the song goes. The active song is cleared before CSeq::Destroy for the same reason.
    void TearDown() override
    {
        SetGrooveClipboardSource(nullptr);
        SetCurrentGroovePattern(nullptr);
        CEditGrooveQuantizeDlg::SetDefineRunner(nullptr);
        SetActiveSong(nullptr);
        CSeq::Destroy(song);
        g_clip = nullptr;
        DialogTest::TearDown();
    }
    CSeq* song = nullptr;
};

QStringList Entries(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Define Groove's run in the tests: names typed, then OK.
bool DefineNewFile(CGrooveDefineDlg& dialog)
{
    dialog.show();
    // The name is typed without an extension; the dialog adds it, and the file appears as new.grv.
    Item<QComboBox>(&dialog, CGrooveDefineDlg::kFileId)->setEditText("new");
    Item<QComboBox>(&dialog, CGrooveDefineDlg::kPatternId)->setEditText("mine");
    dialog.UpdateState();
    EXPECT_TRUE(dialog.grab().save(EditingOutputPath("define-groove-248.png")));
    return dialog.Accept();
}

TEST_F(GroovePageTest, ListsFilesAppliesStoredSettingsAndDefines)
{
    CCmdGrooveQuantize command;
    uint8_t family[16];
    command.GetPresetClassId(family);
    CEditGrooveQuantizeDlg page(true);
    CGenPropertySheet sheet(nullptr, family, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    auto* files = Item<QComboBox>(&page, CEditGrooveQuantizeDlg::kFileId);
    auto* patterns = Item<QComboBox>(&page, CEditGrooveQuantizeDlg::kPatternId);
    // Comparing whole lists checks the order too: the clipboard first, then the files, with those
    // in subfolders named by their relative path.
    EXPECT_EQ(Entries(files), (QStringList{"< Clipboard >", "a.grv", "sub/b.grv"}));
    EXPECT_EQ(patterns->count(), 0); // the clipboard has no named patterns
    ASSERT_TRUE(GetCurrentGroovePattern());
    EXPECT_EQ(GetCurrentGroovePattern()->GetCount(), 2u); // one note and the closing step

    files->setCurrentIndex(1);
    // The index was set from code, so the page is told of the new selection by hand, as a user's
    // choice would tell it.
    page.OnCommand(CEditGrooveQuantizeDlg::kFileId, CBN_SELCHANGE, files);
    EXPECT_EQ(Entries(patterns), QStringList{"p1"});
    EXPECT_EQ(Item<QLineEdit>(&page, CEditGrooveQuantizeDlg::kSensitivityId)->text(), "40");
    EXPECT_EQ(Item<QComboBox>(&page, CEditGrooveQuantizeDlg::kOutsideId)->currentText(), "Move to Nearest");
    EXPECT_EQ(Item<QComboBox>(&page, CEditGrooveQuantizeDlg::kResolutionId)->currentText(), "Eighth");
    // The slider runs against the value: a time strength of 70 puts it at 100 - 70 = 30. In the
    // same way, setting the duration slider to 25 below gives a strength of 75.
    EXPECT_EQ(Item<QSlider>(&page, CEditGrooveQuantizeDlg::kTimeSliderId)->value(), 30);
    EXPECT_EQ(Item<QLineEdit>(&page, CEditGrooveQuantizeDlg::kVelocityId)->text(), "55");
    EXPECT_EQ(GetCurrentGroovePattern()->name, "p1");
    EXPECT_FALSE(Item<QWidget>(&page, CEditGrooveQuantizeDlg::kStretchId)->isVisible());
    EXPECT_TRUE(sheet.grab().save(EditingOutputPath("groove-quantize-page-343.png")));

    // A slider moves its edit; OK stores the chosen names.
    Item<QSlider>(&page, CEditGrooveQuantizeDlg::kDurationSliderId)->setValue(25);
    EXPECT_EQ(Item<QLineEdit>(&page, CEditGrooveQuantizeDlg::kDurationId)->text(), "75");
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(GrooveChosenFile(), "a.grv");
    EXPECT_EQ(GrooveChosenPattern(), "p1");
    EXPECT_EQ(GetGrooveOptions().durationStrength.m_value, 75);

    // Define writes the pattern with the page's settings into a new file and lists it.
    CEditGrooveQuantizeDlg::SetDefineRunner(DefineNewFile);
    page.Define();
    EXPECT_TRUE(std::filesystem::exists(home.File("new.grv")));
    GroovePatternPtr stored = ReadGroovePattern(home.File("new.grv"), "mine", 0);
    ASSERT_TRUE(stored);
    // The window of 40 came from a.grv and the 75 from the slider, so the new file takes what the
    // page holds at that moment, loaded or changed.
    EXPECT_EQ(stored->window, 40);
    EXPECT_EQ(stored->durationStrength, 75);
    EXPECT_EQ(files->currentText(), "new.grv");
    EXPECT_EQ(Item<QPushButton>(&sheet, IDCANCEL)->text(), "Close");
}

TEST_F(GroovePageTest, DefineDialogChecksFormatReplaceAndDeletes)
{
    GroovePatternPtr p = Pattern("p1");
    CGrooveDefineDlg dialog(*p, "a.grv", "a.grv", "p1", nullptr);
    dialog.show();
    // An existing file shows its format and locks the box.
    EXPECT_FALSE(Item<QCheckBox>(&dialog, CGrooveDefineDlg::kFormatId)->isEnabled());
    EXPECT_TRUE(Item<QCheckBox>(&dialog, CGrooveDefineDlg::kFormatId)->isChecked());
    // The fixture's message hook reads answer each time a box comes up, so changing it between
    // calls is enough to change the reply.
    answer = IDCANCEL;
    EXPECT_FALSE(dialog.Accept()); // "Replace existing groove?" declined
    EXPECT_EQ(messages.value(0), "Replace existing groove?");
    answer = IDOK;
    EXPECT_TRUE(dialog.Accept());

    // A new legacy file refuses a pattern too large for it.
    Item<QComboBox>(&dialog, CGrooveDefineDlg::kFileId)->setEditText("old");
    dialog.UpdateState();
    ASSERT_TRUE(Item<QCheckBox>(&dialog, CGrooveDefineDlg::kFormatId)->isEnabled());
    Item<QCheckBox>(&dialog, CGrooveDefineDlg::kFormatId)->setChecked(false);
    // The dialog was built with this same pattern, and its refusal depends on the resize made
    // here. It therefore looks at the caller's pattern and keeps no copy of the three steps.
    p->steps.resize(60);
    messages.clear();
    EXPECT_FALSE(dialog.Accept());
    EXPECT_TRUE(messages.value(0).startsWith("This groove is too large"));

    // Delete asks, then removes the last pattern and with it the file.
    Item<QComboBox>(&dialog, CGrooveDefineDlg::kFileId)->setEditText("a");
    Item<QComboBox>(&dialog, CGrooveDefineDlg::kPatternId)->setEditText("p1");
    EXPECT_TRUE(dialog.DeleteNamed());
    EXPECT_FALSE(std::filesystem::exists(home.File("a.grv")));
    // A name that leaves the folder is not a file of it.
    Item<QComboBox>(&dialog, CGrooveDefineDlg::kFileId)->setEditText("../outside");
    // The path comes back empty and Accept refuses, so the name cannot lead to a write outside the
    // groove folder.
    EXPECT_EQ(dialog.CurrentPath(), "");
    EXPECT_FALSE(dialog.Accept());
}

TEST_F(GroovePageTest, ANewerFileIsRewrittenOnlyWhenAllowedAndWriteFailuresAreShown)
{
    // The version field follows the 16-byte signature.
    std::vector<char> bytes;
    {
        // The stream is closed at the end of this block, before the same file is opened again for
        // writing. Binary mode and istreambuf_iterator keep every byte, including those that look
        // like white space.
        std::ifstream in(home.File("a.grv"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Bytes 16 and 17 are written next, so the file has to reach past them.
    ASSERT_GT(bytes.size(), 18u);
    // The two bytes give version 2, low byte first.
    bytes[16] = 2;
    bytes[17] = 0;
    {
        std::ofstream out(home.File("a.grv"), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    GroovePatternPtr p = Pattern("p1");
    CGrooveDefineDlg dialog(*p, "a.grv", "a.grv", "p1", nullptr);
    dialog.show();
    // "Delete groove?" yes, then the newer-version question: Cancel leaves the file as it was.
    std::vector<int> answers = {IDOK, IDCANCEL};
    // Replaces the fixture's hook so that successive questions can get different answers. Replies
    // are taken from the front of the list, and IDOK is given once it is empty.
    SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
        messages.push_back(text);
        const int a = answers.empty() ? IDOK : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    });
    EXPECT_FALSE(dialog.DeleteNamed());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], "The file '" + QString::fromStdString(home.File("a.grv")) +
                               "' was created by a newer version of Hearthdesk.  Overwrite file in older format?");
    // The pattern is still listed, so the refused overwrite stopped the deletion as well.
    EXPECT_EQ(ListGroovePatterns(home.File("a.grv")), std::vector<std::string>{"p1"});

    // A pattern that cannot be written says why: the folder it names is a file.
    { std::ofstream(home.File("blocker")) << "x"; }
    messages.clear();
    answers = {IDOK, IDOK};
    // The name stays inside the groove folder, so it is not turned away like "../outside". It
    // fails later, at the write, because blocker is a plain file and cannot hold another.
    CEditGrooveQuantizeDlg::SetDefineRunner([](CGrooveDefineDlg& d) {
        d.show();
        Item<QComboBox>(&d, CGrooveDefineDlg::kFileId)->setEditText("blocker/new");
        Item<QComboBox>(&d, CGrooveDefineDlg::kPatternId)->setEditText("q");
        d.UpdateState();
        return d.Accept();
    });
    CEditGrooveQuantizeDlg page(true);
    page.show();
    page.Define();
    EXPECT_TRUE(messages.contains("Cannot write file -- disk may be full")) << messages.join("|").toStdString();
}

TEST_F(GroovePageTest, BrowseSetsAndGoesToTheDefaultFolder)
{
    std::filesystem::create_directories(home.File("defaults"));
    GetGrooveFolder().SetPath(home.File("sub"));
    {
        CGrooveBrowseDlg browse(GetGrooveFolder());
        browse.setDirectory(QString::fromStdString(home.File("defaults")));
        browse.show();
        Item<QPushButton>(&browse, CGrooveBrowseDlg::kSetDefaultId)->click();
        EXPECT_TRUE(browse.grab().save(EditingOutputPath("groove-browse-247.png")));
        // equivalent compares the folders themselves, so a different spelling of the same path
        // does not matter.
        EXPECT_TRUE(std::filesystem::equivalent(GetGrooveFolder().GetDefault(), home.File("defaults")));
        browse.reject();
    }
    // Go to Default from the page: the folder returns to its default and no file is chosen.
    GetGrooveFolder().SetPath(home.File("sub"));
    // A file is chosen beforehand so that the empty name at the end shows a change.
    GrooveChosenFile() = "b.grv";
    CEditGrooveQuantizeDlg page(true);
    page.show();
    // Registered first, because the browse command below does not return until its dialog is
    // closed.
    AnswerNextModal<CGrooveBrowseDlg>([](CGrooveBrowseDlg* browse) {
        Item<QPushButton>(browse, CGrooveBrowseDlg::kGoToDefaultId)->click();
    });
    page.OnCommand(CEditGrooveQuantizeDlg::kBrowseId, BN_CLICKED, nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(GetGrooveFolder().GetPath(), home.File("defaults")));
    EXPECT_TRUE(GrooveChosenFile().empty());
}

} // namespace
