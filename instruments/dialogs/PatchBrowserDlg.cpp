// "Patch Browser" dialog.
#include "instruments/dialogs/PatchBrowserDlg.h"

#include "settings/RegKey.h"
#include "instruments/Instrument.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "song/Track.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <vector>

namespace {

// Lists the patch names that contain the search text and tries each selected one on the track, if
// there is one. FillList rebuilds the list whenever the search changes and packs bank and patch
// into each item; OnSelectionChanged unpacks them into m_bank and m_patch and sets them on the
// track. OnOK stores the search in the history before closing, while OnCancel puts back the bank
// and patch that the constructor read from the track.
const char kHistoryKey[] = "Patch Browser";

// Slot 0 becomes "MRU000" and slot 9 "MRU009"; loading and saving must use the same names.
std::string HistoryValueName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "MRU%03d", i);
    return name;
}

} // namespace

CPatchBrowserDlg::CPatchBrowserDlg(CInstrument* instrument, CTrack* track, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_pInstrument(instrument), m_pTrack(track)
{
    setWindowTitle(tr("Patch Browser"));
    QLabel* searchLabel = AddStatic(-1, tr("&Search for:"), CRect(10, 10, 200, 26));
    m_pSearch = AddCombo(kSearchId, CRect(10, 28, 330, 52), true);
    searchLabel->setBuddy(m_pSearch);
    m_pSearch->setInsertPolicy(QComboBox::NoInsert);
    QLabel* listLabel = AddStatic(-1, tr("&Patches:"), CRect(10, 60, 200, 76));

    m_pList = new QListWidget(this);
    SetDlgCtrlID(m_pList, kListId);
    m_pList->setGeometry(10, 78, 320, 230);
    // Two columns: the items run down the first and on into the second.
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setWrapping(true);
    m_pList->setResizeMode(QListView::Adjust);
    // Sorting by text means that an item's row says nothing about its patch number, which is why
    // each item carries its own bank and patch.
    m_pList->setSortingEnabled(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->show();
    listLabel->setBuddy(m_pList);

    AddButton(IDOK, tr("OK"), CRect(345, 10, 425, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(345, 40, 425, 64));
    AddButton(ID_HELP, tr("Help"), CRect(345, 70, 425, 94));
    SetClientSize(435, 320);

    // Read before any browsing can change the track, since OnCancel restores exactly these values.
    if (m_pTrack) {
        m_trackBank = m_pTrack->GetBank();
        m_trackPatch = m_pTrack->GetPatch();
    }

    QObject::connect(m_pSearch, &QComboBox::editTextChanged, this, [this](const QString&) {
        // Text changes that arrive before the dialog is initialized are ignored; OnInitDialog does
        // the first fill itself.
        if (IsInitialized())
            FillList();
    });
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (QWidget* ok = GetDlgItem(this, IDOK))
            PostCommand(this, IDOK, BN_CLICKED, ok);
    });
}

QStringList CPatchBrowserDlg::LoadHistory()
{
    QStringList history;
    CRegKey key(kHistoryKey);
    if (!key.IsOpen())
        return history;
    for (int i = 0; i < MaxHistory; ++i) {
        // Missing and empty slots are skipped, so the result has no gaps and may be shorter than
        // MaxHistory.
        std::string text = key.GetStringEx(HistoryValueName(i).c_str(), "");
        if (!text.empty())
            history.append(QString::fromStdString(text));
    }
    return history;
}

bool CPatchBrowserDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // Taken from the frame's inside, since the viewport has no size of its own before the
    // dialog is first laid out.
    m_pList->setGridSize(QSize(m_pList->contentsRect().width() / 2, m_pList->fontMetrics().height() + 2));
    {
        // Loading the combo changes its edit text; with its signals blocked this causes no
        // refills, and the single FillList below does the work once.
        const QSignalBlocker quiet(m_pSearch);
        m_pSearch->clear();
        m_pSearch->addItems(LoadHistory());
        m_pSearch->setCurrentIndex(-1);
        m_pSearch->setEditText(QString());
    }
    FillList();
    return true;
}

