/*
 * Lets the user pick what a new project starts from: a template file found in the template folder
 * or one of four built-in entries. OnInitDialog fills the list and selects the default, and
 * DoDataExchange copies the selected text to m_chosen when the dialog saves.
 */
#include "app/FileNewDlg.h"

#include "app/AppUserFolders.h"
#include "app/GenFileDialog.h"
#include "settings/UserPath.h"

#include <QDir>
#include <QListWidget>

CFileNewDlg::CFileNewDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("New Project File"));
    SetClientSize(280, 250);
    AddStatic(0, QStringLiteral("Template:"), CRect(10, 8, 270, 24));
    m_list = new QListWidget(this);
    SetDlgCtrlID(m_list, IDC_TEMPLATES);
    m_list->setGeometry(10, 26, 260, 180);
    // Sorting mixes files and built-in entries, so an entry's row is not fixed and must be found
    // by its text.
    m_list->setSortingEnabled(true);
    AddButton(IDOK, QStringLiteral("OK"), CRect(110, 216, 186, 240), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(194, 216, 270, 240));
    // A double-click chooses as OK does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { PostCommand(this, IDOK, BN_CLICKED, GetDlgItem(this, IDOK)); });
}

bool CFileNewDlg::OnInitDialog()
{
    CUserPath* folder = GetAppUserFolder("TplFolder");
    if (folder) {
        // "\*.TPL": the pattern's case does not matter, as on the file systems it was made for.
        QString pattern = LoadResText(16718);
        // Keeps what follows the last backslash: "\*.TPL" becomes "*.TPL". Without a backslash
        // lastIndexOf gives -1, and nothing is removed.
        pattern.remove(0, pattern.lastIndexOf('\\') + 1);
        QDir dir(QString::fromStdString(folder->GetDefault()));
        const QFileInfoList files = dir.entryInfoList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files)
            if (!file.isHidden())
                m_list->addItem(file.completeBaseName());
    }
    m_list->addItem(LoadResText(16465));
    m_list->addItem(LoadResText(16466));
    m_list->addItem(LoadResText(kNewKspProgramText));
    const QString normal = LoadResText(16643);
    QList<QListWidgetItem*> found = m_list->findItems(normal, Qt::MatchExactly);
    // A template file may already have put this name in the list; it is added only if absent, so
    // found is never empty below.
    if (found.isEmpty()) {
        m_list->addItem(normal);
        found = m_list->findItems(normal, Qt::MatchExactly);
    }
    m_chosen = normal;
    CGenDialog::OnInitDialog();
    m_list->setCurrentItem(found.first());
    return true;
}

void CFileNewDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        QListWidgetItem* item = m_list->currentItem();
        // Empty when no entry is selected.
        m_chosen = item ? item->text() : QString();
    }
}
