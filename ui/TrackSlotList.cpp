// The track-slot list.
#include "ui/TrackSlotList.h"

#include "platform/ui/InterfaceFont.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ActiveSong.h"
#include "ui/UiStrings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Draws a list whose items are empty strings: the row number is the data. The list adds one item
// per slot and hands the drawing to its delegate, which passes the row and the active song to the
// static DrawItem. The track is looked up at paint time, so a new name or song shows at the next
// repaint without touching the items.
class CSlotDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        CDC dc(*p);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        const bool focus = (opt.state & QStyle::State_HasFocus) != 0;
        CTrackSlotList::DrawItem(dc, CRect(opt.rect), index.row(), GetActiveSong(), selected, focus);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex&) const override
    {
        return QSize(opt.rect.width(), CTrackSlotList::ItemHeight());
    }
};
}  // namespace

CTrackSlotList::CTrackSlotList(QWidget* parent, bool multi) : QListWidget(parent)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Lets the view measure one row for the whole list; it holds because ItemHeight does not
    // depend on the row.
    setUniformItemSizes(true);
    setItemDelegate(new CSlotDelegate(this));
    for (int i = 0; i < kSlots; ++i)
        addItem(QString());
}

int CTrackSlotList::ItemHeight()
{
    return CInterfaceFont::LineHeight() + 2;
}

void CTrackSlotList::DrawItem(CDC& dc, const CRect& rect, int index, const CSeq* song, bool selected, bool focus)
{
    // An invalid model index has row -1.
    if (index < 0)
        return;
    const CTrack* track = song ? song->GetTrack(index) : nullptr;
    const COLORREF bk = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF fg = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    dc.FillSolidRect(rect, bk);
    dc.SetTextColor(fg);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(CInterfaceFont::Normal());
    const int avg = CInterfaceFont::BoldAvgCharWidth();
    // Centres the text: a 20 pixel row and a 16 pixel font start the text 2 pixels down.
    const int y = rect.top + (rect.Height() - QFontMetrics(CInterfaceFont::Normal()).height()) / 2;
    dc.TextOut(rect.left + avg / 2, y, QString::number(index + 1));
    const CRect nameRect(rect.left + 5 * avg, rect.top, rect.right, rect.bottom);
    QPainter& p = dc.Painter();
    // The clip keeps the name out of the number column; it must be undone before the focus frame,
    // which spans the whole row.
    p.save();
    p.setClipRect(nameRect.ToQRect());
    if (track) {
        dc.TextOut(nameRect.left, y, QString::fromUtf8(track->GetName()));
    } else {
        dc.SelectFont(CInterfaceFont::Italic());
        dc.TextOut(nameRect.left, y, LoadUiString(IDS_BLANK_TRACK));
    }
    p.restore();
    if (focus)
        dc.DrawFocusRect(rect);
}
