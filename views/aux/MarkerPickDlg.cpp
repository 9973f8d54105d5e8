/*
 * Lists a song's named times and markers and hands back the tick of the chosen row. The
 * constructor fills the rows first, then builds the headings, the list and the buttons around
 * them. The model and the delegate refer to the dialog's own vector, and the delegate has the time
 * texts formatted only when a row is painted. The rows are gathered once, so later changes to the
 * song do not reach an open dialog. OK and a double-click both end in OnOK, which turns the
 * selected row into a tick.
 */
#include "views/aux/MarkerPickDlg.h"

#include "editing/Selection.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Wnd.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"
#include "views/aux/MarkerRows.h"
#include "views/base/ViewTransport.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

enum { kStrTitle = 17481, kStrPick = 17482, kStrPickHeadSmpte = 16758, kStrPickHeadLock = 16759, kStrPickHeadMbt = 17483,
       kStrPickHeadName = 16761, kStrOk = 17475, kStrCancel = 17476, kStrNow = 16644, kStrBeginning = 16647,
       kStrEnd = 16648, kStrFrom = 16645, kStrThru = 16646, kStrPunchIn = 16896, kStrPunchOut = 16934,
       kStrLoopStart = 16953, kStrLoopEnd = 16954 };

// Supplies the row count and, under the display role, the text by which typing in the list finds a
// row. The visible columns come from the delegate, which reads the rows directly.
class CPickRowModel : public QAbstractListModel {
public:
    CPickRowModel(const std::vector<CMarkerPickDlg::SRow>& rows, QObject* parent)
        : QAbstractListModel(parent), m_rows(rows)
    {
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // A flat list: only the invisible root has rows, so a valid parent must answer 0.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount(QModelIndex()))
            return QVariant();
        return m_rows[index.row()].text;
    }

private:
    // A reference, not a copy: changing the vector once the list shows it would need the model's
    // reset or insert signals.
    const std::vector<CMarkerPickDlg::SRow>& m_rows;
};

// Paints a row in its columns, only when it is shown.
class CPickRowDelegate : public QStyledItemDelegate {
public:
    CPickRowDelegate(const std::vector<CMarkerPickDlg::SRow>& rows, CSeq* song, SMarkerColumns columns,
                     QObject* parent)
        : QStyledItemDelegate(parent), m_rows(rows), m_song(song), m_columns(columns)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() < 0 || index.row() >= static_cast<int>(m_rows.size()))
            return;
        // The painter is shared by the rows of one paint, so pen and font are put back afterwards.
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(CInterfaceFont::Normal());
        const CMarkerPickDlg::SRow& row = m_rows[index.row()];
        // PaintMarkerRow sets no font or pen for its texts; it relies on the ones chosen above.
        PaintMarkerRow(*p, option.rect, m_song, row.tick, row.locked, row.text, m_columns);
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The list stretches rows to its viewport, so the small width does no harm. The height
        // must stay above zero and, with uniform sizes, one row's answer serves for the whole
        // list.
        return QSize(10, std::max(1, CInterfaceFont::LineHeight()));
    }

private:
    const std::vector<CMarkerPickDlg::SRow>& m_rows;
    CSeq* m_song;
    SMarkerColumns m_columns;
};

} // namespace

