// The line joining the selected items of two list boxes side by side, painted on their dialog in
// the gap between them.
#pragma once

#include "platform/ui/SysColor.h"

#include <Qt>

class QListWidget;
class QPainter;
class QRect;
class QWidget;

class CListBoxPairLine {
public:
    CListBoxPairLine(Qt::PenStyle style, int width, COLORREF line, COLORREF background);

    void Attach(QWidget* dialog, QListWidget* left, QListWidget* right);
    // Paints the gap and, when both lists have a selected item in view, the line.
    void Paint(QPainter& painter);
    // Asks the dialog to repaint the gap.
    void Invalidate();
    QRect GapRect() const;

private:
    // The vertical centre of the list's chosen item in dialog coordinates; false when none is in view.
    static bool ItemCentre(QListWidget* list, int& y);

    Qt::PenStyle m_style;
    int m_width;
    COLORREF m_line;
    COLORREF m_background;
    QWidget* m_pDialog = nullptr;
    QListWidget* m_pLeft = nullptr;
    QListWidget* m_pRight = nullptr;
};
