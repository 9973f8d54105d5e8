// The Window menu: Cascade, the two tilings and Arrange Icons on the MDI area, and the list of
// the open windows after them (the first nine numbered, then "More Windows..." with a chooser).
#pragma once

#include "resources/CommandIds.h"

class CCmdUI;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

// Runs or updates ID_WINDOW_ARRANGE Arrange Icons, ID_WINDOW_CASCADE Cascade, ID_WINDOW_TILE_HORZ Tile Horizontally (rows) and ID_WINDOW_TILE_VERT
// Tile Vertically (side by side); false for any other id.
bool WindowMenuCommand(QMdiArea* area, int id, CCmdUI* ui);
// Rebuilds the window list at the end of the menu.
void FillWindowList(QMenu* menu, QMdiArea* area);
// The windows not minimised share the area: in rows one above the other, or side by side.
void TileWindows(QMdiArea* area, bool sideBySide);
// Minimised windows in a row along the bottom of the area.
void ArrangeIcons(QMdiArea* area);
// The window comes forward, restored when minimised, and its view takes the focus.
void ActivateWindow(QMdiArea* area, QMdiSubWindow* window);
// The chooser of "More Windows...": every window by title; the chosen one, or null.
QMdiSubWindow* ChooseWindow(QWidget* parent, QMdiArea* area);
