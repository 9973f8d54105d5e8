// Tools > Test Automation scripting...: Enter Script (a picture under build/test/test-output/ksp)
// running JavaScript against the program's "Application" on the private JACK server: Play read by
// a client of the same-user service, the document's way back to the application, the main
// window's state, the reports of a parse error and of a run-time error with the dialog kept open,
// no global name but "Application", an empty text closing without an engine, and Escape held
// interrupting a script that never ends.
#include "DdeClient.h"
#include "JackAppFixture.h"
#include "support/ModalAnswer.h"

#include "app/Automation.h"
#include "app/DdeServer.h"
#include "app/MainFrame.h"
#include "app/ScriptDlg.h"
#include "platform/ui/KeyState.h"
#include "resources/CommandIds.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ScriptDialogTest : public JackAppFixture {
protected:
    void SetUp() override
    {
        JackAppFixture::SetUp();
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdscriptcap"));
        ASSERT_TRUE(capture->IsOpen());
        Start(*capture, nullptr);
    }
    void TearDown() override
    {
        SetEscapeKeyHook(nullptr);
        JackAppFixture::TearDown();
        capture.reset();
    }
    // Types the text into a new dialog and presses OK; the dialog stays for the test to look at.
    std::unique_ptr<CScriptDialog> RunText(const QString& text)
    {
        auto dlg = std::make_unique<CScriptDialog>(app->GetAutomation(), app->GetMainFrame());
        dlg->show();
        QApplication::processEvents();
        dlg->ScriptEdit()->setPlainText(text);
        boxes.clear();
        QTest::mouseClick(OkButton(*dlg), Qt::LeftButton);
        QApplication::processEvents();
        return dlg;
    }
    static QPushButton* OkButton(CScriptDialog& dlg)
    {
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK"))
                return b;
        return nullptr;
    }
    std::unique_ptr<jacktest::PeerClient> capture;
};

TEST_F(ScriptDialogTest, TheDialogOffersJavaScriptAndTakesEnterAsANewLine)
{
    CScriptDialog dlg(app->GetAutomation(), app->GetMainFrame());
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Enter Script"));
    EXPECT_EQ(dlg.GetTemplateId(), 165);
    ASSERT_EQ(dlg.TypeList()->count(), 1);
    EXPECT_EQ(dlg.TypeList()->currentText(), QStringLiteral("JavaScript"));
    QTest::keyClicks(dlg.ScriptEdit(), QStringLiteral("Application.Minimize();"));
    QTest::keyClick(dlg.ScriptEdit(), Qt::Key_Return);
    QTest::keyClicks(dlg.ScriptEdit(), QStringLiteral("Application.Maximize();"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.ScriptEdit()->toPlainText(), QStringLiteral("Application.Minimize();\nApplication.Maximize();"));
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/ksp");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + "/enter-script.png"));
}

TEST_F(ScriptDialogTest, ScriptsDriveTheProgramThroughApplication)
{
    ASSERT_TRUE(app->DdeStart());
    const std::string service = CDdeServer::ServicePath();
    if (std::filesystem::exists(kForeignSong)) {
        ASSERT_NE(app->OpenDocumentFile(kForeignSong), nullptr);
    }

    auto dlg = RunText(QStringLiteral("Application.Play = true"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(app->IsTransportRunning());
    EXPECT_EQ(ddetest::Session(service, {"line:System", "line:REQUEST Playing"}), (std::vector<std::string>{"ACK", "DATA Yes"}));
    // Setting it again while it runs changes nothing.
    RunText(QStringLiteral("Application.Play = true"));
    EXPECT_TRUE(app->IsTransportRunning());

    // Back from the document to the application: a run-time error when the value is not false.
    dlg = RunText(QStringLiteral("Application.Play = false;\n"
                                 "if (Application.GetActiveDocument().Application.Play !== false) Application.Nope();"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_FALSE(app->IsTransportRunning());

    RunText(QStringLiteral("Application.Minimize()"));
    EXPECT_TRUE(app->GetMainFrame()->isMinimized());
    RunText(QStringLiteral("Application.Maximize()"));
    EXPECT_TRUE(app->GetMainFrame()->isMaximized());

    // Nothing global of ours but Application: no document, no console, no print, no Qt.
    dlg = RunText(QStringLiteral("if ([typeof Document, typeof console, typeof print, typeof Qt, typeof Application]"
                                 ".join() !== 'undefined,undefined,undefined,undefined,object') Application.Nope();"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);

    // Without a song the document is null.
    for (CTunemillDoc* open : std::vector<CTunemillDoc*>(app->GetDocuments()))
        app->CloseDocumentWithoutAsking(open);
    dlg = RunText(QStringLiteral("if (Application.GetActiveDocument() !== null) Application.Nope();"));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
}

TEST_F(ScriptDialogTest, ErrorsAreReportedAndTheDialogStaysWithItsText)
{
    const struct {
        QString text;
        std::string report, second;
    } cases[] = {
        {QStringLiteral("Application.Play = ;"), "Script error detected at line 0.\nSource line: Application.Play = ;\nDescription: ",
         "Failed to parse script."},
        {QStringLiteral("var x = 1;\nApplication.Nope();"), "Script error detected at line 1.\nSource line: Application.Nope();\nDescription: ",
         "Script failed to run."},
    };
    for (const auto& c : cases) {
        auto dlg = RunText(c.text);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->ScriptEdit()->toPlainText(), c.text);
        ASSERT_EQ(boxes.size(), 2u) << c.text.toStdString();
        EXPECT_EQ(boxes[0].substr(0, c.report.size()), c.report);
        EXPECT_GT(boxes[0].size(), c.report.size());   // a description follows
        EXPECT_EQ(boxes[1], c.second);
    }
}

TEST_F(ScriptDialogTest, AnEmptyTextClosesWithoutAnEngineAndEscapeEndsAScriptThatNeverDoes)
{
    auto dlg = RunText(QString());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->EnginesMade(), 0);
    EXPECT_TRUE(boxes.empty());

    // Escape is held 300 ms after the run begins.
    const auto start = std::chrono::steady_clock::now();
    SetEscapeKeyHook([start] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
    dlg = RunText(QStringLiteral("for (;;) {}"));
    SetEscapeKeyHook(nullptr);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Script failed to run.");
}

TEST_F(ScriptDialogTest, TheToolsCommandOpensANewDialogEachTime)
{
    std::vector<QString> seen;
    for (int i = 0; i < 2; ++i) {
        ModalAnswers<> user({[&](QWidget* w) {
            auto* dlg = dynamic_cast<CScriptDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            seen.push_back(dlg->ScriptEdit()->toPlainText());
            dlg->ScriptEdit()->setPlainText(QStringLiteral("Application.Maximize()"));
            OkButton(*dlg)->click();
        }});
        ASSERT_TRUE(app->RunCommand(ID_TOOLS_TEST_AUTOMATION));
        EXPECT_EQ(user.Answered(), 1u);
    }
    EXPECT_EQ(seen, (std::vector<QString>{QString(), QString()}));
    EXPECT_TRUE(app->GetMainFrame()->isMaximized());
}

} // namespace
