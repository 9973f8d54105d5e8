/*
 * Routes the plug-in managers' requests to the application's dialogs, a message box and the
 * desktop. The main window is asked for at each call and not stored, so a dialog gets the parent
 * of that moment, or null when no function was given.
 */
#include "plugins/ui/PlugInUiHost.h"

#include "platform/ui/MessageBox.h"
#include "plugins/ui/ApplyMidiFxDlg.h"
#include "plugins/ui/PlugInDlg.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool CPlugInUiHost::RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc* doc)
{
    // The :: reaches the free function; the bare name would find this method.
    return ::RunPlugInDialog(command, doc, m_mainWindow ? m_mainWindow() : nullptr);
}

bool CPlugInUiHost::RunApplyMidiFxDialog(bool& deleteEffects)
{
    return ::RunApplyMidiFxDialog(deleteEffects, m_mainWindow ? m_mainWindow() : nullptr);
}

void CPlugInUiHost::Report(const std::string& text)
{
    IPlugInUiHost::Report(text);
    MessageBoxText(m_mainWindow ? m_mainWindow() : nullptr, QString::fromStdString(text), QString(), MB_OK | MB_ICONWARNING);
}

bool CPlugInUiHost::OpenHelpPage(const std::string& page)
{
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(page));
    return url.isValid() && QDesktopServices::openUrl(url);
}
