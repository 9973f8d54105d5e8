// The KSP editor in the running application (offscreen): a new program with NIL selected, the
// title, Enter's indentation, the ")" flash and its beep, typing during the flash, F1's word, Run
// with and without a song, Record and Stop with the forms the program records, and a file's text as
// it loads.
#include "support/ModalAnswer.h"
#include "VirtualAppFixture.h"

#include "app/AppUserFolders.h"
#include "app/FileNewDlg.h"
#include "app/GenFileDialog.h"
#include "app/KspEditor.h"
#include "editing/KspRecordText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "song/Seq.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class KspEditor : public VirtualAppFixture {
protected:
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        boxes.clear();  // the virtual core's audio warning at start
        CKspView::SetHelpHook([this](const std::string& word, int context) { help.emplace_back(word, context); });
    }
    void TearDown() override
    {
        CKspView::SetHelpHook(nullptr);
        VirtualAppFixture::TearDown();
    }
    void GrabKsp(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/ksp");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }
    // The editor's text with the caret at the "|" of the pattern.
    static void SetText(CKspView* view, const QString& pattern)
    {
        const int at = int(pattern.indexOf('|'));
        view->setPlainText(QString(pattern).remove(at, 1));
        QTextCursor c = view->textCursor();
        c.setPosition(at);
        view->setTextCursor(c);
    }

    std::vector<std::pair<std::string, int>> help;
};

TEST_F(KspEditor, ANewProgramHasNilSelectedAndTheTitleMarksAChange)
{
    CKspViewFrame* frame = OpenKspEditor("");
    ASSERT_NE(frame, nullptr);
    CKspView* view = frame->View();
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("NIL"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KSP - KSP view"));
    QApplication::processEvents();
    GrabKsp(frame, "KspEditorNew.png");
    QTest::keyClicks(view, "(beep)");
    EXPECT_EQ(view->toPlainText(), QStringLiteral(";\n\n(do\n\t(beep)\n)\n\n"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KSP* - KSP view"));
    frame->Document().SetModifiedFlag(false);  // no close prompt
}

TEST_F(KspEditor, EnterKeepsTheIndentationAndTabIsACharacter)
{
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    SetText(view, "\t  (do|");
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("\t  (do\n\t  \t"));
    frame->Document().SetModifiedFlag(false);
}

TEST_F(KspEditor, AClosingParenthesisShowsItsMatchOrBeeps)
{
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    SetText(view, "(a \"(\" |");
    QTest::keyClicks(view, ")");
    // Parentheses inside strings count too: the one in the string is the match.
    EXPECT_EQ(view->textCursor().selectionStart(), 4);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("("));
    EXPECT_EQ(beeps, 0);
    // The caret comes back after the flash time, from a timer.
    QTRY_VERIFY_WITH_TIMEOUT(!view->textCursor().hasSelection(), 3000);
    EXPECT_EQ(view->textCursor().position(), 8);
    SetText(view, "x|");
    QTest::keyClicks(view, ")");
    EXPECT_EQ(beeps, 1);
    frame->Document().SetModifiedFlag(false);
}

// The flash moves the caret to the match for a while: what the user types or clicks meanwhile
// must not land on the selected "(", nor the caret be taken back from where a click put it.
TEST_F(KspEditor, TypingAndClicksDuringTheFlashKeepTheText)
{
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    SetText(view, "(do |");
    // Typed faster than the flash lasts: each ")" flashes while the next keys come.
    QTest::keyClicks(view, "(long i 0) (while 1 (++ i)))");
    EXPECT_EQ(view->toPlainText(), QStringLiteral("(do (long i 0) (while 1 (++ i)))"));
    QTRY_VERIFY_WITH_TIMEOUT(!view->textCursor().hasSelection(), 3000);
    EXPECT_EQ(view->textCursor().position(), 32);
    SetText(view, "(a|");
    QTest::keyClicks(view, ")");
    ASSERT_TRUE(view->textCursor().hasSelection());
    QTextCursor start = view->textCursor();
    start.setPosition(1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(start).center());
    const int clicked = view->textCursor().position();
    EXPECT_LE(clicked, 2);
    QTest::qWait(800);  // past the flash time
    EXPECT_EQ(view->textCursor().position(), clicked);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("(a)"));
    frame->Document().SetModifiedFlag(false);
}

