#include "app/FileExportAudioDlg.h"

#include "app/AppUserFolders.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "editing/CommandText.h"

CFileExportAudioDlg::CFileExportAudioDlg(QWidget* parent)
    : CGenFileDialog(false, LoadResText(16798), QString(), LoadFilterText(17107), parent)
{
    setWindowTitle(QString::fromUtf8(GetCommandMenuText(ID_FILE_EXPORT_AUDIO)));
    setOption(QFileDialog::DontConfirmOverwrite, false);
    if (CUserPath* folder = GetAppUserFolder("WavFileFolder"))
        setDirectory(QString::fromStdString(folder->GetPath()));
}
