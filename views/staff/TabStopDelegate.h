// Draws a list entry's tab-separated fields in columns at fixed tab stops given in dialog units
// (a quarter of the font's average character width), as a list box with tab stops shows them; a
// plain item view would expand each tab to a wide gap and push the fields out of a narrow list.
#pragma once

#include <QStyledItemDelegate>

#include <vector>

class CTabStopDelegate : public QStyledItemDelegate {
public:
    CTabStopDelegate(std::vector<int> stops, QObject* parent);

    // The left edge of field `field` (0 the first) in pixels from the item's text start.
    int FieldX(int field, const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::vector<int> m_stops;
};
