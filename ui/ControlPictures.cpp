// Pictures of the value controls.
#include "ui/ControlPictures.h"

#include "platform/ui/Window.h"

#include <cstring>

#include "resources/pictures/DragCircular.xpm"
#include "resources/pictures/DragVertical.xpm"
#include "resources/pictures/FaderThumb.xpm"

QImage LoadFaderThumb()
{
    static const QImage thumb = [] {
        QImage img(FaderThumb_xpm);
        RegisterBitmapResource(IDB_FADER_THUMB, img);
        return img;
    }();
    return thumb;
}

QCursor LoadGroupCursor(const char* name)
{
    // Both cursors are 32 x 32 with the hot spot at their centre.
    if (name && std::strcmp(name, "DRAG_VERTICAL") == 0)
        return QCursor(QPixmap::fromImage(QImage(DragVertical_xpm)), 15, 15);
    if (name && std::strcmp(name, "DRAG_CIRCULAR") == 0)
        return QCursor(QPixmap::fromImage(QImage(DragCircular_xpm)), 15, 15);
    return QCursor(Qt::ArrowCursor);
}
