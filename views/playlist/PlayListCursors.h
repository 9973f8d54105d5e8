// The cursors of a row drag in the play list ("DRAGMOVE", "DRAGCOPY"), our own drawings.
#pragma once

#include <QCursor>

QCursor DragMoveCursor();
QCursor DragCopyCursor();
