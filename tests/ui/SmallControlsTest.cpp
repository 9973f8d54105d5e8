// The small controls: the fake edit's codes, border and picture; tool tips and their global
// switch; the off-screen context; drops between drag list boxes.
#include "ControlTestKit.h"

#include "settings/RegKey.h"
#include "support/SettingsHome.h"
#include "ui/ExtDragListBox.h"
#include "ui/FakeEdit.h"
#include "ui/OffscreenDC.h"
#include "ui/OurToolTipCtrl.h"

#include <gtest/gtest.h>

namespace {

// Drain hands back the codes sent since the previous call, so each comparison below covers just
// the step before it. The order of the steps therefore matters.
TEST(FakeEdit, ClicksAndKeysGoToTheOwner)
{
    CodeParent parent;
    parent.ShowActive();
    auto* edit = new CFakeEdit;
    edit->CreateEx(WS_EX_CLIENTEDGE, QStringLiteral("1:01:000"), ES_RIGHT, CRect(10, 10, 110, 30), &parent, 5);
    EXPECT_TRUE(edit->HasOwnBorder());
    // A press and release together give one click code. The press also moves the focus to the
    // edit, and the comparison shows that no separate focus code reaches the parent.
    Press(edit, QPoint(5, 5));
    Release(edit, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), Codes{CFakeEdit::kClicked});
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->IsFocused());

    // The event carries both the key code, which equals 'A', and the text "a". GetLastKey returns
    // 'a', so for a key that produces a character the text wins over the key code. F2 below has no
    // text and leaves its key code instead.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(edit, &letter);
    EXPECT_EQ(parent.Drain(), (Codes{CFakeEdit::kKeyDown, CFakeEdit::kChar}));
    EXPECT_EQ(edit->GetLastKey(), 'a');
    Key(edit, Qt::Key_F2);  // no character
    EXPECT_EQ(parent.Drain(), Codes{CFakeEdit::kKeyDown});
    EXPECT_EQ(edit->GetLastKey(), Qt::Key_F2);
}

// The Now read-outs get their text at every idle pass of playback: a text that did not change
// paints nothing, and new texts paint once, at the next paint of the window (never inside the
// call, which would also paint every other window's pending parts each time), showing the last.
TEST(FakeEdit, ANewTextPaintsOnceAtTheNextUpdateAndTheSameTextNever)
{
    CodeParent parent;
    auto* edit = new CFakeEdit;
    edit->CreateEx(WS_EX_CLIENTEDGE, QStringLiteral("1:01:000"), ES_RIGHT, CRect(10, 10, 110, 30), &parent, 5);
    // A paint left pending by showing the window would be counted in the first case, which expects
    // none.
    parent.ShowActive();
    // The filter returns false, so the edit still handles the paint itself. It runs before the
    // edit does, which makes the text it stores the one about to be drawn.
    struct PaintCount : QObject {
        int paints = 0;
        QString shown;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                ++paints;
                shown = static_cast<CFakeEdit*>(watched)->GetWindowText();
            }
            return false;
        }
    } count;
    edit->installEventFilter(&count);
    struct Case {
        std::vector<const char*> texts;
        int paints;
    };
    // The cases share one edit and depend on their order, because each starts from the text the
    // last one left. The fourth sets "1:01:004" twice, which the third already left there, and so
    // expects 0 paints; moved to the front it would need 1.
    const Case cases[] = {
        {{"1:01:000"}, 0},
        {{"1:01:001"}, 1},
        {{"1:01:002", "1:01:003", "1:01:004"}, 1},
        {{"1:01:004", "1:01:004"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.back());
        count.paints = 0;
        for (const char* text : c.texts)
            edit->SetWindowText(QString::fromLatin1(text));
        // This must come before events are processed: only here can a paint done inside
        // SetWindowText be told from one that was merely requested.
        EXPECT_EQ(count.paints, 0) << "painted inside the call";
        // The second round catches whatever the first one posts while running, so a late extra
        // paint is counted as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(count.paints, c.paints);
        EXPECT_EQ(edit->GetWindowText(), QString::fromLatin1(c.texts.back()));
        if (c.paints)
            EXPECT_EQ(count.shown, QString::fromLatin1(c.texts.back()));
    }
}

