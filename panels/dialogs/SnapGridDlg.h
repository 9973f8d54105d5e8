// "Snap to Grid": the grid design-mode moves and sizes snap to, each step 1..1000 pixels.
#pragma once

class CPanel;
class QWidget;

enum : int { kSnapGridHorizontalId = 9006, kSnapGridVerticalId = 9007 };

// The window's grid in and out; true after OK, when the panel is marked modified.
bool EditPanelSnapGrid(QWidget* parent, CPanel* panel, int* cx, int* cy);
