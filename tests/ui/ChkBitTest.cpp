// The check-bit button: click codes of push and check kinds, dragging out, double and right
// clicks, auto-repeat timing, blinking, the button-state messages, idle update and its pictures.
#include "ControlTestKit.h"

#include "ui/ButtonPainting.h"
#include "ui/ChkBit.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

class TestChkBit : public CChkBit {
public:
    using CChkBit::CChkBit;
    void Tick(int id) { OnTimer(id); }
};

struct ChkBitFixture : ::testing::Test {
    void SetUp() override { parent.ShowActive(); }
    TestChkBit* Make(unsigned style, bool dbl = false, int kind = 1)
    {
        auto* b = new TestChkBit(kind, dbl);
        b->Create(QStringLiteral("Snap"), style, CRect(10, 10, 70, 30), &parent, 40);
        b->grab();
        parent.Drain();
        return b;
    }
    CodeParent parent;
};

TEST_F(ChkBitFixture, PushAndCheckKindsReportPressThenClick)
{
    struct Case {
        unsigned style;
        int checkedAfter;
    } cases[] = {{BS_PUSHBUTTON, 0}, {BS_AUTOCHECKBOX, 1}, {BS_CHECKBOX, 1}, {BS_AUTORADIOBUTTON, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestChkBit* b = Make(c.style);
        Press(b, QPoint(5, 5));
        EXPECT_TRUE(b->IsPressedLook());
        Release(b, QPoint(5, 5));
        EXPECT_EQ(parent.Drain(), (Codes{CChkBit::kPressed, CChkBit::kClicked}));
        EXPECT_EQ(b->GetCheck(), c.checkedAfter);
        EXPECT_EQ(b->IsPressedLook(), c.checkedAfter == 1);
        delete b;
    }
}

TEST_F(ChkBitFixture, DraggedOutAndReleasedReportsThePressOnly)
{
    TestChkBit* b = Make(BS_AUTOCHECKBOX);
    Press(b, QPoint(5, 5));
    Move(b, QPoint(200, 5));
    EXPECT_FALSE(b->IsPressedLook());  // outside: the look shows the state at the press
    Move(b, QPoint(6, 5));
    EXPECT_TRUE(b->IsPressedLook());
    Move(b, QPoint(200, 5));
    Release(b, QPoint(200, 5));
    EXPECT_EQ(parent.Drain(), Codes{CChkBit::kPressed});
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_FALSE(b->IsPressedLook());

    // A checked button pressed is already pressed-looking: no press code, and a click unchecks it.
    b->SetCheck(1);
    Press(b, QPoint(5, 5));
    Release(b, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), Codes{CChkBit::kClicked});
    EXPECT_EQ(b->GetCheck(), 0);
}

TEST_F(ChkBitFixture, CancelModeRestoresTheStateAtThePress)
{
    TestChkBit* b = Make(BS_AUTOCHECKBOX);
    Press(b, QPoint(5, 5));
    b->SetCheck(1);  // e.g. the idle update changed it meanwhile
    b->OnCancelMode();
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_FALSE(b->IsPressedLook());
    Release(b, QPoint(5, 5));  // the capture is gone: nothing
    EXPECT_EQ(parent.Drain(), Codes{CChkBit::kPressed});
}

TEST_F(ChkBitFixture, DoubleAndRightClicks)
{
    // Without the option a double-click is a second press.
    TestChkBit* plain = Make(BS_PUSHBUTTON, false);
    DoubleClick(plain, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), (Codes{2, 0, 2, 0}));

    // With it: the latch keeps the following release silent and the button ends checked.
    TestChkBit* dbl = Make(BS_PUSHBUTTON, true);
    DoubleClick(dbl, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), (Codes{2, 0, 0, 5}));
    EXPECT_EQ(dbl->GetCheck(), 1);
    EXPECT_TRUE(dbl->IsPressedLook());

    Press(dbl, QPoint(5, 5), {}, Qt::RightButton);
    Release(dbl, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(parent.Drain(), Codes{CChkBit::kRightClicked});
    // A right release without a right press on the button says nothing.
    Release(dbl, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(parent.Drain(), Codes{});
}

TEST_F(ChkBitFixture, StateMessagesReportTheCheckNotThePressedLook)
{
    TestChkBit* b = Make(BS_PUSHBUTTON);
    Press(b, QPoint(5, 5));
    EXPECT_TRUE(b->IsPressedLook());
    EXPECT_EQ(b->GetState(), 0);
    Release(b, QPoint(5, 5));
    b->SetState(1);
    EXPECT_EQ(b->GetState(), 1);
    b->SetState(2);  // 2 and 3 are ignored
    b->SetState(3);
    EXPECT_EQ(b->GetCheck(), 1);
    b->SetState(4);  // only the low two bits count: 4 & 3 == 0
    EXPECT_EQ(b->GetCheck(), 0);
}

TEST_F(ChkBitFixture, AutoRepeatPostsPairsAtOnceThenAfterHalfASecondThenEvery50Msec)
{
    TestChkBit* b = Make(BS_PUSHBUTTON);
    b->m_bAutoRepeat = 1;
    Press(b, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), (Codes{0, 2}));
    EXPECT_TRUE(b->IsPressedLook());
    EXPECT_TRUE(b->HasTimer(CChkBit::kRepeatTimer));

    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1000 - 5);
    Release(b, QPoint(5, 5));
    const Codes codes = parent.Drain();
    EXPECT_FALSE(b->IsPressedLook());
    EXPECT_FALSE(b->HasTimer(CChkBit::kRepeatTimer));
    ASSERT_EQ(codes.size() % 2, 0u);
    for (size_t i = 0; i < codes.size(); i += 2)
        EXPECT_EQ((Codes{codes[i], codes[i + 1]}), (Codes{0, 2}));
    // 500, 550 ... 950 ms: ten more pairs, eleven in all; a busy machine may fire a few late.
    const size_t pairs = codes.size() / 2 + 1;
    EXPECT_LE(pairs, 12u);
    EXPECT_GE(pairs, 6u);

    // Leaving the button ends the repeat at the next step.
    Press(b, QPoint(5, 5));
    parent.Drain();
    Move(b, QPoint(300, 5), Qt::LeftButton);
    b->Tick(CChkBit::kRepeatTimer);
    EXPECT_EQ(parent.Drain(), Codes{});
    EXPECT_FALSE(b->IsPressedLook());
    EXPECT_FALSE(b->HasTimer(CChkBit::kRepeatTimer));
}

