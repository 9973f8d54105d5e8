/*
 * Fills a drop-down list with the working song's markers and moves Now to the one the user picks.
 * UpdateControls refills the list when the marker count changes and then selects the marker that
 * belongs to Now; a pick goes the other way, through OnMarkerChosen to the song. Items store
 * marker indexes, and the delegate looks the names up in the song as it paints, so both painting
 * and picking check the index against the song's present markers.
 */
#include "app/bars/ToolBarMarkers.h"

#include "app/bars/WorkingSong.h"
#include "engine/PlayPauseGuard.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "resources/CommandIds.h"
#include "song/MarkerList.h"
#include "song/Seq.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include <iterator>

namespace {

const int kMarkersButtons[] = {ID_GO_PREVIOUS_MARKER, ID_GO_NEXT_MARKER, ID_INSERT_MARKER, ID_VIEW_MARKERS};
enum { kMarkersListId = 99 };

// Each item is its marker's name in the interface font, drawn over the whole item.
class CMarkerItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(40 * CValueBar::CharWidth(), CValueBar::LineHeight() + 1);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CSeq* song = GetWorkingSong();
        CMarkerList* markers = song ? song->GetMarkers() : nullptr;
        // The list may be older than the song's markers, so the stored index is checked before
        // use. An item whose marker is gone paints nothing.
        const int marker = index.data(Qt::UserRole).toInt();
        if (!markers || marker < 0 || marker >= markers->GetCount())
            return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, ToQColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
        painter->setPen(ToQColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
        painter->setFont(CInterfaceFont::Normal());
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          QString::fromUtf8(markers->GetEntry(marker).GetName()));
        painter->restore();
    }
};

} // namespace

CToolBarMarkers::CToolBarMarkers(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarMarkers::~CToolBarMarkers() = default;

bool CToolBarMarkers::Create()
{
    LoadButtons(kMarkersButtons, int(std::size(kMarkersButtons)));
    const int width = 7 * ButtonWidth(0);
    QWidget* slot = InsertSlot(0, width);
    markerList = AddList(slot, 0, width, 16, kMarkersListId, QStringLiteral("Current Marker"));
    // The list does not take ownership of a delegate set on it; making the list its parent is what
    // gets it deleted.
    markerList->setItemDelegate(new CMarkerItemDelegate(markerList));
    // This signal comes from the user's choice and not from setCurrentIndex, so a refresh in
    // UpdateControls does not move Now.
    connect(markerList, &QComboBox::activated, this, [this](int index) { OnMarkerChosen(index); });
    return true;
}

void CToolBarMarkers::UpdateControls()
{
    CSeq* song = GetWorkingSong();
    // While the popup is open, the enabled state and the current item are left alone so that the
    // user's choice is not disturbed. A changed marker count still refills the list.
    const bool dropped = markerList->view()->isVisible();
    if (!dropped && markerList->isEnabled() != (song != nullptr))
        markerList->setEnabled(song != nullptr);
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers)
        return;
    const int count = markers->GetCount();
    if (markerList->count() != count) {
        markerList->setUpdatesEnabled(false);
        // Clearing the list and adding the first item both change the current index. With signals
        // blocked, listeners do not see these passing values.
        markerList->blockSignals(true);
        markerList->clear();
        for (int i = 0; i < count; ++i)
            markerList->addItem(QString::fromUtf8(markers->GetEntry(i).GetName()), i);
        markerList->blockSignals(false);
        markerList->setUpdatesEnabled(true);
        markerList->update();
    }
    if (dropped)
        return;
    // With no markers the index is -1, which leaves the list showing no item.
    const int selected = count ? markers->IndexAtTick(song->GetNow()) : -1;
    if (markerList->currentIndex() != selected)
        markerList->setCurrentIndex(selected);
}

void CToolBarMarkers::OnMarkerChosen(int index)
{
    CSeq* song = GetWorkingSong();
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    // A count that differs from the list's means the markers changed after the last refresh, so
    // the index could name a different marker and the pick is dropped.
    if (!markers || markers->GetCount() != markerList->count() || index < 0 || index >= markers->GetCount())
        return;
    const CMarker marker = markers->GetEntry(index);
    // The guard is built before Now moves and lives to the end of the function, so it spans the
    // whole change.
    CPlayPauseGuard guard(GetWorkingEngine(), this, song);
    song->SetNow(markers->GetTime(marker));
}
