// Message boxes and the progress boxes: button sets and help contexts, the Yes/No/All box, the
// ongoing-process box and the percent box, and their pictures.
#include "ControlTestKit.h"

#include "platform/ui/MessageBox.h"
#include "ui/AppLink.h"
#include "ui/MsgBox.h"
#include "ui/OngoingProcessDlg.h"
#include "ui/PercentDoneDlg.h"
#include "ui/YesNoAllDlg.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives message boxes and progress boxes without a user. A hook stands in for the plain message
// boxes and records what each call asked for, while the modal Yes/No/All box is answered by a
// callback set up before it opens. The two progress boxes are not modal calls: one update function
// opens, refreshes and closes each of them, and a clicked button is reported by the return value
// of the next update. While such a box is open the main window is disabled, so the tests also
// check that closing enables it again.
struct BoxCall {
    unsigned type;
    int help;
};

TEST(MsgBox, EachFunctionAddsItsButtonsAndHelpContext)
{
    EnsureTestApp();
    std::vector<BoxCall> calls;
    SetMessageBoxHook([&](const QString&, const QString&, unsigned type) {
        // The help context has to be read during the call, as it is back to 0 once the function
        // returns.
        calls.push_back({type, GetMessageBoxHelpContext()});
        return IDYES;
    });
    // The functions that take text have a context for each button set, 105 to 108, unless the
    // caller passes one such as 4711. Those that take a number use that number, 17189, as the
    // context too. MB_OK is 0, so a plain box with an icon shows the icon flag alone.
    struct Case {
        int (*fn)();
        unsigned type;
        int help;
    } cases[] = {
        {[] { return MsgBoxYesNoText(QStringLiteral("Reload?"), MB_ICONQUESTION); }, MB_YESNO | MB_ICONQUESTION, 107},
        {[] { return MsgBoxYesNoCancelText(QStringLiteral("Save?")); }, MB_YESNOCANCEL, 108},
        {[] { return MsgBoxOkCancelText(QStringLiteral("Go?"), MB_ICONWARNING); }, MB_OKCANCEL | MB_ICONWARNING, 106},
        {[] { return MsgBoxText(QStringLiteral("Done.")); }, MB_OK, 105},
        {[] { return MsgBoxText(QStringLiteral("Done."), MB_ICONERROR, 4711); }, MB_ICONERROR, 4711},
        {[] { return MsgBoxYesNo(17189); }, MB_YESNO, 17189},
        {[] { return MsgBoxYesNoCancel(17189, MB_ICONQUESTION); }, MB_YESNOCANCEL | MB_ICONQUESTION, 17189},
        {[] { return MsgBoxOkCancel(17189); }, MB_OKCANCEL, 17189},
        {[] { return MsgBox(17189, MB_ICONINFORMATION); }, MB_ICONINFORMATION, 17189},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_EQ(c.fn(), IDYES);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].type, c.type);
        EXPECT_EQ(calls[0].help, c.help);
    }
    EXPECT_EQ(GetMessageBoxHelpContext(), 0);
    // The hook refers to the local calls, so it must not outlive this test.
    SetMessageBoxHook({});
}

TEST(YesNoAll, ButtonsAnswerTheirIdsAndEscapeCancels)
{
    EnsureTestApp();
    // Set up first, because AskYesNoAll does not return until the box is answered.
    AnswerNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QString());  // an empty caption replaces the template's
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(AskYesNoAll(QStringLiteral("'a.mid' has changed.  Would you like to reload it?"), QString()), IDCANCEL);
    // Each button's id is itself the answer, including the two beyond Yes and No.
    for (int id : {int(IDYES), int(IDNO), 1640, 1641}) {
        AnswerNextModal([id](QWidget* w) { static_cast<QPushButton*>(GetDlgItem(w, id))->click(); });
        EXPECT_EQ(AskYesNoAll(QStringLiteral("Reload?"), QStringLiteral("Files")), id);
    }
}

TEST(OngoingProcess, RunsUntilAButtonAndClosesOnTheCallWithoutCaption)
{
    CodeParent main;
    main.show();
    AppLink().mainWindow = [&main] { return &main; };
    // In this function 0 means that no button was pressed, 1 stands for OK and 2 for Cancel.
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QString(), QString(), 0), 0);  // nothing open
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QStringLiteral("Bouncing"), QStringLiteral("Track 1"), 1), 0);
    COngoingProcessDlg* box = GetOngoingProcessDlg();
    ASSERT_NE(box, nullptr);
    // No owner was passed, so the window disabled here is the one named by AppLink.
    EXPECT_FALSE(main.isEnabled());
    auto* label = static_cast<QLabel*>(GetDlgItem(box, IDC_ONGOING_TEXT));
    EXPECT_EQ(label->text(), QStringLiteral("Track 1"));
    // The same text again is not written to the control.
    label->setText(QStringLiteral("marker"));
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QStringLiteral("Bouncing"), QStringLiteral("Track 1"), 1), 0);
    EXPECT_EQ(label->text(), QStringLiteral("marker"));
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QStringLiteral("Bouncing"), QStringLiteral("Track 2"), 1), 0);
    EXPECT_EQ(label->text(), QStringLiteral("Track 2"));
    // The last argument, 1, offers the OK button; the next test passes 0 and finds it hidden.
    EXPECT_TRUE(GetDlgItem(box, IDOK)->isVisible());
    box->grab().save(GalleryPath(QStringLiteral("ongoing-process.png")));

    static_cast<QPushButton*>(GetDlgItem(box, IDOK))->click();
    // The click took effect only as a note: this update returns it, closes the box and enables the
    // main window.
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QStringLiteral("Bouncing"), QStringLiteral("Track 3"), 1), 1);
    EXPECT_EQ(GetOngoingProcessDlg(), nullptr);
    EXPECT_TRUE(main.isEnabled());

    // Closed by the call without a caption: the final text, and 0 for "still running".
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QStringLiteral("Copying"), QStringLiteral("1"), 1), 0);
    EXPECT_EQ(UpdateOngoingProcessDlg(nullptr, QString(), QStringLiteral("done"), 0), 0);
    EXPECT_EQ(GetOngoingProcessDlg(), nullptr);
    EXPECT_TRUE(main.isEnabled());
    // The function captured the local main, so it is removed before main is destroyed.
    AppLink().mainWindow = nullptr;
}

