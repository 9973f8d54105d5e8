// The cursors of the note panes' mouse tools (the piano roll's and the staff view's): a pencil, an
// eraser, a speaker for scrubbing, the drag arrows and the lasso magnifier, our own pictures made
// once.
#pragma once

#include <QCursor>

class CNoteCursors {
public:
    static const QCursor& PencilCursor();
    static const QCursor& EraserCursor();
    static const QCursor& ScrubCursor();
    static const QCursor& DragMoveCursor();
    static const QCursor& DragCopyCursor();
    static const QCursor& LassoZoomCursor();
    static const QCursor& ArrowCursor();
};
