/*
 * Turns a command id into a small icon by drawing it in code: a transparent image is painted
 * through a callback and then converted. For a timeline button the view's own callback is tried
 * first, and the shared switch draws when there is no callback or it answers false. An id the
 * switch does not know gets the plain box.
 */
#include "views/timeline/ToolFaces.h"

#include "resources/CommandIds.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

QIcon PaintToolFace(const std::function<void(QPainter&)>& draw)
{
    QImage image(16, 15, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that its destructor ends the painting before the
        // image is read.
        QPainter p(&image);
        draw(p);
    }
    return QIcon(QPixmap::fromImage(image));
}

void DrawPencilFace(QPainter& p)
{
    const QPointF pencil[] = {{2, 13}, {3, 10}, {11, 2}, {13, 4}, {5, 12}};
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(pencil, 5);
}

void DrawEraserFace(QPainter& p)
{
    p.setBrush(QColor(230, 140, 160));
    p.drawRect(QRectF(3, 5, 10, 6));
}

void DrawListRowsFace(QPainter& p)
{
    for (int y = 3; y <= 12; y += 3)
        p.drawLine(QPointF(2, y), QPointF(14, y));
}

void DrawBoxFace(QPainter& p)
{
    p.setBrush(QColor(160, 196, 236));
    p.drawRect(QRectF(1.5, 3.5, 13, 8));
}

namespace {

void DrawSharedFace(QPainter& p, int id)
{
    switch (id) {
    case ID_TOOL_SELECT: {
        const QPointF arrow[] = {{4, 1}, {4, 13}, {7, 10}, {9.5, 14}, {11, 13}, {8.5, 9}, {12, 9}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        break;
    }
    case ID_TOOL_DRAW: DrawPencilFace(p); break;
    case ID_TOOL_DRAW_LINE:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(2, 13), QPointF(14, 2));
        break;
    case ID_TOOL_ERASE: DrawEraserFace(p); break;
    case ID_SNAP_TO_GRID:
        p.setPen(QPen(QColor(160, 0, 0), 2));
        // Angles count in sixteenths of a degree: the half turn from 180 degrees runs through the
        // bottom, so the magnet opens upward and the two lines continue from the arc's ends at y
        // 8.5.
        p.drawArc(QRectF(3, 4, 10, 9), 180 * 16, 180 * 16);
        p.drawLine(QPointF(3, 8.5), QPointF(3, 2));
        p.drawLine(QPointF(13, 8.5), QPointF(13, 2));
        break;
    default: DrawBoxFace(p); break;
    }
}

} // namespace

QIcon TimelineToolFace(int id, const FOwnToolFace& own)
{
    return PaintToolFace([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.2));
        // A callback that answers false passes on the same painter, so a pen or brush it has set
        // stays in force for the shared face.
        if (!own || !own(p, id))
            DrawSharedFace(p, id);
    });
}