TEST_F(KspEditor, F1HandsTheWordAtTheCaretOrTheGeneralContext)
{
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    const struct {
        const char* pattern;
        std::string word;
    } cases[] = {{"(forEa|chEvent (beep))", "forEachEvent"}, {"(|(forEachEvent x))", "forEachEvent"},
                 {"(do x |  y)", ""}, {"|", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        help.clear();
        SetText(view, QString::fromLatin1(c.pattern));
        QTest::keyClick(view, Qt::Key_F1);
        ASSERT_EQ(help.size(), 1u);
        EXPECT_EQ(help[0].first, c.word);
        EXPECT_EQ(help[0].second, c.word.empty() ? kKspGeneralHelpContext : 0);
    }
    frame->Document().SetModifiedFlag(false);
}

TEST_F(KspEditor, RunNeedsASongAndRunsTheTextAsItStands)
{
    for (CTunemillDoc* open : std::vector<CTunemillDoc*>(app.GetDocuments()))
        ASSERT_TRUE(app.CloseDocument(open));
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    view->setPlainText(QStringLiteral("(= Now 480)"));
    view->OnRun();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, 45), "You must open at least one Tunemill project.\n");
    CTunemillDoc* doc = app.OpenDocumentFile(std::string());
    ASSERT_NE(doc, nullptr);
    view->OnRun();
    EXPECT_EQ(doc->GetSong()->GetNow(), 480);
    EXPECT_EQ(boxes.size(), 1u);
    frame->Document().SetModifiedFlag(false);
}

TEST_F(KspEditor, RecordWritesTheFormsAtTheCaretUntilStopOrClose)
{
    CTunemillDoc* doc = app.OpenDocumentFile(std::string());
    ASSERT_NE(doc, nullptr);
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    SetText(view, "(do|)");
    view->OnRecord();
    EXPECT_TRUE(view->IsRecording());
    KspRecordText("(= Now %lu)", 960ul);
    KspRecordText("(TrackKey+ %d -1)", 3);
    view->OnStopRecording();
    KspRecordText("(= Now 0)");  // after Stop: nothing
    EXPECT_EQ(view->toPlainText(),
              QStringLiteral("(do\n\t;-- Start of recording --\n\t(= Now 960)\n\t(TrackKey+ 3 -1)\n\t;-- End of recording --\n)"));
    QApplication::processEvents();
    GrabKsp(frame, "KspEditorRecorded.png");
    // Closing the recording view ends the recording.
    view->OnRecord();
    frame->Document().SetModifiedFlag(false);
    frame->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KspRecordText("(= Now 0)");
}

