/*
 * Paints small vector pictures into transparent images and wraps them as cursors. MakeCursor holds
 * the drawings, chosen by number, and each accessor keeps its result in a function-local static,
 * built at the first call and shared by reference afterwards. As the pictures pass through
 * QPixmap, the first call has to come after the application object exists.
 */
#include "views/timeline/NoteCursors.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// A cursor of our own drawing, 32 x 32, its hot spot given.
QCursor MakeCursor(int kind)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.3));
    // The top left corner stays the hot spot for kinds that set none: the two drag arrows, whose
    // tip is drawn at (1, 1), and an unknown kind, which yields a blank cursor.
    QPoint hot(0, 0);
    switch (kind) {
    case 0: {  // pencil, its point at the bottom left
        const QPointF pencil[] = {{1, 20}, {3, 14}, {15, 2}, {19, 6}, {7, 18}};
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(pencil, 5);
        hot = QPoint(1, 20);
        break;
    }
    case 1:  // eraser
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1, 8, 7, 8));
        p.setBrush(QColor(230, 140, 160));
        p.drawRect(QRectF(8, 8, 11, 8));
        // Halfway down the left edge: the eraser spans y 8 to 16.
        hot = QPoint(1, 12);
        break;
    case 2:  // scrub: a speaker
        p.setBrush(Qt::black);
        p.drawRect(QRectF(1, 7, 4, 6));
        p.drawPolygon(QPolygonF({{5, 7}, {11, 2}, {11, 18}, {5, 13}}));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, from three o'clock: this starts at -60
        // degrees and sweeps 120, a sound wave bulging to the right.
        p.drawArc(QRectF(10, 5, 8, 10), -60 * 16, 120 * 16);
        hot = QPoint(1, 10);
        break;
    case 3:
    case 4: {  // drag move and copy: an arrow with a box, a plus for copy
        const QPointF arrow[] = {{1, 1}, {1, 15}, {5, 11}, {8, 17}, {10, 16}, {7, 10}, {12, 10}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8.5, 17.5, 12, 9));
        if (kind == 4) {
            p.drawLine(QPointF(14.5, 19), QPointF(14.5, 25));
            p.drawLine(QPointF(11.5, 22.5), QPointF(17.5, 22.5));
        }
        break;
    }
    case 5:  // lasso zoom: a magnifier
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 1, 12, 12));
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(11, 11), QPointF(18, 18));
        // The centre of the lens, whose circle spans 1 to 13 both ways, not the tip of the handle.
        hot = QPoint(7, 7);
        break;
    default:
        break;
    }
    return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
}

} // namespace

const QCursor& CNoteCursors::PencilCursor()
{
    static const QCursor cursor = MakeCursor(0);
    return cursor;
}

const QCursor& CNoteCursors::EraserCursor()
{
    static const QCursor cursor = MakeCursor(1);
    return cursor;
}

const QCursor& CNoteCursors::ScrubCursor()
{
    static const QCursor cursor = MakeCursor(2);
    return cursor;
}

const QCursor& CNoteCursors::DragMoveCursor()
{
    static const QCursor cursor = MakeCursor(3);
    return cursor;
}

const QCursor& CNoteCursors::DragCopyCursor()
{
    static const QCursor cursor = MakeCursor(4);
    return cursor;
}

const QCursor& CNoteCursors::LassoZoomCursor()
{
    static const QCursor cursor = MakeCursor(5);
    return cursor;
}

const QCursor& CNoteCursors::ArrowCursor()
{
    // The platform's own arrow, not one of the drawings above.
    static const QCursor cursor(Qt::ArrowCursor);
    return cursor;
}
