/*
 * Opens a system-exclusive file, starting in the path stored for "SysxFileFolder" when that folder
 * is known.
 */
#include "app/FileSysxLoadDlg.h"

#include "app/AppUserFolders.h"
#include "settings/UserPath.h"

CFileSysxLoadDlg::CFileSysxLoadDlg(QWidget* parent)
    : CGenFileDialog(true, LoadResText(16642), QString(), LoadFilterText(16641), parent)
{
    if (CUserPath* folder = GetAppUserFolder("SysxFileFolder"))
        setDirectory(QString::fromStdString(folder->GetPath()));
}
