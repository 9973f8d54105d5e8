/*
 * Shows six default folders as text fields with browse buttons, all built from one table. A click
 * on a browse button reaches OnCommand, which finds the row by its id and lets BrowseFolder read
 * the fields, ask for a folder and show the result. The picked folder only changes the page's own
 * text; storing it is left to the code that runs the sheet.
 */
#include "options/FoldersPropPage.h"

#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"

#include <QFileDialog>

namespace {

// Shared by all instances of the page; while it is empty, the system's folder dialog is used.
CFoldersPropPage::FolderPicker g_picker;

}  // namespace

// A row's position is also its index in m_folders, so the two must keep the same length and order.
const CFoldersPropPage::SFolder CFoldersPropPage::kFolders[kFolderCount] = {
    {1463, 1464, 17139, "&Songs (.SQP.MID,.BUN):", "SqpFolder"},
    {1465, 1466, 17206, "&Templates (.TPL):", "TplFolder"},
    {1469, 1470, 17135, "Window &Layouts", "LayoutFolder"},
    {1471, 1472, 17138, "&Wave Files", "WavFileFolder"},
    {1475, 1476, 17136, "&Play List (.SET)", "PlayListFolder"},
    {1485, 1486, 17351, "&Video Files", "VideoFileFolder"},
};

void CFoldersPropPage::SetFolderPicker(FolderPicker picker)
{
    g_picker = std::move(picker);
}

CFoldersPropPage::CFoldersPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("Folders"))
{
    for (int i = 0; i < kFolderCount; ++i) {
        const int y = 8 + i * 46;
        AddStatic(-1, QString::fromLatin1(kFolders[i].label), CRect(10, y, 400, y + 16));
        AddEdit(kFolders[i].editId, CRect(10, y + 18, 400, y + 40));
        AddButton(kFolders[i].browseId, QStringLiteral("..."), CRect(406, y + 18, 436, y + 40));
        BindProperty(kFolders[i].editId, &m_folders[i]);
    }
    SetClientSize(446, 8 + kFolderCount * 46);
}

// The index must lie within kFolders, as it is not checked here. UpdateData(true) reads the fields
// first because UpdateData(false) at the end writes them back: without it, text typed but not yet
// read would be lost.
bool CFoldersPropPage::BrowseFolder(int index)
{
    const SFolder& f = kFolders[index];
    if (QWidget* edit = GetDlgItem(this, f.editId))
        edit->setFocus(Qt::OtherFocusReason);
    // The field's text as it stands, typed or not.
    if (!UpdateData(true))
        return false;
    const QString title = LoadUiString(f.titleId);
    QWidget* owner = window();
    const std::string start = m_folders[index].m_text;
    std::string chosen;
    if (g_picker)
        chosen = g_picker(owner, title, start);
    else
        chosen = QFileDialog::getExistingDirectory(owner, title, QString::fromStdString(start)).toStdString();
    if (chosen.empty())
        return false;
    m_folders[index].m_text = chosen;
    UpdateData(false);
    return true;
}

// A browse click counts as handled even when the user cancels the picker. Other ids and
// notification codes go on to the base class.
bool CFoldersPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    for (int i = 0; i < kFolderCount; ++i)
        if (id == kFolders[i].browseId && code == BN_CLICKED) {
            BrowseFolder(i);
            return true;
        }
    return CGenPropertyPage::OnCommand(id, code, ctrl);
}
