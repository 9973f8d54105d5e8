/*
 * Turns one tab-separated string into columns on a single row. The paint and size methods both
 * split the item's text at tabs and ask FieldX for each column's pixel offset, so what is measured
 * matches what is drawn. The style first paints the item with its text removed, then the fields go
 * on top. The stops are fixed at construction, and pixel positions follow the font of each item.
 */
#include "views/staff/TabStopDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The gap Qt's item views leave between an item's edge and its text.
int TextMargin(const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

} // namespace

CTabStopDelegate::CTabStopDelegate(std::vector<int> stops, QObject* parent)
    : QStyledItemDelegate(parent), m_stops(std::move(stops))
{
}

int CTabStopDelegate::FieldX(int field, const QFont& font) const
{
    if (field <= 0 || m_stops.empty())
        return 0;
    const int average = QFontMetrics(font).averageCharWidth();
    // Fields count from 0 and field 0 needs no stop, so field n uses stop n - 1, held at the last
    // one. With stops {40, 100} and an average width of 8, field 1 gives 40 * 8 / 4 = 80 pixels
    // and field 2 gives 200.
    const size_t stop = std::min<size_t>(field, m_stops.size()) - 1;
    // Fields past the last stop follow it by as many stops' spacing as a list box would give.
    const int beyond = field - 1 - static_cast<int>(stop);
    // A single stop is its own spacing. With {40, 100} the spacing is 60, so field 3 lies at (100
    // + 60) * 8 / 4 = 320.
    const int spacing = m_stops.size() > 1 ? m_stops.back() - m_stops[m_stops.size() - 2] : m_stops.back();
    return (m_stops[stop] + beyond * spacing) * average / 4;
}

void CTabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStringList fields = opt.text.split(QLatin1Char('\t'));
    // Without this the style would draw the raw string beneath the columns.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them, then the fields.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    painter->save();
    painter->setFont(opt.font);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    const QFontMetrics metrics(opt.font);
    const int left = text.left() + TextMargin(widget);
    for (int i = 0; i < fields.size(); ++i) {
        const int x = left + FieldX(i, opt.font);
        // A field is cut at the next field's start, the last one at the end of the text area.
        const int right = i + 1 < fields.size() ? left + FieldX(i + 1, opt.font) : text.right();
        if (x > text.right())
            break;
        const QRect cell(x, text.top(), std::max(right - x, 0), text.height());
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(fields[i], Qt::ElideRight, cell.width()));
    }
    painter->restore();
}

QSize CTabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStringList fields = opt.text.split(QLatin1Char('\t'));
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(opt.font);
    const int last = static_cast<int>(fields.size()) - 1;
    // The base class measured the unsplit string, so its width is replaced and its height kept.
    size.setWidth(FieldX(last, opt.font) + metrics.horizontalAdvance(fields[last]) + 2 * TextMargin(opt.widget) + 2);
    return size;
}
