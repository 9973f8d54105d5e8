/*
 * Keeps what the routed update handler passes to Enable as the answer of CanDo.
 */
#include "app/CanDoCmdUI.h"

#include "app/TunemillApp.h"

void CCanDoCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_answer = on;
}

bool CCanDoCmdUI::CanDo(int id)
{
    SetId(id);
    ClearEnableChanged();
    CTunemillApp* app = CTunemillApp::Get();
    if (!app || !app->RouteCommand(id, this))
        m_answer = false;
    return m_answer;
}