TEST_F(ChkBitFixture, ABlinkingButtonHidesItsFaceOneQuarterOfTheTime)
{
    TestChkBit* b = Make(BS_AUTOCHECKBOX);
    b->m_bBlink = 1;
    b->SetCheck(1);
    EXPECT_TRUE(b->HasTimer(CChkBit::kBlinkTimer));
    std::vector<bool> visible{b->IsFaceVisible()};
    for (int i = 0; i < 8; ++i) {
        b->Tick(CChkBit::kBlinkTimer);
        visible.push_back(b->IsFaceVisible());
    }
    // 0, 250, 500 ms shown, 750 hidden, 1000 shown ...
    EXPECT_EQ(visible, (std::vector<bool>{true, true, true, false, true, true, true, false, true}));
    for (int i = 0; i < 3; ++i)
        b->Tick(CChkBit::kBlinkTimer);
    ASSERT_FALSE(b->IsFaceVisible());
    b->SetCheck(0);
    EXPECT_FALSE(b->HasTimer(CChkBit::kBlinkTimer));
    EXPECT_TRUE(b->IsFaceVisible());
}

struct CmdFrame : CodeParent, ICmdUITarget {
    bool OnUpdateCmdUI(CCtrlCmdUI* ui) override
    {
        if (ui->m_nID != 40)
            return false;
        ui->Enable(enable);
        ui->SetCheck(check);
        ui->SetText(QStringLiteral("Grid"));
        return true;
    }
    bool enable = false;
    int check = 1;
};

TEST(ChkBitIdle, TheFrameSetsEnabledCheckedAndText)
{
    CmdFrame frame;
    auto* b = new CChkBit(1);
    b->Create(QStringLiteral("Snap"), BS_AUTOCHECKBOX, CRect(0, 0, 60, 20), &frame, 40);
    b->OnIdleUpdateCmdUI();
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(b->GetWindowText(), QStringLiteral("Grid"));

    // Without a handler for the id the button stays as it is.
    auto* other = new CChkBit(1);
    other->Create(QStringLiteral("Zoom"), BS_PUSHBUTTON, CRect(0, 20, 60, 40), &frame, 41);
    other->OnIdleUpdateCmdUI();
    EXPECT_TRUE(other->isEnabled());
    EXPECT_EQ(other->GetWindowText(), QStringLiteral("Zoom"));
}

TEST(ChkBitPicture, FacesInEveryState)
{
    CodeParent panel;
    panel.setGeometry(0, 0, 340, 70);
    QImage arrow(12, 12, QImage::Format_RGB32);
    arrow.fill(QColor(255, 0, 255));  // the key colour
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x <= 2 + (y < 6 ? y - 2 : 9 - y) * 2 && x < 12; ++x)
            arrow.setPixel(x, y, qRgb(0, 0, 128));
    struct Face {
        unsigned style;
        int check;
        bool enabled;
        const char* text;
    } faces[] = {{BS_PUSHBUTTON | WS_BORDER, 0, true, "Left"},
                 {BS_AUTOCHECKBOX | WS_BORDER | BS_CENTER, 1, true, "On"},
                 {BS_PUSHBUTTON | WS_BORDER | BS_RIGHT, 0, false, "Off"},
                 {BS_AUTOCHECKBOX | BS_CENTER, 0, true, "Plain"}};
    int x = 5;
    for (const Face& f : faces) {
        auto* b = new CChkBit(1);
        b->Create(QString::fromLatin1(f.text), f.style, CRect(x, 5, x + 75, 27), &panel, 1);
        b->SetCheck(f.check);
        b->setEnabled(f.enabled);
        x += 80;
    }
    auto* pic = new CChkBit(0);
    pic->CreateWithBitmap(QString(), BS_PUSHBUTTON | WS_BORDER, CRect(5, 35, 29, 59), &panel, 2, arrow);
    auto* picOn = new CChkBit(0);
    picOn->CreateWithBitmap(QString(), BS_AUTOCHECKBOX | WS_BORDER, CRect(35, 35, 59, 59), &panel, 3, arrow);
    picOn->SetCheck(1);
    const QImage img = panel.grab().toImage();
    EXPECT_TRUE(img.save(GalleryPath(QStringLiteral("chkbit.png"))));
    // The checked text button is lit with the highlight; the key colour of the picture never shows.
    EXPECT_EQ(FromQColor(img.pixelColor(90, 7)), GetSysColor(COLOR_BTNHIGHLIGHT));
    for (int yy = 35; yy < 59; ++yy)
        for (int xx = 5; xx < 59; ++xx)
            ASSERT_NE(img.pixel(xx, yy) & 0xFFFFFF, 0xFF00FFu) << xx << "," << yy;
}

}  // namespace
