// The sysx view in the program: the rows of the 256 slots, the buttons a slot enables, Auto,
// Port (its range never empty) and Delete with their keys, the refusals while the transport runs;
// the sending progress (the box's scaling, the status line once per count, Cancel); the question
// before the auto-send banks of an opened song. Sending on JACK is in SysxSendJackTest.cpp.
// Pictures go to build/test/test-output/auxviews.
#include "app/MainFrame.h"
#include "document/DocFile.h"
#include "document/DocReports.h"
#include "document/TunemillDoc.h"
#include "engine/MidiPorts.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/SysxBank.h"
#include "support/AppViewFixture.h"
#include "support/TestPaths.h"
#include "ui/PercentDoneDlg.h"
#include "ui/SinglePropDlg.h"
#include "views/aux/SysxView.h"
#include "views/aux/SysxViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/AskAutoSendDlg.h"
#include "views/base/SysxSend.h"
#include "views/track/TrackViewFactory.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

std::vector<uint8_t> Dump(size_t length, uint8_t fill)
{
    std::vector<uint8_t> bytes(length, fill);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

CSysxBank* AddBank(CSeq* song, int slot, size_t length, const std::string& name, int port, int autoSend)
{
    CSysxBank* bank = CSysxBank::Create(song, slot);
    if (!bank)
        return nullptr;
    const std::vector<uint8_t> bytes = Dump(length, uint8_t(slot & 0x7F));
    bank->AppendData(bytes.data(), int(bytes.size()));
    bank->SetName(name);
    bank->SetPort(port);
    bank->SetAutoSend(autoSend);
    return bank;
}

void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class SysxViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterSysxViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        SetBeepHook({});
        AppViewFixture::TearDown();
    }
    CSysxView* Open()
    {
        if (!doc && !OpenDocument(std::string()))
            return nullptr;
        // The song's window restored: a new view takes its own size only beside restored windows.
        if (QMdiSubWindow* current = app->GetMainFrame()->GetMdiArea()->currentSubWindow())
            current->showNormal();
        if (!OpenView(doc, CSysxViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        return CSysxView::FindFor(doc);
    }
    int beeps = 0;
};

TEST_F(SysxViewTest, RowsShowEverySlotFromTheSongsBanks)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    ASSERT_TRUE(AddBank(song, 1, 3000, std::string(200, 'n'), 0, 1));
    ASSERT_TRUE(AddBank(song, 7, 12, "GS Reset", 3, 0));
    CSysxView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetModel()->rowCount(), 256);
    EXPECT_EQ(view->GetChildFrame()->windowTitle(), QStringLiteral("(Untitled) - Sysx"));

    struct Row {
        int slot;
        const char* number;
        QString name;
        const char* length;
        bool checked;
        const char* autoText;
        const char* port;
    } const rows[] = {
        {0, "  0", QStringLiteral("<empty>"), "      0", false, "--", ""},
        {1, "  1", QString(119, QLatin1Char('n')), "   3000", true, "", "1"},
        {7, "  7", QStringLiteral("GS Reset"), "     12", false, "--", "4"},
        {255, "255", QStringLiteral("<empty>"), "      0", false, "--", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        const SSysxRowTexts t = view->GetModel()->RowTexts(r.slot);
        EXPECT_EQ(t.number, QLatin1String(r.number));
        EXPECT_EQ(t.name, r.name);
        EXPECT_EQ(t.length, QLatin1String(r.length));
        EXPECT_EQ(t.checked, r.checked);
        EXPECT_EQ(t.autoText, QLatin1String(r.autoText));
        EXPECT_EQ(t.port, QLatin1String(r.port));
    }

    // Buttons follow the selected slot: Send All always, the others only for a bank.
    for (int slot : {0, 1}) {
        view->SelectSlot(slot);
        for (int id : {CSysxView::kSendId, CSysxView::kAutoId, CSysxView::kPortId, CSysxView::kDeleteId})
            EXPECT_EQ(view->GetButton(id)->isEnabled(), slot == 1) << slot << " " << id;
        EXPECT_TRUE(view->GetButton(CSysxView::kSendAllId)->isEnabled());
    }
    view->GetChildFrame()->showNormal();
    view->GetChildFrame()->resize(view->GetInitialFrameSize().width(), 420);
    QApplication::processEvents();
    GrabTo(view->GetChildFrame(), "auxviews", "sysx.png");
}

