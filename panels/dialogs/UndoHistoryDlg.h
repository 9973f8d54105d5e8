// "Undo History": a panel's design changes newest first down to "<start>"; OK undoes or redoes
// until the chosen row is the current one, "&Clear..." empties the history after asking.
#pragma once

#include "panels/dialogs/PanelDialog.h"

class CPanelUndoHistory;
class QListWidget;

enum : int { kUndoHistoryListId = 9032, kUndoHistoryClearId = 9129 };

class CPanelUndoHistoryDlg : public CPanelDialog {
public:
    CPanelUndoHistoryDlg(QWidget* parent, CSeq* song, CPanelUndoHistory& history);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    CPanelUndoHistory& m_history;
    QListWidget* m_list;
    int m_target = 0;
    bool m_clear = false;
};

// Runs the dialog; true when the history changed.
bool ShowPanelUndoHistory(QWidget* parent, CSeq* song, CPanelUndoHistory& history);
