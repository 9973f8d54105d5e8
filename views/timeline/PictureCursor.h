// A cursor from one of our own text pictures (resources/pictures), with the hot spot the
// picture's header names.
#pragma once

#include <QCursor>

QCursor PictureCursor(const char* const* xpm);
