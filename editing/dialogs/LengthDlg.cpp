/*
 * Asks for a percentage and for what it applies to: start times, durations or both. The bound
 * members are public and hold the defaults before the dialog opens and the user's choices after
 * OK. The percentage starts at 100 and has a lower bound of 1.
 */
#include "editing/dialogs/LengthDlg.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QLineEdit>

CLengthDlg::CLengthDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Length"));
    // The label leads to its edit, which also shows its mnemonic.
    AddStatic(0, tr("&By:"), CRect(10, 12, 40, 30))->setBuddy(AddEdit(kPercentId, CRect(44, 10, 104, 30)));
    AddStatic(0, tr("Percent"), CRect(110, 12, 170, 30));
    AddCheckBox(kStartTimesId, tr("&Start Times"), CRect(10, 40, 170, 60));
    AddCheckBox(kDurationsId, tr("&Durations"), CRect(10, 64, 170, 84));
    AddCheckBox(kStretchAudioId, tr("Stretch &Audio"), CRect(10, 88, 170, 108));
    AddButton(IDOK, tr("OK"), CRect(180, 10, 255, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(180, 39, 255, 62));
    AddButton(ID_HELP, tr("Help"), CRect(180, 68, 255, 91));
    SetClientSize(265, 116);
    BindProperty(kPercentId, &m_percent);
    BindProperty(kStartTimesId, &m_startTimes);
    BindProperty(kDurationsId, &m_durations);
    BindProperty(kStretchAudioId, &m_stretchAudio);
}

bool CLengthDlg::OnInitDialog()
{
    // Audio stretching is not offered.
    if (QWidget* stretch = GetDlgItem(this, kStretchAudioId))
        stretch->hide();
    // The hidden box stays bound to m_stretchAudio, which starts at 0, so the exchange still finds
    // its control and leaves the value off.
    return CGenDialog::OnInitDialog();
}