TEST(OngoingProcess, WithoutDoneOnlyCancelIsOfferedAndEnterAnswersIt)
{
    CodeParent main;
    main.show();
    EXPECT_EQ(UpdateOngoingProcessDlg(&main, QStringLiteral("Sending"), QStringLiteral("Bank 1"), 0), 0);
    COngoingProcessDlg* box = GetOngoingProcessDlg();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(GetDlgItem(box, IDOK)->isVisible());
    EXPECT_FALSE(GetDlgItem(box, IDOK)->isEnabled());
    // Cancel is the default button here, which is why Return below is answered with 2.
    EXPECT_TRUE(static_cast<QPushButton*>(GetDlgItem(box, IDCANCEL))->isDefault());
    box->grab().save(GalleryPath(QStringLiteral("ongoing-process-cancel.png")));
    Key(box, Qt::Key_Return);
    EXPECT_EQ(UpdateOngoingProcessDlg(&main, QStringLiteral("Sending"), QStringLiteral("Bank 2"), 0), 2);
    EXPECT_EQ(GetOngoingProcessDlg(), nullptr);
}

TEST(PercentDone, PercentClampsAndCancelling)
{
    CodeParent main;
    main.show();
    AppLink().mainWindow = [&main] { return &main; };
    // The sense is the reverse of the ongoing box: 1 means go on and 0 means cancelled. A total of
    // 0 closes the box, and does no harm when none is open.
    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 0, 0, QString(), false), 1);  // total 0, nothing open
    EXPECT_EQ(GetPercentDoneDlg(), nullptr);

    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 40, 100, QStringLiteral("Normalizing"), true), 1);
    CPercentDoneDlg* box = GetPercentDoneDlg();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(main.isEnabled());
    // Kept to compare with the box without Cancel further down.
    const int fullHeight = box->height();
    EXPECT_EQ(box->GetPercent(), 40);
    box->grab().save(GalleryPath(QStringLiteral("percent-done.png")));
    // Values past either end are held at 0 and 100, and fractions are cut, not rounded: 2 of 3 is
    // 66.67 and gives 66. The last pair does not fit in 32 bits, so the sum must be done in a
    // wider type to reach 75.
    const struct {
        int64_t done, total;
        int percent;
    } cases[] = {{150, 100, 100}, {-5, 100, 0}, {1, 3, 33}, {2, 3, 66}, {int64_t(3) << 40, int64_t(4) << 40, 75}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdatePercentDoneDlg(nullptr, c.done, c.total, QStringLiteral("Normalizing"), true), 1);
        EXPECT_EQ(box->GetPercent(), c.percent) << c.done << "/" << c.total;
    }
    static_cast<QPushButton*>(GetDlgItem(box, IDCANCEL))->click();
    // The earlier click on Cancel is reported here as 0, even though the work has moved on to 90.
    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 90, 100, QStringLiteral("Normalizing"), true), 0);
    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 0, 0, QString(), true), 1);
    EXPECT_EQ(GetPercentDoneDlg(), nullptr);
    EXPECT_TRUE(main.isEnabled());

    // Without Cancel the box is shorter by the button's height plus one and never cancels.
    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 10, 100, QStringLiteral("Copying"), false), 1);
    box = GetPercentDoneDlg();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), fullHeight - box->CancelRowHeight());
    EXPECT_EQ(box->CancelRowHeight(), GetDlgItem(box, IDCANCEL)->height() + 1);
    Key(box, Qt::Key_Escape);
    // Escape has no effect without a Cancel button, so the answer is still 1.
    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 20, 100, QStringLiteral("Copying"), false), 1);
    box->grab().save(GalleryPath(QStringLiteral("percent-done-nocancel.png")));
    EXPECT_EQ(UpdatePercentDoneDlg(nullptr, 0, 0, QString(), false), 1);
    AppLink().mainWindow = nullptr;
}

TEST(PercentDone, TheBarIsFilledUpToThePercentWithTheTextInverted)
{
    EnsureTestApp();
    CPercentDoneDlg box(QStringLiteral("x"), true, nullptr);
    // Prepares the dialog without showing it, so the bar can be drawn straight into an image.
    box.EnsureInitialized();
    box.SetProgress(50, 100);
    // The pixels start undefined, so DrawBar has to cover the whole rectangle for the comparisons
    // below to mean anything.
    QImage img(200, 20, QImage::Format_RGB32);
    {
        QPainter p(&img);
        CDC dc(p);
        box.DrawBar(dc, CRect(0, 0, 200, 20));
    }
    img.save(GalleryPath(QStringLiteral("percent-bar.png")));
    // At 50 of 100 the 200 pixel bar changes colour at x 100: 2 and 98 lie on the filled side, 102
    // and 198 on the other. Rows 2 and 18 keep near the edges, away from the middle of the bar.
    EXPECT_NE(img.pixel(2, 2), img.pixel(198, 2));
    EXPECT_EQ(img.pixel(2, 2), img.pixel(98, 2));
    EXPECT_EQ(img.pixel(102, 2), img.pixel(198, 18));
    box.SetProgress(0, 0);
}

}  // namespace
