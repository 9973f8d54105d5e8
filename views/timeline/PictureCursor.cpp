/*
 * Scans the XPM header for the hot spot; a header without one leaves it at (0, 0).
 */
#include "views/timeline/PictureCursor.h"

#include <QImage>
#include <QPixmap>

#include <cstdio>

QCursor PictureCursor(const char* const* xpm)
{
    int w = 0, h = 0, colors = 0, chars = 0, x = 0, y = 0;
    std::sscanf(xpm[0], "%d %d %d %d %d %d", &w, &h, &colors, &chars, &x, &y);
    return QCursor(QPixmap::fromImage(QImage(xpm)), x, y);
}
