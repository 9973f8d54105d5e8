// The panels' own message box: its button sets, the layout around wrapped text, the default
// button and the answers of buttons, Escape and the front ends; a picture of every set.
#include "PanelDialogKit.h"

#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/PanelMetrics.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Each test sets up a ModalAnswers with a lambda first and only then calls PanelMessageBox or one
// of its front ends, because that call does not return until the box is answered. The lambda gets
// the open box, checks its layout and buttons, and ends it with a click or a key. The answer then
// comes back as the call's result, which is compared outside the lambda. Boxes that bypass
// CPanelMessageBoxDlg are caught by CCaughtBoxes instead.
class PanelMsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { CUiApp::Ensure(); }

    // The buttons of a box left to right.
    static std::vector<QPushButton*> Buttons(QWidget* box)
    {
        std::vector<QPushButton*> out;
        for (auto* b : box->findChildren<QPushButton*>())
            out.push_back(b);
        // findChildren gives the order of the object tree, not of the screen, so sorting by x is
        // what makes index 0 the leftmost button.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return out;
    }
};

} // namespace

TEST_F(PanelMsgBoxTest, EverySetShowsItsButtonsInOrderAndAnswersTheClickedOne)
{
    struct Case {
        unsigned type;
        std::vector<int> ids;
        const char* name;
    };
    const Case cases[] = {
        {kPmbOk, {IDOK, kPmbIdHelp}, "set0-ok"},
        {kPmbOkCancel, {IDOK, IDCANCEL, kPmbIdHelp}, "set1-okcancel"},
        {kPmbAbortRetryIgnore, {IDABORT, IDRETRY, IDIGNORE, kPmbIdHelp}, "set2-abortretryignore"},
        {kPmbYesNoCancel, {IDYES, IDNO, IDCANCEL, kPmbIdHelp}, "set3-yesnocancel"},
        {kPmbYesNo, {IDYES, IDNO, kPmbIdHelp}, "set4-yesno"},
        {kPmbRetryCancel, {IDRETRY, IDCANCEL, kPmbIdHelp}, "set5-retrycancel"},
        {kPmbYesAllNoAll, {IDYES, kPmbIdYesToAll, IDNO, kPmbIdNoToAll, kPmbIdHelp}, "set14-yesall-noall"},
    };
    // For n ids the clicked index is n - 2: {IDOK, kPmbIdHelp} gives 0, the four ids of set 2 give
    // 2, IDIGNORE. With a single id the unsigned subtraction would wrap to a huge number, fail the
    // comparison and fall back to 0.
    for (const Case& c : cases) {
        // The last button but Help is the one clicked.
        const int clicked = c.ids[c.ids.size() - 2 < c.ids.size() ? c.ids.size() - 2 : 0];
        std::vector<int> seen;
        ModalAnswers<CPanelMessageBoxDlg> when([&](CPanelMessageBoxDlg* box) {
            for (auto* b : Buttons(box))
                seen.push_back(GetDlgCtrlID(b));
            SaveDialogPicture(box, std::string("msgbox-") + c.name);
            // The click ends the box, so the ids and the picture have to be taken before it.
            ClickId(box, clicked);
        });
        // kPmbExtraHelp adds Help to whichever set is shown, which is why every id list above ends
        // in kPmbIdHelp.
        const int answer = PanelMessageBox(nullptr, QStringLiteral("Save changes to the panel before closing it?"),
                                           "Panelcraft", c.type | kPmbIconQuestion, kPmbExtraHelp);
        EXPECT_EQ(seen, c.ids) << c.name;
        EXPECT_EQ(answer, clicked) << c.name;
    }
}

