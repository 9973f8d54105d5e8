/*
 * Lays out the clone dialog and runs it for the current track. The properties live on the stack of
 * the run function and are bound to the controls, so after OK the choices are read straight from
 * them; any other result ends without a clone.
 */
#include "views/track/CloneDlg.h"

#include "editing/CloneTrack.h"
#include "props/PropBool.h"
#include "props/PropInt.h"

#include <QLabel>
#include <QLineEdit>

CCloneDlg::CCloneDlg(CProperty* const props[3], QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Clone"));
    // The array order is fixed: events, properties, destination.
    BindProperty(kEventsId, props[0]);
    BindProperty(kPropertiesId, props[1]);
    BindProperty(kToTrackId, props[2]);
    AddCheckBox(kEventsId, tr("&Events"), CRect(10, 10, 160, 30));
    AddCheckBox(kPropertiesId, tr("&Properties"), CRect(10, 34, 160, 54));
    QLineEdit* to = AddEdit(kToTrackId, CRect(85, 62, 150, 84));
    AddStatic(0, tr("&To Track:"), CRect(10, 65, 83, 83))->setBuddy(to);
    AddButton(IDOK, tr("OK"), CRect(175, 10, 250, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(175, 40, 250, 64));
    AddButton(ID_HELP, tr("Help"), CRect(175, 70, 250, 94));
    SetClientSize(260, 104);
}

bool RunCloneTrackDialog(ISongDocument* document, QWidget* parent)
{
    CPropBool events(1), properties(1);
    CPropInt destination(ProposedCloneDestination(document), 1, 256);
    CProperty* const props[3] = {&events, &properties, &destination};
    CCloneDlg dlg(props, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    // The box counts tracks from 1 and the clone call from 0, so 5 is passed as 4.
    return CloneCurrentTrack(document, events.m_value != 0, properties.m_value != 0, destination.m_value - 1);
}