TEST_F(KspEditor, AFileShowsItsCodePageText)
{
    const std::string path = home.File("accent.ksp");
    std::ofstream(path, std::ios::binary) << std::string("(do \"caf\x82\")\r\n\0tail", 18);
    // File > Open's path: the extension in any case opens the editor.
    ASSERT_TRUE(app.OpenAnyFile(path));
    auto* frame = dynamic_cast<CKspViewFrame*>(app.GetMainFrame()->GetMdiArea()->activeSubWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->View()->toPlainText(), QStringLiteral("(do \"caf\u00e9\")\n"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("accent.ksp - KSP view"));
    EXPECT_EQ(OpenKspEditor(home.File("none.KSP")), nullptr);
    EXPECT_EQ(boxes.size(), 1u);
}

// A big program is on screen as soon as its window shows and the rest goes in from the event loop:
// the whole file arrives, nothing of it can be undone, and the program is not changed by it. A key,
// a save or a closed window in the middle finds the whole text, or ends it without harm.
TEST_F(KspEditor, ABigProgramShowsAtOnceAndTheRestFollows)
{
    std::string file;
    QString expected;
    for (int i = 0; i < 3000; ++i) {
        file += "\t(= Now " + std::to_string(i) + ") ; caf\x82\r\n";
        expected += QStringLiteral("\t(= Now %1) ; caf\u00e9\n").arg(i);
    }
    const std::string path = home.File("big.KSP");
    std::ofstream(path, std::ios::binary) << file;
    enum class During { Nothing, Key, Save, Close };
    for (During during : {During::Nothing, During::Key, During::Save, During::Close}) {
        SCOPED_TRACE(int(during));
        CKspViewFrame* frame = OpenKspEditor(path);
        ASSERT_NE(frame, nullptr);
        QPointer<CKspView> view = frame->ViewFilling();
        EXPECT_FALSE(view->IsFilled());
        EXPECT_GE(view->blockCount(), 40);
        EXPECT_LT(view->blockCount(), 3000);
        EXPECT_EQ(view->textCursor().position(), 0);
        switch (during) {
        case During::Nothing:
            GrabKsp(frame, "KspEditorBigFirstScreen.png");
            QTRY_VERIFY_WITH_TIMEOUT(view->IsFilled(), 10000);
            EXPECT_EQ(view->toPlainText(), expected);
            EXPECT_FALSE(view->document()->isUndoAvailable());
            EXPECT_FALSE(frame->Document().IsModified());
            EXPECT_EQ(frame->windowTitle(), QStringLiteral("big.KSP - KSP view"));
            break;
        case During::Key:
            QTest::keyClick(view, Qt::Key_X);
            EXPECT_EQ(view->toPlainText(), QStringLiteral("x") + expected);
            EXPECT_TRUE(frame->Document().IsModified());
            view->undo();
            EXPECT_EQ(view->toPlainText(), expected);
            break;
        case During::Save: {
            const std::string copy = home.File("copy.KSP");
            ASSERT_TRUE(frame->Save(copy));
            std::ifstream in(copy, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file);
            break;
        }
        case During::Close: break;
        }
        frame->Document().SetModifiedFlag(false);
        frame->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(view.isNull());
    }
}

// Lines never wrap, and a new width keeps the lines' layouts: the horizontal scroll must still
// reach the end of the longest line, and no further, at every width the window takes.
TEST_F(KspEditor, TheHorizontalScrollEndsAtTheLongestLineAtEveryWidth)
{
    CKspViewFrame* frame = OpenKspEditor("");
    CKspView* view = frame->View();
    QScrollBar* bar = view->horizontalScrollBar();
    const QString longLine(200, QLatin1Char('x'));
    // The line and the document's margin on either side.
    const int lineWidth =
        view->fontMetrics().horizontalAdvance(longLine) + 2 * int(view->document()->documentMargin());
    view->setPlainText(QStringLiteral("(do 1)\n") + longLine + QStringLiteral("\n(do 2)\n"));
    for (int width : {700, 300, 900}) {
        frame->resize(width, 300);
        QApplication::processEvents();
        EXPECT_NEAR(bar->maximum(), lineWidth - view->viewport()->width(), 2) << width;
    }
    // The long line gone, a narrower window has nothing to scroll.
    view->setPlainText(QStringLiteral("(do 1)\n(do 2)\n"));
    for (int width : {900, 300}) {
        frame->resize(width, 300);
        QApplication::processEvents();
        EXPECT_EQ(bar->maximum(), 0) << width;
    }
    frame->Document().SetModifiedFlag(false);
}

// The save dialog's name typed and its OK pressed, as the user would.
void TypeSaveName(QWidget* w, const std::string& path)
{
    auto* dialog = dynamic_cast<CGenFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // As typed over the name the dialog offered: the list's selection of that file goes too.
    dialog->selectFile(QString::fromStdString(path));
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

std::string WholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(KspEditor, FileNewOffersAKspProgramThatOpensTheEditor)
{
    bool listed = false;
    ModalAnswers<> user({[&](QWidget* w) {
        ASSERT_NE(dynamic_cast<CFileNewDlg*>(w), nullptr);
        auto* list = w->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("-- KSP program --"), Qt::MatchExactly);
        listed = found.size() == 1;
        if (listed)
            list->setCurrentItem(found.first());
        GrabKsp(w, "FileNewKspProgram.png");
        qobject_cast<QAbstractButton*>(GetDlgItem(w, IDOK))->click();
    }});
    ASSERT_TRUE(app.RunCommand(ID_FILE_NEW_FROM_TEMPLATE));
    EXPECT_EQ(user.Answered(), 1u);
    EXPECT_TRUE(listed);
    CKspViewFrame* frame = ActiveKspEditor();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->View()->textCursor().selectedText(), QStringLiteral("NIL"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KSP - KSP view"));
}

TEST_F(KspEditor, FileSaveAndSaveAsWriteTheProgramInItsCodePage)
{
    CKspViewFrame* frame = OpenKspEditor("");
    ASSERT_EQ(ActiveKspEditor(), frame);
    SetText(frame->View(), "(do \"caf\u00e9\"|)");
    const std::string first = home.File("first"), second = home.File("second.KSP");
    const std::string programs = home.File("programs");
    std::filesystem::create_directories(programs);
    GetAppUserFolder("KspFolder")->SetDefault(programs, false);
    ModalAnswers<> user({[&](QWidget* w) {
                          // Named as the songs' save dialog, and in the KSP folder.
                          EXPECT_EQ(w->windowTitle(), QStringLiteral("Save As"));
                          auto* dialog = qobject_cast<QFileDialog*>(w);
                          ASSERT_NE(dialog, nullptr);
                          EXPECT_EQ(dialog->directory().absolutePath().toStdString(), programs);
                          TypeSaveName(w, first);
                      },
                      [&](QWidget* w) { TypeSaveName(w, second); }});
    // A program without a file asks for one; the extension comes with it.
    ASSERT_TRUE(app.RunCommand(ID_FILE_SAVE));
    EXPECT_EQ(user.Answered(), 1u);
    EXPECT_EQ(WholeFile(first + ".KSP"), "(do \"caf\x82\")");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("first.KSP - KSP view"));
    // Saved again in place, with CR LF line ends.
    QTest::keyClick(frame->View(), Qt::Key_Return);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("first.KSP* - KSP view"));
    ASSERT_TRUE(app.RunCommand(ID_FILE_SAVE));
    EXPECT_EQ(user.Answered(), 1u);
    EXPECT_EQ(WholeFile(first + ".KSP"), "(do \"caf\x82\"\r\n)");
    // Save As asks even so.
    ASSERT_TRUE(app.RunCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(user.Answered(), 2u);
    EXPECT_EQ(WholeFile(second), "(do \"caf\x82\"\r\n)");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("second.KSP - KSP view"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KspEditor, AWindowNotYetShownHasItsWholeText)
{
    // The view fills when it is shown; whatever reaches the text before that fills it first.
    const std::string path = home.File("early.KSP"), copy = home.File("copy.KSP");
    std::ofstream(path, std::ios::binary) << "(do 1)\r\n\t(do \x82)\r\n";
    CKspDoc doc;
    ASSERT_TRUE(doc.Load(path, nullptr));
    CKspViewFrame frame(std::move(doc));
    ASSERT_TRUE(frame.Save(copy));
    EXPECT_EQ(WholeFile(copy), WholeFile(path));
    EXPECT_FALSE(frame.Document().IsModified());
    EXPECT_EQ(frame.View()->toPlainText(), QStringLiteral("(do 1)\n\t(do \u00e9)\n"));
}

TEST_F(KspEditor, RunWhileAProgramWaitsInPauseDoesNothing)
{
    CTunemillDoc* doc = app.OpenDocumentFile(std::string());
    ASSERT_NE(doc, nullptr);
    CKspViewFrame* waiting = OpenKspEditor("");
    waiting->View()->setPlainText(QStringLiteral("(do (pause \"wait\") (= Now 100))"));
    CKspViewFrame* other = OpenKspEditor("");
    other->View()->setPlainText(QStringLiteral("(= Now 480)"));
    int pauses = 0;
    SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
        boxes.push_back(text.toStdString());
        if (text == QStringLiteral("wait")) {
            ++pauses;
            // Both editors' Run while the first program waits in its box.
            other->View()->OnRun();
            waiting->View()->OnRun();
            EXPECT_EQ(doc->GetSong()->GetNow(), 0);
        }
        return IDOK;
    });
    doc->GetSong()->SetNow(0);
    waiting->View()->OnRun();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"wait"});
    EXPECT_EQ(doc->GetSong()->GetNow(), 100);
    waiting->Document().SetModifiedFlag(false);
    other->Document().SetModifiedFlag(false);
}

}  // namespace
