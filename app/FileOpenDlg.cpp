/*
 * Puts a folder list under the file dialog and jumps to a user folder when an entry is picked. The
 * last entry and the last filter sit in two globals, which the constructor reads back for the next
 * dialog. OnJumpChanged writes the entry at once, even if the dialog is then cancelled, while
 * accept writes the filter.
 */
#include "app/FileOpenDlg.h"

#include "app/AppUserFolders.h"
#include "settings/UserPath.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

struct SJumpEntry {
    int stringId;
    const char* folder;
};
// The combo box is filled in this order, so a position here, a combo index and g_lastJump are the
// same number.
const SJumpEntry kJumpEntries[] = {
    {17139, "SqpFolder"}, {17206, "TplFolder"}, {17136, "PlayListFolder"}, {17134, "PanelFolder"}};

int g_lastJump = 0;
int g_lastFilter = 0;

} // namespace

int CFileOpenDlg::LastJumpEntry() { return g_lastJump; }
int CFileOpenDlg::LastFilterIndex() { return g_lastFilter; }
void CFileOpenDlg::ResetRemembered() { g_lastJump = 0; g_lastFilter = 0; }

CFileOpenDlg::CFileOpenDlg(const QString& fileName, QWidget* parent)
    : CGenFileDialog(true, LoadResText(16713).mid(1), fileName, LoadFilterText(16712), parent)
{
    setWindowTitle(QStringLiteral("Open"));
    QWidget* extra = ExtraArea();
    auto* row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Go to Folder:"), extra);
    m_jump = new QComboBox(extra);
    SetDlgCtrlID(m_jump, IDC_JUMP_LIST);
    label->setBuddy(m_jump);
    row->addWidget(label);
    row->addWidget(m_jump, 1);
    for (const SJumpEntry& e : kJumpEntries)
        m_jump->addItem(LoadResText(e.stringId), QString::fromLatin1(e.folder));
    m_jump->setCurrentIndex(g_lastJump);
    if (CUserPath* folder = GetAppUserFolder(kJumpEntries[g_lastJump].folder))
        setDirectory(QString::fromStdString(folder->GetPath()));
    SelectFilterIndex(g_lastFilter);
    // Connected last: setCurrentIndex above could otherwise run OnJumpChanged, which clears the
    // file name the caller passed in.
    connect(m_jump, &QComboBox::currentIndexChanged, this, [this](int entry) { OnJumpChanged(entry); });
}

void CFileOpenDlg::OnJumpChanged(int entry)
{
    if (entry < 0 || entry >= int(std::size(kJumpEntries)))
        return;
    CUserPath* folder = GetAppUserFolder(kJumpEntries[entry].folder);
    if (!folder)
        return;
    // Goes to the folder's configured place; a folder that is gone leaves the dialog where it was.
    const QString dir = QString::fromStdString(folder->GetDefault());
    if (QDir(dir).exists())
        setDirectory(dir);
    // A name entered for the old folder is dropped, even when the directory did not change.
    if (QLineEdit* name = NameEdit())
        name->clear();
    g_lastJump = entry;
}

void CFileOpenDlg::accept()
{
    g_lastFilter = FilterIndex();
    CGenFileDialog::accept();
}
