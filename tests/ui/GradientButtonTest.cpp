// The gradient button and the menu button: click, Enter and double-click codes, the choice
// notification, selecting past the ends, menu columns, and their pictures.
#include "ControlTestKit.h"

#include "ui/ButtonPainting.h"
#include "ui/GradientButton.h"
#include "ui/MenuButton.h"
#include "ui/OffscreenDC.h"

#include <gtest/gtest.h>

namespace {

struct GradientFixture : ::testing::Test {
    void SetUp() override { parent.ShowActive(); }
    CGradientButton* Make(unsigned style)
    {
        auto* b = new CGradientButton(1);
        b->Create(QStringLiteral("Mute"), style, CRect(10, 10, 70, 30), &parent, 12);
        parent.Drain();
        return b;
    }
    CodeParent parent;
};

TEST_F(GradientFixture, ACheckStyleClickPostsPressCheckChangeAndClick)
{
    CGradientButton* b = Make(BS_AUTOCHECKBOX);
    Press(b, QPoint(5, 5), Qt::ShiftModifier);
    EXPECT_TRUE(b->GetLastMouseFlags() & MK_SHIFT);
    Release(b, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), (Codes{0x201, 0x8000, 0}));
    EXPECT_EQ(b->GetCheck(), 1);

    // Dragged out: the press only, the check stays.
    Press(b, QPoint(5, 5));
    Move(b, QPoint(300, 5));
    Release(b, QPoint(300, 5));
    EXPECT_EQ(parent.Drain(), Codes{});  // checked already looks pressed: no 0x201
    EXPECT_EQ(b->GetCheck(), 1);
}

TEST_F(GradientFixture, EnterTogglesWithoutTheChangeCodeAndTheNavigationKeysReport)
{
    CGradientButton* b = Make(BS_AUTOCHECKBOX);
    b->setFocus();
    Key(b, Qt::Key_Return);
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_TRUE(b->IsPressedLook());
    EXPECT_EQ(parent.Drain(), Codes{0x100});
    for (int key : {Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Menu})
        Key(b, key);
    Key(b, Qt::Key_A);
    EXPECT_EQ(parent.Drain(), (Codes{0x100, 0x100, 0x100}));
    EXPECT_EQ(b->GetCheck(), 1);
}

TEST_F(GradientFixture, ADoubleClickOnAPushButtonPostsPressClickAndDoubleClick)
{
    CGradientButton* b = Make(BS_PUSHBUTTON);
    DoubleClick(b, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), (Codes{0x201, 0, 5}));
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_FALSE(b->IsPressedLook());

    // With the mouse disabled it takes the focus and nothing else.
    b->EnableMouse(false);
    Press(b, QPoint(5, 5));
    Release(b, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), Codes{});

    Press(b, QPoint(5, 5), {}, Qt::RightButton);
    Release(b, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(parent.Drain(), Codes{8});
}

// Records the choice notifications: id 0, the item's command id as the code.
struct ChoiceParent : CodeParent {
    bool OnCommand(int id, int code, QWidget* ctrl) override
    {
        if (id == 0)
            choices.push_back(code);
        return CodeParent::OnCommand(id, code, ctrl);
    }
    std::vector<int> choices;
};

class FixedScreenMenuButton : public CMenuButton {
protected:
    int ScreenHeight() const override { return 768; }
    int MenuRowHeight() const override { return 19; }
};

