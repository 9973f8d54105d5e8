// The colour items of the console's "&Group" menus: an action with the item's text and a swatch
// of its colour, framed in the colour itself, or in its inverse while the item is selected (the
// icon's Normal and Selected pictures), checkable.
#pragma once

#include "platform/ui/SysColor.h"

#include <QIcon>
#include <QString>

class QAction;
class QMenu;

// The swatch: 16 x 16, the colour inside a one-pixel frame (inverted in the Selected picture).
QIcon ColorSwatchIcon(COLORREF color);
// Appends an item with the command id as its data; null when the menu is null.
QAction* AppendColorItem(QMenu* menu, int commandId, COLORREF color, const QString& text);