TEST_F(SysxViewTest, AutoPortAndDeleteChangeTheBankAndMarkTheSong)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSysxBank* bank = AddBank(doc->GetSong(), 2, 40, "Patch dump", 0, 0);
    ASSERT_TRUE(bank);
    CSysxView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SelectSlot(2);

    // Auto twice: the mark as it was, the song modified all the same; the key A does the same.
    doc->SetModifiedFlag(false);
    QTest::mouseClick(view->GetButton(CSysxView::kAutoId), Qt::LeftButton);
    EXPECT_EQ(bank->GetAutoSend(), 1);
    Key(view->GetList(), Qt::Key_A);
    EXPECT_EQ(bank->GetAutoSend(), 0);
    EXPECT_TRUE(doc->IsModified());

    // Port: the range is 1..(output ports) and never empty; 2 is refused here, Cancel still
    // marks the song.
    const int ports = std::max(1, doc->Transport().GetMidiOutPortCount());
    doc->SetModifiedFlag(false);
    messages.clear();
    AnswerWhenShown<CSinglePropDlg>([&](CSinglePropDlg* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Bank Port"));
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dlg, CSinglePropDlg::kEditId));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("1")) << "port 0 shows as 1";
        edit->setText(QString::number(ports + 1));
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDOK)), Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible()) << "a port beyond the last is refused";
        edit->setText(QStringLiteral("0"));
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDOK)), Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible()) << "port 0 is refused";
        dlg->grab().save(QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews/sysx-port.png"));
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDCANCEL)), Qt::LeftButton);
    });
    QTest::mouseClick(view->GetButton(CSysxView::kPortId), Qt::LeftButton);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(bank->GetPort(), 0);
    EXPECT_TRUE(doc->IsModified()) << "Cancel in Port still marks the song";
    AnswerWhenShown<CSinglePropDlg>([&](CSinglePropDlg* dlg) {
        qobject_cast<QLineEdit*>(GetDlgItem(dlg, CSinglePropDlg::kEditId))->setText(QString::number(ports));
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDOK)), Qt::LeftButton);
    });
    Key(view->GetList(), Qt::Key_P);
    EXPECT_EQ(bank->GetPort(), ports - 1);

    // Delete: refused while the transport runs; asked, then gone.
    app->GetTransportState().transportRunning = 1;
    messages.clear();
    QTest::mouseClick(view->GetButton(CSysxView::kDeleteId), Qt::LeftButton);
    app->GetTransportState().transportRunning = 0;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "You cannot do that during playback or recording.");
    EXPECT_EQ(view->GetModel()->BankAt(2), bank);
    messages.clear();
    doc->SetModifiedFlag(false);
    Key(view->GetList(), Qt::Key_D);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Delete bank?");
    EXPECT_EQ(view->GetModel()->BankAt(2), nullptr);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->GetModel()->RowTexts(2).name, QStringLiteral("<empty>"));
    EXPECT_FALSE(view->GetButton(CSysxView::kDeleteId)->isEnabled());

    // The Delete key on an empty slot beeps.
    Key(view->GetList(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(beeps, 1);
}

TEST_F(SysxViewTest, OpensOncePerSongAndKeepsA44ByteState)
{
    CSysxView* view = Open();
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = view->GetChildFrame();
    // It opens maximised like the song's window; restored it has the size of its controls.
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), view->GetInitialFrameSize());
    CMemFile saved;
    ASSERT_TRUE(view->SaveState(saved));
    ASSERT_EQ(saved.GetLength(), 44);
    GUID guid = CSysxViewFactory::kGuid;
    CMemFile shorter(std::vector<uint8_t>(saved.Data().begin(), saved.Data().end() - 1));
    EXPECT_FALSE(view->LoadState(shorter, guid, 43, true));
    CMemFile right(saved.Data());
    EXPECT_TRUE(view->LoadState(right, guid, 44, true));

    // Another window active: View > Sysx brings it forward; active: closes it. (A touched song
    // stays open when the next one opens.)
    doc->SetModifiedFlag(true);
    OpenDocument(std::string());
    CTunemillDoc* second = doc;
    QApplication::processEvents();
    ASSERT_NE(frame->mdiArea()->currentSubWindow(), frame);
    CTunemillDoc* first = view->GetViewDocument();
    OpenView(first, CSysxViewFactory::kCommand);
    QApplication::processEvents();
    EXPECT_EQ(CSysxView::FindFor(first), view);
    EXPECT_EQ(frame->mdiArea()->currentSubWindow(), frame);
    OpenView(first, CSysxViewFactory::kCommand);
    QApplication::processEvents();
    EXPECT_EQ(CSysxView::FindFor(first), nullptr);
    EXPECT_NE(second, nullptr);
}