TEST_F(PanelMsgBoxTest, LongTextWrapsAt432PixelsAndTheBoxGrowsDown)
{
    // 46 characters repeated 12 times make 552, enough for more than four lines at the wrapping
    // width.
    const QString text = QStringLiteral("This panel uses a word that keeps coming back ").repeated(12);
    ModalAnswers<CPanelMessageBoxDlg> when([&](CPanelMessageBoxDlg* box) {
        QLabel* label = nullptr;
        // The text label is recognised by its control id of -1; an icon label has an id of its
        // own, 2704.
        for (auto* l : box->findChildren<QLabel*>())
            if (GetDlgCtrlID(l) == -1)
                label = l;
        ASSERT_NE(label, nullptr);
        // The label may exceed the wrapping width by three average characters. The lower bound of
        // 300 below makes sure the text really uses the width instead of wrapping early.
        const int extraWidth = 3 * IPanelMetrics::Get().GetAvgCharWidth();
        EXPECT_LE(label->width(), 432 + extraWidth);
        EXPECT_GT(label->width(), 300);
        EXPECT_GT(label->height(), 4 * label->fontMetrics().height());
        // The buttons sit below the text, the box ends 38 pixels below their top.
        const auto buttons = Buttons(box);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_GE(buttons[0]->y(), label->geometry().bottom());
        // The buttons are 28 pixels high, so 38 from their top leaves a margin of 10 beneath them.
        EXPECT_EQ(box->height(), buttons[0]->y() + 38);
        EXPECT_EQ(buttons[0]->size(), QSize(100, 28));
        SaveDialogPicture(box, "msgbox-wrapped");
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(PanelMessageBox(nullptr, text, nullptr, kPmbOk, 0), IDOK);
    // A short text still gets a box 70 pixels high above the buttons.
    ModalAnswers<CPanelMessageBoxDlg> small([&](CPanelMessageBoxDlg* box) {
        // One short line does not shrink the area above the buttons below 70, so the whole box is
        // 108 high. The null title passed below shows up as "Error".
        EXPECT_EQ(box->height(), 70 + 38);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(PanelMessageBox(nullptr, QStringLiteral("Hi"), nullptr, kPmbOk, 0), IDOK);
}

TEST_F(PanelMsgBoxTest, FiveButtonsMakeA532PixelRowThatWidensANarrowBox)
{
    ModalAnswers<CPanelMessageBoxDlg> when([&](CPanelMessageBoxDlg* box) {
        const auto buttons = Buttons(box);
        ASSERT_EQ(buttons.size(), 5u);
        // Five buttons 100 wide at a pitch of 108 take 4 * 108 + 100 = 532 pixels. QRect::right()
        // is the last pixel inside, hence the + 1.
        EXPECT_EQ(buttons.back()->geometry().right() + 1 - buttons.front()->x(), 532);
        for (size_t i = 1; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->x() - buttons[i - 1]->x(), 108);
        // Centred, with 16 pixels to spare beyond the text's left edge.
        EXPECT_EQ(buttons.front()->x(), (box->width() - 532) / 2);
        QLabel* icon = qobject_cast<QLabel*>(GetDlgItem(box, 2704));
        ASSERT_NE(icon, nullptr);
        // The text starts after an 18 pixel margin, the icon and another 18. With an icon 32 wide
        // that is 68, so the box is 68 + 532 + 16 = 616 wide and the centred row starts at 42.
        const int left = 18 + icon->width() + 18;
        EXPECT_EQ(box->width(), left + 532 + 16);
        SaveDialogPicture(box, "msgbox-set14-narrow");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(PanelMessageBox(nullptr, QStringLiteral("Replace?"), "Panelcraft", kPmbYesAllNoAll | kPmbIconQuestion,
                              kPmbExtraHelp),
              IDCANCEL);
}

TEST_F(PanelMsgBoxTest, FrontEndsAddTheInformationIconAndHelpWhichAnswers300)
{
    ModalAnswers<CPanelMessageBoxDlg> when([&](CPanelMessageBoxDlg* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Panelcraft"));
        EXPECT_NE(GetDlgItem(box, 2704), nullptr) << "an icon";
        std::vector<int> ids;
        for (auto* b : Buttons(box))
            ids.push_back(GetDlgCtrlID(b));
        EXPECT_EQ(ids, (std::vector<int>{IDOK, IDCANCEL, kPmbIdHelp}));
        SaveDialogPicture(box, "msgbox-okcancel-frontend");
        ClickId(box, kPmbIdHelp);
    });
    // The caller passes only the text; title, icon and Help button come from the front end. Help
    // closes the box and is returned like any other answer.
    EXPECT_EQ(PanelMsgBoxOkCancel(nullptr, QStringLiteral("Clear the entire Undo History?")), kPmbIdHelp);
    // A string id below 0x10000 is looked up.
    ModalAnswers<CPanelMessageBoxDlg> byId([&](CPanelMessageBoxDlg* box) {
        QLabel* text = nullptr;
        for (auto* l : box->findChildren<QLabel*>())
            if (GetDlgCtrlID(l) == -1)
                text = l;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("Clear the entire Undo History?"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // 29061 is below 65536, so it is taken as an id, and it yields the same text as the call
    // above.
    EXPECT_EQ(PanelMsgBoxYesNo(nullptr, 29061), IDCANCEL) << "Escape answers Cancel even without a Cancel button";
}

TEST_F(PanelMsgBoxTest, DefaultButtonTakesEnter)
{
    struct Case {
        unsigned type;
        unsigned extra;
        int def;
    };
    // The default flag counts buttons from the left: the third of Yes, No, Cancel is IDCANCEL, the
    // fourth of set 14 is kPmbIdNoToAll. The fourth is asked for through the extra flags, not the
    // type.
    const Case cases[] = {
        {kPmbYesNoCancel, 0, IDYES},
        {kPmbYesNoCancel | kPmbDefButton2, 0, IDNO},
        {kPmbYesNoCancel | kPmbDefButton3, 0, IDCANCEL},
        {kPmbYesAllNoAll, kPmbExtraDefButton4, kPmbIdNoToAll},
        // A default beyond the set falls back to the first.
        {kPmbOk | kPmbDefButton3, 0, IDOK},
    };
    for (const Case& c : cases) {
        ModalAnswers<CPanelMessageBoxDlg> when([&](CPanelMessageBoxDlg* box) {
            EXPECT_EQ(box->GetDefaultButtonId(), c.def);
            auto* b = qobject_cast<QPushButton*>(GetDlgItem(box, c.def));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isDefault());
            EXPECT_EQ(box->focusWidget(), b);
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        EXPECT_EQ(PanelMessageBox(nullptr, QStringLiteral("Go on?"), "Panelcraft", c.type, c.extra), c.def);
    }
}

TEST_F(PanelMsgBoxTest, SystemModalStopBoxGoesToThePlainBox)
{
    // No ModalAnswers is needed here: the caught box answers with the IDOK given to it, and its
    // text is kept for the check below.
    CCaughtBoxes boxes(IDOK);
    EXPECT_EQ(PanelMessageBox(nullptr, QStringLiteral("Out of memory."), nullptr, kPmbSystemModal | kPmbIconHand, 0),
              IDOK);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Out of memory.");
}
