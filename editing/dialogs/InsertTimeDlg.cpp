/*
 * Lays out the Insert Time/Measures dialog and binds its controls straight to the caller's
 * CCmdInsertTimeProps. It has no values of its own, so whatever the data exchange reads from the
 * controls lands in that object.
 */
#include "editing/dialogs/InsertTimeDlg.h"

#include "editing/CmdInsertTimeProps.h"
#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Window.h"

#include <QLineEdit>

// The properties are bound by address and have to outlive the dialog. Each label is created
// together with its edit, so that its mnemonic leads there.
CInsertTimeDlg::CInsertTimeDlg(CCmdInsertTimeProps& props, QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Insert Time/Measures"));
    AddBuddyLabel(this, tr("At &Time:"), CRect(10, 12, 70, 30), AddEdit(kAtId, CRect(74, 10, 184, 30)));
    AddBuddyLabel(this, tr("Ins&ert:"), CRect(10, 42, 70, 60), AddEdit(kAmountId, CRect(74, 40, 184, 60)));
    AddRadio(kMeasuresId, tr("&Measures"), CRect(10, 70, 110, 90), true);
    AddRadio(kTicksId, tr("T&icks"), CRect(10, 92, 110, 112), false);
    AddRadio(kSecondsId, tr("&Seconds"), CRect(10, 114, 110, 134), false);
    AddRadio(kFramesId, tr("&Frames"), CRect(10, 136, 110, 156), false);
    AddCheckBox(kEventsId, tr("E&vents in Tracks"), CRect(120, 70, 270, 90));
    AddCheckBox(kMarkersId, tr("Mar&kers"), CRect(120, 92, 270, 112));
    AddCheckBox(kMetersId, tr("Meter/Ke&y Changes"), CRect(120, 114, 270, 134));
    AddCheckBox(kTemposId, tr("Temp&o Changes"), CRect(120, 136, 270, 156));
    AddButton(IDOK, tr("OK"), CRect(280, 10, 355, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(280, 39, 355, 62));
    AddButton(ID_HELP, tr("Help"), CRect(280, 68, 355, 91));
    SetClientSize(365, 166);
    BindProperty(kAtId, &props.m_at);
    BindProperty(kAmountId, &props.m_amount);
    // The four unit radios form one group, opened by Measures, and share one property bound
    // through that first id. Ticks, Seconds and Frames therefore have no binding.
    BindProperty(kMeasuresId, &props.m_units);
    BindProperty(kEventsId, &props.m_events);
    BindProperty(kMarkersId, &props.m_markers);
    BindProperty(kMetersId, &props.m_meters);
    BindProperty(kTemposId, &props.m_tempos);
}
