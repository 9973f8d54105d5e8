/*
 * Forwards a script's property reads and method calls to the application object and keeps no
 * transport state of its own, so each answer holds for the moment of the call.
 */
#include "app/Automation.h"

#include "app/MainFrame.h"
#include "app/TunemillApp.h"

CAppAutomation::CAppAutomation(CTunemillApp& app, QObject* parent) : QObject(parent), m_app(app) {}

bool CAppAutomation::GetPlay() const
{
    return m_app.IsTransportRunning();
}

void CAppAutomation::SetPlay(bool play)
{
    // Acts only when the wanted state differs from the current one.
    if (play && !m_app.IsTransportRunning())
        m_app.PlayOrStop();
    else if (!play && m_app.IsTransportRunning())
        m_app.StopTransport();
}

void CAppAutomation::Minimize()
{
    if (CMainFrame* frame = m_app.GetMainFrame())
        frame->showMinimized();
}

void CAppAutomation::Maximize()
{
    if (CMainFrame* frame = m_app.GetMainFrame())
        frame->showMaximized();
}

QObject* CAppAutomation::GetActiveDocument()
{
    return m_app.GetActiveTunemillDoc() ? new CDocAutomation(this) : nullptr;
}
