/*
 * Edits copies of a control group's members and writes them back to the controls only on OK.
 * OnInitDialog fills the copies, then SetType shows them in the list if the group is custom.
 * Typing only marks the edits as pending; CommitEdits moves them into the selected copy when
 * another row is chosen, Swap is used or OK is pressed, and a bad number stops that step. Row
 * numbers in the list are also the indexes of the copies, so both must keep the same order.
 */
#include "views/console/GroupPropertiesDlg.h"

#include "console/ConsoleControl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kTitleString = 16947;
const char kLetters52[] = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";

// A whole number 0-127, or -1.
int ParseValue(const QString& text)
{
    // Empty text and fractions fail the conversion and also give -1, so callers need only test for
    // a negative result.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 127 ? v : -1;
}

} // namespace

CGroupPropertiesDlg::CGroupPropertiesDlg(CConsoleGroupMgr* group, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_group(group)
{
    m_radios[0] = AddRadio(kAbsoluteId, QStringLiteral("&Absolute"), CRect(10, 10, 100, 28), true);
    m_radios[1] = AddRadio(kRelativeId, QStringLiteral("&Relative"), CRect(10, 32, 100, 50), false);
    m_radios[2] = AddRadio(kCustomId, QStringLiteral("C&ustom"), CRect(10, 54, 100, 72), false);
    m_list = new QTreeWidget(this);
    m_list->setGeometry(110, 10, 240, 150);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Start Value"), QStringLiteral("End Value")});
    m_list->setRootIsDecorated(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ::SetDlgCtrlID(m_list, kListId);
    // Reacts to the user's choice of a row. m_filling is set while the code itself changes the
    // list, so those changes do not come back here.
    QObject::connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling && item)
            SelectRow(m_list->indexOfTopLevelItem(item));
    });
    AddStatic(-1, QStringLiteral("S&tart Value:"), CRect(110, 170, 190, 188));
    m_start = AddEdit(kStartId, CRect(195, 168, 245, 190));
    AddStatic(-1, QStringLiteral("&End Value:"), CRect(110, 196, 190, 214));
    m_end = AddEdit(kEndId, CRect(195, 194, 245, 216));
    // textEdited fires for typing but not for setText, so showing a row's values does not mark
    // them as pending.
    for (QLineEdit* edit : {m_start, m_end})
        QObject::connect(edit, &QLineEdit::textEdited, this, [this] { m_pending = true; });
    m_swap = AddButton(kSwapId, QStringLiteral("&Swap"), CRect(260, 180, 350, 204));
    AddButton(IDOK, QStringLiteral("OK"), CRect(362, 10, 442, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(362, 40, 442, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(362, 70, 442, 94));
    SetClientSize(452, 226);
}

std::pair<int, int> CGroupPropertiesDlg::TabStops(int listWidthPixels, int letters52Width)
{
    // Adding 25 before dividing by 52 rounds the average letter width, and the lower limit of 1
    // avoids a division by zero. With a 240 pixel list and letters 312 pixels wide, the average is
    // 6, c is 160 and the stops are 80 and 120.
    const int average = std::max(1, (letters52Width + 25) / 52);
    const int c = 4 * listWidthPixels / average;
    return {c / 2, c / 2 + c / 4};
}

bool CGroupPropertiesDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    const QString name = m_group ? QString::fromStdString(m_group->GetName()) : QString();
    setWindowTitle(LoadUiString(kTitleString).replace(QStringLiteral("%s"), name));
    // The columns start at the list's tab stops (dialog units, four to an average character).
    const QFontMetrics metrics(font());
    const int letters = metrics.horizontalAdvance(QString::fromLatin1(kLetters52));
    const int average = std::max(1, (letters + 25) / 52);
    const auto [first, second] = TabStops(m_list->width(), letters);
    // Dialog units go back to pixels here: stops 80 and 120 at an average width of 6 make the
    // first column 120 pixels and the second 60.
    m_list->header()->resizeSection(0, first * average / 4);
    m_list->header()->resizeSection(1, (second - first) * average / 4);
    // The copies must be complete before SetType below, which fills the list from them when the
    // group is custom.
    if (m_group)
        for (CConsoleControl* c : m_group->GetMembers()) {
            SMember m;
            c->GetRemoteValues(&m.start, &m.end);
            m.value = c->GetValue();
            m.control = c;
            m_members.push_back(m);
        }
    SetType(m_group ? m_group->GetType() : CConsoleGroupMgr::groupAbsolute);
    return true;
}

void CGroupPropertiesDlg::SetType(CConsoleGroupMgr::EGroupType type)
{
    m_type = type;
    // The radio buttons' order in m_radios must match the numeric values of EGroupType.
    for (int i = 0; i < 3; ++i)
        m_radios[i]->setChecked(i == static_cast<int>(type));
    const bool custom = type == CConsoleGroupMgr::groupCustom;
    for (QWidget* w : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_end),
                       static_cast<QWidget*>(m_swap)})
        w->setEnabled(custom);
    if (custom) {
        m_pending = false;
        FillList();
    } else {
        // Clearing the list can change its current item, so the handler is held off. With no row
        // selected, CommitEdits later succeeds without reading the emptied edits.
        m_filling = true;
        m_list->clear();
        m_filling = false;
        m_selected = -1;
        m_start->clear();
        m_end->clear();
    }
}

