/*
 * Edits one section of a settings file through a list of its keys and two fields for the key and
 * value being worked on. Set and Delete write straight to the file and then rebuild the list from
 * it, so the rows are a copy as old as the last fill. ShowSelection carries the selected row into
 * the fields; SelectKey goes the other way, from a typed key to its row. FillList and SelectRow
 * work with the list's signals blocked, so their callers must finish with ShowSelection to bring
 * the fields into step.
 */
#include "options/IniFilesDlg.h"

#include "platform/profile/PrivateProfile.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

constexpr const char* kIniSection = "WINTUNE";

}  // namespace

CIniFilesDlg::CIniFilesDlg(const std::string& file, QWidget* parent) : CGenDialog(kTemplateId, parent), m_file(file)
{
    setWindowTitle(QStringLiteral("Initialization File Settings"));
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 10, 420, 180);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    ::SetDlgCtrlID(m_list, kListId);
    AddStatic(-1, QStringLiteral("&Option:"), CRect(10, 202, 70, 222));
    m_option = AddEdit(kOptionId, CRect(72, 200, 430, 222));
    AddStatic(-1, QStringLiteral("&Value:"), CRect(10, 232, 70, 252));
    m_value = AddEdit(kValueId, CRect(72, 230, 430, 252));
    AddButton(kSetId, QStringLiteral("&Set"), CRect(442, 10, 532, 34), true);
    AddButton(kDeleteId, QStringLiteral("&Delete"), CRect(442, 40, 532, 64));
    AddButton(IDOK, QStringLiteral("Close"), CRect(442, 70, 532, 94));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(442, 100, 532, 124));
    AddStatic(-1,
              QStringLiteral("NOTE: Many of these settings will not take effect until the next time you start "
                             "Hearthdesk.  To make them take effect now, please choose Exit from the File menu, "
                             "then start Hearthdesk again."),
              CRect(10, 262, 532, 310))
        ->setWordWrap(true);
    SetClientSize(542, 318);

    // A selection made by the user fills both fields; changes made by the code itself are blocked
    // and do not come through here.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { ShowSelection(true); });
    m_option->installEventFilter(this);
}

bool CIniFilesDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    FillList();
    SelectRow(0);
    // SelectRow has just silenced the signal that would fill the fields, so they are filled by
    // hand. With an empty section this clears them.
    ShowSelection(true);
    return true;
}

void CIniFilesDlg::FillList()
{
    // Without the block, clearing the list could report a selection change and ShowSelection would
    // empty the fields in the middle of a Set.
    const QSignalBlocker block(m_list);
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const std::string& line : GetPrivateProfileSection(kIniSection, m_file.c_str())) {
        const size_t eq = line.find('=');
        // The first "=" ends the key: "A=b=c" gives "A", and a line without "=" is a key as a
        // whole. As the value is looked up by key, two lines with the same key show the same
        // value.
        const std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        const std::string value = GetPrivateProfileString(kIniSection, key.c_str(), "", m_file.c_str());
        m_list->addItem(QString::fromStdString(key + "=" + value));
    }
    m_list->setUpdatesEnabled(true);
}

// A row out of range, such as -1 or row 0 of an empty list, leaves nothing selected.
void CIniFilesDlg::SelectRow(int row)
{
    const QSignalBlocker block(m_list);
    m_list->clearSelection();
    if (row >= 0 && row < m_list->count()) {
        m_list->setCurrentRow(row);
        m_list->item(row)->setSelected(true);
    }
}

void CIniFilesDlg::SelectKey(const QString& key)
{
    // The "=" belongs to the match, so that the key "Port" does not find the line "Ports=1".
    const QString prefix = key + QLatin1Char('=');
    int row = -1;
    for (int i = 0; i < m_list->count() && row < 0; ++i)
        if (m_list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive))
            row = i;
    SelectRow(row);
}

void CIniFilesDlg::ShowSelection(bool option)
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const QString line = selected.isEmpty() ? QString() : selected.first()->text();
    const int eq = line.indexOf(QLatin1Char('='));
    // Covers no selection as well, since the empty line holds no "=". Without option the key field
    // keeps its text, so a new key just typed is not lost.
    if (eq < 0) {
        m_value->clear();
        if (option)
            m_option->clear();
        return;
    }
    // The value comes from the file by its key, not from the line, so it is never cut.
    const QString key = line.left(eq);
    m_value->setText(QString::fromStdString(
        GetPrivateProfileString(kIniSection, key.toStdString().c_str(), "", m_file.c_str())));
    if (option)
        m_option->setText(key);
}

void CIniFilesDlg::OnSet()
{
    const QString key = m_option->text();
    // A key must name something the file can hold: not empty, no "=" or line break in it.
    if (key.isEmpty() || !WritePrivateProfileString(kIniSection, key.toStdString().c_str(),
                                                   m_value->text().toStdString().c_str(), m_file.c_str())) {
        MessageBeep();
        m_option->setFocus();
        return;
    }
    // The rebuild drops the old rows and their selection, so the row is found again by the key
    // copied above.
    FillList();
    SelectKey(key);
    ShowSelection(true);
    m_list->setFocus();
}

void CIniFilesDlg::OnDelete()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        MessageBeep();
    } else {
        // Taken before FillList, which deletes the items that the selection points to.
        const int row = m_list->row(selected.first());
        // The null value is what asks for the key to be removed; an empty text would be a value
        // like any other.
        WritePrivateProfileString(kIniSection, m_option->text().toStdString().c_str(), nullptr, m_file.c_str());
        FillList();
        // Moves to the line above: after row 3 goes, row 2 is selected. After row 0 the result is
        // -1, so nothing is selected and both fields are cleared.
        SelectRow(row - 1);
        ShowSelection(true);
    }
    m_list->setFocus();
}

bool CIniFilesDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED && id == kSetId) {
        OnSet();
        return true;
    }
    if (code == BN_CLICKED && id == kDeleteId) {
        OnDelete();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

bool CIniFilesDlg::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the key field finds that key's line and shows its value.
    if (watched == m_option && e->type() == QEvent::FocusOut) {
        // A key without a line clears the value field, so a value has to be typed after leaving
        // the key field, not before.
        SelectKey(m_option->text());
        ShowSelection(false);
    }
    // The event is passed on in every case, as the edit field still needs its own focus handling.
    return CGenDialog::eventFilter(watched, e);
}
