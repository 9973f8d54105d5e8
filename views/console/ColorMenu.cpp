/*
 * Draws the colour swatches of menu items as icons, one picture per icon mode, and builds
 * checkable menu actions that carry their command id as data.
 */
#include "views/console/ColorMenu.h"

#include "platform/ui/SysColor.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSwatch = 16;

QPixmap Swatch(COLORREF fill, COLORREF frame)
{
    QPixmap picture(kSwatch, kSwatch);
    picture.fill(ToQColor(fill));
    QPainter painter(&picture);
    painter.setPen(ToQColor(frame));
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, so 15
    // draws the frame on the outermost of the 16 pixels.
    painter.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
    return picture;
}

} // namespace

QIcon ColorSwatchIcon(COLORREF color)
{
    const COLORREF inverted = RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
    QIcon icon;
    icon.addPixmap(Swatch(color, color), QIcon::Normal);
    icon.addPixmap(Swatch(color, inverted), QIcon::Selected);
    icon.addPixmap(Swatch(color, inverted), QIcon::Active);
    return icon;
}

QAction* AppendColorItem(QMenu* menu, int commandId, COLORREF color, const QString& text)
{
    if (!menu)
        return nullptr;
    QAction* action = menu->addAction(ColorSwatchIcon(color), text);
    action->setData(commandId);
    action->setCheckable(true);
    action->setIconVisibleInMenu(true);
    return action;
}
