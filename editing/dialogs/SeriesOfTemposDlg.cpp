/*
 * Builds the window for a ramp of tempos and ties its six fields to properties the caller owns, so
 * the dialog keeps no values itself. The constructor creates the controls and binds them.
 * OnInitDialog then hides the stretch box, which stays bound.
 */
#include "editing/dialogs/SeriesOfTemposDlg.h"

#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Window.h"

#include <QLineEdit>

CSeriesOfTemposDlg::CSeriesOfTemposDlg(CProperty* const props[6], QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Insert Series of Tempos"));
    AddBuddyLabel(this, tr("&From:"), CRect(10, 12, 60, 30), AddEdit(kFromId, CRect(64, 10, 184, 30)));
    AddBuddyLabel(this, tr("&Thru:"), CRect(10, 40, 60, 58), AddEdit(kThruId, CRect(64, 38, 184, 58)));
    AddBuddyLabel(this, tr("&Begin:"), CRect(200, 12, 250, 30), AddEdit(kBeginId, CRect(254, 10, 334, 30)));
    AddBuddyLabel(this, tr("&End:"), CRect(200, 40, 250, 58), AddEdit(kEndId, CRect(254, 38, 334, 58)));
    AddBuddyLabel(this, tr("&Step:"), CRect(200, 68, 250, 86), AddEdit(kStepId, CRect(254, 66, 334, 86)));
    AddCheckBox(kStretchAudioId, tr("Stretch &Audio"), CRect(10, 68, 184, 88));
    AddButton(IDOK, tr("OK"), CRect(350, 10, 425, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(350, 39, 425, 62));
    AddButton(ID_HELP, tr("Help"), CRect(350, 68, 425, 91));
    SetClientSize(435, 100);
    // The loop pairs ids and props by index, so both must keep one order: ids[4], the step field,
    // gets props[4]. The array parameter is really a pointer, so the compiler does not check that
    // six were passed.
    const int ids[6] = {kFromId, kThruId, kBeginId, kEndId, kStepId, kStretchAudioId};
    for (int i = 0; i < 6; ++i)
        BindProperty(ids[i], props[i]);
}

bool CSeriesOfTemposDlg::OnInitDialog()
{
    const bool result = CGenDialog::OnInitDialog();
    // Audio stretching is not offered.
    if (QWidget* stretch = GetDlgItem(this, kStretchAudioId))
        stretch->hide();
    return result;
}