TEST(FakeEdit, FacesPicture)
{
    CodeParent panel;
    panel.setGeometry(0, 0, 240, 100);
    panel.ShowActive();
    struct Face {
        unsigned ex, style;
        bool enabled, focus;
        const char* text;
    } faces[] = {{WS_EX_CLIENTEDGE, ES_LEFT, true, false, "Audio 1"},
                 {WS_EX_CLIENTEDGE, ES_RIGHT, true, true, "12:03:480"},
                 {0, ES_CENTER, true, false, "Centred, no border"},
                 {WS_EX_CLIENTEDGE, ES_LEFT, false, false, "Disabled"}};
    // Each edit is 20 high with a gap of 3, so the tops lie at 5, 28, 51 and 74. The focused
    // second edit starts at 28, which the pixel check below relies on, and its right-aligned text
    // stays clear of the left side probed there.
    int y = 5;
    for (const Face& f : faces) {
        auto* e = new CFakeEdit;
        e->CreateEx(f.ex, QString::fromLatin1(f.text), f.style, CRect(5, y, 235, y + 20), &panel, 1);
        e->setEnabled(f.enabled);
        if (f.focus)
            e->setFocus();
        y += 23;
    }
    QCoreApplication::processEvents();
    const QImage img = panel.grab().toImage();
    EXPECT_TRUE(img.save(GalleryPath(QStringLiteral("fake-edit.png"))));
    // The focused edit is inverted: window-text background.
    EXPECT_EQ(FromQColor(img.pixelColor(10, 28 + 3)), GetSysColor(COLOR_WINDOWTEXT));
    // The sunken edge: shadow at the top-left corner of the first edit.
    EXPECT_EQ(FromQColor(img.pixelColor(5, 5)), GetSysColor(COLOR_BTNSHADOW));
}

TEST(ToolTips, ResourceTextsAndTheGlobalSwitch)
{
    // Declared first, so it is destroyed last and covers every settings access of the test,
    // including those of the tool tip objects.
    SettingsHome home;
    EnsureTestApp();
    // The tip is what follows the first line break, further breaks included: "a\nb\nc" gives
    // "b\nc". A text without a break is used whole.
    const std::pair<const char*, const char*> texts[] = {
        {"Zoom in horizontally\nZoom In", "Zoom In"}, {"Snap", "Snap"}, {"a\nb\nc", "b\nc"}, {"", ""}};
    for (auto [in, out] : texts)
        EXPECT_EQ(ToolTipTextOf(QString::fromLatin1(in)), QString::fromLatin1(out));

    QWidget owner;
    // A child on the stack must be declared after its parent. It is then destroyed first and
    // detaches itself; in the other order the parent would delete an object it did not allocate.
    QWidget target(&owner);
    target.setGeometry(0, 0, 50, 20);
    COurToolTipCtrl first;
    first.Create(&owner);
    first.AddToolRes(&target, 17185);
    EXPECT_EQ(first.TextAt(&target, QPoint(1, 1)), QStringLiteral("Stop"));
    // A second tool on the same widget, limited to a rectangle. It adds to the count and does not
    // replace the tool for the whole widget.
    first.AddToolRect(&target, QStringLiteral("corner"), CRect(40, 0, 50, 10), 7);
    EXPECT_EQ(first.ToolCount(), 2);
    EXPECT_TRUE(first.IsActive());

    // Compared relative to this number, since the count covers the whole process.
    const int before = COurToolTipCtrl::InstanceCount();
    {
        COurToolTipCtrl second;
        EXPECT_EQ(COurToolTipCtrl::InstanceCount(), before + 1);
        SetToolTipsEnabled(false);
        EXPECT_FALSE(first.IsActive());
        EXPECT_FALSE(second.IsActive());
        COurToolTipCtrl third;  // created afterwards: off from the start
        EXPECT_FALSE(third.IsActive());
    }
    EXPECT_EQ(COurToolTipCtrl::InstanceCount(), before);
    // The default 7 is neither of the stored values, so a missing entry cannot pass for "off" or
    // "on".
    EXPECT_EQ(CRegKey("").GetDword("ToolTips", 7), 0u);
    // Besides testing the way back, this leaves the process-wide switch on for tests that run
    // later.
    SetToolTipsEnabled(true);
    EXPECT_TRUE(first.IsActive());
    EXPECT_EQ(CRegKey("").GetDword("ToolTips", 7), 1u);
}

