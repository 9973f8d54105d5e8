// Node pictures: folders, an instrument keyboard, list pages and entries tinted by their kind.
#include "instruments/dialogs/NodeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One colour per name-list kind: patch, note, controller, RPN, NRPN.
const QColor kKindColours[5] = {QColor(0x20, 0x60, 0xC0), QColor(0x20, 0x90, 0x30), QColor(0xC0, 0x60, 0x10),
                                QColor(0x90, 0x30, 0xA0), QColor(0xB0, 0x20, 0x40)};

// The half-pixel coordinates put a one-pixel outline on the middle of the pixels, so that
// antialiasing does not spread it over two rows or columns.
void DrawFolder(QPainter& p, bool open)
{
    const QColor edge(0x80, 0x60, 0x10), fill(0xF0, 0xC8, 0x50), inner(0xF8, 0xE0, 0x90);
    p.setPen(edge);
    p.setBrush(fill);
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(7.5, 5.5);
    back.lineTo(14.5, 5.5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The flap is painted after the back and covers its lower part, so the order of the two
    // drawings matters.
    if (open) {
        p.setBrush(inner);
        QPolygonF flap({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
        p.drawPolygon(flap);
    }
}

void DrawKeyboard(QPainter& p)
{
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 13, 10));
    // x runs through 4, 7, 10 and 13, so the key gaps stand at 4.5, 7.5, 10.5 and 13.5. They start
    // at 8.5, just below the black keys, which end at 8.
    for (int x = 4; x < 14; x += 3)
        p.drawLine(QPointF(x + 0.5, 8.5), QPointF(x + 0.5, 13.5));
    p.setBrush(Qt::black);
    for (int x : {3, 6, 10, 13})
        p.drawRect(QRectF(x, 4, 2, 4));
}

void DrawPage(QPainter& p, const QColor& tint)
{
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 10, 13));
    p.setPen(QPen(tint, 1));
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
}

void DrawEntry(QPainter& p, const QColor& tint)
{
    p.setPen(tint.darker(140));
    p.setBrush(tint);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
}

void DrawBadge(QPainter& p, const QColor& tint)
{
    // A small page with a tag: a setting that names a list of this kind.
    DrawPage(p, tint);
    // The tag comes after the page because it has to cover the page's lower left corner.
    p.setPen(tint.darker(140));
    p.setBrush(tint);
    p.drawRect(QRectF(0.5, 9.5, 6, 5));
}

void DrawArrows(QPainter& p)
{
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    p.drawLine(QPointF(2, 5), QPointF(14, 5));
    p.drawLine(QPointF(14, 5), QPointF(11, 2));
    p.drawLine(QPointF(2, 11), QPointF(14, 11));
    p.drawLine(QPointF(2, 11), QPointF(5, 14));
}

QPixmap Draw(int image)
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so without this fill the parts that no shape covers
    // could show stray pixels.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (image) {
    case imgFolderClosed: DrawFolder(p, false); break;
    case imgFolderOpen: DrawFolder(p, true); break;
    case imgInstrument: DrawKeyboard(p); break;
    // The tint is that of the list kind a setting names, not of the setting itself: imgBank takes
    // the patch colour and imgPatch the note colour.
    case imgBank: DrawBadge(p, kKindColours[0]); break;
    case imgPatch: DrawBadge(p, kKindColours[1]); break;
    case imgController: DrawBadge(p, kKindColours[2]); break;
    case imgRpn: DrawBadge(p, kKindColours[3]); break;
    case imgNrpn: DrawBadge(p, kKindColours[4]); break;
    case imgBankSel:
    case imgMethod: DrawArrows(p); break;
    case imgPatchList: case imgNoteList: case imgControllerList: case imgRpnList: case imgNrpnList:
        // The subtraction needs the five list pictures to stand together in ENodeImage, in the
        // order of kKindColours. For example, imgRpnList is 12 and imgPatchList 9, which gives
        // index 3, the RPN colour. The entry pictures below depend on the same order.
        DrawPage(p, kKindColours[image - imgPatchList]);
        break;
    case imgPatchItem: case imgNoteItem: case imgControllerItem: case imgRpnItem: case imgNrpnItem:
        DrawEntry(p, kKindColours[image - imgPatchItem]);
        break;
    default: break;
    }
    return pm;
}

} // namespace

// Gives a null pixmap for a number outside the enum; imgCount itself counts as outside.
QPixmap NodePixmap(int image)
{
    // Drawn on request: no pixmap may outlive the application object.
    if (image < 0 || image >= imgCount)
        return QPixmap();
    return Draw(image);
}

// QIcon skips null pixmaps, so an image number out of range leaves that state without a picture of
// its own rather than failing.
QIcon NodeIcon(int image, int selectedImage)
{
    QIcon icon(NodePixmap(image));
    icon.addPixmap(NodePixmap(selectedImage), QIcon::Selected);
    return icon;
}
