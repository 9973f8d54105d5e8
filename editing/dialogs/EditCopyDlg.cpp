/*
 * Builds the Copy dialog, binds its check boxes to the caller's copy options and disables the
 * boxes for kinds the selection lacks. The options are taken by reference and must outlive the
 * dialog, while the selection's kinds are copied into it and applied in OnInitDialog.
 */
#include "editing/dialogs/EditCopyDlg.h"

#include "editing/CmdCopy.h"
#include "platform/ui/Wnd.h"

CEditCopyDlg::CEditCopyDlg(CCmdCopyProps& options, const SSelectionKinds& kinds, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_kinds(kinds)
{
    setWindowTitle(tr("Copy"));
    AddCheckBox(kEvents, tr("&Events in Tracks"), CRect(12, 10, 232, 30));
    AddCheckBox(kTempo, tr("Tem&po Changes"), CRect(12, 34, 232, 54));
    AddCheckBox(kMeterKey, tr("&Meter/Key Changes"), CRect(12, 58, 232, 78));
    AddCheckBox(kMarkers, tr("Mar&kers"), CRect(12, 82, 232, 102));
    AddCheckBox(kSplitAudio, tr("&Split Audio Events"), CRect(12, 114, 232, 134));
    AddCheckBox(kLinkedClips, tr("Copy Entire Clips as &Linked Clips"), CRect(12, 138, 252, 158));
    AddButton(IDOK, tr("OK"), CRect(262, 10, 337, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(262, 39, 337, 62));
    AddButton(ID_HELP, tr("Help"), CRect(262, 68, 337, 91));
    SetClientSize(346, 168);
    SetHelpContextId(kTemplateId);
    BindProperty(kEvents, &options.events);
    BindProperty(kTempo, &options.tempo);
    BindProperty(kMeterKey, &options.meterKey);
    BindProperty(kMarkers, &options.markers);
    BindProperty(kLinkedClips, &options.linkedClips);
    BindProperty(kSplitAudio, &options.splitAudio);
}

bool CEditCopyDlg::OnInitDialog()
{
    // The base class sets up the dialog first and its result is what the caller gets; the lines
    // after it change only which boxes can be used, not their check marks.
    bool ok = CGenDialog::OnInitDialog();
    auto enable = [this](int id, bool on) {
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
    };
    enable(kEvents, m_kinds.events);
    // Splitting needs both events and audio among them: with audio true but events false the box
    // stays disabled.
    enable(kSplitAudio, m_kinds.events && m_kinds.audio);
    enable(kTempo, m_kinds.tempo);
    enable(kMeterKey, m_kinds.meterKey);
    enable(kMarkers, m_kinds.markers);
    enable(kLinkedClips, true);
    return ok;
}
