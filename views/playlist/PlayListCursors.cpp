/*
 * Builds the cursor anew on each call, hot spot at the picture's top left pixel.
 */
#include "views/playlist/PlayListCursors.h"

#include "resources/pictures/DragCopy.xpm"
#include "resources/pictures/DragMove.xpm"

#include <QPixmap>

QCursor DragMoveCursor()
{
    return QCursor(QPixmap(DragMove_xpm), 0, 0);
}

QCursor DragCopyCursor()
{
    return QCursor(QPixmap(DragCopy_xpm), 0, 0);
}