void CPatchBrowserDlg::FillList()
{
    const QString search = m_pSearch->currentText().toUpper();
    {
        // Emptying the list must not reach OnSelectionChanged while the items are being replaced.
        const QSignalBlocker quiet(m_pList);
        m_pList->clear();
        const CDict<int, CNameList*>* lists = m_pInstrument ? &m_pInstrument->GetBankPatchLists() : nullptr;
        if (lists && lists->GetCount() > 0) {
            // Each list once, with the lowest bank that uses it.
            std::vector<const CNameList*> seen;
            for (int i = 0; i < lists->GetCount(); ++i) {
                const CNameList* list = lists->GetValueAt(i);
                if (!list || std::find(seen.begin(), seen.end(), list) != seen.end())
                    continue;
                seen.push_back(list);
                AddListPatches(list, search, CInstrument::KeyBank(lists->GetKeyAt(i)));
            }
        } else {
            // An instrument without bank lists, or no instrument at all, offers the default names
            // under bank -1.
            AddListPatches(GetDefaultPatchNames(), search, -1);
        }
    }
    // The blocked signals reported no lost selection, so OK is disabled by hand until an item is
    // selected again.
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(false);
}

void CPatchBrowserDlg::AddListPatches(const CNameList* list, const QString& search, int bank)
{
    if (!list || !list->HasItems())
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        // Texts inherited from the list it is based on belong to that list.
        if (!list->HasItem(i))
            continue;
        const QString text = QString::fromUtf8(list->GetItemName(i));
        // Both sides are in upper case, so "pia" finds "Grand Piano"; an empty search lets each
        // name through.
        if (!search.isEmpty() && !text.toUpper().contains(search))
            continue;
        auto* item = new QListWidgetItem(text);
        // The patch goes into the upper 16 bits and the bank into the lower 16. Patch 5 in bank
        // 129 gives 0x00050081, and bank -1 gives 0x0005FFFF. The bank must fit a signed 16-bit
        // value to come back unchanged.
        item->setData(Qt::UserRole, static_cast<int>((static_cast<uint32_t>(i) << 16) | (static_cast<uint32_t>(bank) & 0xFFFF)));
        m_pList->addItem(item);
    }
}

void CPatchBrowserDlg::TrackPatchChanged()
{
    if (m_pTrack && onTrackPatchChanged)
        onTrackPatchChanged(*m_pTrack);
}

// Runs for a cleared selection too; then only OK changes, and m_bank, m_patch and the track keep
// the last chosen patch.
void CPatchBrowserDlg::OnSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    const uint32_t data = static_cast<uint32_t>(selected.first()->data(Qt::UserRole).toInt());
    // The signed 16-bit cast turns 0xFFFF back into bank -1, where a plain conversion would give
    // 65535.
    m_bank = static_cast<int16_t>(data & 0xFFFF);
    m_patch = static_cast<int>(data >> 16);
    if (m_pTrack) {
        // The bank is set and announced before the patch, so the first call of the listener sees
        // the new bank together with the old patch.
        m_pTrack->SetBank(m_bank);
        TrackPatchChanged();
        m_pTrack->SetPatch(m_patch);
        TrackPatchChanged();
    }
}

bool CPatchBrowserDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // The search history's drop-down puts the chosen text into the edit field, which refills.
    if (id == kSearchId && code == CBN_SELCHANGE) {
        m_pSearch->setEditText(m_pSearch->currentText());
        FillList();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CPatchBrowserDlg::OnOK()
{
    // Only a chosen patch closes the dialog.
    if (m_pList->selectedItems().isEmpty())
        return;
    SaveHistory();
    CGenDialog::OnOK();
}

// Moves the search text to the front of the stored history. With "Piano" and "Strings" stored, a
// search for "strings" leaves "strings", "Piano". A blank search adds nothing.
void CPatchBrowserDlg::SaveHistory()
{
    QStringList history = LoadHistory();
    const QString text = m_pSearch->currentText().trimmed();
    if (!text.isEmpty()) {
        // Going backwards keeps the indices still to be visited valid after a removal.
        for (int i = history.size() - 1; i >= 0; --i)
            if (history[i].compare(text, Qt::CaseInsensitive) == 0)
                history.removeAt(i);
        history.prepend(text);
    }
    CRegKey key(kHistoryKey, CRegKey::modeCreate);
    if (!key.IsOpen())
        return;
    // All slots are rewritten: an entry pushed past MaxHistory is dropped, and slots beyond the
    // end of the history are deleted so that no old text stays in them.
    for (int i = 0; i < MaxHistory; ++i) {
        const std::string name = HistoryValueName(i);
        if (i < history.size())
            key.SetString(name.c_str(), history[i].toStdString().c_str());
        else
            key.DeleteValue(name.c_str());
    }
}

// Restores the track in the same two announced steps as a selection, even if nothing was selected.
// m_bank and m_patch are not reset, so they count only after OK.
void CPatchBrowserDlg::OnCancel()
{
    if (m_pTrack) {
        m_pTrack->SetBank(m_trackBank);
        TrackPatchChanged();
        m_pTrack->SetPatch(m_trackPatch);
        TrackPatchChanged();
    }
    CGenDialog::OnCancel();
}
