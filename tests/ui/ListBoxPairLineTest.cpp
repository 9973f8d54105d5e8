// The pair line between two list boxes: joined selections, a selection scrolled out of sight,
// nothing selected, and the dialog property going with a box.
#include "ControlTestKit.h"

#include "ui/ListBoxPairLine.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Puts two list boxes of 40 rows side by side in one window, attaches the pair line to them and
// judges it by pixels. Painted draws the line alone on a white image, and Ink then looks for the
// line's colour at chosen points of the gap. The tests select rows first, since the line's ends
// follow from the selections found when it paints. The boxes are children of the window, which
// deletes whatever a test has left of them.
struct PairFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureTestApp();
        dialog.setGeometry(0, 0, 260, 160);
        left = new QListWidget(&dialog);
        right = new QListWidget(&dialog);
        left->setGeometry(10, 10, 100, 140);
        right->setGeometry(150, 20, 100, 130);
        for (int i = 0; i < 40; ++i) {
            left->addItem(QStringLiteral("Note %1").arg(i));
            right->addItem(QStringLiteral("Pitch %1").arg(i));
        }
        right->setSelectionMode(QAbstractItemView::ExtendedSelection);
        dialog.show();
        QCoreApplication::processEvents();
        line.Attach(&dialog, left, right);
    }
    QImage Painted()
    {
        QImage img(dialog.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        CDC dc(p);
        line.Paint(dc, left, right);
        return img;
    }
    // The mask drops the alpha byte, and only the pen's exact red counts, so a blended pixel is no
    // ink.
    bool Ink(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000u; }
    CodeParent dialog;  // any window; this one starts the application first
    QListWidget* left = nullptr;
    QListWidget* right = nullptr;
    // Declared after dialog and so destroyed before it, while the window still exists.
    CListBoxPairLine line{Qt::SolidLine, 1, RGB(255, 0, 0), RGB(255, 255, 255)};
};

TEST_F(PairFixture, TheLineJoinsBothSelectionsAcrossTheGap)
{
    // The gap runs from the left box's right edge, 10 + 100 = 110, to the right box's left edge,
    // 150. It starts at the lower of the two tops, 20, and ends at 150, where both boxes end.
    EXPECT_EQ(line.GetGapRect(), CRect(110, 20, 150, 150));
    left->setCurrentRow(1);
    right->item(2)->setSelected(true);
    right->item(6)->setSelected(true);  // the first visible one counts
    int yl = 0, yr = 0;
    bool vl = false, vr = false;
    ASSERT_TRUE(CListBoxPairLine::SelectedItemPos(left, &dialog, &yl, &vl));
    ASSERT_TRUE(CListBoxPairLine::SelectedItemPos(right, &dialog, &yr, &vr));
    EXPECT_TRUE(vl && vr);
    const QRect item2 = right->visualItemRect(right->item(2));
    // visualItemRect counts from the viewport, so the row's centre has to be moved by the
    // viewport's place in the dialog.
    EXPECT_EQ(yr, right->viewport()->mapTo(&dialog, QPoint(0, 0)).y() + item2.top() + item2.height() / 2);
    const QImage img = Painted();
    EXPECT_TRUE(Ink(img, 112, yl));
    EXPECT_TRUE(Ink(img, 130, (yl + yr) / 2));
    EXPECT_TRUE(Ink(img, 148, yr));
    // Near the right edge the line has come to yr, so ink at yl would mean a level line instead of
    // a sloping one.
    EXPECT_FALSE(Ink(img, 148, yl));

    QImage shot = dialog.grab().toImage();
    {
        QPainter p(&shot);
        CDC dc(p);
        line.Paint(dc, left, right);
    }
    EXPECT_TRUE(shot.save(GalleryPath(QStringLiteral("pair-line.png"))));
}

TEST_F(PairFixture, ASelectionOutOfSightEndsTheLineAtTheMiddle)
{
    left->setCurrentRow(0);
    right->item(39)->setSelected(true);
    right->scrollToTop();
    QCoreApplication::processEvents();
    int y = 0;
    bool visible = true;
    ASSERT_TRUE(CListBoxPairLine::SelectedItemPos(right, &dialog, &y, &visible));
    EXPECT_FALSE(visible);
    EXPECT_EQ(y, 20 + 130);  // held at the box's bottom edge
    const QImage img = Painted();
    // The gap spans x 110 to 150, so the line may reach its middle, 130, but not 145.
    EXPECT_TRUE(Ink(img, 130, 100));
    EXPECT_FALSE(Ink(img, 145, 149));

    // Both out of sight: nothing.
    left->setCurrentRow(39);
    // Making row 39 current can scroll the box to it, so it is scrolled back to hide the selection
    // again.
    left->scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Ink(Painted(), 130, 100));
}

TEST_F(PairFixture, NothingSelectedDrawsNothingAndTheDialogForgetsALostBox)
{
    left->setCurrentRow(3);
    const QImage img = Painted();
    // Scans the full gap: one box with a selection is not enough for a line.
    for (int x = 110; x < 150; ++x)
        for (int y = 0; y < 160; ++y)
            ASSERT_FALSE(Ink(img, x, y));
    EXPECT_TRUE(dialog.property(CListBoxPairLine::kPropertyName).isValid());
    // Deleting a child takes it out of its parent, so the window will not delete it again.
    delete right;
    right = nullptr;
    EXPECT_FALSE(dialog.property(CListBoxPairLine::kPropertyName).isValid());
}

}  // namespace
