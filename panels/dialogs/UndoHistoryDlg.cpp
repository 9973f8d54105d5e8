/*
 * Shows a panel's undo history as a list and moves the history to the row chosen. Selecting a row
 * only records it in m_target, and the history itself changes in OnOK, which the OK button, a
 * double click and a confirmed Clear all lead to. Cancel therefore leaves the history alone.
 */
#include "panels/dialogs/UndoHistoryDlg.h"

#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QListWidget>
#include <QTimer>

CPanelUndoHistoryDlg::CPanelUndoHistoryDlg(QWidget* parent, CSeq* song, CPanelUndoHistory& history)
    : CPanelDialog(0, parent, song, {}), m_history(history)
{
    setWindowTitle(QStringLiteral("Undo History"));
    m_list = new QListWidget(this);
    SetDlgCtrlID(m_list, kUndoHistoryListId);
    m_list->setGeometry(8, 8, 260, 180);
    AddButton(IDOK, PanelResString(kStrPanelOkText), CRect(278, 8, 358, 32), true);
    AddButton(IDCANCEL, PanelResString(kStrPanelCancelText), CRect(278, 38, 358, 62));
    AddButton(kUndoHistoryClearId, QStringLiteral("&Clear..."), CRect(278, 80, 358, 104));
    AddButton(kPanelDlgHelpId, PanelResString(kStrPanelHelpText), CRect(278, 164, 358, 188));
    SetClientSize(366, 196);
    // Qt delivers an item view's mouse events to its viewport, so a filter on the list itself
    // would miss the double click.
    m_list->viewport()->installEventFilter(this);
    QObject::connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // An empty list reports row -1, which must not replace the target.
        if (row >= 0)
            m_target = row;
    });
}

bool CPanelUndoHistoryDlg::OnInitDialog()
{
    CPanelDialog::OnInitDialog();
    m_list->clear();
    for (const std::string& row : m_history.GetHistoryRows())
        m_list->addItem(QString::fromStdString(row));
    // Taken from the history after the rows are in, so OK without a choice steps to the row that
    // is already current.
    m_target = m_history.GetCurrentRow();
    m_list->setCurrentRow(m_target);
    m_list->setFocus();
    return false;
}

bool CPanelUndoHistoryDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kUndoHistoryClearId && code == BN_CLICKED) {
        MessageBeep();
        if (PanelMsgBoxOkCancel(this, kStrPanelUndoClearAsk) == IDOK) {
            // Set before OnOK, which reads it to clear the history instead of stepping. Refusing
            // the question leaves the dialog open.
            m_clear = true;
            OnOK();
        }
        return true;
    }
    return CPanelDialog::OnCommand(id, code, ctrl);
}

bool CPanelUndoHistoryDlg::eventFilter(QObject* watched, QEvent* e)
{
    // The zero timer runs OnOK from the event loop, so the dialog does not end while the list is
    // still handling the click.
    if (watched == m_list->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        // The first click of the pair chose the row.
        QTimer::singleShot(0, this, [this] { OnOK(); });
    }
    return CPanelDialog::eventFilter(watched, e);
}

void CPanelUndoHistoryDlg::OnOK()
{
    if (m_clear)
        m_history.Clear();
    else
        m_history.StepToRow(m_target);
    EndDialog(IDOK);
}

bool ShowPanelUndoHistory(QWidget* parent, CSeq* song, CPanelUndoHistory& history)
{
    CPanelUndoHistoryDlg dlg(parent, song, history);
    return dlg.Run() == IDOK;
}
