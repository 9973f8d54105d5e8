// A line across the gap between two list boxes joining the selected item of the left box to the
// selected item of the right one, to show a pairing. The dialog attaches it once its boxes exist
// and calls Paint from its paint handler; scrolling either box repaints the gap.
#pragma once

#include "platform/ui/DC.h"

#include <QPointer>

class QListWidget;
class QWidget;

class CListBoxPairLine {
public:
    static constexpr const char* kPropertyName = "CListBoxPairLine_this_ptr";

    CListBoxPairLine(Qt::PenStyle penStyle, int penWidth, COLORREF lineColor, COLORREF bkColor);
    virtual ~CListBoxPairLine();

    void Attach(QWidget* dialog, QListWidget* left, QListWidget* right);
    void Paint(CDC& dc, QListWidget* left, QListWidget* right) const;

    // The gap in the dialog's client coordinates.
    const CRect& GetGapRect() const { return m_gap; }
    // The y of a box's selected item in the dialog's coordinates; false when nothing is selected.
    // visible: the item lies within the box (else y is held at the box's nearer edge).
    static bool SelectedItemPos(const QListWidget* box, const QWidget* dialog, int* y, bool* visible);

private:
    CRect m_gap;
    COLORREF m_lineColor;
    COLORREF m_bkColor;
    Qt::PenStyle m_penStyle;
    int m_penWidth;
    QPointer<QWidget> m_dialog;
};
