// The faces of the time-based views' tool-bar buttons: 16 x 15 pictures of our own drawing. The
// shapes several views show alike (select arrow, pencil, line, eraser, snap magnet, list rows, the
// plain box) are drawn here; a view draws its own faces first and leaves the rest to these.
#pragma once

#include <QIcon>

#include <functional>

class QPainter;

// A blank face (transparent, no render hints) painted by draw.
QIcon PaintToolFace(const std::function<void(QPainter&)>& draw);

// own: draws the view's face of the id and answers true, or false to leave the id to the shared
// faces. The painter comes antialiased with a 1.2-pixel black pen.
using FOwnToolFace = std::function<bool(QPainter& p, int id)>;
QIcon TimelineToolFace(int id, const FOwnToolFace& own = {});

// Shared shapes a view's own face builds on.
void DrawPencilFace(QPainter& p);
void DrawEraserFace(QPainter& p);
void DrawListRowsFace(QPainter& p);
void DrawBoxFace(QPainter& p);