CMarkerPickDlg::CMarkerPickDlg(CSeq* song, QWidget* parent) : CGenDialog(kTemplateId, parent), m_song(song)
{
    setWindowTitle(LoadUiString(kStrTitle));
    // Must come before the model is attached, since FillRows sends no model signals.
    FillRows();
    // The horizontal unit is the same bold average width that PaintMarkerRow uses; a different
    // unit here would move the headings away from their columns.
    const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int h = std::max(1, CInterfaceFont::LineHeight());
    const int listWidth = 71 * w + 24;
    AddStatic(kLabelId, LoadUiString(kStrPick), CRect(10, 8, 10 + listWidth, 8 + h));
    const int headY = 12 + h;
    AddStatic(0, LoadUiString(kStrPickHeadSmpte), CRect(12 + w, headY, 12 + 13 * w, headY + h));
    AddStatic(0, LoadUiString(kStrPickHeadLock), CRect(12 + 13 * w, headY, 12 + 15 * w, headY + h));
    const QString mbtHeading = LoadUiString(kStrPickHeadMbt);
    // Columns start at 27 and 29 units and move right for a wide heading. The headings and the
    // delegate take the same result, which keeps them in line.
    const SMarkerColumns columns = FitMarkerColumns({27, 29}, mbtHeading);
    AddStatic(0, mbtHeading, CRect(12 + 15 * w, headY, 12 + columns.mbtRight * w, headY + h), SS_RIGHT);
    AddStatic(0, LoadUiString(kStrPickHeadName), CRect(12 + columns.textLeft * w, headY, 10 + listWidth, headY + h));
    // With a line height of 14, headY is 26 and the list runs from 42 to 266, which is 16 line
    // heights.
    const int listTop = headY + h + 2;
    const int listBottom = listTop + 16 * h;
    m_list = new QListView(this);
    SetDlgCtrlID(m_list, kListId);
    m_list->setGeometry(10, listTop, listWidth, listBottom - listTop);
    // The view does not take ownership of a model or a delegate, so both get the list as parent
    // and go when it goes.
    m_list->setModel(new CPickRowModel(m_rows, m_list));
    m_list->setItemDelegate(new CPickRowDelegate(m_rows, song, columns, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFont(CInterfaceFont::Normal());
    QObject::connect(m_list, &QListView::doubleClicked, this, [this] { OnOK(); });
    const int buttonsX = 20 + listWidth;
    AddButton(IDOK, LoadUiString(kStrOk), CRect(buttonsX, 10, buttonsX + 75, 33), true);
    AddButton(IDCANCEL, LoadUiString(kStrCancel), CRect(buttonsX, 39, buttonsX + 75, 62));
    SetClientSize(buttonsX + 85, listBottom + 10);
}

void CMarkerPickDlg::FillRows()
{
    m_rows.clear();
    // Without a song the list stays empty, and OK can then only give -1.
    if (!m_song)
        return;
    // Both stay 0 when the document, its selection holder or the selection is absent; the two rows
    // are still listed.
    int32_t from = 0, thru = 0;
    if (ISongDocument* document = ISongDocument::FromSong(m_song))
        if (CSelectionHolder* holder = document->GetSelectionHolder())
            if (CTrkEvtSelection* selection = holder->GetSelection()) {
                from = selection->GetFrom();
                thru = selection->GetThru();
            }
    const IPlayTransport& transport = SongTransport(m_song);
    const CSeq::Loop& loop = m_song->GetLoop();
    // The order here is the order on screen. Marker i follows in row 9 + i, so adding a fixed time
    // shifts the markers.
    const std::pair<int, int32_t> fixed[] = {
        {kStrNow, m_song->GetNow()},
        {kStrBeginning, 0},
        {kStrEnd, m_song->GetEndTime()},
        {kStrFrom, from},
        {kStrThru, thru},
        {kStrPunchIn, transport.GetPunchIn()},
        {kStrPunchOut, transport.GetPunchOut()},
        {kStrLoopStart, loop.start},
        {kStrLoopEnd, loop.end},
    };
    for (const auto& [id, tick] : fixed)
        m_rows.push_back({LoadUiString(id), tick, false});
    if (const CMarkerList* markers = m_song->GetMarkers())
        for (int i = 0; i < markers->GetCount(); ++i) {
            const CMarker& marker = markers->GetEntry(i);
            m_rows.push_back({MarkerRowName(marker.GetName()), markers->GetTime(marker), marker.IsLocked()});
        }
}

void CMarkerPickDlg::OnOK()
{
    const QModelIndexList selected = m_list ? m_list->selectionModel()->selectedIndexes() : QModelIndexList();
    const int row = selected.isEmpty() ? -1 : selected.front().row();
    // Ticks are taken by row index, so model rows and vector entries must keep the same order.
    // Tick 0 is a real pick, as the beginning row shows, so callers must test for a negative value
    // and not for zero.
    m_picked = row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].tick : -1;
    CGenDialog::OnOK();
}
