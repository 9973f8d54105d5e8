/*
 * Lists the console's strips with a check box each and hands the checks back in the row vector.
 * The list is filled in the order of m_rows and not sorted, so list index i and m_rows[i] stay the
 * same strip; selecting by kind and the copy back both lean on that. Checks live in the list alone
 * until OK, so a cancelled dialog leaves GetRows() as it was given.
 */
#include "views/console/ModuleManagerDlg.h"

#include "console/ConsoleStrip.h"
#include "platform/ui/Wnd.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

CModuleManagerDlg::CModuleManagerDlg(std::vector<SRow> rows, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_rows(std::move(rows))
{
    setWindowTitle(QStringLiteral("Module Manager"));
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 10, 200, 260);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ::SetDlgCtrlID(m_list, kListId);
    // The filter lets eventFilter take the space key before the list itself handles it.
    m_list->installEventFilter(this);
    AddButton(IDOK, QStringLiteral("OK"), CRect(222, 10, 332, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(222, 40, 332, 64));
    AddButton(kToggleMidiId, QStringLiteral("Toggle &Midi"), CRect(222, 90, 332, 114));
    AddButton(kToggleAudioId, QStringLiteral("Toggle &Audio"), CRect(222, 120, 332, 144));
    AddButton(kToggleAuxId, QStringLiteral("Toggle Aux &Buses"), CRect(222, 150, 332, 174));
    AddButton(kToggleMainsId, QStringLiteral("Toggle Mai&ns"), CRect(222, 180, 332, 204));
    QLabel* note = AddStatic(-1, QStringLiteral("Use the space bar to check or uncheck multiple selections"),
                             CRect(10, 276, 332, 310));
    note->setWordWrap(true);
    SetClientSize(342, 316);
}

bool CModuleManagerDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto* item = new QListWidgetItem(m_rows[i].name, m_list);
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_rows[i].visible ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setFocus(Qt::OtherFocusReason);
    return false;
}

void CModuleManagerDlg::SelectKind(int kind, size_t button)
{
    // Rows of other kinds keep their selection, so pressing the Midi and then the Audio button for
    // the first time leaves both kinds selected, ready for one press of the space bar.
    const bool select = m_select[button];
    m_select[button] = !select;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_rows[static_cast<size_t>(i)].kind == kind)
            m_list->item(i)->setSelected(select);
    m_list->setFocus(Qt::OtherFocusReason);
}

bool CModuleManagerDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kToggleMidiId: SelectKind(IConsoleStrip::kMidiTrack, 0); return true;
        case kToggleAudioId: SelectKind(IConsoleStrip::kAudioTrack, 1); return true;
        case kToggleAuxId: SelectKind(IConsoleStrip::kAuxContainer, 2); return true;
        case kToggleMainsId: SelectKind(IConsoleStrip::kMainBus, 3); return true;
        default: break;
        }
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

bool CModuleManagerDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_list && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        // One unchecked row among the selected ones is enough to check them all. With checks on,
        // off, on, the first press gives three checked rows and the second three unchecked ones.
        bool anyUnchecked = false;
        for (QListWidgetItem* item : selected)
            anyUnchecked = anyUnchecked || item->checkState() != Qt::Checked;
        for (QListWidgetItem* item : selected)
            item->setCheckState(anyUnchecked ? Qt::Checked : Qt::Unchecked);
        // Consuming the key keeps the list's own space handling from toggling the current row a
        // second time.
        return true;
    }
    return CGenDialog::eventFilter(watched, e);
}

void CModuleManagerDlg::OnOK()
{
    for (int i = 0; i < m_list->count() && static_cast<size_t>(i) < m_rows.size(); ++i)
        m_rows[static_cast<size_t>(i)].visible = m_list->item(i)->checkState() == Qt::Checked;
    CGenDialog::OnOK();
}
