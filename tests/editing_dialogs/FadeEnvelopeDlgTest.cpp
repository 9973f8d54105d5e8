// The Fade/Envelope dialog and its envelope control under real mouse and key events: a click on
// the line adds a point and drags it, a point dropped on its neighbour goes, the end points move
// only up and down, Escape ends a drag where it is; the stock shapes by name and Reset; the
// crossfade mode's caption, shapes and mirrored line. Pictures under test-output/audio.
#include "DialogTestKit.h"

#include "editing/CmdAudFade.h"
#include "editing/dialogs/EnvelopeCtl.h"
#include "editing/dialogs/FadeEnvelopeDlg.h"
#include "support/MouseInput.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

namespace {

QString AudioOutputPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/audio");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

class FadeEnvelopeDlgTest : public DialogTest {};

} // namespace

TEST_F(FadeEnvelopeDlgTest, PointsAreAddedMovedAndDroppedWithTheMouse)
{
    CFadeEnvelopeDlg dlg(EnvelopeOfStockFade(2), 2, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CEnvelopeCtl* env = dlg.GetEnvelope();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(GetDlgItem(&dlg, CFadeEnvelopeDlg::kEnvelopeId), env); // in the group box's place
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fade/Envelope"));

    // A click on the straight line at its middle adds a point there; dragged up to 80 %.
    const QPoint middle = env->PixelOf({5000, 5000});
    const QPoint high = env->PixelOf({5000, 8000});
    DragLeft(env, {middle, middle + QPoint(0, -10), high});
    ASSERT_EQ(env->GetPoints().size(), 3u);
    EXPECT_NEAR(env->GetPoints()[1].x, 5000, 60);
    EXPECT_NEAR(env->GetPoints()[1].y, 8000, 60);
    EXPECT_FALSE(env->IsDragging());

    // Off the line nothing happens.
    DragLeft(env, {env->PixelOf({2500, 9000}), env->PixelOf({2600, 9500})});
    EXPECT_EQ(env->GetPoints().size(), 3u);

    // Dragged past its right neighbour it stops at the neighbour's x; released on it, it goes.
    const QPoint last = env->PixelOf(env->GetPoints()[2]);
    DragLeft(env, {env->PixelOf(env->GetPoints()[1]), last + QPoint(40, 0), last + QPoint(-1, 2)});
    ASSERT_EQ(env->GetPoints().size(), 2u);

    // The end points move only up and down, and cannot be dropped.
    DragLeft(env, {env->PixelOf({0, 0}), env->PixelOf({3000, 4000})});
    ASSERT_EQ(env->GetPoints().size(), 2u);
    EXPECT_EQ(env->GetPoints()[0].x, 0);
    EXPECT_NEAR(env->GetPoints()[0].y, 4000, 60);
    DragLeft(env, {env->PixelOf({10000, 10000}), env->PixelOf({9990, 3995}), env->PixelOf({9990, 3995})});
    ASSERT_EQ(env->GetPoints().size(), 2u);
    EXPECT_EQ(env->GetPoints()[1].x, 10000);

    // Escape ends a drag where the point is; the dialog stays.
    const QPoint on = (env->PixelOf(env->GetPoints()[0]) + env->PixelOf(env->GetPoints()[1])) / 2;
    env->setFocus();
    SendMouse(env, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    SendMouse(env, QEvent::MouseMove, on + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    QTest::keyClick(env, Qt::Key_Escape);
    EXPECT_FALSE(env->IsDragging());
    EXPECT_TRUE(dlg.isVisible());
    SendMouse(env, QEvent::MouseMove, on + QPoint(0, 60), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(env->GetPoints().size(), 3u);
    EXPECT_NEAR(env->PixelOf(env->GetPoints()[1]).y(), on.y() + 30, 1); // a value truncated each way
    SendMouse(env, QEvent::MouseButtonRelease, on + QPoint(0, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(dlg.grab().save(AudioOutputPath("fade-envelope-242.png")));

    // OK hands the points over.
    const std::vector<SEnvPoint> drawn = env->GetPoints();
    QTest::mouseClick(Item<QPushButton>(&dlg, IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetPoints(), drawn);
}

TEST_F(FadeEnvelopeDlgTest, StockShapesByNameAndReset)
{
    struct Case {
        bool crossfade;
        QString title;
        QStringList names;
        std::vector<int> types;
    } cases[] = {
        {false, QStringLiteral("Fade/Envelope"),
         {QStringLiteral("Exponential Fade In"), QStringLiteral("Exponential Fade Out"),
          QStringLiteral("Inverse Exponential Fade In"), QStringLiteral("Inverse Exponential Fade Out"),
          QStringLiteral("Linear Fade In"), QStringLiteral("Linear Fade Out")},
         {4, 5, 6, 7, 2, 3}},
        {true, QStringLiteral("Crossfade"),
         {QStringLiteral("Exponential Crossfade"), QStringLiteral("Inverse Exponential Crossfade"),
          QStringLiteral("Linear Crossfade")},
         {5, 7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const int start = c.crossfade ? 3 : 2;
        CFadeEnvelopeDlg dlg(EnvelopeOfStockFade(start), start, c.crossfade);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), c.title);
        auto* names = Item<QComboBox>(&dlg, CFadeEnvelopeDlg::kNameId);
        ASSERT_EQ(names->count(), c.names.size());
        for (int i = 0; i < names->count(); ++i) {
            EXPECT_EQ(names->itemText(i), c.names[i]);
            EXPECT_EQ(names->itemData(i).toInt(), c.types[size_t(i)]);
        }
        EXPECT_EQ(names->currentData().toInt(), start); // the remembered shape shown
        // Choosing the first name by key loads its shape.
        names->setFocus();
        QTest::keyClick(names, Qt::Key_Home);
        EXPECT_EQ(dlg.GetType(), c.types[0]);
        EXPECT_EQ(dlg.GetEnvelope()->GetPoints(), EnvelopeOfStockFade(c.types[0]));
        // A drawn point, then Reset: the shape again.
        const QPoint a = dlg.GetEnvelope()->PixelOf(dlg.GetEnvelope()->GetPoints()[0]);
        DragLeft(dlg.GetEnvelope(), {a, a + QPoint(0, c.crossfade ? 50 : -50)});
        EXPECT_NE(dlg.GetEnvelope()->GetPoints(), EnvelopeOfStockFade(c.types[0]));
        QTest::mouseClick(Item<QPushButton>(&dlg, CFadeEnvelopeDlg::kResetId), Qt::LeftButton);
        EXPECT_EQ(dlg.GetEnvelope()->GetPoints(), EnvelopeOfStockFade(c.types[0]));
        if (c.crossfade) {
            // The fade in drawn in mirror: its line's colour where the fade out is not.
            const QImage picture = dlg.GetEnvelope()->grab().toImage();
            const QPoint in = dlg.GetEnvelope()->PixelOf({0, 0});
            EXPECT_NE(picture.pixelColor(in + QPoint(1, -1)), picture.pixelColor(QPoint(20, 100)));
            EXPECT_TRUE(dlg.grab().save(AudioOutputPath("crossfade-242.png")));
        }
        QTest::mouseClick(Item<QPushButton>(&dlg, IDCANCEL), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
}
