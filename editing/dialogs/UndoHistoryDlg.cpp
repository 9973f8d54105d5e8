/*
 * Shows the undo steps as a list and collects a line, a maximum and a clear flag without touching
 * the history, which the dialog sees only as const. ShowUndoHistoryDialog applies all three
 * together after OK. Double-click and a confirmed Clear both end through OnOK, so the chosen line
 * is recorded in one place.
 */
#include "editing/dialogs/UndoHistoryDlg.h"

#include "editing/dialogs/BuddyLabel.h"
#include "editing/UndoHistory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>

#include <string>
#include <vector>

// m_line asks the history itself rather than copying m_startLine, which is declared later and so
// is not yet initialised at that point.
CUndoHistoryDlg::CUndoHistoryDlg(const CUndoHistory& history, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_maximum(history.GetMaximum(), 1, 2147483647),
      m_line(history.GetCurrentLine()), m_startLine(history.GetCurrentLine())
{
    setWindowTitle(QStringLiteral("Undo History"));
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 10, 240, 200);
    ::SetDlgCtrlID(m_list, kListId);
    // Rows are added in the order of the history's lines, so a row number serves directly as a
    // line number.
    std::vector<std::string> lines;
    history.GetHistoryLines(lines);
    for (const std::string& line : lines)
        m_list->addItem(QString::fromStdString(line));
    // A double-click acts as OK.
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    QLineEdit* maximum = AddEdit(kMaximumId, CRect(170, 218, 250, 240));
    AddBuddyLabel(this, QStringLiteral("&Maximum Undo Levels:"), CRect(10, 221, 165, 237), maximum);
    AddButton(IDOK, QStringLiteral("OK"), CRect(262, 10, 342, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(262, 40, 342, 64));
    AddButton(kClearId, QStringLiteral("&Clear..."), CRect(262, 70, 342, 94));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(262, 100, 342, 124));
    SetClientSize(352, 250);
    BindProperty(kMaximumId, &m_maximum);
}

bool CUndoHistoryDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    m_list->setCurrentRow(m_startLine);
    m_list->setFocus(Qt::OtherFocusReason);
    // False because the focus was set here, on the list, and should not go to a default control.
    return false;
}

bool CUndoHistoryDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kClearId && code == BN_CLICKED) {
        MessageBeep();
        if (MessageBoxText(this, QStringLiteral("Zap undo history?"), QString(), MB_OKCANCEL | MB_ICONWARNING) ==
            IDOK) {
            // Set before OnOK so that the flag is in place when the dialog closes.
            m_clear = true;
            OnOK();
            // A maximum the field refused keeps the dialog open, and the clear is not confirmed yet.
            if (isVisible())
                m_clear = false;
        }
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CUndoHistoryDlg::OnOK()
{
    const int row = m_list->currentRow();
    // The list reports row -1 when nothing is current; the line the dialog opened with is then
    // kept.
    m_line = row >= 0 ? row : m_startLine;
    CGenDialog::OnOK();
}

bool ShowUndoHistoryDialog(CUndoHistory& history, QWidget* parent)
{
    CUndoHistoryDlg dialog(history, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Each override cursor is stacked by Qt, so it needs the matching restore after the history
    // has been stepped.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    history.ApplyHistoryChoice(dialog.m_maximum.m_value, dialog.m_clear, dialog.m_line);
    QGuiApplication::restoreOverrideCursor();
    return true;
}
