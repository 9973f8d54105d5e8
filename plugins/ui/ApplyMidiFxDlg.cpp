/*
 * Builds the Apply MIDI Effects dialog control by control and passes the check box's answer back
 * when the user chooses OK.
 */
#include "plugins/ui/ApplyMidiFxDlg.h"

#include <QLabel>

CApplyMidiFxDlg::CApplyMidiFxDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Apply MIDI Effects"));
    // The property is tied to its control by this id, so the check box below must use the same
    // one.
    BindProperty(kDeleteEffectsId, &m_deleteEffects);
    AddStatic(0,
              tr("This will apply the MIDI effects from tracks inserts, to the tracks themselves. In other words, the "
                 "tracks will contain the same events you hear during playback."),
              CRect(10, 10, 250, 70))
        ->setWordWrap(true);
    AddCheckBox(kDeleteEffectsId, tr("Delete the effects from the track inserts"), CRect(10, 78, 250, 98));
    AddStatic(0, tr("NOTE: You cannot Undo this later!"), CRect(26, 100, 250, 118));
    AddButton(IDOK, tr("OK"), CRect(265, 10, 340, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(265, 40, 340, 64));
    SetClientSize(350, 128);
}

bool RunApplyMidiFxDialog(bool& deleteEffects, QWidget* parent)
{
    CApplyMidiFxDlg dlg(parent);
    // Cancelling leaves the caller's deleteEffects as it was.
    if (dlg.DoModal() != IDOK)
        return false;
    deleteEffects = dlg.m_deleteEffects.m_value != 0;
    return true;
}
