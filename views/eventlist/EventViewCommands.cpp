// The event list's commands: the kind filter (a menu item checked while its kind is shown, a tool
// bar button pressed while it is hidden), the Event Manager, insert, delete, Pick Tracks, and the
// frame's Print, Print Preview and Configure.
#include "views/eventlist/EventView.h"

#include "views/base/CmdUI.h"
#include "views/eventlist/EventKindDlg.h"
#include "views/eventlist/EventListManagerDlg.h"

bool CEventView::OnCmdMsg(int id, CCmdUI* ui)
{
    if (id >= ID_KIND_FIRST && id <= ID_KIND_LAST) {
        if (ui)
            UpdateKindCommand(id, ui);
        else
            ToggleKind(kKindOfCommand[id - ID_KIND_FIRST], true);
        return true;
    }
    switch (id) {
    case ID_EVENT_MANAGER:
    case ID_INSERT_EVENT:
    case ID_DELETE_EVENT:
    case ID_PICK_TRACKS:
    case ID_FILE_PRINT:
    case ID_CONFIGURE_PRINT_FONT:
        if (ui) {
            ui->Enable(true);
            return true;
        }
        if (id == ID_EVENT_MANAGER)
            ShowEventManager();
        else if (id == ID_INSERT_EVENT)
            InsertEvent();
        else if (id == ID_DELETE_EVENT)
            DeleteCurrentEvent();
        else if (id == ID_PICK_TRACKS)
            PickTracks();
        else if (id == ID_FILE_PRINT)
            PrintList();
        else
            ConfigurePrintFont(this);
        return true;
    case ID_FILE_PRINT_PREVIEW:
        if (ui)
            ui->Enable(m_cursor.GetTotal() > 0 && !IsRecording());
        else
            PrintPreview();
        return true;
    default:
        return false;
    }
}

void CEventView::UpdateKindCommand(int id, CCmdUI* ui)
{
    // The menu checks the shown kinds; the tool bar asks with its own flag and shows the hidden ones pressed.
    ui->Enable(true);
    ui->SetCheck(m_cursor.IsShown(kKindOfCommand[id - ID_KIND_FIRST]) ? 1 : 0);
}

void CEventView::ShowEventManager()
{
    CEventListManagerDlg dialog(this, this);
    dialog.DoModal();
    update();
}