QString CGroupPropertiesDlg::RowText(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_members.size()))
        return QString();
    // Fractions are cut for display only: 63.7 shows as 63, and the copy keeps 63.7 unless the
    // user edits the row.
    const SMember& m = m_members[static_cast<size_t>(row)];
    return QStringLiteral("%1\t%2\t%3")
        .arg(QString::fromStdString(m.control ? m.control->GetName() : std::string()))
        .arg(static_cast<int>(m.start))
        .arg(static_cast<int>(m.end));
}

void CGroupPropertiesDlg::WriteRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    const QStringList parts = RowText(row).split('\t');
    for (int col = 0; col < 3 && col < parts.size(); ++col)
        item->setText(col, parts[col]);
}

void CGroupPropertiesDlg::FillList()
{
    m_filling = true;
    m_list->clear();
    for (size_t i = 0; i < m_members.size(); ++i) {
        new QTreeWidgetItem(m_list);
        WriteRow(static_cast<int>(i));
    }
    m_filling = false;
    // Forgets the old row first, so that SelectRow starts afresh.
    m_selected = -1;
    if (!m_members.empty())
        SelectRow(0);
}

void CGroupPropertiesDlg::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_members.size()))
        return;
    // The typed values belong to the row selected so far, so they are stored before m_selected
    // changes.
    if (m_pending && !CommitEdits())
        return;
    m_selected = row;
    m_filling = true;
    m_list->setCurrentItem(m_list->topLevelItem(row));
    m_filling = false;
    ShowSelected();
}

void CGroupPropertiesDlg::ShowSelected()
{
    const SMember& m = m_members[static_cast<size_t>(m_selected)];
    m_start->setText(QString::number(static_cast<int>(m.start)));
    m_end->setText(QString::number(static_cast<int>(m.end)));
    m_pending = false;
}

bool CGroupPropertiesDlg::CommitEdits()
{
    // Without a selected row there is nothing to store, which counts as success.
    if (m_selected < 0)
        return true;
    const int start = ParseValue(m_start->text());
    const int end = ParseValue(m_end->text());
    if (start < 0 || end < 0) {
        // Nothing has been written yet, so a bad number in either edit leaves the whole copy as it
        // was. The focus goes to the first bad edit.
        MessageBeep();
        (start < 0 ? m_start : m_end)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    SMember& m = m_members[static_cast<size_t>(m_selected)];
    m.start = static_cast<float>(start);
    m.end = static_cast<float>(end);
    // Start may be above end, hence the min and max. With start 100, end 20 and value 110, the
    // value becomes 100.
    m.value = std::clamp(m.value, std::min(m.start, m.end), std::max(m.start, m.end));
    WriteRow(m_selected);
    m_pending = false;
    return true;
}

void CGroupPropertiesDlg::OnSwap()
{
    if (m_selected < 0)
        return;
    if (m_pending && !CommitEdits())
        return;
    SMember& m = m_members[static_cast<size_t>(m_selected)];
    const float start = m.start, end = m.end;
    // Mirrors the value within its range, so it keeps its distance from the start: start 0, end
    // 100 and value 30 become start 100, end 0 and value 70.
    m.value = start + end - m.value;
    m.start = end;
    m.end = start;
    ShowSelected();
    WriteRow(m_selected);
    m_list->setFocus(Qt::OtherFocusReason);
}

bool CGroupPropertiesDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kAbsoluteId: SetType(CConsoleGroupMgr::groupAbsolute); return true;
        case kRelativeId: SetType(CConsoleGroupMgr::groupRelative); return true;
        case kCustomId: SetType(CConsoleGroupMgr::groupCustom); return true;
        case kSwapId: OnSwap(); return true;
        default: break;
        }
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CGroupPropertiesDlg::OnOK()
{
    if (!m_group) {
        CGenDialog::OnOK();
        return;
    }
    // Custom always takes this path, since the starts and ends may have changed even if the kind
    // has not.
    if (m_type == m_group->GetType() || m_type == CConsoleGroupMgr::groupCustom) {
        if (m_pending && !CommitEdits())
            return;
        // Walks the copies and not the group's own member list, which Remove changes. All members
        // are out before the kind is set, and they join again in their former order.
        for (const SMember& m : m_members) {
            m_group->Remove(m.control, true);
            m.control->SetRemoteValues(m.start, m.end);
            m.control->SetValue(m.value, 0);
        }
        m_group->SetType(m_type);
        for (const SMember& m : m_members)
            m_group->Add(m.control);
    } else {
        m_group->SetType(m_type);
    }
    CGenDialog::OnOK();
}
