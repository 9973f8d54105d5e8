#include "app/FileExportAudioDlg.h"

#include "resources/CommandIds.h"
#include "editing/CommandText.h"

#include <QFileInfo>
#include <QLineEdit>

CFileExportAudioDlg::CFileExportAudioDlg(QWidget* parent)
    : CGenFileDialog(false, LoadResText(16798), QString(), LoadFilterText(17107), parent)
{
    setWindowTitle(QString::fromUtf8(GetCommandMenuText(ID_FILE_EXPORT_AUDIO)));
    setOption(QFileDialog::DontConfirmOverwrite, false);
    StartInUserFolder("WavFileFolder");
}

void CFileExportAudioDlg::accept()
{
    // A name typed without an extension takes the chosen type's, so that picking a RealMedia
    // type exports RealMedia (Qt's own default suffix stays the one the dialog opened with).
    static const char* const kSuffixes[] = {"wav", "rm", "rts"};
    const int index = FilterIndex();
    const QString suffix = QString::fromLatin1(kSuffixes[index >= 0 && index < 3 ? index : 0]);
    setDefaultSuffix(suffix);
    if (QLineEdit* edit = NameEdit()) {
        const QString name = edit->text().trimmed();
        if (!name.isEmpty() && !name.contains(QLatin1Char('"')) && !QFileInfo(name).fileName().contains(QLatin1Char('.')))
            edit->setText(name + QLatin1Char('.') + suffix);
    }
    CGenFileDialog::accept();
}
