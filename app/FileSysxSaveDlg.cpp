/*
 * Starts in the "SysxFileFolder" path and clears DontConfirmOverwrite, so Qt asks before an
 * existing file is replaced.
 */
#include "app/FileSysxSaveDlg.h"

#include "app/AppUserFolders.h"
#include "settings/UserPath.h"

CFileSysxSaveDlg::CFileSysxSaveDlg(QWidget* parent)
    : CGenFileDialog(false, LoadResText(16642), QString(), LoadFilterText(16641), parent)
{
    setOption(QFileDialog::DontConfirmOverwrite, false);
    if (CUserPath* folder = GetAppUserFolder("SysxFileFolder"))
        setDirectory(QString::fromStdString(folder->GetPath()));
}
