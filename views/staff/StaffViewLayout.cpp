// The staff view's Layout command: the staff layout dialog over the view's staves, and what the
// view does after it, whichever way it closed.
#include "views/staff/StaffView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "notation/StaffDoc.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "views/staff/StaffLayoutDlg.h"

void CStaffView::RecreateFonts()
{
    CreateFonts();
    if (Relayout() != -2)
        InvalidateAll();
}

int CStaffView::RunLayoutDialog(const std::function<void(CStaffLayoutDlg&)>& answer)
{
    // The dialog changes the staff records under the view: it paints nothing meanwhile.
    m_painter->paintDeferred = true;
    CStaffLayoutDlg dlg(this, window());
    dlg.m_beamRests = m_settings->beamRests;
    dlg.m_showPedal = m_settings->showPedalEvents;
    dlg.m_showChordGrids = m_settings->showChordGrids;
    int result = IDCANCEL;
    if (answer) {
        dlg.EnsureInitialized();
        answer(dlg);
        result = dlg.result();
    } else {
        result = dlg.DoModal();
    }
    if (result == IDOK) {
        const uint8_t pedal = m_settings->showPedalEvents;
        m_settings->beamRests = dlg.m_beamRests ? 1 : 0;
        m_settings->showPedalEvents = dlg.m_showPedal ? 1 : 0;
        m_settings->showChordGrids = dlg.m_showChordGrids ? 1 : 0;
        m_settings->SaveSettings();
        if (pedal != m_settings->showPedalEvents)
            PostToStaffViews(nullptr, MsgPedalDisplay, 0, 0);
    }
    // The dialog's staff changes stay in force whatever it answered.
    UpdateVerticalScrollBar();
    m_painter->paintDeferred = false;
    m_painter->repaintPending = false;
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(this, hintTrackReplaced, -1);
    return result;
}

bool CStaffView::OnLayoutCommand(int id, CCmdUI* ui)
{
    if (id != ID_STAFF_LAYOUT)
        return false;
    if (ui) {
        ui->Enable(!IsPlaying());
    } else if (!IsPlaying()) {
        RunLayoutDialog();
        if (Relayout() != -2)
            InvalidateAll();
    }
    return true;
}
