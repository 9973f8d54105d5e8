/*
 * Builds a four-item combo box whose pictures are painted at run time from the item index. The
 * constructor fills the list through NotePicture, and ShowIndex moves the selection from code
 * while the box's signals are blocked.
 */
#include "views/staff/ResolutionComboBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>

namespace {
// The items' names (the pictures' resource names).
const char* const kNames[] = {"Note04", "Note08", "Note16", "Note32"};
constexpr int kWidth = 24, kHeight = 22;
} // namespace

QPixmap CResolutionComboBox::NotePicture(int index)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A filled head tilted up to the right, its stem up on the right.
    p.save();
    p.translate(8.5, 17);
    p.rotate(-20);
    p.drawEllipse(QRectF(-4, -2.8, 8, 5.6));
    p.restore();
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(QPointF(12, 16), QPointF(12, 2));
    // Index 3 starts its flags at y 2, 5.2 and 8.4; the last one ends at 16.4, inside the 22 high
    // picture.
    for (int f = 0; f < index; ++f) {
        const double y = 2 + f * 3.2;
        QPainterPath flag(QPointF(12, y));
        flag.cubicTo(QPointF(13, y + 3), QPointF(18, y + 4), QPointF(16, y + 8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flag);
    }
    return QPixmap::fromImage(image);
}

CResolutionComboBox::CResolutionComboBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(kWidth, kHeight));
    for (int i = 0; i < 4; ++i) {
        addItem(QIcon(NotePicture(i)), QString());
        // The items have no text, so the tooltip is the only place where the name appears.
        setItemData(i, QString::fromLatin1(kNames[i]), Qt::ToolTipRole);
    }
    setMaxVisibleItems(4);
    setFocusPolicy(Qt::ClickFocus);
}

void CResolutionComboBox::ShowIndex(int index)
{
    // An index outside 0..3 is ignored and the current picture stays.
    if (index < 0 || index > 3 || currentIndex() == index)
        return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}
