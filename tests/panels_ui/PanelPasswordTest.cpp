// A panel's password: the older stored form (the text itself) and the Argon2id form the program
// writes both survive a save and a load byte for byte, the right password passes and a wrong one
// fails; the forms start without any password in them.
#include "PanelDialogKit.h"

#include "panels/dialogs/PanelPasswordDlgs.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelFileFrame.h"
#include "panels/model/PanelcraftHostApp.h"
#include "platform/sys/File.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// Pushes panels through memory files and password forms through simulated typing, then checks what
// comes out. Save turns a panel into bytes and Contains searches them, so the first test can
// compare the image before and after a load and look for the plain text in it. The second test
// inspects the two dialogs directly, then registers an answer for each modal form before running
// it, because the Run call does not return until the form is closed.
std::vector<uint8_t> Save(CPanel& panel)
{
    CMemFile file;
    EXPECT_TRUE(WritePanelFile(panel, file, 0));
    return file.Data();
}

bool Contains(const std::vector<uint8_t>& bytes, const std::string& text)
{
    // An empty text is found in any bytes, so a search says something only with a real password.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

} // namespace

TEST(PanelPassword, BothStoredFormsRoundTripAndCheck)
{
    CPanelHostDefaults host;
    struct Case {
        bool hashed;
        const char* password;
    };
    for (const Case& c : {Case{false, "open sesame"}, Case{true, "s3cret words"}}) {
        CPanel panel(&host, nullptr);
        // Laid out, as every panel read from a file is.
        panel.GetRootCluster()->SetRect(0, 0, 400, 300);
        if (c.hashed) {
            ASSERT_TRUE(panel.SetUserPassword(c.password));
            // Searching backwards from position 0 can match at index 0 only, so this is a prefix
            // test: 0 when the text begins with the marker, npos otherwise.
            EXPECT_EQ(std::string(panel.GetPassword()).rfind("$argon2id$", 0), 0u);
        } else {
            panel.SetPassword(c.password);
        }
        const std::vector<uint8_t> bytes = Save(panel);
        // The program's own form never holds the text.
        if (c.hashed)
            EXPECT_FALSE(Contains(bytes, c.password));
        CPanel loaded(&host, nullptr);
        CMemFile in(bytes);
        ASSERT_TRUE(ReadPanelFile(loaded, in, kPanelReadPanelFile, nullptr));
        const std::vector<uint8_t> again = Save(loaded);
        ASSERT_EQ(again.size(), bytes.size());
        // Finds the first differing byte for the failure message. The size check above keeps the
        // index into the second image in range, and equal images end the walk at bytes.size().
        size_t first = 0;
        while (first < bytes.size() && again[first] == bytes[first])
            ++first;
        EXPECT_EQ(first, bytes.size()) << "written back byte for byte; first difference at " << first;
        EXPECT_STREQ(loaded.GetPassword(), panel.GetPassword());
        EXPECT_TRUE(loaded.CheckPassword(c.password));
        // One list serves both forms: nothing, a beginning of the first password, that password
        // plus one character, and the second one with only its first letter's case changed.
        for (const char* wrong : {"", "open", "open sesame!", "S3cret words", "x"})
            EXPECT_FALSE(loaded.CheckPassword(wrong)) << wrong;
    }
    // Without a password everything passes; an empty one set removes it.
    CPanel open(&host, nullptr);
    EXPECT_TRUE(open.CheckPassword("anything"));
    ASSERT_TRUE(open.SetUserPassword("a"));
    // A real password is set first, so the check below proves a removal and not just the state of
    // a new panel.
    ASSERT_TRUE(open.SetUserPassword(""));
    EXPECT_FALSE(open.HasPassword());
}

TEST(PanelPassword, FormsStartEmptyAndHandBackWhatWasTyped)
{
    CUiApp::Ensure();
    {
        CPanelSaveDlg save(nullptr);
        CPanelPasswordDlg ask(nullptr);
        for (CDialog* dlg : {static_cast<CDialog*>(&save), static_cast<CDialog*>(&ask)}) {
            dlg->EnsureInitialized();
            dlg->show();
            auto* password = qobject_cast<QLineEdit*>(GetDlgItem(dlg, kPanelPasswordId));
            ASSERT_NE(password, nullptr);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(password->text().isEmpty());
            EXPECT_NE(GetDlgItem(dlg, kPanelFormHelpId), nullptr);
        }
        EXPECT_NE(GetDlgItem(&save, kPanelSaveNameId), nullptr);
        SaveDialogPicture(&save, "panel-save");
        SaveDialogPicture(&ask, "panel-password");
    }
    // The password goes in filled, yet the form must show its field blank; what is typed there
    // replaces this text.
    std::string name = "Mixer", password = "stored-and-never-shown";
    ModalAnswers<CDialog> when([&](CDialog* d) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(d, kPanelFormNameTwinId))->text(), QStringLiteral("Mixer"));
        EXPECT_TRUE(qobject_cast<QLineEdit*>(GetDlgItem(d, kPanelFormPasswordTwinId))->text().isEmpty());
        SaveDialogPicture(d, "panel-save-library");
        TypeInto(d, kPanelFormPasswordTwinId, QStringLiteral("new one"));
        ClickId(d, IDOK);
    });
    ASSERT_EQ(RunPanelSaveForm(nullptr, nullptr, &name, &password), IDOK);
    EXPECT_EQ(name, "Mixer");
    EXPECT_EQ(password, "new one");
    ModalAnswers<CDialog> ask([&](CDialog* d) {
        EXPECT_TRUE(qobject_cast<QLineEdit*>(GetDlgItem(d, kPanelFormNameTwinId))->text().isEmpty());
        SaveDialogPicture(d, "panel-password-library");
        // In this form the field with the name's identifier takes the password: what is typed here
        // comes back in password. Return closes the form with IDOK, without a click.
        TypeInto(d, kPanelFormNameTwinId, QStringLiteral("guess"));
        QTest::keyClick(GetDlgItem(d, kPanelFormNameTwinId), Qt::Key_Return);
    });
    ASSERT_EQ(RunPanelPasswordForm(nullptr, nullptr, &password), IDOK);
    EXPECT_EQ(password, "guess");
}
