/*
 * Builds the dialog shared by Cut and Delete and ties its check boxes to the caller's options.
 * isCut only picks the title and the help topic; the controls are the same for both. The kinds
 * found in the selection are copied into m_kinds, and UpdateEnabling combines them with the Delete
 * Hole box to decide what can be chosen. It runs once at start and again after a click on that
 * box.
 */
#include "editing/dialogs/EditCutDlg.h"

#include <QAbstractButton>

#include "editing/CmdCutOrDelete.h"
#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"

CEditCutDlg::CEditCutDlg(CCmdCutOrDeleteProps& options, const SSelectionKinds& kinds, bool isCut, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_kinds(kinds)
{
    setWindowTitle(LoadUiString(isCut ? 17220 : 17221));
    AddCheckBox(kEvents, tr("&Events in Tracks"), CRect(12, 10, 232, 30));
    AddCheckBox(kTempo, tr("Tem&po Changes"), CRect(12, 34, 232, 54));
    AddCheckBox(kMeterKey, tr("&Meter/Key Changes"), CRect(12, 58, 232, 78));
    AddCheckBox(kMarkers, tr("Mar&kers"), CRect(12, 82, 232, 102));
    AddCheckBox(kSplitAudio, tr("&Split Audio Events"), CRect(12, 114, 232, 134));
    AddCheckBox(kDeleteHole, tr("&Delete Hole"), CRect(12, 146, 232, 166));
    AddCheckBox(kAlign, tr("&Align to Measures"), CRect(30, 170, 250, 190));
    AddButton(IDOK, tr("OK"), CRect(262, 10, 337, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(262, 39, 337, 62));
    AddButton(ID_HELP, tr("Help"), CRect(262, 68, 337, 91));
    SetClientSize(346, 200);
    SetHelpContextId(isCut ? kTemplateId : kDeleteHelpId);
    BindProperty(kEvents, &options.events);
    BindProperty(kTempo, &options.tempo);
    BindProperty(kMeterKey, &options.meterKey);
    BindProperty(kMarkers, &options.markers);
    BindProperty(kSplitAudio, &options.splitAudio);
    BindProperty(kDeleteHole, &options.deleteHole);
    BindProperty(kAlign, &options.alignToMeasures);
}

bool CEditCutDlg::OnInitDialog()
{
    bool ok = CGenDialog::OnInitDialog();
    UpdateEnabling();
    return ok;
}

bool CEditCutDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    bool handled = CGenDialog::OnCommand(id, code, ctrl);
    // The base class handles the click first, and the enabling is then worked out from the box's
    // state.
    if (id == kDeleteHole && code == BN_CLICKED)
        UpdateEnabling();
    return handled;
}

// Changes only what is enabled, so a box that is greyed keeps its check mark. A missing Delete
// Hole box counts as unchecked.
void CEditCutDlg::UpdateEnabling()
{
    auto* hole = dynamic_cast<QAbstractButton*>(GetDlgItem(this, kDeleteHole));
    // Closing the hole moves every kind, so every kind can be chosen whatever the range holds.
    bool all = hole && hole->isChecked();
    auto enable = [this](int id, bool on) {
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
    };
    enable(kEvents, all || m_kinds.events);
    enable(kTempo, all || m_kinds.tempo);
    enable(kMeterKey, all || m_kinds.meterKey);
    enable(kMarkers, all || m_kinds.markers);
    // Splitting needs events that include audio: with events but no audio the box is grey, until
    // Delete Hole is checked.
    enable(kSplitAudio, all || (m_kinds.events && m_kinds.audio));
    enable(kAlign, all);
}
