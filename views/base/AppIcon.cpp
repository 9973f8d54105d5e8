/*
 * Paints the program's icon at five sizes from shapes given as fractions of the side, and hands
 * out one shared instance.
 */
#include "views/base/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Draw(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's pixels are undefined, and the corners outside the rounded rectangle are never
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setBrush(QColor(40, 52, 84));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);
    // A hearth's flame as an eighth note: head, stem and flag.
    p.setBrush(QColor(236, 200, 120));
    p.drawEllipse(QRectF(s * 0.22, s * 0.60, s * 0.30, s * 0.22));
    p.drawRect(QRectF(s * 0.46, s * 0.18, s * 0.07, s * 0.54));
    QPainterPath flag;
    flag.moveTo(s * 0.53, s * 0.18);
    flag.cubicTo(s * 0.70, s * 0.28, s * 0.82, s * 0.36, s * 0.70, s * 0.56);
    flag.cubicTo(s * 0.72, s * 0.40, s * 0.62, s * 0.34, s * 0.53, s * 0.32);
    flag.closeSubpath();
    p.drawPath(flag);
    return pixmap;
}

} // namespace

const QIcon& AppIcon()
{
    // Built at the first call, not at program start, because a QPixmap needs the running
    // QGuiApplication.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64})
            i.addPixmap(Draw(size));
        return i;
    }();
    return icon;
}