TEST(MenuButton, ChoicesIdsDataAndNotifications)
{
    ChoiceParent parent;
    auto* mb = new CMenuButton;
    mb->Create(QStringLiteral("none"), 0, CRect(0, 0, 80, 20), &parent, 30);
    mb->SetToolTipPrefix(QStringLiteral("Input: "));
    for (const char* t : {"Left", "Right", "Stereo"})
        mb->AddItem(MF_STRING, QString::fromLatin1(t));
    EXPECT_EQ(mb->GetItemId(0), 32769);
    EXPECT_EQ(mb->GetItemId(2), 32771);
    mb->SetItemData(0, 10);
    mb->SetItemData(1, 11);
    mb->SetItemData(2, 11);
    EXPECT_EQ(mb->GetItemData(3), CMenuButton::kNone);
    EXPECT_EQ(mb->GetItemData(-1), CMenuButton::kNone);
    EXPECT_EQ(mb->GetSelPosition(), CMenuButton::kNone);
    EXPECT_EQ(mb->GetSelData(), CMenuButton::kNone);

    EXPECT_TRUE(mb->SelectByData(11));  // the first match
    EXPECT_EQ(mb->GetSelPosition(), 1);
    EXPECT_EQ(mb->Button().GetWindowText(), QStringLiteral("Right"));
    EXPECT_EQ(mb->GetToolTipText(), QStringLiteral("Input: Right"));
    EXPECT_FALSE(mb->SelectByData(99));
    EXPECT_FALSE(mb->SelectById(32770));  // already the choice

    // Picking from the menu: a new item notifies, the current one does not.
    mb->OnCommand(32771, 0, nullptr);
    mb->OnCommand(32771, 0, nullptr);
    EXPECT_EQ(parent.choices, std::vector<int>{32771});
    EXPECT_TRUE(mb->GetItemFlags(2) & MF_CHECKED);
    EXPECT_FALSE(mb->GetItemFlags(1) & MF_CHECKED);

    // Up and Down move without wrapping and always notify.
    parent.choices.clear();
    Key(mb, Qt::Key_Down);
    EXPECT_EQ(mb->GetSelPosition(), 2);
    Key(mb, Qt::Key_Up);
    EXPECT_EQ(mb->GetSelPosition(), 1);
    EXPECT_EQ(parent.choices, (std::vector<int>{32771, 32770}));

    // A text that is none of the items: nothing chosen, Down selects nothing and still notifies.
    mb->SetText(QStringLiteral("(mixed)"));
    EXPECT_EQ(mb->GetSelPosition(), CMenuButton::kNone);
    EXPECT_EQ(mb->GetSelText(), QString());
    EXPECT_FALSE(mb->GetItemFlags(1) & MF_CHECKED);
    parent.choices.clear();
    Key(mb, Qt::Key_Down);
    EXPECT_EQ(mb->GetSelPosition(), CMenuButton::kNone);
    EXPECT_EQ(parent.choices, std::vector<int>{-1});

    // Navigation keys go to the parent.
    parent.codes.clear();
    for (int key : {Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Menu})
        Key(mb, key);
    EXPECT_EQ(parent.Drain(), (Codes{0x100, 0x100, 0x100}));

    // The contained button's codes other than a click stop at the menu button.
    parent.codes.clear();
    mb->OnCommand(CMenuButton::kButtonId, 0x201, &mb->Button());
    EXPECT_EQ(parent.Drain(), Codes{});

    mb->ResetContent();
    EXPECT_EQ(mb->GetItemCount(), 0);
    EXPECT_EQ(mb->Button().GetWindowText(), QStringLiteral("(mixed)"));
    EXPECT_EQ(mb->AddItem(MF_STRING, QStringLiteral("Bus 1")), 0);
    EXPECT_EQ(mb->GetItemId(0), 32769);
    EXPECT_FALSE(mb->SelectByPosition(5));
    EXPECT_EQ(mb->InsertItem(7, MF_STRING, QStringLiteral("far")), CMenuButton::kNone);
}

TEST(MenuButton, AHundredItemsOnA768PixelScreenMakeColumnsOf41And40And19)
{
    EnsureTestApp();
    auto* mb = new FixedScreenMenuButton;
    for (int i = 0; i < 100; ++i)
        mb->AddItem(MF_STRING, QString::number(i));
    EXPECT_EQ(mb->GetColumnCount(), 3);
    std::vector<int> breaks;
    for (int i = 0; i < 100; ++i)
        if (mb->GetItemFlags(i) & MF_MENUBARBREAK)
            breaks.push_back(i);
    EXPECT_EQ(breaks, (std::vector<int>{41, 81}));
    delete mb;
}

TEST(GradientPicture, ButtonsOnAGradientStrip)
{
    CodeParent strip;
    strip.setGeometry(0, 0, 90, 150);
    COffscreenDC normal, checked;
    MakeGradientBackground(&strip, normal, 0, RGB(90, 100, 130), RGB(30, 35, 50));
    MakeGradientBackground(&strip, checked, 0, RGB(200, 170, 60), RGB(120, 90, 20));
    const char* texts[] = {"Mute", "Solo", "R", "Arm"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new CGradientButton(1);
        b->Create(QString::fromLatin1(texts[i]), BS_AUTOCHECKBOX | WS_BORDER | (i == 3 ? BS_CENTER : 0u),
                  CRect(5, 5 + i * 25, 85, 27 + i * 25), &strip, 10 + i);
        b->SetBackground(&normal, &checked);
        b->SetCheck(i == 1 || i == 2);
    }
    auto* mb = new CMenuButton;
    mb->Create(QStringLiteral("none"), 0, CRect(5, 110, 85, 130), &strip, 20);
    mb->SetBackground(&normal);
    mb->AddItem(MF_STRING, QStringLiteral("Out 1-2"));
    mb->SelectByPosition(0);
    const QImage img = strip.grab().toImage();
    EXPECT_TRUE(img.save(GalleryPath(QStringLiteral("gradient-buttons.png"))));
    // The unchecked button shows the strip's gradient behind it: lighter at its top than the
    // checked background's colour.
    EXPECT_NE(img.pixel(40, 8), img.pixel(40, 33));
}

}  // namespace