TEST_F(SysxViewTest, ProgressScalesTheBoxAndWritesTheStatusLineOncePerCount)
{
    struct Scale {
        unsigned long done, total, scaledDone, scaledTotal;
    } const scales[] = {
        {100, 65535, 100, 65535},
        {100, 65536, 50, 32768},
        {70000, 140000, 17500, 35000},
        {0, 1, 0, 1},
    };
    for (const Scale& s : scales) {
        unsigned long d = 0, t = 0;
        ScaleSysxProgress(s.done, s.total, d, t);
        EXPECT_EQ(d, s.scaledDone) << s.total;
        EXPECT_EQ(t, s.scaledTotal) << s.total;
    }

    std::vector<std::string> status;
    SetDocStatusTextHandler([&](const std::string& text) { status.push_back(text); });
    {
        CSysxSendProgress progress(100000, true);
        progress.SetProps(3, 1000);
        EXPECT_TRUE(progress.OnCheckContinue(500));
        EXPECT_TRUE(progress.OnCheckContinue(500));
        ASSERT_NE(GetPercentDoneDlg(), nullptr);
        EXPECT_EQ(GetPercentDoneDlg()->GetPercent(), 1);
        GrabTo(GetPercentDoneDlg(), "auxviews", "sysx-send-progress.png");
        EXPECT_TRUE(progress.OnCheckContinue(1500));
        // The box's Cancel ends the send.
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(GetPercentDoneDlg(), IDCANCEL)), Qt::LeftButton);
        EXPECT_FALSE(progress.OnCheckContinue(1600));
    }
    EXPECT_EQ(GetPercentDoneDlg(), nullptr);
    SetDocStatusTextHandler(nullptr);
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0], "Sending bank 3, 1500 bytes sent (total 100000).");
    EXPECT_EQ(status[1], "Sending bank 3, 2500 bytes sent (total 100000).");
    EXPECT_EQ(status[2], "") << "the status line is cleared at the end";

    // A total of 0 counts as 1; empty slots and empty banks send nothing and show nothing.
    EXPECT_EQ(CSysxSendProgress(0, false).GetTotal(), 1u);
    ASSERT_TRUE(OpenDocument(std::string()));
    ASSERT_NE(CSysxBank::Create(doc->GetSong(), 4), nullptr);
    status.clear();
    SetDocStatusTextHandler([&](const std::string& text) { status.push_back(text); });
    EXPECT_FALSE(SendSysxBank(doc->GetSong(), 3));
    EXPECT_FALSE(SendSysxBank(doc->GetSong(), 4));
    SetDocStatusTextHandler(nullptr);
    EXPECT_TRUE(status.empty());
    EXPECT_EQ(GetPercentDoneDlg(), nullptr);
}

TEST_F(SysxViewTest, TheQuestionComesOncePerOpenedSongAndItsBoxIsStoredAtEveryClick)
{
    // A song file with one auto-send bank, and one without.
    const std::string withBanks = home.File("with banks.sqp"), without = home.File("without.sqp");
    {
        CTunemillDoc made;
        ASSERT_TRUE(OnNewDocument(made));
        ASSERT_TRUE(AddBank(made.GetSong(), 5, 20, "GM On", 0, 1));
        ASSERT_TRUE(OnSaveDocument(made, withBanks));
        CSysxBank* b = nullptr;
        made.GetSong()->GetSysxBanks().Lookup(5, b);
        b->SetAutoSend(0);
        ASSERT_TRUE(OnSaveDocument(made, without));
    }
    ASSERT_EQ(CRegKey().GetDword("AskSysxAutoSend", 1), 1u);

    int asked = 0;
    // Unticking the box and answering Cancel: nothing is sent, and the question is off from now on.
    AnswerWhenShown<CAskAutoSendDlg>([&](CAskAutoSendDlg* dlg) {
        ++asked;
        auto* box = qobject_cast<QCheckBox*>(GetDlgItem(dlg, CAskAutoSendDlg::kAskAgainId));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        dlg->grab().save(QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews/ask-auto-send.png"));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(CRegKey().GetDword("AskSysxAutoSend", 1), 0u) << "stored at the click";
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDCANCEL)), Qt::LeftButton);
    });
    CTunemillDoc* first = OpenDocument(withBanks);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetSysxAutoSendDecision(first), kAutoSendNo);
    EXPECT_FALSE(AskAutoSendBanks(first)) << "decided: no second question";
    EXPECT_EQ(asked, 1);

    // With the question off, a second opening of the file decides to send without asking.
    CTunemillDoc* second = ReopenDocument(withBanks);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetSysxAutoSendDecision(second), kAutoSendYes);
    EXPECT_EQ(asked, 1);

    // The question on again, and a song without auto-send banks: never asked.
    SetAskSysxAutoSend(true);
    CTunemillDoc* third = OpenDocument(without);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(GetSysxAutoSendDecision(third), kAutoSendNo);
    EXPECT_EQ(asked, 1);

    // OK sends: the decision is yes and stays.
    AnswerWhenShown<CAskAutoSendDlg>([&](CAskAutoSendDlg* dlg) {
        ++asked;
        QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDOK)), Qt::LeftButton);
    });
    CTunemillDoc* fourth = ReopenDocument(withBanks);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(GetSysxAutoSendDecision(fourth), kAutoSendYes);
    EXPECT_TRUE(AskAutoSendBanks(fourth));
    EXPECT_EQ(asked, 2);
}

} // namespace
