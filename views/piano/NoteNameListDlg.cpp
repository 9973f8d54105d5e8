/*
 * Lays out a dialog with two exclusive choices and carries the chosen mode, drum switch and name
 * list between its controls and its members. The constructor creates the controls and binds two of
 * them to properties; the name list is exchanged by hand in DoDataExchange. That exchange finds
 * the entry by its text, so OnInitDialog fills the combo box first. OnCommand keeps the enabled
 * controls in step with the radio buttons.
 */
#include "views/piano/NoteNameListDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "instruments/dialogs/AssignInstrumentsDlg.h"
#include "platform/ui/Window.h"
#include "ui/UiStrings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

CNoteNameListDlg::CNoteNameListDlg(int port, int channel, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_port(port), m_channel(channel)
{
    setWindowTitle(LoadUiString(17252));
    AddRadio(kInstrumentId, LoadUiString(17253), CRect(10, 10, 260, 30), true);
    AddButton(kConfigureId, LoadUiString(17257), CRect(28, 34, 120, 57));
    AddRadio(kTheseId, LoadUiString(17254), CRect(10, 66, 260, 86), false);
    AddStatic(0, LoadUiString(17255), CRect(28, 92, 110, 110))->setBuddy(AddCombo(kListId, CRect(110, 90, 300, 112), false, true));
    AddCheckBox(kDrumId, LoadUiString(17256), CRect(28, 118, 200, 138));
    AddButton(IDOK, LoadUiString(16560), CRect(315, 10, 390, 33), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(315, 39, 390, 62));
    AddButton(ID_HELP, LoadUiString(17251), CRect(315, 68, 390, 91));
    SetClientSize(400, 148);
    BindProperty(kInstrumentId, &m_mode);
    BindProperty(kDrumId, &m_drumMode);
}

bool CNoteNameListDlg::OnInitDialog()
{
    if (auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(this, kListId))) {
        const CNameListArray& lists = GetNoteNameLists();
        for (int i = 0; i < lists.GetCount(); ++i)
            combo->addItem(QString::fromStdString(lists.GetAt(i)->GetName()));
        // Sorting breaks the match between a row and its index in the array, so the exchange goes
        // by the row's text.
        combo->model()->sort(0);
    }
    EnableForMode(m_mode.GetValue() == kUseThese);
    return CGenDialog::OnInitDialog();
}

// Configure belongs to the instrument choice, the list and the drum box to the other, so one half
// is disabled whenever the other is enabled.
void CNoteNameListDlg::EnableForMode(bool these)
{
    if (QWidget* w = GetDlgItem(this, kConfigureId))
        w->setEnabled(!these);
    if (QWidget* w = GetDlgItem(this, kListId))
        w->setEnabled(these);
    if (QWidget* w = GetDlgItem(this, kDrumId))
        w->setEnabled(these);
}

void CNoteNameListDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(this, kListId));
    if (!combo)
        return;
    // Loading compares names without regard to case. A name not in the list gives row -1, which
    // leaves nothing selected.
    if (!pDX->m_bSaveAndValidate) {
        if (m_noteNames)
            combo->setCurrentIndex(combo->findText(QString::fromStdString(m_noteNames->GetName()), Qt::MatchFixedString));
        return;
    }
    // The first list of that name in the program's order; none equal keeps the list.
    const std::string chosen = combo->currentText().toStdString();
    CNameList* list = nullptr;
    if (!chosen.empty() && GetNoteNameLists().FindByName(chosen, list) && list)
        m_noteNames = list;
}

bool CNoteNameListDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED && (id == kInstrumentId || id == kTheseId)) {
        const bool these = id == kTheseId;
        EnableForMode(these);
        // A combo box with no row chosen moves to its first, so that this mode starts with a list;
        // an empty one stays at -1.
        if (these)
            if (auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(this, kListId)); combo && combo->currentIndex() < 0 &&
                combo->count() > 0)
                combo->setCurrentIndex(0);
    } else if (id == kConfigureId && code == BN_CLICKED) {
        if (QWidget* w = GetDlgItem(this, kInstrumentId))
            w->setFocus();
        // A negative port or channel is passed as 0, for example -1 as 0.
        ShowAssignInstrumentsDlg(std::max(0, m_port), std::max(0, m_channel), this);
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}
