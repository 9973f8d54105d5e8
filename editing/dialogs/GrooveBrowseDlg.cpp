/*
 * Adds a row with two folder buttons to Qt's open-file dialog. Set Default acts on the caller's
 * CUserPath at once and leaves the dialog open, while Go to Default merely sets a flag and closes,
 * leaving the return to the default to the caller. The folder is held by reference and must
 * outlive the dialog.
 */
#include "editing/dialogs/GrooveBrowseDlg.h"

#include "settings/UserPath.h"
#include "platform/ui/Wnd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CGrooveBrowseDlg::CGrooveBrowseDlg(CUserPath& folder, QWidget* parent)
    : QFileDialog(parent, tr("Open Groove File"), QString::fromStdString(folder.GetPath()), tr("Groove (*.grv)")),
      m_folder(folder)
{
    // Our own controls go below the dialog's fields, which only Qt's own dialog offers.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setDefaultSuffix(QStringLiteral("grv"));
    // The row's controls stay the dialog's own children, where its control ids are looked up.
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Groove File Directory:"), this);
    auto* setDefault = new QPushButton(tr("&Set Default"), this);
    auto* goToDefault = new QPushButton(tr("Go to &Default"), this);
    SetDlgCtrlID(setDefault, kSetDefaultId);
    SetDlgCtrlID(goToDefault, kGoToDefaultId);
    row->addWidget(label);
    row->addWidget(setDefault);
    row->addWidget(goToDefault);
    row->addStretch();
    // The row goes below the last grid row and spans its full width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
    connect(setDefault, &QPushButton::clicked, this,
            [this] { m_folder.SetDefault(directory().absolutePath().toStdString(), true); });
    connect(goToDefault, &QPushButton::clicked, this, [this] {
        m_goToDefault = true;
        // Closes as accepted without a file, so a caller has to check WentToDefault as well as the
        // result.
        done(QDialog::Accepted);
    });
}

QString CGrooveBrowseDlg::GetPathName() const
{
    // The flag is tested first because a file may still be selected when Go to Default closes the
    // dialog.
    if (m_goToDefault || result() != QDialog::Accepted)
        return QString();
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
