// Shapes the value controls draw beyond what CDC offers: ellipses, arcs and polygons with the
// GDI conventions (a box excludes its right and bottom edges; arcs run counterclockwise from the
// start radial to the end radial), and the sunken well the faders stand in.
#pragma once

#include "platform/ui/DC.h"

#include <QFont>
#include <QPoint>
#include <vector>

// An ellipse inside the box, filled with the brush and outlined with the pen (either may be
// Qt::NoBrush / Qt::NoPen).
void DrawEllipse(CDC& dc, const CRect& box, const QPen& pen, const QBrush& brush);
// The arc of the ellipse in the box from the radial through start to the radial through end.
void DrawArc(CDC& dc, const CRect& box, QPoint start, QPoint end, const QPen& pen);
// A closed polygon, filled with the alternate (odd-even) rule and outlined.
void DrawPolygon(CDC& dc, const std::vector<QPoint>& pts, const QPen& pen, const QBrush& brush);
// A rectangle's outline through its four corners in a dotted black pen.
void DrawDottedFrame(CDC& dc, int left, int top, int right, int bottom);
// The faders' well: a 3-D frame (dark shadow top and left, highlight bottom and right) around the
// button-shadow background, or the control's colour when locked.
void DrawFaderWell(CDC& dc, const CRect& client, bool locked, COLORREF color);

// A font of the family whose line (the character cell) is at most cellHeight pixels high, as the
// controls' fonts are given: by cell height, not by the size of their letters.
QFont CellHeightFont(const QString& family, int cellHeight);
