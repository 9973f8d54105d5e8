/*
 * Edits one meter and key change in a dialog and inserts the result in the song's meter/key map as
 * an undo step. The constructor and OnInitDialog show the caller's entry, and DoDataExchange
 * writes it back when the controls are saved, noting what differs. RunMeterKeyChangeDialog hands
 * the dialog a local copy of the entry, so the map is touched only after OK, and then by way of a
 * duplicate that the undo step commits.
 */
#include "editing/dialogs/MeterKeyDlg.h"

#include "editing/TrkEvtSelection.h"
#include "editing/SongDocument.h"
#include "editing/SelectionHolder.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/dialogs/BuddyLabel.h"
#include "instruments/PitchStr.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <memory>

namespace {

enum { kStrMeterKeyTitle = 17470, kStrMeasure = 17471, kStrBeats = 17472, kStrBeatValue = 17473, kStrKey = 17474,
       kStrMeterKeyOk = 17475, kStrMeterKeyCancel = 17476, kStrHelp = 17251, kStrChangeMeterKey = 16881 };

// Answers null when the control is absent or is not a combo box, so each caller tests the result.
QComboBox* Combo(QWidget* dlg, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(dlg, id));
}

} // namespace

CMeterKeyDlg::CMeterKeyDlg(MeterKeyEntry& entry, bool insert, int* meterChanged, int* keyChanged, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_insert(insert), m_entry(&entry), m_meterChanged(meterChanged),
      m_keyChanged(keyChanged)
{
    setWindowTitle(LoadUiString(kStrMeterKeyTitle));
    QLabel* measureLabel =
        AddBuddyLabel(this, LoadUiString(kStrMeasure), CRect(10, 12, 150, 30), AddEdit(kMeasureId, CRect(154, 10, 224, 30)));
    SetDlgCtrlID(measureLabel, kMeasureLabelId);
    AddBuddyLabel(this, LoadUiString(kStrBeats), CRect(10, 42, 150, 60), AddEdit(kBeatsId, CRect(154, 40, 224, 60)));
    AddBuddyLabel(this, LoadUiString(kStrBeatValue), CRect(10, 72, 150, 90), AddCombo(kBeatValueId, CRect(154, 70, 224, 92), false));
    AddBuddyLabel(this, LoadUiString(kStrKey), CRect(10, 102, 150, 120), AddCombo(kKeyId, CRect(154, 100, 330, 122), false));
    AddButton(IDOK, LoadUiString(kStrMeterKeyOk), CRect(346, 10, 421, 33), true);
    AddButton(IDCANCEL, LoadUiString(kStrMeterKeyCancel), CRect(346, 39, 421, 62));
    AddButton(ID_HELP, LoadUiString(kStrHelp), CRect(346, 68, 421, 91));
    SetClientSize(431, 134);
    // These two edits are bound to members, not to the entry, so DoDataExchange can still compare
    // new values with old ones.
    m_measure.m_value = entry.measure;
    m_beats.m_value = entry.beats;
    BindProperty(kMeasureId, &m_measure);
    BindProperty(kBeatsId, &m_beats);
}

bool CMeterKeyDlg::OnInitDialog()
{
    const bool result = CGenDialog::OnInitDialog();
    if (QComboBox* values = Combo(this, kBeatValueId)) {
        values->clear();
        // The list index is the power of two that the entry stores: a beatValue of 2 shows as 4,
        // and the list runs from 1 to 32.
        for (int power = 0; power <= 5; ++power)
            values->addItem(QString::number(1 << power));
        values->setCurrentIndex(std::clamp(m_entry->beatValue, 0, 5));
    }
    if (QComboBox* keys = Combo(this, kKeyId)) {
        keys->clear();
        for (int key = -7; key <= 7; ++key) {
            char name[41] = {};
            CPitchStr::GetKeySigName(key, name, sizeof name);
            keys->addItem(QString::fromUtf8(name));
        }
        // Keys run from -7 to 7 and indexes from 0 to 14, so a key of -2 selects index 5. The
        // clamp keeps a key outside the range from leaving the list without a selection.
        keys->setCurrentIndex(std::clamp(m_entry->key, -7, 7) + 7);
    }
    if (!m_insert) {
        // A change keeps its measure: only the meter and the key are edited.
        if (QWidget* beats = GetDlgItem(this, kBeatsId))
            beats->setFocus();
        if (QWidget* measure = GetDlgItem(this, kMeasureId))
            measure->setEnabled(false);
        if (QWidget* label = GetDlgItem(this, kMeasureLabelId))
            label->setEnabled(false);
    }
    return result;
}

void CMeterKeyDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // Nothing is written while loading or after a bound field has failed, so the entry keeps its
    // old values until the fields are valid.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    const QComboBox* values = Combo(this, kBeatValueId);
    const QComboBox* keys = Combo(this, kKeyId);
    // A list without a selection leaves the entry's own value in force.
    const int power = values && values->currentIndex() >= 0 ? values->currentIndex() : m_entry->beatValue;
    const int keyIndex = keys && keys->currentIndex() >= 0 ? keys->currentIndex() : m_entry->key + 7;
    // The comparison must come before the entry is overwritten below. A new measure counts as a
    // change of both: moving 4/4 from measure 5 to 6 sets both flags.
    const bool meterChanged = !(m_measure.m_value == m_entry->measure && m_beats.m_value == m_entry->beats &&
                                power == m_entry->beatValue);
    const bool keyChanged = !(m_measure.m_value == m_entry->measure && keyIndex == m_entry->key + 7);
    m_entry->beatValue = power;
    m_entry->beats = m_beats.m_value;
    m_entry->measure = m_measure.m_value;
    m_entry->key = keyIndex - 7;
    if (m_meterChanged)
        *m_meterChanged = meterChanged;
    if (m_keyChanged)
        *m_keyChanged = keyChanged;
}

bool RunMeterKeyChangeDialog(CSeq* song, QWidget* parent)
{
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map || map->GetCount() == 0)
        return false;
    MeterKeyEntry entry = map->GetEntry(map->IndexAtTick(song->GetNow()));
    int meterChanged = 0, keyChanged = 0;
    CMeterKeyDlg dlg(entry, true, &meterChanged, &keyChanged, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    ISongDocument* document = ISongDocument::FromSong(song);
    CSelectionHolder* holder = document ? document->GetSelectionHolder() : nullptr;
    CMeterKeyMap* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(CUndoDupeAndSwap::CreateForMeterKeyMap(
        kStrChangeMeterKey, holder ? holder->GetSelection() : nullptr, map, &copy));
    // The entry goes into the duplicate before the step is committed; if either fails, the
    // unique_ptr discards the step.
    if (!step || !copy || !copy->InsertEntry(entry) || !step->CommitAndPush())
        return false;
    // Once pushed, the step is no longer this function's to delete.
    step.release();
    return true;
}