TEST(OffscreenDC, CreatingAgainReplacesThePicture)
{
    EnsureTestApp();
    COffscreenDC dc;
    EXPECT_EQ(dc.GetDC(), nullptr);
    ASSERT_TRUE(dc.Create(nullptr, 30, 20));
    // The whole area is filled and the last pixel read, at 30 - 1 and 20 - 1, which shows that the
    // picture really has the requested size.
    dc.GetDC()->FillSolidRect(CRect(0, 0, 30, 20), RGB(10, 20, 30));
    EXPECT_EQ(FromQColor(dc.Image().pixelColor(29, 19)), RGB(10, 20, 30));
    // Wider but lower than the first picture, so one that merely grew would fail the height check.
    ASSERT_TRUE(dc.Create(nullptr, 50, 8));
    EXPECT_EQ(dc.Width(), 50);
    EXPECT_EQ(dc.Height(), 8);
    dc.GetDC()->FillSolidRect(CRect(0, 0, 50, 8), RGB(1, 2, 3));
    EXPECT_EQ(FromQColor(dc.Image().pixelColor(49, 7)), RGB(1, 2, 3));
    // An empty size fails and also drops the earlier picture, so GetDC has to be asked again after
    // each Create.
    EXPECT_FALSE(dc.Create(nullptr, 0, 8));
    EXPECT_EQ(dc.GetDC(), nullptr);
}

// Accepts every position with the copy cursor, so that Dragging returning this shape shows the
// handler was asked.
struct DropLog : IExtDragTarget {
    explicit DropLog(const char* n) : name(n) {}
    Qt::CursorShape OnDragOver(QPoint, CExtDragListBox*) override { return Qt::DragCopyCursor; }
    void OnDrop(CExtDragListBox* source, CExtDragListBox* target, int index, QPoint) override
    {
        log->push_back(QStringLiteral("%1:%2->%3:%4").arg(QString::fromLatin1(name)).arg(source->objectName(),
                                                                                            target->objectName()).arg(index));
    }
    const char* name;
    // Must be set before the first drop, as OnDrop uses it unchecked. Both handlers share one
    // list, which records the order of their calls.
    QStringList* log = nullptr;
};

TEST(ExtDragListBox, DropsOnAnotherBoxGoToBothHandlersAndWithinABoxMoveTheItem)
{
    CodeParent parent;
    parent.setGeometry(0, 0, 300, 200);
    parent.ShowActive();
    auto* a = new CExtDragListBox(&parent);
    auto* b = new CExtDragListBox(&parent);
    a->setObjectName(QStringLiteral("a"));
    b->setObjectName(QStringLiteral("b"));
    a->setGeometry(0, 0, 140, 200);
    b->setGeometry(150, 0, 140, 200);
    a->addItems({QStringLiteral("Kick"), QStringLiteral("Snare"), QStringLiteral("Hat")});
    a->show();
    b->show();
    QStringList log;
    DropLog ha("A"), hb("B");
    ha.log = hb.log = &log;
    a->SetDropHandler(&ha);
    b->SetDropHandler(&hb);
    // Box a ends at x 140 and b starts at 150, so this point, 170 in the parent, is outside a.
    // Dragging and Dropped take global coordinates.
    const QPoint overB = b->mapToGlobal(QPoint(20, 20));
    EXPECT_EQ(a->Dragging(overB), Qt::DragCopyCursor);
    // The source's handler is called before the target's. The boxes move nothing themselves:
    // "Snare", index 1, is still in a for the next step.
    a->Dropped(1, overB);
    EXPECT_EQ(log, (QStringList{QStringLiteral("A:a->b:1"), QStringLiteral("B:a->b:1")}));

    // Within the box: the base's move.
    const QPoint onHat = a->viewport()->mapToGlobal(a->visualItemRect(a->item(2)).center());
    // The dragged item goes in front of the one it is dropped on: Kick, Snare, Hat becomes Snare,
    // Kick, Hat.
    a->Dropped(0, onHat);
    EXPECT_EQ(a->item(0)->text(), QStringLiteral("Snare"));
    EXPECT_EQ(a->item(1)->text(), QStringLiteral("Kick"));
    EXPECT_EQ(a->item(2)->text(), QStringLiteral("Hat"));
}

}  // namespace
