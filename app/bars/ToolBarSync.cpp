/*
 * Puts the sync command buttons and a drop-down of SMPTE formats on one bar. UpdateControls
 * carries the format from the working song's tempo map to the list, and a pick travels back
 * through OnFormatChosen. Create has to run before UpdateControls, which uses the list it makes.
 */
#include "app/bars/ToolBarSync.h"

#include "app/bars/WorkingSong.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <iterator>

namespace {
const int kSyncButtons[] = {ID_SYNC_INTERNAL, ID_SYNC_MIDI, ID_SYNC_SMPTE, ID_SYNC_AUDIO, ID_SEND_MMC};
enum { kListId = 33045 };
} // namespace

CToolBarSync::CToolBarSync(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarSync::~CToolBarSync() = default;

bool CToolBarSync::Create()
{
    LoadButtons(kSyncButtons, int(std::size(kSyncButtons)));
    QComboBox probe;
    probe.setFont(CInterfaceFont::Normal());
    probe.addItem(QStringLiteral("30N"));
    // Room for the longest item beside the list's arrow.
    const int listWidth = std::max(7 * CharWidth(), probe.sizeHint().width());
    QWidget* slot = InsertSlot(4, listWidth + 8);
    smpteList = AddList(slot, 8, listWidth, 10, kListId, QStringLiteral("SMPTE/MTC format"));
    smpteList->addItems({QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("30D"), QStringLiteral("30N")});
    // The list starts blank; UpdateControls selects a format once there is a tempo map to read.
    smpteList->setCurrentIndex(-1);
    // The activated signal comes from a user's pick and not from setCurrentIndex, so a refresh
    // does not write back to the song.
    connect(smpteList, &QComboBox::activated, this, [this](int item) { OnFormatChosen(item); });
    return true;
}

void CToolBarSync::UpdateControls()
{
    // A refresh while the list is dropped down would move the selection under the user's hand.
    if (smpteList->view()->isVisible())
        return;
    CSeq* song = GetWorkingSong();
    const bool enable = song && IsTransportStopped();
    if (smpteList->isEnabled() != enable)
        smpteList->setEnabled(enable);
    const int item = song && song->GetTempoMap() ? song->GetTempoMap()->GetSmpteFormat() : -1;
    if (smpteList->currentIndex() != item)
        smpteList->setCurrentIndex(item);
}

void CToolBarSync::OnFormatChosen(int item)
{
    CSeq* song = GetWorkingSong();
    // The transport or song may have changed while the list was open, so the conditions are tested
    // again. The item's index is itself the stored format: picking "30D" passes 2.
    if (!song || !IsTransportStopped() || !song->GetTempoMap() || item < smpte24 || item > smpte30)
        return;
    song->GetTempoMap()->SetSmpteFormat(item);
}
